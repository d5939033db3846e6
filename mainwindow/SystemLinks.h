#pragma once

#include "engine/DetectionSettings.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/PhoneEvents.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

// What the running system's parts reach of the main window and its forms. The windows
// implement these links; the system itself holds no widget.
namespace mainwindow {

// One camera's settings form.
class CameraFormLink : public AlarmBoxesLink {
public:
    virtual ~CameraFormLink() = default;
    // The window title, which is the camera's name.
    virtual QString cameraName() const = 0;
    virtual const engine::AlarmSettings& alarmSettings() const = 0;
    // No voice modem exists: the "Phone Call" box is unticked and disabled.
    virtual void disablePhoneCall() = 0;
    virtual engine::DetectionSettings detectionSettings() const = 0;
    // ProgressBar1, the motion level display.
    virtual void setProgressBar1(int value) = 0;
    // barLabel, the camera's status line.
    virtual void showCameraStatus(const QString& text) = 0;
    // Whether the ten-minute slot of a week schedule row (0 week day, 1 Saturday, 2 Sunday) is
    // marked active.
    virtual bool scheduleSlotActive(int row, int slot) const = 0;
    // Check13, "Display Time/Date"; the sink hears every change of the box.
    virtual void setDateOverlay(bool on) = 0;
    virtual bool dateOverlay() const = 0;
    virtual void setDateOverlaySink(std::function<void(bool)> sink) = 0;
    // The setting pages, and the mask and schedule buttons.
    virtual void setPagesEnabled(bool enabled) = 0;
    virtual void setCameraButtonsEnabled(bool enabled) = 0;
    // Combo3, the capture device chooser.
    virtual void addDeviceChoice(const QString& device) = 0;
    virtual QString deviceChoice() const = 0;
    virtual void chooseDevice(const QString& device) = 0;
};

// The status line and the "Record Activities" box, which every part of the system reaches.
class StatusMainWindowLink {
public:
    virtual ~StatusMainWindowLink() = default;
    virtual void ShowMess(const QString& text) = 0;
    virtual bool recordActivities() const = 0; // Check5
};

// What the cameras and the capture graph show on the main window: the camera forms, the
// per-camera indicators and the live picture.
class CamerasMainWindowLink : public virtual StatusMainWindowLink {
public:
    virtual CameraFormLink& loadCameraForm(std::int16_t camera) = 0;
    virtual void unloadCameraForm(std::int16_t camera) = 0;
    virtual void releaseCameraForms() = 0;
    virtual void showCameraIndicators(std::int16_t camera, const QString& name) = 0;
    virtual void setAlertIcon(int camera, const QString& icon) = 0;
    virtual void setRecordIcon(int camera, const QString& icon) = 0;
    virtual void setPowerIcon(std::int16_t camera, const QString& icon) = 0;
    virtual void addWizardDeviceChoice(const QString& device) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // The window that owns the live video window and the property pages.
    virtual QWidget* videoOwner() = 0;
    // Lays the window out around the live picture.
    virtual void Myresize() = 0;
    virtual void hideControlTab() = 0;
    // The capture size is saved with the main settings.
    virtual void SaveMainSettings() = 0;
    virtual QString voiceRepeatText() const = 0; // Text1
};

// The settings panel's viewer page, as the viewer listener reads it.
class ViewersMainWindowLink : public virtual StatusMainWindowLink {
public:
    virtual QString VoipPortText() const = 0; // VoipPort(0)
    virtual bool AudioEnable() const = 0;     // Check3
    virtual QString PasswordText() const = 0; // the viewer password box
};

// The phone's side of the main window.
class CallsMainWindowLink {
public:
    virtual ~CallsMainWindowLink() = default;
    // Bar, the phone status text.
    virtual void setPhoneStatusText(const QString& text) = 0;
};

// The main window, its settings panel ControlTab and the start-up forms, as the start-up, the
// main loop and the unload use them.
class SystemMainWindowLink : public virtual StatusMainWindowLink {
public:
    // Forms, in the order the start-up and the unload use them.
    virtual void LoadMainSettings() = 0;
    virtual void SaveMainSettings() = 0;
    virtual void LoadRemotePort() = 0;
    virtual void loadWizard() = 0;
    virtual void unloadWizard() = 0;
    // The first run: the capture warning when live video can't be captured, then the usage
    // agreement; false when it was refused.
    virtual void warnCaptureMissing() = 0;
    virtual bool runAgreement() = 0;
    virtual void unloadAgreement() = 0;
    virtual void runWizard() = 0;
    virtual void loadTraceWindow() = 0;
    virtual void unloadTraceWindow() = 0;
    virtual void centreOnScreen() = 0;
    // Both modem lists, the saved choice applied to the panel's (-1 none, "Select Modem"); an
    // empty list shows "No Modem Installed." and the wizard skips its modem page.
    virtual void fillModemLists(const QList<ModemList::Modem>& modems, std::int16_t saved) = 0;

    // The settings panel's values.
    // The stored modem choice "voicemodem": a list index, -1 for none.
    virtual std::int16_t savedModemChoice() const = 0;
    virtual QString phoneNumberText() const = 0;   // Text13
    virtual QString pagerPasswordText() const = 0; // Text15
    virtual QString voiceRepeatText() const = 0;   // Text1
    virtual QString countDownText() const = 0;     // Text3
    virtual void setCountDownText(const QString& text) = 0;
    virtual bool modemChosen() const = 0;      // Combo2 has an entry selected
    virtual QString loginNameText() const = 0; // login_name
    virtual void setPanelEnabled(bool enabled) = 0;

    // The window itself.
    virtual void setStartButtonIcon(const QString& resource) = 0; // "Startd" / "Stopd"
    virtual void beep() = 0;
    // Asks the window to close; the request comes back through the system's closeRequested.
    virtual void closeMainWindow() = 0;
};

// The links of the running system's parts; the main window implements all of them.
struct SystemLinks {
    SystemMainWindowLink& window;
    CamerasMainWindowLink& cameras;
    ViewersMainWindowLink& viewers;
    CallsMainWindowLink& calls;
};

} // namespace mainwindow
