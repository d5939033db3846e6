#pragma once

#include "common/Ticks.h"
#include "engine/ActivityLog.h"
#include "engine/DetectionMask.h"
#include "engine/DetectionSettings.h"
#include "engine/FrameSurface.h"
#include "engine/MotionGrid.h"
#include "engine/WorkerLinks.h"
#include "engine/cAVI.h"
#include "engine/cDIBSection.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/capture/StillGrabber.h"
#include "platform/runtime/Runtime.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

// The worker of one camera: turns grabbed frames into a stamped frame surface and a motion
// level, and runs the camera's alarm with its actions. It does nothing by itself: the main loop
// calls MyFrameCallback2 on every tick while the camera is enabled and checknow while detecting.
class cCheck {
public:
    enum AlarmStatus : std::int32_t { Armed = 0, ActionsRunning = 5, AlertShowing = 8 };

    cCheck(platform::runtime::Runtime& runtime, platform::audio::SoundPlayer& sound,
           QString appFolder);
    // Writes the mask file.
    ~cCheck();
    cCheck(const cCheck&) = delete;
    cCheck& operator=(const cCheck&) = delete;

    // The camera's frame source; null while the camera is disconnected.
    const std::shared_ptr<platform::capture::StillGrabber>& gCapStill() const { return gCapStill_; }
    // Connects the frame source, or disconnects the camera with null.
    void setFrameSource(std::shared_ptr<platform::capture::StillGrabber> grabber) {
        gCapStill_ = std::move(grabber);
    }
    // Today's row of the week schedule, read by updateSchedule.
    void setScheduleRow(const ScheduleRowLink* row) { lcSchedule_ = row; }
    // Motion level of the last scan, 0 to 9.
    std::int16_t larger_count() const { return larger_count_; }
    // The camera number: index of the camera's indicators and suffix of its files.
    std::int16_t camIndex() const { return camIndex_; }
    void setCamIndex(std::int16_t camera) { camIndex_ = camera; }
    // Tick at which the last alarm's actions began.
    common::Tick last_alarmed() const { return last_alarmed_; }
    // The next camera of the main window's ring of connected cameras.
    std::int16_t Nextcobj() const { return Nextcobj_; }
    void setNextcobj(std::int16_t camera) { Nextcobj_ = camera; }
    // The camera name drawn on the frame surface.
    const QString& Camname() const { return Camname_; }
    void setCamname(const QString& name) { Camname_ = name; }
    // Tick since which the level has been up.
    common::Tick beginAlarm() const { return beginAlarm_; }
    // Detection was stopped; an alarm's end then leaves the status alone and viewers get no
    // frames.
    bool IsStop() const { return IsStop_; }
    // Holds detection while the camera is reconnected; startDetection lifts the hold.
    void holdDetection() { IsStop_ = true; }
    // The camera is connected and running; the main loop skips it otherwise.
    bool isEnable() const { return isEnable_; }
    void setEnable(bool enabled) { isEnable_ = enabled; }
    // A video clip is being recorded; nothing in the program starts one, so an alarm never
    // waits for it.
    bool isRecordVideo() const { return isRecordVideo_; }
    void setRecordVideo(bool recording) { isRecordVideo_ = recording; }
    // An X10 sensor linked to this camera fired: the next armed step takes the alarm up, and
    // its phone message is the sensor's alert text.
    void raiseSensorAlarm(const QString& text);
    bool lbSensoralert() const { return lbSensoralert_; }
    // The phone message of the pending alarm.
    const QString& VoicePlaybackFile() const { return VoicePlaybackFile_; }
    // Grid step of the motion scan in pixels, set with the capture size; never 0.
    std::int16_t DetectStep() const { return DetectStep_; }
    void setDetectStep(std::int16_t step) { DetectStep_ = step; }

    std::int32_t getStatus() const { return status_; }
    void ResetFreeStatus() { setStatus(Armed); }
    void setForm(CameraSettingsLink* form) { lcFset_ = form; }
    // The worker's part of starting detection: re-armed, stop and sensor flags down, the motion
    // level counted from now, and the detection values taken as they are at this moment.
    void startDetection(const DetectionSettings& values);
    const DetectionSettings& detection() const { return detection_; }
    // The JPEG quality of the next snapshot, until detection starts again.
    void setPicQuality(std::int16_t quality) { detection_.iPicQuality = quality; }
    // "Display Time/Date" switched while the camera runs.
    void setDateOverlay(bool on) { detection_.lbDtimedate = on; }
    void setFMain(MainWindowLink* mainWindow) { mainWindow_ = mainWindow; }
    void setVoice(CallControllerLink* phone) { phone_ = phone; }
    void setIO(X10Link* x10) { x10_ = x10; }
    void setRemoteViewers(RemoteViewersLink* viewers) { viewers_ = viewers; }
    // Where the frames of a clip go; the worker's own AVI writer unless replaced.
    void setClipRecorder(ClipRecorder* recorder) { recorder_ = recorder; }

    // Copies the frame onto the surface (clipped; a smaller frame leaves the rest as it was).
    void ShowBitmap(cDIBSection& target, const platform::capture::GrabbedFrame& frame) const;
    // The frame surface's width; throws common::RuntimeError before the first resize.
    std::int32_t getSizeX() const;
    void updateSchedule();
    // Changed neighbours of the grid point (x, y) in the current frame, 0 to 8.
    std::int16_t checkother_point(std::int16_t x, std::int16_t y) const;
    // One step of the alarm state machine; errors are absorbed.
    void checknow();
    void StopAction();
    void trigger_Action();
    void MyFrameCallback2();
    void MyFrameinit();
    bool capture_and_save(const QString& fileName);
    // The surface as JPEG bytes followed by four zero bytes; one zero byte when it cannot be
    // encoded (quality outside 1 to 100 included); nothing at all while detection is stopped.
    std::optional<QByteArray> capture_and_send(const QString& fileName, std::int16_t quality);

    // The last rectangle of the masked-area editor, in its top-down coordinates.
    void getpstart(std::int16_t& x, std::int16_t& y) const;
    void getpend(std::int16_t& x, std::int16_t& y) const;
    void putpstart(std::int16_t x, std::int16_t y);
    // Remembers the end corner and excludes the rectangle's part inside the picture.
    void putpend(std::int16_t x, std::int16_t y);
    // Mask bytes in bitmap rows (bottom-up); throw common::RuntimeError outside the mask.
    void setpicmask(std::int16_t x, std::int16_t y, std::uint8_t value);
    std::uint8_t getpicmask(std::int16_t x, std::int16_t y) const;

    // Sizes grid, mask and surface to the frame source's frames and loads the mask file; false,
    // with nothing changed, while the source has no frame yet. Errors reach the caller.
    bool resize();
    void playsound(const QString& fileName);

    const cDIBSection& surface() const { return surface_; }
    bool alarmPending() const { return pending_.pending; }
    QString maskPath() const;
    const DetectionMask& mask() const { return mask_; }
    // Writes the mask file through a temporary file; failures are ignored.
    void SaveMask();

private:
    struct PendingAlarm {
        common::Tick tick = 0;
        bool pending = false;
    };

    void setStatus(AlarmStatus status) { status_ = status; }
    void AlertRemoteViewers(std::int16_t camera);
    void LoadMask(int width, int height);
    bool MeasureMotion();
    void EndAlarm();
    bool StartVoiceCall();

    common::Tick now() const { return runtime_.clock().tickCount(); }
    CameraSettingsLink& form() const;
    const AlarmSettings& settings() const { return form().alarmSettings(); }
    MainWindowLink& mainWindow() const;
    void showAlertIcon(const QString& icon);
    bool reAlarmPeriodOver(common::Tick at) const;
    // Runs one alarm action; a failure is traced and does not stop the actions after it.
    template <class Action> void runAction(const char* name, Action action);

    std::shared_ptr<platform::capture::StillGrabber> gCapStill_;
    CameraSettingsLink* lcFset_ = nullptr;
    const ScheduleRowLink* lcSchedule_ = nullptr;
    std::int16_t larger_count_ = 0;
    std::int16_t camIndex_ = 0;
    common::Tick last_alarmed_ = 0;
    std::int16_t Nextcobj_ = 0;
    QString Camname_;
    common::Tick beginAlarm_ = 0;
    bool IsStop_ = false;
    bool isEnable_ = false;
    bool isRecordVideo_ = false;
    bool lbSensoralert_ = false;
    QString VoicePlaybackFile_;
    std::int16_t DetectStep_ = 4;

    platform::runtime::Runtime& runtime_;
    platform::audio::SoundPlayer& sound_;
    QString appFolder_;
    ActivityLog log_;

    MainWindowLink* mainWindow_ = nullptr;
    CallControllerLink* phone_ = nullptr;
    X10Link* x10_ = nullptr;
    RemoteViewersLink* viewers_ = nullptr;
    cAVI avi_;
    ClipRecorder* recorder_ = &avi_;

    std::shared_ptr<const platform::capture::GrabbedFrame> current_;
    cDIBSection surface_;
    FrameOverlay overlay_;
    MotionGrid grid_;
    DetectionMask mask_;
    AlarmStatus status_ = Armed;
    bool scheduleActive_ = false;
    std::int32_t startX_ = 0;
    std::int32_t startY_ = 0;
    std::int32_t endX_ = 0;
    std::int32_t endY_ = 0;
    PendingAlarm pending_;
    DetectionSettings detection_;
};

} // namespace engine
