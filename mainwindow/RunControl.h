#pragma once

#include "platform/runtime/Runtime.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace mainwindow {

// The run state `Startnow`.
enum RunState : std::int32_t {
    RunStopped = 0,
    RunDetecting = 1,
    RunClosing = 2,
    RunCountDown = 3,
};

// The status line's word when camera 0 has no connected device: its picture stays black and a
// count-down waits for a camera.
inline const QString NoCameraMessage = QStringLiteral("No camera is connected");

// What the main loop needs of the main window, its forms and camera 0's worker.
class RunningSystemLink {
public:
    virtual ~RunningSystemLink() = default;

    // The worker's `isEnable`; may throw, which ends the tick.
    virtual bool cameraEnabled(int camera) const = 0;
    virtual int enabledCameraCount() const = 0;
    virtual void MyFrameCallback2(int camera) = 0;
    virtual void checknow(int camera) = 0;
    // lcSchedule := the week schedule row, then updateSchedule.
    virtual void handScheduleRow(int camera, int row) = 0;
    virtual void StartDetect() = 0;
    virtual void StopDetect() = 0;
    virtual void unloadMainWindow() = 0;
    // Asks the window to close; the close request comes back through RunControl::closeRequested.
    virtual void closeMainWindow() = 0;

    virtual void ShowMess(const QString& text) = 0;
    virtual QString countDownText() const = 0; // Text3
    virtual void setCountDownText(const QString& text) = 0;
    virtual int phoneCallBox(int camera) const = 0; // the settings form's Check2
    virtual bool modemChosen() const = 0;           // Combo2 has an entry selected
    virtual void beep() = 0;
    virtual void setStartButtonIcon(const QString& resource) = 0; // "Startd" / "Stopd"
    virtual void StartRemoteListener() = 0;
    virtual void hangupAllViewers() = 0; // HangupNetwork on every frmVOIP
};

// The main loop `VideoTimer`, the run state and its transitions, the start and exit buttons and
// the close protocol. Work caused by a change of `Startnow` is always done by the next tick.
class RunControl {
public:
    static constexpr int InitialInterval = 1000;
    static constexpr int RunningInterval = 300;

    RunControl(platform::runtime::Runtime& runtime, RunningSystemLink& host);

    RunState Startnow() const { return startnow_; }
    platform::runtime::Timer& VideoTimer() { return *videoTimer_; }

    void Start_Button_Click();
    void Exit_Button_Click();
    // The window's close request: true lets the close proceed (the window unloads).
    bool closeRequested();
    bool closeWaiting() const { return closeWaiting_; }

    // The schedule row of a day: Sunday 2, Saturday 1, every other day 0.
    static int scheduleRowFor(const QDate& day);
    // Whole seconds from `since` to `now` (seconds since midnight), across midnight.
    static std::int32_t elapsedSeconds(double now, double since);

private:
    void tick();
    void countDownStep();
    void BeginCountDown();
    bool CheckBeforeStart();
    void closeWaitStep();

    platform::runtime::Runtime& runtime_;
    RunningSystemLink& host_;
    std::unique_ptr<platform::runtime::Timer> videoTimer_;
    std::unique_ptr<platform::runtime::Timer> closeWaitTimer_;

    RunState startnow_ = RunStopped;
    RunState previousState_ = RunStopped;
    // Start or a close request has left detection since the last tick.
    bool detectionLeft_ = false;
    int lastMinute_ = 0;
    double countDownStart_ = 0;
    bool listenerStarted_ = false;

    static constexpr double CloseWaitDivisor = 3;
    bool closeWaiting_ = false;
    double closeWaitStart_ = 0;
    int closeWaitCameras_ = 0;
};

} // namespace mainwindow
