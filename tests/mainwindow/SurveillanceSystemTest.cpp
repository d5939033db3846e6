#include "mainwindow/SurveillanceSystem.h"

#include "engine/cCheck.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/testing/AbsentParts.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/net/testing/FakeStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QStringList& list, std::ostream* out) {
    *out << list.join(QStringLiteral(" | ")).toStdString();
}

using namespace mainwindow;
using platform::net::FakeStreamSocket;

// The running system without a screen: its view, forms, devices and the absent windows are
// recording fakes that write one shared journal.
namespace {

using Journal = QStringList;

class JournalCameraForm : public CameraFormLink {
public:
    explicit JournalCameraForm(Journal& journal) : journal_(journal) {}
    QString cameraName() const override { return QStringLiteral("Camera 1"); }
    const engine::AlarmSettings& alarmSettings() const override { return settings; }
    void disablePhoneCall() override { journal_ << "disablePhoneCall"; }
    int alarmBox(AlarmBox box) const override { return boxes.value(box); }
    void setAlarmBox(AlarmBox box, int value) override { boxes[box] = value; }
    engine::DetectionSettings detectionSettings() const override { return detection; }
    void setProgressBar1(int) override {}
    void showCameraStatus(const QString&) override {}
    bool scheduleSlotActive(int, int) const override { return true; }
    // Stores the flag before passing it on, so a sink that asks dateOverlay() already gets the new
    // value; until a sink is set the flag is just kept.
    void setDateOverlay(bool on) override {
        overlay = on;
        if (sink)
            sink(on);
    }
    bool dateOverlay() const override { return overlay; }
    void setDateOverlaySink(std::function<void(bool)> s) override { sink = std::move(s); }
    void setPagesEnabled(bool enabled) override {
        journal_ << QStringLiteral("pages %1").arg(enabled ? "on" : "off");
    }
    void setCameraButtonsEnabled(bool) override {}
    void addDeviceChoice(const QString& device) override { journal_ << "device " + device; }
    QString deviceChoice() const override { return chosen; }
    void chooseDevice(const QString& device) override {
        chosen = device;
        journal_ << "chooseDevice " + device;
    }

    engine::AlarmSettings settings;
    QMap<AlarmBox, int> boxes;
    engine::DetectionSettings detection;
    bool overlay = false;
    std::function<void(bool)> sink;
    QString chosen;

private:
    Journal& journal_;
};

class JournalView : public SystemMainWindowLink,
                    public CamerasMainWindowLink,
                    public ViewersMainWindowLink,
                    public CallsMainWindowLink {
public:
    explicit JournalView(Journal& journal) : journal_(journal) {}

    CameraFormLink& loadCameraForm(std::int16_t camera) override {
        journal_ << QStringLiteral("loadCameraForm %1").arg(camera);
        form = std::make_unique<JournalCameraForm>(journal_);
        return *form;
    }
    void unloadCameraForm(std::int16_t camera) override {
        journal_ << QStringLiteral("unloadCameraForm %1").arg(camera);
    }
    void releaseCameraForms() override {
        journal_ << "releaseCameraForms";
        form.reset();
    }
    void LoadMainSettings() override { journal_ << "LoadMainSettings"; }
    void SaveMainSettings() override { journal_ << "SaveMainSettings"; }
    void LoadRemotePort() override { journal_ << "LoadRemotePort"; }
    void loadWizard() override { journal_ << "loadWizard"; }
    void unloadWizard() override { journal_ << "unloadWizard"; }
    void warnCaptureMissing() override { journal_ << "warnCaptureMissing"; }
    bool runAgreement() override {
        journal_ << "runAgreement";
        return agree;
    }
    void unloadAgreement() override { journal_ << "unloadAgreement"; }
    void runWizard() override { journal_ << "runWizard"; }
    void loadTraceWindow() override { journal_ << "loadTraceWindow"; }
    void unloadTraceWindow() override { journal_ << "unloadTraceWindow"; }
    void centreOnScreen() override { journal_ << "centreOnScreen"; }
    void fillModemLists(const QList<ModemList::Modem>& modems, std::int16_t saved) override {
        journal_ << QStringLiteral("fillModemLists %1 %2").arg(modems.size()).arg(saved);
    }
    void addWizardDeviceChoice(const QString&) override {}
    std::int16_t savedModemChoice() const override { return -1; }
    QString phoneNumberText() const override { return QStringLiteral("5550100"); }
    QString pagerPasswordText() const override { return {}; }
    QString voiceRepeatText() const override { return QStringLiteral("2"); }
    QString countDownText() const override { return countDown; }
    void setCountDownText(const QString& text) override { countDown = text; }
    bool modemChosen() const override { return false; }
    bool recordActivities() const override { return recording; }
    QString VoipPortText() const override { return QStringLiteral("6000"); }
    bool AudioEnable() const override { return false; }
    QString PasswordText() const override { return {}; }
    QString loginNameText() const override { return QStringLiteral("user1"); }
    void setPanelEnabled(bool) override {}
    void hideControlTab() override {}
    void ShowMess(const QString& text) override { status = text; }
    void setPhoneStatusText(const QString& text) override { phoneStatus = text; }
    void showCameraIndicators(std::int16_t camera, const QString& name) override {
        journal_ << QStringLiteral("showCameraIndicators %1 %2").arg(camera).arg(name);
    }
    void setAlertIcon(int, const QString&) override {}
    void setRecordIcon(int, const QString&) override {}
    void setPowerIcon(std::int16_t, const QString&) override {}
    void setStartButtonIcon(const QString&) override {}
    void setBusyPointer(bool) override {}
    void beep() override {}
    QWidget* videoOwner() override { return nullptr; }
    void Myresize() override {}
    void closeMainWindow() override { journal_ << "closeMainWindow"; }

    std::unique_ptr<JournalCameraForm> form;
    bool agree = true;
    QString countDown = QStringLiteral("10");
    QString status;
    QString phoneStatus;
    bool recording = false;

private:
    Journal& journal_;
};

class JournalX10 : public AbsentX10Window {
public:
    explicit JournalX10(Journal& journal) : journal_(journal) {}
    void setHost(engine::X10MainWindowLink* h) override { host = h; }
    engine::X10MainWindowLink* host = nullptr;
    void Form_Load() override { journal_ << "x10.Form_Load"; }
    void Form_Unload() override { journal_ << "x10.Form_Unload"; }
    void Release() override { journal_ << "x10.Release"; }

private:
    Journal& journal_;
};

// The same arrangement for the call controller: events is the way back into the system, and is
// null again once the system is gone.
class JournalVoice : public AbsentCallController {
public:
    explicit JournalVoice(Journal& journal) : journal_(journal) {}
    void setEvents(callsviewing::CallEvents* e) override { events = e; }
    callsviewing::CallEvents* events = nullptr;
    void setPhoneNum(const QString& number) override { journal_ << "voice.setPhoneNum " + number; }
    void UnloadAllObject() override { journal_ << "voice.UnloadAllObject"; }

private:
    Journal& journal_;
};

class ListedModems : public ModemList {
public:
    QList<Modem> modems() override { return listed; }
    QList<Modem> listed;
};

class JournalCapture : public platform::capture::CaptureSystem {
public:
    explicit JournalCapture(Journal& journal) : journal_(journal) {}
    QStringList ListDevices(const QString&) override {
        journal_ << "capture.ListDevices";
        return {};
    }
    std::unique_ptr<platform::capture::FilterGraph> NewFilterGraph() override {
        journal_ << "capture.NewFilterGraph";
        return nullptr;
    }

private:
    Journal& journal_;
};

class JournalSoundInput : public platform::audio::SoundInput {
public:
    explicit JournalSoundInput(Journal& journal) : journal_(journal) {}
    bool open() override {
        journal_ << "soundInput.open";
        open_ = true;
        return true;
    }
    QString errorText() const override { return {}; }
    bool isOpen() const override { return open_; }
    void start() override {}
    void stop() override {}
    void close() override {
        journal_ << "soundInput.close";
        open_ = false;
    }
    void setFilledHandler(std::function<void(int)>) override {}
    QByteArray bufferData(int) const override { return {}; }
    void handBack(int) override {}

private:
    Journal& journal_;
    bool open_ = false;
};

class RecordingWebAlert : public WebAlert {
public:
    void PendrixAlert(const WebAlertRequest& request) override { requests.push_back(request); }
    std::vector<WebAlertRequest> requests;
};

// A socket that tells the journal when the program drops its link and when it is gone.
class JournalSocket : public FakeStreamSocket {
public:
    JournalSocket(Journal& journal, int number) : journal_(journal), number_(number) {}
    // Written from the destructor, so the line marks the moment the owner lets go; the journal
    // must outlive every socket for this.
    ~JournalSocket() override { journal_ << QStringLiteral("socket %1 gone").arg(number_); }
    void disconnect() override {
        journal_ << QStringLiteral("socket %1 disconnect").arg(number_);
        FakeStreamSocket::disconnect();
    }

private:
    Journal& journal_;
    int number_;
};

class SurveillanceSystemTest : public ::testing::Test {
protected:
    SurveillanceSystemTest() {
        services = std::make_unique<SystemServices>(SystemServices{
            runtime,
            store,
            dialogs,
            sound,
            soundInput,
            capture,
            [this] {
                const int number = static_cast<int>(sockets.size()) + 1;
                auto socket = std::make_unique<JournalSocket>(journal, number);
                sockets.push_back(socket.get());
                journal << QStringLiteral("socket %1").arg(number);
                return socket;
            },
            x10,
            voice,
            modems,
            webAlert,
            InstallationSettings{},
            dir.path(),
            false,
            [] { return true; },
        });
        system = std::make_unique<SurveillanceSystem>(*services, links());
    }

    SystemLinks links() { return SystemLinks{view, view, view, view}; }

    // Every journal line from the one that starts with `first` on.
    QStringList from(const QString& first) const {
        for (qsizetype i = 0; i < journal.size(); ++i)
            if (journal[i].startsWith(first))
                return journal.mid(i);
        return {};
    }

    QTemporaryDir dir;
    // Declared ahead of the fakes that hold a reference to it, since sockets write to it even
    // while they are being destroyed.
    Journal journal;
    platform::runtime::FakeRuntime runtime;
    platform::settings::MemorySettingsStore store;
    platform::ui::ScriptedDialogs dialogs;
    platform::audio::RecordingSoundPlayer sound;
    JournalSoundInput soundInput{journal};
    JournalCapture capture{journal};
    JournalX10 x10{journal};
    JournalVoice voice{journal};
    ListedModems modems;
    RecordingWebAlert webAlert;
    // Valid until the system lets go of them.
    std::vector<FakeStreamSocket*> sockets;
    JournalView view{journal};
    std::unique_ptr<SystemServices> services;
    // Declared last, so it is destroyed first, while the view, services and devices it refers to
    // still exist.
    std::unique_ptr<SurveillanceSystem> system;
};

TEST_F(SurveillanceSystemTest, StartsUpInItsOrder) {
    ASSERT_TRUE(system->load());
    const QStringList expected = {
        "x10.Form_Load",
        "LoadMainSettings",
        "voice.setPhoneNum 5550100",
        "loadCameraForm 0",
        "showCameraIndicators 0 Camera 1",
        "capture.NewFilterGraph",
        "loadWizard",
        "capture.ListDevices",
        "device ---DisConnect---",
        "fillModemLists 0 -1",
        "disablePhoneCall",
        "runAgreement",
        "runWizard",
        "chooseDevice Not Available",
        "centreOnScreen",
        "loadTraceWindow",
        "LoadRemotePort",
        "soundInput.open",
        "socket 1",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(system->RemoteKey().size(), 8);
    ASSERT_NE(system->cameras().CameraWorker(0), nullptr);
    EXPECT_EQ(system->cameras().CameraWorker(0)->Camname(), "Camera 1");
    EXPECT_TRUE(system->loaded());
}

// "---DisConnect---" in a camera's device box: the camera goes off, its device is stored as not
// available and its pin file in the program folder is deleted; the main loop runs on.
TEST_F(SurveillanceSystemTest, DisconnectChoiceReleasesTheCamera) {
    ASSERT_TRUE(system->load());
    const QString pin = dir.filePath(QStringLiteral("PreviewConfig0.pin"));
    {
        QFile file(pin);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    system->cameras().CameraWorker(0)->setEnable(true);
    system->runControl().VideoTimer().setEnabled(false);
    system->cameras().chooseCaptureDevice(0, QString());
    EXPECT_FALSE(system->cameras().CameraWorker(0)->isEnable());
    EXPECT_EQ(store.GetSetting(SettingsApp, SettingsSection, QStringLiteral("cap_driver_index0"),
                               QString()),
              QStringLiteral("Not Available"));
    EXPECT_FALSE(QFile::exists(pin));
    EXPECT_TRUE(system->runControl().VideoTimer().isEnabled());
    system->cameras().chooseCaptureDevice(0, QString()); // no pin file any more: nothing fails
    EXPECT_TRUE(system->runControl().VideoTimer().isEnabled());
}

// The first activation connects camera 0's saved device and starts the main loop at its running
// pace, also when the connection fails; a saved text beginning "Not " leaves the loop stopped.
// A device that is missing keeps its place in the store, so it comes back when plugged in.
TEST_F(SurveillanceSystemTest, FirstActivationConnectsTheSavedDevice) {
    struct Case {
        const char* saved; // nullptr: nothing saved
        bool connects;
    } cases[] = {
        {nullptr, false},    {"Not Available", false},
        {"Not here", false}, {"Nothing", true}, // "Not" without the space is a device name
        {"Cam X", true},                        // not there: the connection fails
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "(nothing)");
        system.reset();
        store.DeleteSetting("Pendrix", "setting", "cap_driver_index0");
        if (c.saved)
            store.SaveSetting("Pendrix", "setting", "cap_driver_index0", c.saved);
        system = std::make_unique<SurveillanceSystem>(*services, links());
        ASSERT_TRUE(system->load());
        journal.clear();
        view.status.clear();

        system->FirstActivation();

        EXPECT_EQ(journal.contains("capture.NewFilterGraph"), c.connects);
        EXPECT_EQ(system->runControl().VideoTimer().isEnabled(), c.connects);
        if (c.connects) {
            EXPECT_EQ(system->runControl().VideoTimer().interval(), RunControl::RunningInterval);
            EXPECT_EQ(view.status, "Video Capture device is not available");
        }
        EXPECT_EQ(store.GetSetting("Pendrix", "setting", "cap_driver_index0", "(none)"),
                  c.saved ? c.saved : "(none)");
    }
}

TEST_F(SurveillanceSystemTest, RefusedAgreementEndsTheStartUpAndReleases) {
    view.agree = false;
    EXPECT_FALSE(system->load());
    EXPECT_EQ(from("runAgreement"),
              (QStringList{"runAgreement", "voice.UnloadAllObject", "x10.Release"}));
    EXPECT_FALSE(system->loaded());
    EXPECT_EQ(system->viewers().listener(), nullptr);
}

TEST_F(SurveillanceSystemTest, SecondInstanceTouchesNothing) {
    services->previousInstance = true;
    EXPECT_FALSE(system->load());
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_EQ(system->cameras().CameraWorker(0), nullptr);
}

TEST_F(SurveillanceSystemTest, UnloadsInItsOrderAndTheWorkerWritesItsMask) {
    ASSERT_TRUE(system->load());
    journal.clear();
    system->unload();
    const QStringList expected = {
        "SaveMainSettings",      "soundInput.close",
        "socket 1 gone", // the listener
        "voice.UnloadAllObject", "unloadAgreement",    "x10.Form_Unload",    "unloadTraceWindow",
        "unloadWizard",          "unloadCameraForm 0", "releaseCameraForms",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(QFile::exists(dir.filePath("mask0")));
    EXPECT_EQ(system->cameras().CameraWorker(0), nullptr);
    EXPECT_EQ(system->viewers().listener(), nullptr);
}

TEST_F(SurveillanceSystemTest, CloseWhileAViewerIsConnected) {
    ASSERT_TRUE(system->load());
    ASSERT_TRUE(system->viewers().listener()->StartRemoteListener());
    FakeStreamSocket* service = sockets.at(0);
    ASSERT_TRUE(service->listening);
    runtime.setTick(5'000'000);
    service->requestAccept(7);
    ASSERT_EQ(sockets.size(), 3u) << "the viewer's video and audio sockets";
    EXPECT_EQ(sockets[1]->accepted, QList<platform::net::SocketId>{7});
    ASSERT_EQ(system->viewers().NumOfRemoteConnect(), 1);
    ASSERT_EQ(system->viewers().listener()->loadedForms().size(), 1);

    // Stopped: the first request marks closing, the second lets the window close.
    EXPECT_FALSE(system->closeRequested());
    EXPECT_EQ(system->Startnow(), RunClosing);
    ASSERT_TRUE(system->closeRequested());
    journal.clear();
    system->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runtime.advance(2000); // nothing of the connection runs on after the unload

    // The viewer's links go with the listener, before the windows that follow it unload.
    const QStringList after = from("SaveMainSettings");
    const auto at = [&](const char* line) { return after.indexOf(QString::fromLatin1(line)); };
    ASSERT_GE(at("socket 2 disconnect"), 0) << after.join(" | ").toStdString();
    EXPECT_GE(at("socket 2 gone"), 0);
    EXPECT_GE(at("socket 1 gone"), 0) << "the listening socket";
    EXPECT_LT(at("socket 2 gone"), at("voice.UnloadAllObject"));
    EXPECT_LT(at("socket 1 gone"), at("voice.UnloadAllObject"));
    EXPECT_LT(at("x10.Form_Unload"), at("releaseCameraForms"));
    EXPECT_EQ(system->viewers().listener(), nullptr);
}

// The X10 window and the call controller reach back into the running system while it lives.
TEST_F(SurveillanceSystemTest, X10WindowAndCallControllerReachBackWhileTheSystemLives) {
    ASSERT_NE(x10.host, nullptr);
    ASSERT_NE(voice.events, nullptr);
    ASSERT_TRUE(system->load());
    engine::X10MainWindowLink& host = *x10.host;

    EXPECT_EQ(host.CameraWorker(0), system->cameras().CameraWorker(0));
    EXPECT_NE(host.CameraWorker(0), nullptr);
    for (const int none : {-1, 1, CameraSystem::CameraCount + 5})
        EXPECT_EQ(host.CameraWorker(none), nullptr) << none;
    host.ShowMess(QStringLiteral("Sensor 3 On"));
    EXPECT_EQ(view.status, QStringLiteral("Sensor 3 On"));
    EXPECT_FALSE(host.recordActivities());

    EXPECT_EQ(host.Startnow(), RunStopped);
    host.Start_Button_Click();
    EXPECT_EQ(host.Startnow(), RunCountDown) << "the remote's start is the window's start";

    system.reset();
    EXPECT_EQ(x10.host, nullptr);
    EXPECT_EQ(voice.events, nullptr);
}

// An alarm's web-service alert carries the run key, the login as the panel shows it now and
// the installation's address and key pairs.
TEST_F(SurveillanceSystemTest, WebAlertGetsWhatItsRequestIsMadeOf) {
    services->installation.WebServiceBase = QStringLiteral("104+116+116+112");
    services->installation.EncodeExponent = 7;
    services->installation.EncodeModulus = 187;
    services->installation.DecodeExponent = 23;
    services->installation.DecodeModulus = 187;
    ASSERT_TRUE(system->load());
    static_cast<engine::MainWindowLink&>(system->cameras()).PendrixAlert();
    ASSERT_EQ(webAlert.requests.size(), 1u);
    const WebAlertRequest& request = webAlert.requests[0];
    EXPECT_EQ(request.RemoteKey, system->RemoteKey());
    EXPECT_EQ(request.login, QStringLiteral("user1"));
    EXPECT_EQ(request.WebServiceBase, QStringLiteral("104+116+116+112"));
    EXPECT_EQ(request.EncodeExponent, 7);
    EXPECT_EQ(request.EncodeModulus, 187);
    EXPECT_EQ(request.DecodeExponent, 23);
    EXPECT_EQ(request.DecodeModulus, 187);
}

TEST_F(SurveillanceSystemTest, CallProgressGoesToThePhoneLogOnlyWhileActivitiesAreRecorded) {
    ASSERT_TRUE(system->load());
    ASSERT_NE(voice.events, nullptr);
    const QString logFile = dir.filePath(QStringLiteral("Logfile.log"));
    voice.events->Logging(QStringLiteral("Dialing : 5550100"));
    EXPECT_EQ(view.status, QStringLiteral("Dialing : 5550100"));
    // Checked before recording starts, because the file appears with the first logged line and
    // could not show this later.
    EXPECT_FALSE(QFile::exists(logFile));

    view.recording = true;
    voice.events->Logging(QStringLiteral("Connected.."));
    EXPECT_EQ(view.status, QStringLiteral("Connected.."));
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(line.contains(QStringLiteral(",\"Phone\",\"Connected..\""))) << line.toStdString();
    // The earlier message must not have been held back and written once recording was switched on.
    EXPECT_FALSE(line.contains(QStringLiteral("Dialing")));

    // ShowMess lands in the phone status text and not in the general status that Logging uses.
    voice.events->ShowMess(QStringLiteral("The Phone Has Ring 1 times."));
    EXPECT_EQ(view.phoneStatus, QStringLiteral("The Phone Has Ring 1 times."));
}

} // namespace
