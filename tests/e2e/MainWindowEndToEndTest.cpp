#include "ViewerClient.h"
#include "common/RuntimeError.h"
#include "engine/cCheck.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/frmDisplay.h"
#include "mainwindow/frmSet.h"
#include "platform/audio/SoundInput.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/ui/Shell.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/support/PumpUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

// One journal for every fake, so a test can check the order of start-up.
QStringList journal;

struct RecordingX10 : AbsentX10Window {
    int turnAllOn = 0;
    QStringList calls;
    void addCameraChoice(const QString& name) override {
        journal << "CamCombo " + name;
        AbsentX10Window::addCameraChoice(name);
    }
    void TurnAllOn() override { ++turnAllOn; }
    void Form_Load() override {
        calls << QStringLiteral("load");
        journal << QStringLiteral("frmIO load");
    }
    void Form_Unload() override { calls << QStringLiteral("unload"); }
    void StartSensor() override { calls << QStringLiteral("StartSensor"); }
    void EnableSensor() override { calls << QStringLiteral("EnableSensor"); }
    void Release() override { calls << QStringLiteral("Release"); }
};

struct RecordingCall : AbsentCallController {
    QStringList calls;
    std::int32_t Callstatus() const override { return CallIdle; }
    bool Make_callnow(bool voice) override {
        calls << QStringLiteral("Make_callnow %1").arg(voice);
        return true;
    }
    void setVoiceMessage(const QString& text) override { calls << "VoiceMessage " + text; }
    void setPhoneNum(const QString& number) override {
        calls << "PhoneNum " + number;
        journal << QStringLiteral("ObjVoice PhoneNum");
    }
    void UnloadAllObject() override { calls << QStringLiteral("UnloadAllObject"); }
};

struct OneModem : ModemList {
    QList<Modem> modems() override {
        journal << QStringLiteral("FillModemList");
        return {Modem{QStringLiteral("Sim voice modem"), 0}};
    }
};

struct RecordingWebAlert : WebAlert {
    int alerts = 0;
    void PendrixAlert(const WebAlertRequest&) override { ++alerts; }
};

// A machine without a microphone.
struct NoSoundInput : platform::audio::SoundInput {
    bool open() override { return false; }
    QString errorText() const override { return QStringLiteral("No sound input device"); }
    bool isOpen() const override { return false; }
    void start() override {}
    void stop() override {}
    void close() override {}
    void setFilledHandler(std::function<void(int)>) override {}
    QByteArray bufferData(int) const override { return {}; }
    void handBack(int) override {}
};

struct MainWindowEndToEnd : ::testing::Test {
    QTemporaryDir dir;
    QString storePath = dir.filePath(QStringLiteral("settings.ini"));
    platform::runtime::FakeRuntime rt;
    platform::settings::IniSettingsStore store{storePath};
    platform::ui::ScriptedDialogs dialogs;
    platform::audio::RecordingSoundPlayer sound;
    NoSoundInput soundInput;
    platform::capture::QtCapturePageDialogs pages;
    platform::capture::GstCaptureSystem capture{rt, pages};
    RecordingX10 x10;
    RecordingCall voice;
    OneModem modems;
    RecordingWebAlert webAlert;

    void save(const QString& key, const QString& value) {
        store.SaveSetting(SettingsApp, SettingsSection, key, value);
    }
    QString stored(const QString& key) {
        platform::settings::IniSettingsStore reread(storePath);
        return reread.GetSetting(SettingsApp, SettingsSection, key, QStringLiteral("<absent>"));
    }

    SystemServices services(bool previousInstance = false) {
        InstallationSettings installation;
        installation.IncomingAccessCode = QStringLiteral("6091");
        installation.ViewerPassword = QStringLiteral("kmw");
        return SystemServices{
            rt,
            store,
            dialogs,
            sound,
            soundInput,
            capture,
            [] {
                return std::make_unique<platform::net::TcpStreamSocket>(QHostAddress::LocalHost);
            },
            x10,
            voice,
            modems,
            webAlert,
            installation,
            dir.path(),
            previousInstance,
            [] { return true; },
        };
    }

    // The first activation's connection completes with the camera's first frame: real time for
    // the camera to send it, then fake time for the connection to take it.
    void awaitCamera(frmDisplay& window) {
        engine::cCheck* worker = window.CameraWorker(0);
        ASSERT_NE(worker, nullptr);
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return worker->gCapStill && worker->gCapStill->take() != nullptr; }));
        rt.advance(100);
    }

    // One main-loop period of fake time, with real time for the camera to deliver frames.
    void tick() {
        QThread::msleep(40);
        QCoreApplication::processEvents();
        rt.advance(300);
    }
};

} // namespace

TEST_F(MainWindowEndToEnd, TestPatternCameraRaisesAnAlarmAndTheCloseSavesEverything) {
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    save(QStringLiteral("cap_driver_index0"), QStringLiteral("Test Pattern"));
    save(QStringLiteral("check10"), QStringLiteral("1"));  // alarm sound
    save(QStringLiteral("check160"), QStringLiteral("1")); // X10 appliances on
    save(QStringLiteral("check60"), QStringLiteral("1"));  // web-service alert
    save(QStringLiteral("check20"), QStringLiteral("1"));  // phone call
    save(QStringLiteral("voicemodem"), QStringLiteral("0"));
    save(QStringLiteral("voicephone1"), QStringLiteral("5551234"));

    journal.clear();
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(journal, (QStringList{"frmIO load", "ObjVoice PhoneNum", "CamCombo Camera 1",
                                    "FillModemList"}));
    // The run's key is compared without being shown.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    EXPECT_TRUE(eightDigits.match(window.RemoteKey()).hasMatch());
    window.show(); // the first activation connects camera 0
    awaitCamera(window);
    engine::cCheck* worker = window.CameraWorker(0);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(worker->isEnable);
    EXPECT_EQ(worker->surface().dib_width(), 320);
    EXPECT_EQ(worker->Camname, QStringLiteral("Camera 1"));

    window.Start_Button->click();
    ASSERT_EQ(window.Startnow(), RunCountDown);
    QStringList countDown;
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i) {
        tick();
        countDown << window.Label5->text();
    }
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_TRUE(countDown.contains(QStringLiteral("0/2 Seconds")));
    EXPECT_TRUE(countDown.contains(QStringLiteral("1/2 Seconds")));
    EXPECT_EQ(worker->detection().SliderValue, 4);
    EXPECT_EQ(worker->detection().MaxColorDiff, 52);
    EXPECT_FALSE(window.frmSets(0)->SetFrame[0]->isEnabled()); // settings locked
    EXPECT_TRUE(x10.calls.contains(QStringLiteral("StartSensor")));

    for (int i = 0; i < 60 && sound.played.isEmpty(); ++i)
        tick();
    ASSERT_FALSE(sound.played.isEmpty()) << "the moving ball raised no alarm";
    EXPECT_EQ(sound.played.first(), dir.filePath(QStringLiteral("alarm.wav")));
    EXPECT_EQ(x10.turnAllOn, 1);
    EXPECT_EQ(webAlert.alerts, 1);
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("Make_callnow 1")));
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("PhoneNum 5551234")));

    // Close while detecting: the main loop stops detection, then the window unloads.
    window.frmSets(0)->Text14->setText(QStringLiteral("Intruder in the hall"));
    window.close();
    EXPECT_TRUE(window.isVisible());
    for (int i = 0; i < 20 && window.isVisible(); ++i)
        tick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(x10.calls.contains(QStringLiteral("EnableSensor")));
    EXPECT_EQ(x10.calls.last(), QStringLiteral("unload"));
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("UnloadAllObject")));

    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Intruder in the hall"));
    EXPECT_EQ(stored(QStringLiteral("RemotePort0")), QStringLiteral("6000"));
    EXPECT_EQ(stored(QStringLiteral("CompressCodec")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("cap_driver_index0")), QStringLiteral("Test Pattern"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mask0"))));
}

// Boxes cleared and never left hold no number when detection starts: each gives the worker
// the value it would fall back to on losing the focus.
TEST_F(MainWindowEndToEnd, StartDetectFallsBackOnEmptyCameraBoxes) {
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    save(QStringLiteral("cap_driver_index0"), QStringLiteral("Test Pattern"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    awaitCamera(window);
    engine::cCheck* worker = window.CameraWorker(0);
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(worker->isEnable);

    frmSet* form = window.frmSets(0);
    for (QLineEdit* box : {form->Text8, form->Text3, form->Text1})
        box->clear();
    window.ControlTab().Text3->setText(QStringLiteral("0"));
    window.Start_Button->click();
    for (int i = 0; i < 4 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_EQ(worker->detection().iDuration, 100);
    EXPECT_EQ(worker->detection().iPicQuality, 80);
}

TEST_F(MainWindowEndToEnd, ModemListsChooseOnlyTheSavedModem) {
    const struct {
        const char* stored; // nullptr: absent
        int index;
        const char* text;
        const char* savedAtExit;
    } cases[] = {{nullptr, -1, "Select Modem", "-1"},
                 {"-1", -1, "Select Modem", "-1"},
                 {"0", 0, "Sim voice modem", "0"},
                 {"5", 0, "Sim voice modem", "0"}};
    for (const auto& c : cases) {
        QFile::remove(storePath);
        save(QStringLiteral("start_detect"), QStringLiteral("2"));
        if (c.stored)
            save(QStringLiteral("voicemodem"), QString::fromLatin1(c.stored));
        {
            frmDisplay window(services());
            ASSERT_TRUE(window.Form_Load());
            const std::string name = c.stored ? c.stored : "absent";
            EXPECT_EQ(window.ControlTab().Combo2->currentIndex(), c.index) << name;
            EXPECT_EQ(window.ControlTab().Combo2->currentText(), QString::fromLatin1(c.text))
                << name;
            EXPECT_EQ(window.wizard()->Combo2->currentIndex(), -1) << name;
        }
        EXPECT_EQ(stored(QStringLiteral("voicemodem")), QString::fromLatin1(c.savedAtExit));
    }
}

TEST_F(MainWindowEndToEnd, FailingUnloadStepsSkipNoSave) {
    struct FailingCall : RecordingCall {
        void UnloadAllObject() override {
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("gone"));
        }
    } failingVoice;
    struct FailingX10 : RecordingX10 {
        void Form_Unload() override {
            throw common::RuntimeError(common::ErrDeviceIo, QStringLiteral("port"));
        }
    } failingX10;
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    SystemServices s = services();
    {
        frmDisplay window(SystemServices{s.runtime, s.store, s.dialogs, s.sound, s.soundInput,
                                         s.capture, s.newSocket, failingX10, failingVoice, s.modems,
                                         s.webAlert, s.installation, s.appFolder, false,
                                         s.captureUsable});
        ASSERT_TRUE(window.Form_Load());
        window.frmSets(0)->Text14->setText(QStringLiteral("Someone at the door"));
        window.ControlTab().Text13->setText(QStringLiteral("5550100"));
        window.close(); // stopped: marks closing
        window.close(); // no camera runs the main loop: the second request unloads
        // The camera's record is saved after the call controller and the X10 window failed.
        EXPECT_EQ(stored(QStringLiteral("voicephone1")), QStringLiteral("5550100"));
        EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Someone at the door"));
    }
}

// The end of the session (a termination signal, the desktop's logout) asks nothing and saves
// what a close saves.
TEST_F(MainWindowEndToEnd, EndOfSessionSavesWhatACloseSaves) {
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    window.frmSets(0)->Text14->setText(QStringLiteral("Someone at the door"));
    window.ControlTab().Text13->setText(QStringLiteral("5550100"));
    window.endSession();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(stored(QStringLiteral("voicephone1")), QStringLiteral("5550100"));
    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Someone at the door"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mask0"))));
    EXPECT_EQ(x10.calls.last(), QStringLiteral("unload"));
    window.endSession(); // a second signal while ending does nothing more
    EXPECT_EQ(x10.calls.count(QStringLiteral("unload")), 1);
}

// Every save of the unload goes into one batch, so that the file is written once at exit.
TEST_F(MainWindowEndToEnd, UnloadWritesTheSettingsFileOnce) {
    struct CountingStore : platform::settings::IniSettingsStore {
        using IniSettingsStore::IniSettingsStore;
        void SaveSetting(const QString& app, const QString& section, const QString& key,
                         const QString& value) override {
            unbatched += depth == 0;
            IniSettingsStore::SaveSetting(app, section, key, value);
        }
        void beginBatch() override {
            ++depth;
            IniSettingsStore::beginBatch();
        }
        void endBatch() override {
            --depth;
            ++ended;
            IniSettingsStore::endBatch();
        }
        int depth = 0;
        int unbatched = 0;
        int ended = 0;
    } counting{storePath};
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    SystemServices s = services();
    frmDisplay window(SystemServices{s.runtime, counting, s.dialogs, s.sound, s.soundInput,
                                     s.capture, s.newSocket, s.x10, s.voice, s.modems, s.webAlert,
                                     s.installation, s.appFolder, false, s.captureUsable});
    ASSERT_TRUE(window.Form_Load());
    counting.unbatched = 0;
    window.close();
    window.close();
    EXPECT_EQ(counting.unbatched, 0);
    EXPECT_EQ(counting.ended, 1);
    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Motion Detect from camera"));
    EXPECT_EQ(stored(QStringLiteral("CompressCodec")), QStringLiteral("0"));
}

TEST_F(MainWindowEndToEnd, SecondInstanceCreatesReadsAndSavesNothing) {
    {
        frmDisplay window(services(/*previousInstance=*/true));
        EXPECT_FALSE(window.Form_Load());
        EXPECT_EQ(window.CameraWorker(0), nullptr);
        EXPECT_TRUE(x10.calls.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(storePath));
    EXPECT_TRUE(voice.calls.isEmpty());
}

TEST_F(MainWindowEndToEnd, FirstRunOnlyWhenStartDetectIsAbsent) {
    const struct {
        const char* stored; // nullptr: absent
        bool firstRun;
    } cases[] = {{nullptr, true}, {"2", false}, {"", false}, {"abc", false}};
    for (const auto& c : cases) {
        QFile::remove(storePath);
        platform::settings::IniSettingsStore fresh(storePath);
        if (c.stored)
            fresh.SaveSetting(SettingsApp, SettingsSection, QStringLiteral("start_detect"),
                              QString::fromLatin1(c.stored));
        const QByteArray before = [&] {
            QFile f(storePath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The agreement is the first modal window of a first run: refuse it.
        bool agreementShown = false;
        QTimer refuse;
        QObject::connect(&refuse, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                agreementShown = true;
                modal->close();
            }
        });
        refuse.start(20);

        SystemServices s = services();
        frmDisplay window(SystemServices{
            s.runtime, fresh, s.dialogs, s.sound, s.soundInput, s.capture, s.newSocket, s.x10,
            s.voice, s.modems, s.webAlert, s.installation, s.appFolder, false, s.captureUsable});
        const bool loaded = window.Form_Load();
        refuse.stop();
        EXPECT_EQ(agreementShown, c.firstRun) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(loaded, !c.firstRun);
        if (c.firstRun) {
            EXPECT_EQ(x10.calls.last(), QStringLiteral("Release"));
            EXPECT_TRUE(voice.calls.contains(QStringLiteral("UnloadAllObject")));
            QFile f(storePath);
            const QByteArray after = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            EXPECT_EQ(after, before); // refusal leaves the store as it was
        }
    }
}

TEST_F(MainWindowEndToEnd, StartButtonIconAndWebHelp) {
    frmDisplay window(services());
    EXPECT_FALSE(window.Start_Button->icon().isNull());
    EXPECT_EQ(window.Start_Button->text(), QStringLiteral("Start Detect Now"));

    platform::ui::RecordingShell shell;
    platform::ui::setCurrentShell(&shell);
    window.Butt[2]->click();
    platform::ui::setCurrentShell(nullptr);
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened.first().scheme(), QStringLiteral("https"));
}

TEST_F(MainWindowEndToEnd, RemoteViewerLogsInWithTheRunKeyAndReceivesTheLivePicture) {
    quint16 port = 0;
    for (int attempt = 0; attempt < 50 && port == 0; ++attempt) {
        QTcpServer video, audio;
        if (video.listen(QHostAddress::LocalHost, 0) && video.serverPort() < 65535 &&
            audio.listen(QHostAddress::LocalHost, video.serverPort() + 1))
            port = video.serverPort();
    }
    ASSERT_NE(port, 0);
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    save(QStringLiteral("cap_driver_index0"), QStringLiteral("Test Pattern"));
    save(QStringLiteral("RemotePort0"), QString::number(port));

    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    awaitCamera(window);
    ASSERT_TRUE(window.CameraWorker(0)->isEnable);
    tick();                       // a first frame on the surface
    window.Start_Button->click(); // the first press opens the viewer port

    ViewerClient viewer{[this] {
        QCoreApplication::processEvents();
        rt.pumpEvents();
    }};
    ASSERT_TRUE(viewer.connectVideo(port));
    const auto reply = viewer.connectRequest();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QStringLiteral("140---")); // connected, 320 x 240, no audio, no appliances
    EXPECT_EQ(window.NumOfRemoteConnect(), 1);

    const auto last = viewer.logIn(window.RemoteKey(), 60, 4096);
    ASSERT_TRUE(last.has_value());
    const auto frame = viewer.fetchFrame(*last, 4096);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(QImage::fromData(*frame, "JPG").size(), QSize(320, 240));
}
