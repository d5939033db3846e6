#include "mainwindow/RunControl.h"

#include "platform/runtime/testing/FakeRuntime.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace mainwindow;
using platform::runtime::FakeRuntime;

namespace {

struct RecordingHost : RunningSystemLink {
    bool enabled = true;
    bool enabledThrows = false;
    bool detectThrows = false;
    int phoneBox = 0;
    bool modemSelected = false;
    QString countDown = QStringLiteral("2");
    QStringList calls;
    QStringList status;
    RunControl* control = nullptr;

    bool cameraEnabled(int) const override {
        if (enabledThrows)
            throw std::runtime_error("gone");
        return enabled;
    }
    int enabledCameraCount() const override { return enabled ? 1 : 0; }
    void MyFrameCallback2(int) override { calls << QStringLiteral("frame"); }
    void checknow(int) override { calls << QStringLiteral("checknow"); }
    void handScheduleRow(int, int row) override { calls << QStringLiteral("row%1").arg(row); }
    // The call is recorded before the throw, so a failed start still shows up in the list and can
    // be counted.
    void StartDetect() override {
        calls << QStringLiteral("StartDetect");
        if (detectThrows)
            throw std::runtime_error("bad box");
    }
    void StopDetect() override {
        calls << QStringLiteral("StopDetect");
        if (detectThrows)
            throw std::runtime_error("bad box");
    }
    void unloadMainWindow() override { calls << QStringLiteral("unload"); }
    // Behaves as a window does on a close event: the control is asked first, and the unload
    // follows only if it agrees. With no control set, as in the table tests, the call is merely
    // recorded.
    void closeMainWindow() override {
        calls << QStringLiteral("close");
        if (control && control->closeRequested())
            unloadMainWindow();
    }
    // Messages are kept apart from the calls, so the exact call lists compared in the tests hold
    // no status text.
    void ShowMess(const QString& text) override { status << text; }
    QString countDownText() const override { return countDown; }
    void setCountDownText(const QString& text) override { countDown = text; }
    int phoneCallBox(int) const override { return phoneBox; }
    bool modemChosen() const override { return modemSelected; }
    void beep() override { calls << QStringLiteral("beep"); }
    void setStartButtonIcon(const QString& icon) override { calls << icon; }
    void StartRemoteListener() override { calls << QStringLiteral("listener"); }
    void hangupAllViewers() override { calls << QStringLiteral("hangup"); }

    QStringList take() { return std::exchange(calls, {}); }
};

// Brings a fresh main loop with a connected camera to a run state.
void reach(RunState state, RunControl& run, RecordingHost& host, FakeRuntime& runtime) {
    run.VideoTimer().setInterval(RunControl::RunningInterval);
    run.VideoTimer().setEnabled(true);
    if (state == RunCountDown || state == RunDetecting) {
        // One tick tells the two apart: it sees 0 elapsed seconds, which is below 5 and leaves the
        // count running, but already meets 0 and starts detection.
        host.countDown = state == RunCountDown ? QStringLiteral("5") : QStringLiteral("0");
        run.Start_Button_Click();
        runtime.advance(RunControl::RunningInterval);
    } else if (state == RunClosing) {
        run.closeRequested();
    }
}

struct RunControlTest : ::testing::Test {
    FakeRuntime rt;
    RecordingHost host;
    // Declared after the runtime and host it refers to, so it is built last and destroyed first.
    RunControl control{rt, host};

    void SetUp() override {
        host.control = &control;
        // Monday 12:00:00.000; the remembered minute starts at 0, so keep the minute at 0 too.
        rt.setLocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)));
        control.VideoTimer().setInterval(RunControl::RunningInterval);
        control.VideoTimer().setEnabled(true);
    }
    // An earlier advance that stopped between two ticks only shifts the phase; n whole intervals
    // still contain n ticks.
    void ticks(int n) { rt.advance(n * RunControl::RunningInterval); }
};

} // namespace

TEST_F(RunControlTest, CountDownThenDetectingThenStop) {
    host.countDown.clear();
    control.Start_Button_Click();
    EXPECT_EQ(host.countDown, QStringLiteral("2")); // an empty box counts down 2 seconds
    EXPECT_EQ(control.Startnow(), RunCountDown);
    EXPECT_EQ(host.take(), (QStringList{"listener", "Stopd"}));

    rt.advance(1000); // ticks at 0.3, 0.6, 0.9 s: elapsed 0, 1, 1 (0.6 rounds up)
    // mid(1, 3) leaves out the one message shown before the counting ones.
    EXPECT_EQ(host.status.mid(1, 3), (QStringList{"0/2 Seconds", "1/2 Seconds", "1/2 Seconds"}));
    rt.advance(600); // 1.2 s still counts, 1.5 s rounds to 2: detection starts in that tick
    EXPECT_EQ(host.status.last(), QStringLiteral(" "));
    EXPECT_EQ(control.Startnow(), RunDetecting);
    QStringList calls = host.take();
    EXPECT_EQ(calls.count(QStringLiteral("StartDetect")), 1);
    EXPECT_EQ(calls.last(), QStringLiteral("StartDetect"));

    ticks(1);
    EXPECT_EQ(host.take(), (QStringList{"frame", "checknow"}));

    control.Start_Button_Click();
    EXPECT_EQ(control.Startnow(), RunStopped);
    EXPECT_EQ(host.take(), (QStringList{"hangup"})); // the work waits for the next tick
    ticks(1);
    EXPECT_EQ(host.take(), (QStringList{"frame", "StopDetect"}));
    EXPECT_TRUE(control.VideoTimer().isEnabled());

    control.Start_Button_Click(); // the listener starts once per run
    EXPECT_FALSE(host.take().contains(QStringLiteral("listener")));
}

TEST_F(RunControlTest, CountDownRoundsHalfToEvenAcrossMidnight) {
    // A difference of 0.5 rounds to 0, 1.5 to 2 and 2.5 also to 2. When now is smaller than since,
    // a day of 86400 seconds is added: 1.0 - 86399.0 + 86400 = 2. The last row shows that a long
    // span within one day is kept whole.
    const struct {
        double now, since;
        int elapsed;
    } cases[] = {{10.5, 10.0, 0},   {11.5, 10.0, 2},   {12.5, 10.0, 2},
                 {0.4, 86399.9, 0}, {1.0, 86399.0, 2}, {86399.0, 1.0, 86398}};
    for (const auto& c : cases)
        EXPECT_EQ(RunControl::elapsedSeconds(c.now, c.since), c.elapsed) << c.now << " " << c.since;
}

TEST_F(RunControlTest, PreStartCheckNeedsAModemOnlyForPhoneCalls) {
    host.phoneBox = 1;
    control.Start_Button_Click();
    EXPECT_EQ(control.Startnow(), RunStopped);
    EXPECT_EQ(host.status.last(), QStringLiteral("Select Voice modem and Key in phone number."));
    // The listener is started before the check that refuses the run, so it is called even though
    // the state stays stopped. The later start therefore adds no second listener entry.
    EXPECT_EQ(host.take(), (QStringList{"listener", "beep"}));

    host.modemSelected = true;
    control.Start_Button_Click();
    EXPECT_EQ(control.Startnow(), RunCountDown);
    control.Start_Button_Click(); // back from the count-down
    EXPECT_EQ(control.Startnow(), RunStopped);
    EXPECT_EQ(host.take(), (QStringList{"Stopd", "Startd"}));
}

TEST_F(RunControlTest, BadCountDownBoxEndsTheCountDownAtOnce) {
    control.Start_Button_Click();
    // The box is changed after the click, so this shows that the tick reads it anew: with the
    // original 2 the count would still run at 0.3 s, but text that is no number ends it.
    host.countDown = QStringLiteral("abc");
    ticks(1);
    EXPECT_EQ(control.Startnow(), RunDetecting);
    EXPECT_TRUE(host.take().contains(QStringLiteral("StartDetect")));
}

TEST_F(RunControlTest, DisconnectedCameraHoldsEveryChange) {
    host.enabled = false;
    control.Start_Button_Click();
    // Twenty ticks are 6 s, three times the count-down, yet the state stays put; the list below
    // shows that not even a frame is handled while the camera is off.
    ticks(20);
    EXPECT_EQ(control.Startnow(), RunCountDown);
    EXPECT_EQ(host.take(), (QStringList{"listener", "Stopd"}));
    EXPECT_TRUE(control.VideoTimer().isEnabled());

    host.enabledThrows = true; // an error reading the flag ends the tick too
    ticks(2);
    EXPECT_TRUE(host.take().isEmpty());
}

TEST_F(RunControlTest, LeavingDetectionAlwaysStops) {
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    ASSERT_EQ(control.Startnow(), RunDetecting);
    host.take();
    control.Start_Button_Click(); // stop ...
    control.Start_Button_Click(); // ... and count down again before any tick
    // With 0 left in the box this tick could go straight back to detection; 5 keeps the new count
    // running, so the stop can be checked by itself.
    host.countDown = QStringLiteral("5");
    ticks(1);
    EXPECT_EQ(control.Startnow(), RunCountDown);
    // The state is RunCountDown by now and no longer tells that detection was on, so the loop has
    // to remember it from an earlier tick; otherwise the detector would run on through the new
    // count-down.
    EXPECT_TRUE(host.take().contains(QStringLiteral("StopDetect")));
}

TEST_F(RunControlTest, DetectionLeftAndReachedAgainBetweenTicksStartsAfresh) {
    control.Start_Button_Click();
    ticks(7);
    ASSERT_EQ(control.Startnow(), RunDetecting);
    host.enabled = false;         // the camera is disconnected: ticks hold every change
    control.Start_Button_Click(); // stop ...
    control.Start_Button_Click(); // ... and count down again
    ticks(10);
    host.take();
    host.enabled = true; // reconnected after the count-down has run out
    ticks(1);
    EXPECT_EQ(control.Startnow(), RunDetecting);
    const QStringList calls = host.take();
    // From StopDetect to the end the list must hold exactly these two: the old run is shut down
    // before the new one starts, both within one tick.
    EXPECT_EQ(calls.mid(calls.indexOf(QStringLiteral("StopDetect"))),
              (QStringList{"StopDetect", "StartDetect"}));
}

TEST_F(RunControlTest, ScheduleRowHandedOverOnEveryNewMinute) {
    // The dates are a Sunday, a Saturday and a Wednesday, which map to rows 2, 1 and 0.
    const struct {
        QDate day;
        int row;
    } days[] = {{QDate(2026, 1, 4), 2}, {QDate(2026, 1, 3), 1}, {QDate(2026, 1, 7), 0}};
    for (const auto& d : days)
        EXPECT_EQ(RunControl::scheduleRowFor(d.day), d.row) << d.day.toString().toStdString();

    rt.setLocalDateTime(QDateTime(QDate(2026, 1, 4), QTime(9, 41, 59, 800)));
    ticks(1); // minute 42 differs from the remembered 0
    EXPECT_TRUE(host.take().contains(QStringLiteral("row2")));
    ticks(1);
    EXPECT_FALSE(host.take().join(',').contains(QStringLiteral("row")));
    // A whole minute is 200 ticks of 0.3 s but crosses just one minute boundary, 9:43, so the row
    // is handed over once.
    rt.advance(60000);
    EXPECT_EQ(host.take().count(QStringLiteral("row2")), 1);
}

TEST_F(RunControlTest, CloseProtocolTable) {
    // Stopped or counting down: the first request marks closing and is refused; the next tick
    // unloads the window.
    EXPECT_FALSE(control.closeRequested());
    EXPECT_EQ(control.Startnow(), RunClosing);
    EXPECT_TRUE(control.closeRequested()); // a second request proceeds at once
    ticks(1);
    // The tick unloads the window directly, so no close entry appears, and the timer is off
    // afterwards so that no later tick reaches an unloaded window.
    EXPECT_EQ(host.take(), (QStringList{"frame", "unload"}));
    EXPECT_FALSE(control.VideoTimer().isEnabled());
}

TEST_F(RunControlTest, CloseWhileDetectingWaitsJustOverHalfASecond) {
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    ASSERT_EQ(control.Startnow(), RunDetecting);
    host.take();
    // With ticks every 100 ms several fall inside the wait, and the unloading tick comes within
    // the 100 ms advanced at the end.
    control.VideoTimer().setInterval(100);

    EXPECT_FALSE(control.closeRequested());
    EXPECT_TRUE(control.closeWaiting());
    EXPECT_FALSE(control.closeRequested()); // ignored during the wait
    control.Exit_Button_Click();            // ignored too
    rt.advance(500);                        // exactly 0.5 s rounds to 0: still waiting
    EXPECT_TRUE(control.closeWaiting());
    EXPECT_TRUE(host.take().contains(QStringLiteral("StopDetect"))); // ticks ran meanwhile
    // At 0.52 s the elapsed time rounds to 1, which ends the wait; the state becomes closing and
    // the next tick unloads.
    rt.advance(20);
    EXPECT_FALSE(control.closeWaiting());
    EXPECT_EQ(control.Startnow(), RunClosing);
    rt.advance(100);
    EXPECT_TRUE(host.take().contains(QStringLiteral("unload")));
}

TEST_F(RunControlTest, CloseWhileDetectingWithNoCameraEndsAtOnce) {
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    host.enabled = false;
    EXPECT_FALSE(control.closeRequested());
    EXPECT_FALSE(control.closeWaiting());
    EXPECT_EQ(control.Startnow(), RunClosing);
    EXPECT_TRUE(control.closeRequested()); // no tick runs: the next request unloads
}

TEST_F(RunControlTest, ExitRefusedWhileDetecting) {
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    host.take();
    control.Exit_Button_Click();
    EXPECT_EQ(host.take(), (QStringList{"hangup"}));
    EXPECT_EQ(host.status.last(), QStringLiteral("Press Stop Button before exit"));

    control.Start_Button_Click();
    ticks(1);
    host.take();
    control.Exit_Button_Click(); // stopped: the close request marks closing
    // There is a close entry but no unload, because the host asks the control, which refuses the
    // first request and only marks closing.
    EXPECT_EQ(host.take(), (QStringList{"hangup", "close"}));
    EXPECT_EQ(control.Startnow(), RunClosing);
}

TEST_F(RunControlTest, FailingStartOrStopStillRestartsTheMainLoop) {
    host.detectThrows = true;
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    // The state moves on although StartDetect threw, so the next click is a stop and the failing
    // StopDetect gets its turn.
    EXPECT_EQ(control.Startnow(), RunDetecting);
    EXPECT_TRUE(control.VideoTimer().isEnabled());
    control.Start_Button_Click();
    ticks(1);
    EXPECT_TRUE(control.VideoTimer().isEnabled());
    EXPECT_EQ(host.take().count(QStringLiteral("StopDetect")), 1);
    ticks(3); // and the loop goes on
    EXPECT_EQ(host.take().count(QStringLiteral("frame")), 3);
}

TEST_F(RunControlTest, CloseRequestByRunStateAndEnabledCameras) {
    const struct {
        RunState state;
        bool cameraEnabled;
        bool proceeds;
        RunState after;
        bool waits;
    } cases[] = {
        {RunStopped, true, false, RunClosing, false},
        {RunStopped, false, false, RunClosing, false},
        {RunCountDown, true, false, RunClosing, false},
        {RunCountDown, false, false, RunClosing, false},
        {RunDetecting, true, false, RunStopped, true},
        {RunDetecting, false, false, RunClosing, false},
        {RunClosing, true, true, RunClosing, false},
        {RunClosing, false, true, RunClosing, false},
    };
    for (const auto& c : cases) {
        FakeRuntime runtime;
        RecordingHost recorder;
        RunControl run{runtime, recorder};
        runtime.setLocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0)));
        reach(c.state, run, recorder, runtime);
        ASSERT_EQ(run.Startnow(), c.state);
        // Switched only now, since reaching detection needs a connected camera: with the flag off,
        // the tick in reach would hold the count-down.
        recorder.enabled = c.cameraEnabled;

        EXPECT_EQ(run.closeRequested(), c.proceeds) << c.state << " " << c.cameraEnabled;
        EXPECT_EQ(run.Startnow(), c.after) << c.state << " " << c.cameraEnabled;
        EXPECT_EQ(run.closeWaiting(), c.waits) << c.state << " " << c.cameraEnabled;
    }
}

TEST_F(RunControlTest, CloseWaitCountsAcrossMidnight) {
    rt.setLocalDateTime(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59, 0)));
    control.Start_Button_Click();
    host.countDown = QStringLiteral("0");
    ticks(1);
    ASSERT_EQ(control.Startnow(), RunDetecting);
    rt.advance(400); // 23:59:59.700

    // The wait starts at second 86399.7 of the day. The first advance makes it 0.45 s, which
    // rounds to 0; the second makes it 0.52 s, which rounds to 1 and ends it.
    EXPECT_FALSE(control.closeRequested());
    rt.advance(450); // 00:00:00.150: elapsed rounds to 0, still waiting
    EXPECT_TRUE(control.closeWaiting());
    rt.advance(70);
    EXPECT_FALSE(control.closeWaiting());
    EXPECT_EQ(control.Startnow(), RunClosing);
}

TEST_F(RunControlTest, StartButtonByRunState) {
    const struct {
        RunState state;
        RunState after;
        QStringList calls;
    } cases[] = {
        {RunStopped, RunCountDown, {"listener", "Stopd"}},
        {RunCountDown, RunStopped, {"Startd"}},
        {RunDetecting, RunStopped, {"hangup"}},
        {RunClosing, RunClosing, {}},
    };
    for (const auto& c : cases) {
        FakeRuntime runtime;
        RecordingHost recorder;
        RunControl run{runtime, recorder};
        reach(c.state, run, recorder, runtime);
        ASSERT_EQ(run.Startnow(), c.state);
        // Drops the calls made on the way to the state, so the row's list holds just those of the
        // one click.
        recorder.take();

        run.Start_Button_Click();
        EXPECT_EQ(run.Startnow(), c.after) << c.state;
        EXPECT_EQ(recorder.take(), c.calls) << c.state;
    }
}
