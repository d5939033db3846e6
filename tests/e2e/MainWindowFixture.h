#pragma once

#include "common/RuntimeError.h"
#include "engine/cCheck.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/frmDisplay.h"
#include "mainwindow/testing/AbsentParts.h"
#include "platform/audio/SoundInput.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

// The real main window over the Test Pattern camera, with fakes for the X10 window, the call
// controller, the modem list, the web alert and the sound input.
namespace e2e {

using namespace mainwindow;

// One journal for every fake, so a test can check the order of start-up.
inline QStringList journal;

struct RecordingX10 : AbsentX10Window {
    int turnAllOn = 0;
    QStringList calls;
    void addCameraChoice(const QString& name) override {
        // The choice is noted before it is passed on, so the base class still does its own part.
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
    // The line is reported idle at any time, even after Make_callnow has accepted a call, so a
    // test can start several calls in a row.
    std::int32_t Callstatus() const override { return CallIdle; }
    bool Make_callnow(bool voice) override {
        // The flag is written as a number: a voice call reads "Make_callnow 1", any other
        // "Make_callnow 0".
        calls << QStringLiteral("Make_callnow %1").arg(voice);
        return true;
    }
    void setVoiceMessage(const QString& text) override { calls << "VoiceMessage " + text; }
    void setPhoneNum(const QString& number) override {
        calls << "PhoneNum " + number;
        // The journal entry leaves the number out, so a check of the start-up order does not
        // depend on the number that was set.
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
    // Opening fails and isOpen stays false, so code that asks errorText gets a fixed message to
    // show.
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
    // Members are built in this order and destroyed in reverse: the folder must exist before
    // storePath is formed from it, and it goes last, after the store and the capture system.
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
    // Camera 0 on the built-in test pattern, detection starting after a two-second count-down.
    void saveTestPatternCamera() {
        save(QStringLiteral("start_detect"), QStringLiteral("2"));
        save(QStringLiteral("cap_driver_index0"), QStringLiteral("Test Pattern"));
    }
    QString stored(const QString& key) {
        platform::settings::IniSettingsStore reread(storePath);
        return reread.GetSetting(SettingsApp, SettingsSection, key, QStringLiteral("<absent>"));
    }

    SystemServices services(bool previousInstance = false) {
        return servicesWith(webAlert, {}, previousInstance);
    }
    SystemServices servicesWith(WebAlert& alert, InstallationSettings installation,
                                bool previousInstance = false) {
        // installation is a copy, so these four values replace whatever the caller put there
        // without changing the caller's object.
        installation.IncomingAccessCode = QStringLiteral("6091");
        installation.ViewerPassword = QStringLiteral("kmw");
        installation.HelpAddress = QStringLiteral("https://tavix.example.net/help/");
        installation.ProductAddress = QStringLiteral("https://tavix.example.net/");
        return SystemServices{
            rt,
            store,
            dialogs,
            sound,
            soundInput,
            capture,
            [] {
                // Each call makes a new socket on the loopback address and hands its ownership to
                // the caller.
                return std::make_unique<platform::net::TcpStreamSocket>(QHostAddress::LocalHost);
            },
            x10,
            voice,
            modems,
            alert,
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
            [&] { return worker->gCapStill() && worker->gCapStill()->take() != nullptr; }));
        rt.advance(100);
    }

    // Shows the window (its first activation connects camera 0), waits for the camera's first
    // frame and gives its worker; nullptr, with the failure said, when camera 0 is not on.
    engine::cCheck* showWithCamera(frmDisplay& window) {
        window.show();
        awaitCamera(window);
        engine::cCheck* worker = window.CameraWorker(0);
        EXPECT_NE(worker, nullptr);
        const bool on = worker && worker->isEnable();
        EXPECT_TRUE(on) << "camera 0 is not on";
        return on ? worker : nullptr;
    }

    // One main-loop period of fake time, with real time for the camera to deliver frames.
    void tick() {
        // The real wait and the event loop come first, so that a delivered frame is there when the
        // 300 ms of fake time run the timers.
        QThread::msleep(40);
        QCoreApplication::processEvents();
        rt.advance(300);
    }
};

} // namespace e2e
