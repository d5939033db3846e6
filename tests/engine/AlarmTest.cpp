#include "tests/engine/WorkerFixture.h"

#include <QDir>
#include <QFile>
#include <QSize>

namespace {

using engine::cCheck;

class AlarmTest : public WorkerFixture {
protected:
    // With a viewer present each run of the actions leaves an AlertRemote entry, which alarms()
    // counts.
    AlarmTest() { addViewer("viewer"); }

    // A sensor alarm taken up in this step.
    void sensorStep(const QString& text = "Door opened") {
        worker->raiseSensorAlarm(text);
        worker->checknow();
    }
    int alarms() const { return journal.filter("viewer.AlertRemote").size(); }
    void tickAll() {
        form.settings.alarmSoundOn = form.settings.phoneCallOn = form.settings.webServiceAlertOn =
            form.settings.x10ApplianceOn = true;
    }
};

TEST_F(AlarmTest, DelayZeroFiresInTheSameStep) {
    sensorStep();
    EXPECT_EQ(alarms(), 1);
    EXPECT_FALSE(worker->alarmPending());
    EXPECT_EQ(worker->last_alarmed(), runtime.clock().tickCount());
}

TEST_F(AlarmTest, DelayedAlarmFiresOnlyAfterItsSecondsAndInAnActiveSlot) {
    form.settings.alarmDelaySeconds = "2";
    runtime.advance(100);
    sensorStep();
    ASSERT_TRUE(worker->alarmPending());
    EXPECT_EQ(mainWindow.alertIcon[0], "WREC");
    runtime.advance(1999);
    worker->checknow();
    EXPECT_EQ(alarms(), 0);

    schedule.active = false;
    worker->updateSchedule();
    runtime.advance(10000);
    worker->checknow();
    EXPECT_EQ(alarms(), 0) << "an inactive slot holds the pending alarm";

    schedule.active = true;
    worker->updateSchedule();
    worker->checknow();
    EXPECT_EQ(alarms(), 1);
    EXPECT_FALSE(worker->alarmPending());
}

TEST_F(AlarmTest, DelayCountsFromTheSightingAtExactlyItsSeconds) {
    form.settings.alarmDelaySeconds = "2";
    sensorStep();
    runtime.advance(2000);
    worker->checknow();
    EXPECT_EQ(alarms(), 1);
}

TEST_F(AlarmTest, ReArmsAfterTheReAlarmPeriodWhateverTheSchedule) {
    form.settings.reAlarmSeconds = "5";
    sensorStep();
    ASSERT_EQ(worker->getStatus(), cCheck::AlertShowing);
    EXPECT_EQ(mainWindow.alertIcon[0], "WREC");

    schedule.active = false;
    worker->updateSchedule();
    runtime.advance(4999);
    worker->checknow();
    EXPECT_EQ(worker->getStatus(), cCheck::AlertShowing);
    runtime.advance(1);
    worker->checknow();
    EXPECT_EQ(worker->getStatus(), cCheck::Armed);
    EXPECT_EQ(mainWindow.alertIcon[0], "WOFF");
}

TEST_F(AlarmTest, ShortReAlarmPeriodGoesStraightBackToArmed) {
    form.settings.reAlarmSeconds = "0";
    sensorStep();
    EXPECT_EQ(worker->getStatus(), cCheck::Armed);
    EXPECT_EQ(mainWindow.alertIcon[0], "WOFF");
    EXPECT_EQ(form.status.shown.back(), "") << "the status line is cleared";
}

TEST_F(AlarmTest, TimingHoldsAcrossTheTickWraps) {
    for (const common::Tick start : {common::Tick{0x7FFFF800u}, common::Tick{0xFFFFF800u}}) {
        SCOPED_TRACE(start);
        journal.clear();
        worker->ResetFreeStatus();
        runtime.setTick(start);
        form.settings.alarmDelaySeconds = "3";
        form.settings.reAlarmSeconds = "10";
        sensorStep();
        runtime.advance(2999);
        worker->checknow();
        EXPECT_EQ(alarms(), 0);
        runtime.advance(1);
        worker->checknow(); // beyond the wrap now
        EXPECT_EQ(alarms(), 1);
        ASSERT_EQ(worker->getStatus(), cCheck::AlertShowing);
        runtime.advance(9999);
        worker->checknow();
        EXPECT_EQ(worker->getStatus(), cCheck::AlertShowing);
        runtime.advance(1);
        worker->checknow();
        EXPECT_EQ(worker->getStatus(), cCheck::Armed);
    }
}

TEST_F(AlarmTest, NothingNewBeginsOutsideTheSchedule) {
    schedule.active = false;
    worker->updateSchedule();
    detection.lbVideoDetect = true;
    startDetection();
    sensorStep();
    EXPECT_FALSE(worker->alarmPending());
    EXPECT_TRUE(worker->lbSensoralert()) << "the sensor flag waits for an active slot";
    EXPECT_TRUE(form.progress.empty()) << "no scan";
}

TEST_F(AlarmTest, ScheduleSlotComesFromTheLocalTime) {
    runtime.setLocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)));
    worker->updateSchedule();
    runtime.setLocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 9, 0)));
    worker->updateSchedule();
    runtime.setLocalDateTime(QDateTime(QDate(2026, 3, 2), QTime(13, 45, 0)));
    worker->updateSchedule();
    // Earlier calls may have asked too, so the last three entries are compared. Slots are ten
    // minutes long: 23:59 is 23 x 6 + 5 = 143, 00:09 is 0 and 13:45 is 13 x 6 + 4 = 82.
    ASSERT_GE(schedule.asked.size(), 3u);
    EXPECT_EQ(std::vector<int>(schedule.asked.end() - 3, schedule.asked.end()),
              (std::vector<int>{143, 0, 82}));
}

TEST_F(AlarmTest, ActionsRunningIsInert) {
    form.settings.x10ApplianceOn = true;
    int statusDuring = -1;
    x10.duringTurnAllOn = [&] {
        statusDuring = worker->getStatus();
        worker->raiseSensorAlarm("Window opened");
        worker->checknow();
        worker->trigger_Action();
    };
    sensorStep();
    EXPECT_EQ(statusDuring, cCheck::ActionsRunning);
    EXPECT_EQ(alarms(), 1) << "no second run of the actions";
    EXPECT_TRUE(worker->lbSensoralert()) << "the step while running took nothing up";
}

TEST_F(AlarmTest, ActionsRunInOrderWithTheCallValuesAfterTheCallWasAccepted) {
    addViewer("second");
    tickAll();
    form.settings.alarmSoundFile = "bell.wav";
    sensorStep("Window sensor");
    const workerfakes::Journal expected{
        "viewer.AlertRemote(0)",
        "second.AlertRemote(0)",
        "play " + dir.filePath("bell.wav"),
        "TurnAllOn",
        "PendrixAlert",
        "RepeatVoiceTime=2",
        "Make_callnow(voice)",
        "PauseTime=3",
        "PagerCode=555",
        "VoiceMessage=Window sensor",
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(AlarmTest, ActionConditions) {
    struct Case {
        const char* what;
        std::function<void(AlarmTest&)> arrange;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"nothing ticked: the viewers are still told",
         [](AlarmTest& t) {
             t.form.settings.alarmSoundOn = t.form.settings.phoneCallOn =
                 t.form.settings.webServiceAlertOn = t.form.settings.x10ApplianceOn = false;
         },
         {"viewer.AlertRemote(0)"},
         {"TurnAllOn", "PendrixAlert", "Make_callnow(voice)"}},
        {"X10 window still switching",
         [](AlarmTest& t) { t.x10.busy = true; },
         {"PendrixAlert", "Make_callnow(voice)"},
         {"TurnAllOn"}},
        {"call refused",
         [](AlarmTest& t) { t.phone.accept = false; },
         {"Make_callnow(voice)"},
         {"PauseTime=3", "PagerCode=555", "VoiceMessage=Door opened"}},
        {"a call already under way",
         [](AlarmTest& t) { t.phone.callstatus = 2; },
         {"RepeatVoiceTime=2", "TurnAllOn", "PendrixAlert"},
         {"Make_callnow(voice)"}},
        {"pager call",
         [](AlarmTest& t) { t.form.settings.voiceCall = false; },
         {"Make_callnow(pager)"},
         {}},
        {"absolute sound file",
         [](AlarmTest& t) { t.form.settings.alarmSoundFile = "/usr/share/x.wav"; },
         {"play /usr/share/x.wav"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AlarmTest& t = *this;
        journal.clear();
        form = workerfakes::FakeSettingsForm();
        x10.busy = false;
        phone.accept = true;
        phone.callstatus = 0;
        worker->ResetFreeStatus();
        tickAll();
        c.arrange(t);
        sensorStep();
        for (const auto& entry : c.present)
            EXPECT_TRUE(journal.contains(entry)) << entry.toStdString();
        for (const auto& entry : c.absent)
            EXPECT_FALSE(journal.contains(entry)) << entry.toStdString();
        EXPECT_EQ(worker->getStatus(), cCheck::Armed);
    }
}

TEST_F(AlarmTest, SensorTakesPrecedenceOverTheScanWithItsOwnText) {
    connect(workerfakes::FrameBuilder(40, 30, 0).frame());
    worker->MyFrameinit();
    grabber->push(workerfakes::FrameBuilder(40, 30, 255).frame());
    worker->MyFrameCallback2();
    detection.lbVideoDetect = true;
    detection.SliderValue = 1;
    startDetection();
    form.settings.phoneCallOn = true;
    sensorStep("Garage sensor");
    EXPECT_TRUE(form.progress.empty()) << "no scan while the sensor flag is up";
    EXPECT_FALSE(worker->lbSensoralert());
    EXPECT_TRUE(journal.contains("VoiceMessage=Garage sensor"));
}

TEST_F(AlarmTest, FailedScanSetsTheAlarmPending) {
    // No frame was ever taken: the scan cannot run.
    detection.lbVideoDetect = true;
    startDetection();
    form.settings.alarmDelaySeconds = "30";
    worker->checknow();
    EXPECT_TRUE(worker->alarmPending());
    EXPECT_EQ(worker->VoicePlaybackFile(), "Motion detected");
}

TEST_F(AlarmTest, UnreadableSettingsErOnTheSideOfTheAlarm) {
    // An empty "Delay Alarm" fires at once; an empty "Alarm again after" re-arms.
    form.settings.alarmDelaySeconds = "";
    form.settings.reAlarmSeconds = "";
    sensorStep();
    EXPECT_EQ(alarms(), 1);
    EXPECT_EQ(worker->getStatus(), cCheck::Armed);
}

TEST_F(AlarmTest, PendingAlarmSurvivesStopAndStart) {
    form.settings.alarmDelaySeconds = "5";
    sensorStep();
    ASSERT_TRUE(worker->alarmPending());
    worker->StopAction();
    EXPECT_TRUE(worker->IsStop());
    EXPECT_EQ(mainWindow.alertIcon[0], "WOFF");
    EXPECT_TRUE(worker->alarmPending());

    runtime.advance(60000);
    startDetection();
    worker->checknow();
    EXPECT_EQ(alarms(), 1);
}

TEST_F(AlarmTest, StoppedWorkerKeepsItsStatusAfterTheActions) {
    form.settings.reAlarmSeconds = "0";
    worker->holdDetection();
    sensorStep();
    EXPECT_EQ(alarms(), 1);
    EXPECT_EQ(worker->getStatus(), cCheck::ActionsRunning);
    worker->ResetFreeStatus();
    EXPECT_EQ(worker->getStatus(), cCheck::Armed);
}

TEST_F(AlarmTest, FailingActionsDoNotStopTheOthersAndReArm) {
    addViewer("broken");
    addViewer("third");
    viewers.viewers[1]->fail = true;
    tickAll();
    x10.fail = true;
    mainWindow.failAlert = true;
    form.settings.reAlarmSeconds = "5";
    sensorStep();
    EXPECT_TRUE(journal.contains("third.AlertRemote(0)")) << "one viewer's failure spares the rest";
    EXPECT_TRUE(journal.contains("play " + dir.filePath("alarm.wav")));
    EXPECT_TRUE(journal.contains("Make_callnow(voice)"));
    EXPECT_EQ(worker->getStatus(), cCheck::AlertShowing);

    runtime.advance(5000);
    worker->checknow();
    EXPECT_EQ(worker->getStatus(), cCheck::Armed);
    phone.fail = true;
    sensorStep();
    EXPECT_EQ(worker->getStatus(), cCheck::AlertShowing) << "a failing call ends the alarm too";
}

TEST_F(AlarmTest, AlertPictureIsKeptOnlyWhenRecordImageIsTicked) {
    const QString picture = dir.filePath("sv~0.jpg");
    for (const int check4 : {1, 0}) {
        SCOPED_TRACE(check4);
        QFile(picture).open(QIODevice::WriteOnly);
        form.settings.recordImageOn = check4 == 1;
        worker->ResetFreeStatus();
        sensorStep();
        EXPECT_EQ(QFile::exists(picture), check4 == 1);
    }
}

TEST_F(AlarmTest, TheCameraNumberChoosesIndicatorAndViewerMessage) {
    worker->setCamIndex(2);
    form.settings.reAlarmSeconds = "4";
    sensorStep();
    EXPECT_TRUE(journal.contains("viewer.AlertRemote(2)"));
    EXPECT_EQ(mainWindow.alertIcon.count(0), 0u);
    EXPECT_EQ(mainWindow.alertIcon[2], "WREC");
}

// Records what a clip gets; refuses to open when told to.
struct Recorder : engine::ClipRecorder {
    bool InitAvi(const QString& fn, std::int32_t fps, const engine::cDIBSection& surface) override {
        // The name is noted even when opening is refused, so a test can tell a failed attempt from
        // none.
        opened << fn;
        rate = fps;
        size = QSize(surface.dib_width(), surface.dib_height());
        return opens;
    }
    // Just the size of each frame is kept; the pixels are not copied.
    void WriteAvi(const std::uint8_t*, std::int32_t bytes) override { frames.push_back(bytes); }
    void CloseAvi() override { ++closed; }
    bool opens = true;
    QStringList opened;
    std::int32_t rate = 0;
    QSize size;
    std::vector<std::int32_t> frames;
    int closed = 0;
};

class RecordingAlarmTest : public AlarmTest {
protected:
    RecordingAlarmTest() {
        connect(platform::capture::ScriptedGrabber::solid(161, 10, 1, 2, 3));
        worker->setClipRecorder(&recorder);
        worker->MyFrameCallback2();
        detection.RecordLen = 2;
        startDetection();
        worker->updateSchedule();
        form.settings.reAlarmSeconds = "10";
    }
    Recorder recorder;
};

// "Record Video" seconds make no clip: the alarm's actions end within the step, as without them.
TEST_F(RecordingAlarmTest, AnAlarmWithRecordVideoSecondsWritesNoClipAndEndsAtOnce) {
    sensorStep();
    EXPECT_EQ(alarms(), 1);
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_FALSE(worker->isRecordVideo());
    EXPECT_EQ(worker->getStatus(), cCheck::AlertShowing);
    EXPECT_EQ(mainWindow.recordIcon.count(0), 0u);
    worker->MyFrameCallback2();
    EXPECT_TRUE(recorder.frames.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.avi"}, QDir::Files).isEmpty());
}

// The recording flag's own paths: each frame step hands the stamped surface to the clip, and
// stopping the actions closes it with the recording icon off.
TEST_F(RecordingAlarmTest, WhileTheRecordingFlagIsUpFramesGoToTheClipUntilStopAction) {
    worker->setRecordVideo(true);
    worker->MyFrameCallback2();
    EXPECT_EQ(recorder.frames, (std::vector<std::int32_t>{484 * 10}));
    worker->StopAction();
    EXPECT_FALSE(worker->isRecordVideo());
    EXPECT_EQ(recorder.closed, 1);
    EXPECT_EQ(mainWindow.recordIcon[0], "WOFF");
    worker->MyFrameCallback2();
    EXPECT_EQ(recorder.frames.size(), 1u);
}

} // namespace
