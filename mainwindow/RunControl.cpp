#include "mainwindow/RunControl.h"

#include "common/Conversions.h"
#include "common/ErrorGuards.h"

#include <QDate>
#include <cmath>

namespace mainwindow {
namespace {

constexpr int CloseWaitPollMs = 10;

} // namespace

RunControl::RunControl(platform::runtime::Runtime& runtime, RunningSystemLink& host)
    : runtime_(runtime), host_(host), videoTimer_(runtime.createTimer()),
      closeWaitTimer_(runtime.createTimer()) {
    videoTimer_->setInterval(InitialInterval);
    videoTimer_->setHandler([this] { tick(); });
    closeWaitTimer_->setInterval(CloseWaitPollMs);
    closeWaitTimer_->setHandler([this] { closeWaitStep(); });
}

// Row 0 serves Monday to Friday, 1 Saturday and 2 Sunday.
int RunControl::scheduleRowFor(const QDate& day) {
    switch (day.dayOfWeek()) {
    case Qt::Sunday:
        return 2;
    case Qt::Saturday:
        return 1;
    default:
        return 0;
    }
}

std::int32_t RunControl::elapsedSeconds(double now, double since) {
    // Adding a day before the remainder carries the count over midnight: from 86390 to 10 gives 20
    // seconds. Spans of a full day or more wrap round to a small number.
    return common::toInt32(now - since + 86400) % 86400;
}

void RunControl::tick() {
    // A camera that cannot even say whether it is enabled ends the tick too.
    if (common::holdsOrFails([&] { return !host_.cameraEnabled(0); }))
        return;
    videoTimer_->setEnabled(false);

    common::skipOnError([&] { host_.MyFrameCallback2(0); });
    if (startnow_ == RunDetecting)
        common::skipOnError([&] { host_.checknow(0); });
    else if (startnow_ == RunCountDown)
        countDownStep();

    common::skipOnError([&] {
        const QDateTime now = runtime_.clock().localDateTime();
        if (now.time().minute() != lastMinute_) {
            host_.handScheduleRow(0, scheduleRowFor(now.date()));
            lastMinute_ = now.time().minute();
        }
    });

    // Detection left since the last tick counts as a change even when the run state is back at
    // detecting: the worker is stopped and started afresh.
    const bool leftDetection = detectionLeft_;
    detectionLeft_ = false;
    if (startnow_ == previousState_ && !leftDetection) {
        videoTimer_->setEnabled(true);
        return;
    }
    const RunState left = previousState_;
    previousState_ = startnow_;
    // Leaving detection always stops the worker, even when a state in between was missed.
    if ((left == RunDetecting || leftDetection) && startnow_ != RunStopped)
        common::skipOnError([&] { host_.StopDetect(); });
    switch (startnow_) {
    case RunDetecting:
        common::skipOnError([&] { host_.StartDetect(); });
        videoTimer_->setEnabled(true);
        break;
    case RunCountDown:
        videoTimer_->setEnabled(true);
        break;
    case RunStopped:
        common::skipOnError([&] { host_.StopDetect(); });
        videoTimer_->setEnabled(true);
        break;
    case RunClosing:
        common::skipOnError([&] { host_.unloadMainWindow(); });
        break;
    }
}

void RunControl::countDownStep() {
    const std::int32_t elapsed =
        elapsedSeconds(runtime_.clock().secondsSinceMidnight(), countDownStart_);
    common::skipOnError([&] {
        host_.ShowMess(QString::number(elapsed) + QStringLiteral("/") +
                       QString::number(common::toInt16(host_.countDownText())) +
                       QStringLiteral(" Seconds"));
    });
    // A count-down box that is not a number ends the count-down at once.
    if (common::holdsOrFails([&] { return elapsed >= common::toInt16(host_.countDownText()); })) {
        common::skipOnError([&] { host_.ShowMess(QStringLiteral(" ")); });
        startnow_ = RunDetecting;
    }
}

void RunControl::Start_Button_Click() {
    switch (startnow_) {
    case RunStopped:
        // The flag is set before the call, so the listener is started at most once by this object,
        // even if that start fails.
        if (!listenerStarted_) {
            listenerStarted_ = true;
            common::skipOnError([&] { host_.StartRemoteListener(); });
        }
        BeginCountDown();
        break;
    case RunCountDown:
        host_.setStartButtonIcon(QStringLiteral("Startd"));
        startnow_ = RunStopped;
        break;
    case RunDetecting:
        common::skipOnError([&] { host_.hangupAllViewers(); });
        startnow_ = RunStopped;
        detectionLeft_ = true;
        break;
    case RunClosing:
        break;
    }
}

void RunControl::BeginCountDown() {
    if (!CheckBeforeStart())
        return;
    host_.setStartButtonIcon(QStringLiteral("Stopd"));
    countDownStart_ = runtime_.clock().secondsSinceMidnight();
    startnow_ = RunCountDown;
}

bool RunControl::CheckBeforeStart() {
    host_.ShowMess(QString());
    common::skipOnError([&] {
        if (!host_.cameraEnabled(0))
            host_.ShowMess(NoCameraMessage);
    });
    bool needsModem = false;
    common::skipOnError([&] { needsModem = host_.cameraEnabled(0) && host_.phoneCallBox(0) == 1; });
    bool ok = true;
    if (!host_.modemChosen() && needsModem) {
        host_.ShowMess(QStringLiteral("Select Voice modem and Key in phone number."));
        host_.beep();
        ok = false;
    }
    if (host_.countDownText().isEmpty())
        host_.setCountDownText(QStringLiteral("2"));
    return ok;
}

void RunControl::Exit_Button_Click() {
    if (closeWaiting_)
        return;
    // Viewers are hung up before the state is looked at, so they are disconnected even when the
    // exit is then refused because detection is running.
    common::skipOnError([&] { host_.hangupAllViewers(); });
    if (startnow_ == RunDetecting) {
        host_.ShowMess(QStringLiteral("Press Stop Button before exit"));
        return;
    }
    host_.closeMainWindow();
}

// Answers whether the window may close now, which is true only once the state is closing. An
// earlier request returns false and sets the close going; the tick that sees the closing state
// unloads the window.
bool RunControl::closeRequested() {
    if (closeWaiting_)
        return false;
    switch (startnow_) {
    case RunDetecting:
        startnow_ = RunStopped;
        detectionLeft_ = true;
        closeWaitCameras_ = host_.enabledCameraCount();
        closeWaitStart_ = runtime_.clock().secondsSinceMidnight();
        closeWaiting_ = true;
        // The first step is taken directly: with no enabled camera the limit is 0, so the wait is
        // over at once and its timer is never started.
        closeWaitStep();
        if (closeWaiting_)
            closeWaitTimer_->setEnabled(true);
        return false;
    case RunStopped:
    case RunCountDown:
        startnow_ = RunClosing;
        return false;
    case RunClosing:
        return true;
    }
    return false;
}

// The close wait lets main-loop ticks stop detection for two thirds of a second per enabled
// camera, counted in whole seconds since midnight.
void RunControl::closeWaitStep() {
    // One camera gives a limit of about 0.67, so the wait ends when the elapsed count reaches 1;
    // two give about 1.33 and end at 2.
    const double limit = 2.0 * closeWaitCameras_ * (1.0 / CloseWaitDivisor);
    const std::int32_t elapsed =
        elapsedSeconds(runtime_.clock().secondsSinceMidnight(), closeWaitStart_);
    if (limit > elapsed)
        return;
    closeWaitTimer_->setEnabled(false);
    closeWaiting_ = false;
    startnow_ = RunClosing;
}

} // namespace mainwindow
