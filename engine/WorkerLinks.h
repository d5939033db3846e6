#pragma once

#include "engine/ActivityLog.h"
#include "engine/DetectionSettings.h"

#include <QString>
#include <cstdint>
#include <vector>

// What a camera worker reaches outside itself. Each window that the worker talks to implements
// the narrow view declared here, so the worker runs and is tested without any of them.
namespace engine {

class cDIBSection;

// Indicator icons of the main window.
inline const QString IconAlarmOn = QStringLiteral("WREC");
inline const QString IconAlarmOff = QStringLiteral("WOFF");

// The main window: its per-camera indicators, the voice repeat box and the web-service alert.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // ImgAlert(camera): the camera's alarm icon.
    virtual void setAlertIcon(int camera, const QString& icon) = 0;
    // ImgRec(camera): the camera's recording icon.
    virtual void setRecordIcon(int camera, const QString& icon) = 0;
    // Text1: how many times the voice message is repeated, as typed.
    virtual QString voiceRepeatText() const = 0;
    virtual void PendrixAlert() = 0;
};

// The X10 window's appliance switching.
class X10Link {
public:
    virtual ~X10Link() = default;
    virtual bool isBusy() const = 0;
    virtual void TurnAllOn() = 0;
};

// The call controller that places alarm calls.
class CallControllerLink {
public:
    virtual ~CallControllerLink() = default;
    static constexpr std::int32_t CallIdle = 0;

    virtual void setRepeatVoiceTime(std::int16_t times) = 0;
    virtual std::int32_t Callstatus() const = 0;
    // voiceMessage: True for the voice message, False for the pager code. True when the call
    // was accepted.
    virtual bool Make_callnow(bool voiceMessage) = 0;
    virtual void setPauseTime(std::int16_t seconds) = 0;
    virtual void setPagerCode(const QString& code) = 0;
    virtual void setVoiceMessage(const QString& text) = 0;
};

// One remote-viewer connection.
class RemoteViewerLink {
public:
    virtual ~RemoteViewerLink() = default;
    virtual void AlertRemote(std::int16_t camera) = 0;
};

// Every remote-viewer connection open at the moment of the call.
class RemoteViewersLink {
public:
    virtual ~RemoteViewersLink() = default;
    virtual std::vector<RemoteViewerLink*> remoteViewers() const = 0;
};

// The camera's settings form as the worker sees it: the alarm settings it shows now, its motion
// level display and its status line.
class CameraSettingsLink {
public:
    virtual ~CameraSettingsLink() = default;
    virtual const AlarmSettings& alarmSettings() const = 0;
    // ProgressBar1: the motion level display.
    virtual void setProgressBar1(int value) = 0;
    // barLabel: the camera's status line.
    virtual StatusLineLink& barLabel() = 0;
};

// Today's row of the week schedule: 144 ten-minute slots from midnight.
class ScheduleRowLink {
public:
    virtual ~ScheduleRowLink() = default;
    static constexpr int Slots = 144;
    // True when the slot is marked active (drawn blue).
    virtual bool isActiveSlot(int slot) const = 0;
};

// Where the frames of a video clip go while one is recorded.
class ClipRecorder {
public:
    virtual ~ClipRecorder() = default;
    // A clip of the surface's size and format at fps frames a second; true when it takes frames.
    virtual bool InitAvi(const QString& fn, std::int32_t fps, const cDIBSection& surface) = 0;
    virtual void WriteAvi(const std::uint8_t* bits, std::int32_t size) = 0;
    virtual void CloseAvi() = 0;
};

} // namespace engine
