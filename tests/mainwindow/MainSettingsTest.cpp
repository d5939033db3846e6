#include "mainwindow/MainSettings.h"
#include "common/RuntimeError.h"
#include "engine/cAVI.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/frmSet.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/mainwindow/SettingsFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace mainwindow;
using mainwindow::testing::enter;
using mainwindow::testing::leave;
using mainwindow::testing::RecordingStore;

namespace {

using mainwindow::testing::installation;
using mainwindow::testing::ProgramFolder;

// Records what the panel opens with the desktop's shell while it lives.
struct ShellInUse {
    platform::ui::RecordingShell shell;
    // The member shell is already constructed when this body runs, and the destructor body runs
    // before the member is destroyed, so the current shell never points at a dead object.
    ShellInUse() { platform::ui::setCurrentShell(&shell); }
    ~ShellInUse() { platform::ui::setCurrentShell(nullptr); }
    // Converts the recorded URLs to text so that tests can compare the whole list, order included,
    // with plain strings.
    QStringList opened() const {
        QStringList texts;
        for (const QUrl& url : shell.opened)
            texts << url.toString();
        return texts;
    }
};

struct RecordingHost : SettingsPanelMainWindowLink {
    void ShowMess(const QString& text) override { status << text; }
    QString InitModem(std::int32_t lineDevice, bool answer) override {
        modemOpens.push_back({lineDevice, answer});
        if (initFails)
            throw common::RuntimeError(common::ErrCannotCreate,
                                       QStringLiteral("The voice-modem library is missing"));
        return QStringLiteral("Voice Modem");
    }
    void enableVideoTimer() override { ++timerEnables; }
    frmSet* cameraSettings(int camera) override { return camera == 0 ? camera0 : nullptr; }
    void showSensorWindow() override { windows << QStringLiteral("frmIO"); }
    void showWizard() override { windows << QStringLiteral("frmCapDev"); }
    void showModemDialog() override { windows << QStringLiteral("modem dialog"); }

    QStringList status;
    QStringList windows;
    std::vector<std::pair<std::int32_t, bool>> modemOpens;
    bool initFails = false;
    int timerEnables = 0;
    // Not owned: the form is a local of the test that sets it.
    frmSet* camera0 = nullptr;
};

// Every test gets a new fixture, so nothing saved in one reaches the next. Panels are locals of
// the test body and are gone before the store, host and dialogs they were given.
class MainSettingsTest : public ::testing::Test {
protected:
    // The store is read at once, so a test seeds it before calling this. Values seeded afterwards
    // reach the panel only through a further load such as ReloadSetting or LoadRemotePort.
    std::unique_ptr<MainSettings> loaded() {
        auto panel =
            std::make_unique<MainSettings>(store, host, installation(), ProgramFolder, dialogs);
        panel->LoadMainSettings();
        return panel;
    }

    RecordingStore store;
    RecordingHost host;
    platform::ui::ScriptedDialogs dialogs;
};

TEST_F(MainSettingsTest, FreshStoreDefaults) {
    auto panel = loaded();
    EXPECT_EQ(panel->Text3->text(), "2");
    EXPECT_TRUE(panel->Check1->isChecked());
    EXPECT_TRUE(panel->Check2->isChecked());
    EXPECT_FALSE(panel->Check5->isChecked());
    EXPECT_FALSE(panel->Check3->isChecked());
    EXPECT_FALSE(panel->Check6->isChecked());
    EXPECT_EQ(panel->Text1->text(), "16");
    EXPECT_EQ(panel->Text7->text(), "99");
    EXPECT_EQ(panel->Text2->text(), ProgramFolder);
    EXPECT_TRUE(panel->Text15->text() == "6091");
    EXPECT_EQ(panel->Text6->text(), "42028");
    EXPECT_TRUE(panel->VoipPassword0->text() == "kmw");
    EXPECT_EQ(panel->login_name->text(), "");
    EXPECT_TRUE(panel->password->text() == "");
    EXPECT_EQ(panel->Combo3->currentText(), "----");
    EXPECT_EQ(
        store.reads,
        QStringList({"Signal",     "isp",          "login",       "psw",         "redial",
                     "DBpath",     "start_detect", "RemoteAllow", "MaxConnect",  "RemotePort0",
                     "RemotePw0",  "check1",       "check3",      "check5",      "check6",
                     "voicemodem", "repeatvoice",  "voicephone1", "voicephone2", "VideoSize"}));
}

// A paste is held to the rules of typing: the characters the box takes and its length.
TEST_F(MainSettingsTest, PasteKeepsToWhatTypingTakes) {
    auto panel = loaded();
    struct Case {
        const char* what;
        QLineEdit* box;
        QString pasted;
        QString result;
    } cases[] = {
        {"login password: digits", panel->password, "1234", "1234"},
        {"login password: letters", panel->password, "12ab", ""},
        {"login password: longer than 8", panel->password, "123456789", ""},
        {"login name: 45 characters", panel->login_name, QString(45, 'n'), QString(45, 'n')},
        {"login name: longer than 45", panel->login_name, QString(46, 'n'), ""},
        {"count down: a sign", panel->Text3, "-5", ""},
        {"video port: digits", panel->VoipPort0, "8080", "8080"},
        {"video port: a space", panel->VoipPort0, "80 80", ""},
        {"video port: six digits", panel->VoipPort0, "808080", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.box->clear();
        QApplication::clipboard()->setText(c.pasted);
        c.box->paste();
        EXPECT_EQ(c.box->text(), c.result);
    }
    // The audio port always follows the video port.
    EXPECT_TRUE(panel->VoipPort1->isReadOnly());
    // A stored value is kept whole and stays editable.
    panel->password->setText("123456789");
    QTest::keyClick(panel->password, Qt::Key_Backspace);
    EXPECT_EQ(panel->password->text(), "12345678");
}

TEST_F(MainSettingsTest, SaveWritesTheExactKeysInOrder) {
    auto panel = loaded();
    // Fills the port box from the store before saving. With no stored port it falls back to 6000,
    // the value expected under RemotePort0 below.
    panel->LoadRemotePort();
    // Drops what loading left in the log, so that the list compared below holds this one save.
    store.clearLog();
    panel->SaveMainSettings();
    EXPECT_EQ(
        store.saves,
        QStringList({"Signal",    "isp",           "login",       "psw",         "redial",
                     "DBpath",    "start_detect",  "RemoteAllow", "MaxConnect",  "RemotePort0",
                     "RemotePw0", "CompressCodec", "check1",      "check3",      "check5",
                     "check6",    "voicemodem",    "repeatvoice", "voicephone1", "voicephone2",
                     "VideoSize"}));
    EXPECT_EQ(store.stored("CompressCodec"), "0");
    // A combo box is saved as its index, so one with nothing chosen gives "-1". Choosing index 3
    // of Combo4 further down turns Signal into "3".
    EXPECT_EQ(store.stored("Signal"), "-1");
    EXPECT_EQ(store.stored("redial"), "42028");
    EXPECT_EQ(store.stored("voicemodem"), "-1");
    EXPECT_EQ(store.stored("RemotePort0"), "6000");
    EXPECT_EQ(store.stored("check1"), "1");
    EXPECT_EQ(store.stored("check5"), "0");

    panel->Combo4->setCurrentIndex(3);
    panel->SaveMainSettings();
    EXPECT_EQ(store.stored("Signal"), "3");
}

TEST_F(MainSettingsTest, TheCaptureSizeChoiceIsStoredByIndex) {
    const struct {
        const char* stored;
        const char* shown;
        const char* savedAgain;
    } cases[] = {{"4", "320X240", "4"},
                 {"0", "80X60", "0"},
                 {"5", "----", "-1"},
                 {"-1", "----", "-1"},
                 {"x", "----", "-1"}};
    for (const auto& c : cases) {
        store.seed("VideoSize", c.stored);
        auto panel = loaded();
        EXPECT_EQ(panel->Combo3->currentText(), c.shown) << c.stored;
        EXPECT_EQ(panel->captureSizeChoice(), QString(c.savedAgain).toShort()) << c.stored;
        panel->SaveMainSettings();
        EXPECT_EQ(store.stored("VideoSize"), c.savedAgain) << c.stored;
    }
}

TEST_F(MainSettingsTest, CompressCodecChoosesTheClipsCompressor) {
    // Stands in for the compressor dialog: it picks Motion JPEG, returns 1 as the user's
    // acceptance and counts its calls.
    struct Choice : platform::capture::CompressorDialog {
        int choose(QWidget*, platform::capture::CompressOptions& options) override {
            ++shown;
            options.handler = platform::capture::HandlerMotionJpeg;
            return 1;
        }
        int shown = 0;
    } choice;
    // These options are global to the program. They are reset before the click so that an earlier
    // choice cannot pass for this one, and again at the end so that this one does not reach other
    // tests.
    engine::AviCompressOptions = {};
    QTemporaryDir folder; // the probe clip goes into the program folder
    MainSettings panel(store, host, installation(), folder.path(), dialogs);
    // Has to happen before the click, so that the button asks this double and the counter can
    // prove it was asked once.
    panel.setCompressorDialog(choice);
    EXPECT_EQ(panel.ARButton5->text(), "Compress Codec");
    panel.ARButton5->click();
    EXPECT_EQ(choice.shown, 1);
    EXPECT_EQ(engine::AviCompressOptions.handler, platform::capture::HandlerMotionJpeg);
    engine::AviCompressOptions = {};
}

// One secret starts sealed and one in plain form, and both must load as readable text. Saving then
// has to leave all three secrets sealed, including the plain one and the newly typed viewer
// password.
TEST_F(MainSettingsTest, SecretsAreStoredProtected) {
    store.seedSecret("psw", "1234");
    store.seed("voicephone2", "4321"); // written in plain form by an older copy
    auto panel = loaded();
    EXPECT_TRUE(panel->password->text() == "1234");
    EXPECT_TRUE(panel->Text15->text() == "4321");

    panel->VoipPassword0->setText("viewer");
    panel->SaveMainSettings();
    for (const auto& [key, plain] : {std::pair{"psw", "1234"}, std::pair{"voicephone2", "4321"},
                                     std::pair{"RemotePw0", "viewer"}}) {
        // secret() gives the readable value back, while stored() gives the raw text in the store.
        // The first proves nothing was lost, the second that the plain value does not appear in
        // what was written.
        EXPECT_TRUE(store.secret(key) == plain) << key;
        EXPECT_FALSE(store.stored(key).contains(plain)) << key;
    }
}

// Without a usable secret key no secret is sealed, and the saves after one still go.
TEST(MainSettingsSecretsTest, ASecretThatCannotBeSealedSkipsNoOtherSave) {
    struct NoKeyStore : RecordingStore {
        QByteArray secretKey(bool) const override {
            throw common::RuntimeError(common::ErrPathFileAccess,
                                       QStringLiteral("The secret key file is damaged"));
        }
    } store;
    RecordingHost host;
    platform::ui::ScriptedDialogs dialogs;
    MainSettings panel(store, host, installation(), ProgramFolder, dialogs);
    panel.LoadMainSettings();
    panel.password->setText("1234");
    panel.Text13->setText("5550100");
    panel.SaveMainSettings();
    EXPECT_EQ(store.stored("voicephone1"), "5550100");
    EXPECT_EQ(store.stored("CompressCodec"), "0");
    for (const char* key : {"psw", "RemotePw0", "voicephone2"})
        EXPECT_EQ(store.stored(key), "<absent>") << key;
}

TEST_F(MainSettingsTest, ViewerPasswordIsTheStoredOneOrTheInstallationDefault) {
    {
        auto fresh = loaded();
        EXPECT_TRUE(fresh->VoipPassword0->text() == "kmw");
    }
    store.seedSecret("RemotePw0", "eight888");
    auto panel = loaded();
    EXPECT_TRUE(panel->VoipPassword0->text() == "eight888");
    panel->SaveMainSettings();
    EXPECT_TRUE(store.secret("RemotePw0") == "eight888");
}

TEST_F(MainSettingsTest, StoredValuesSurviveLoadAndSave) {
    // The numbers lie inside the accepted ranges and differ from the defaults, such as 30 against
    // 2 for start_detect and 5 against 99 for MaxConnect. A load that ignored the store would save
    // the default and fail here.
    const std::vector<std::pair<QString, QString>> values = {{"isp", "Provider"},
                                                             {"login", "user1"},
                                                             {"DBpath", "/pictures"},
                                                             {"start_detect", "30"},
                                                             {"RemoteAllow", "0"},
                                                             {"MaxConnect", "5"},
                                                             {"check1", "0"},
                                                             {"check3", "1"},
                                                             {"check5", "1"},
                                                             {"check6", "1"},
                                                             {"voicephone1", "555-0100"},
                                                             {"repeatvoice", "3"}};
    for (const auto& [key, value] : values)
        store.seed(key, value);
    auto panel = loaded();
    panel->SaveMainSettings();
    for (const auto& [key, value] : values)
        EXPECT_EQ(store.stored(key), value) << key.toStdString();
}

TEST_F(MainSettingsTest, NumericBoxesFallBackOnLeavingAndOnSaving) {
    auto panel = loaded();
    struct Case {
        QLineEdit* box;
        const char* key;
        QString typed;
        QString result;
    };
    const std::vector<Case> cases = {
        {panel->Text3, "start_detect", "1", "2"},
        {panel->Text3, "start_detect", "0", "2"},
        {panel->Text3, "start_detect", "1001", "2"},
        {panel->Text3, "start_detect", "", "2"},
        {panel->Text3, "start_detect", "1000", "1000"},
        {panel->Text15, "voicephone2", "100000", "6091"},
        {panel->Text15, "voicephone2", "0", "0"},
        {panel->Text15, "voicephone2", "", "6091"},
        {panel->Text1, "repeatvoice", "100", "16"},
        {panel->Text1, "repeatvoice", "0", "0"},
        {panel->Text7, "MaxConnect", "0", "99"},
        {panel->Text7, "MaxConnect", "1", "1"},
    };
    for (const Case& c : cases) {
        // The access code is a secret: it is compared without being shown.
        const bool secret = QString(c.key) == "voicephone2";
        const std::string label = secret ? c.key : c.key + (" " + c.typed.toStdString());
        c.box->setText(c.typed);
        leave(c.box);
        EXPECT_TRUE(c.box->text() == c.result) << label << " on leaving";

        c.box->setText(c.typed);
        panel->SaveMainSettings();
        const QString saved = secret ? store.secret(c.key) : store.stored(c.key);
        EXPECT_TRUE(saved == c.result) << label << " on saving";
    }
}

// Every port box of the panel keeps to 1-65535 (the video port one below, for the audio port
// above it); a text that is no port puts back that box's port only and says why.
TEST_F(MainSettingsTest, PortBoxesPutBackTheirPortAndSayWhy) {
    store.seed("RemotePort0", "7000");
    store.seed("redial", "42031");
    auto panel = loaded();
    panel->LoadRemotePort();
    EXPECT_EQ(panel->Text6->text(), "42031");
    EXPECT_EQ(panel->VoipPort1->text(), "7001");
    struct Case {
        QLineEdit* box;
        QString typed;
        QString kept;
        QString audio;
        bool told;
    };
    const Case cases[] = {
        {panel->VoipPort0, "99999", "7000", "7001", true},
        {panel->VoipPort0, "", "7000", "7001", true},
        {panel->VoipPort0, "0", "7000", "7001", true},
        {panel->VoipPort0, "65535", "7000", "7001", true},
        {panel->VoipPort0, "8080", "8080", "8081", false},
        {panel->VoipPort0, "65534", "65534", "65535", false},
        {panel->Text6, "70000", "42031", "65535", true},
        {panel->Text6, "65535", "65535", "65535", false},
        {panel->Text6, "1", "1", "65535", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.typed.toStdString());
        host.status.clear();
        const QString before = c.box->text();
        enter(c.box);
        c.box->setText(c.typed);
        c.box->setModified(true);
        leave(c.box);
        EXPECT_EQ(c.box->text(), c.kept);
        EXPECT_EQ(panel->VoipPort1->text(), c.audio);
        EXPECT_EQ(host.status.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(host.status.last().contains(before)) << host.status.last().toStdString();
        } else {
            // A valid port is the one to go back to next time.
            const char* key = c.box == panel->VoipPort0 ? "RemotePort0" : "redial";
            EXPECT_EQ(panel->record().value(key), c.kept);
        }
    }
    // A box left with no port at the save keeps its port too.
    panel->VoipPort0->setText("123456");
    panel->SaveMainSettings();
    EXPECT_EQ(store.stored("RemotePort0"), "65534");
}

TEST_F(MainSettingsTest, ReloadTakesWhatTheWizardWrote) {
    platform::runtime::FakeRuntime runtime;
    frmSet camera(store, runtime, 0, [] { return RunStopped; });
    camera.Form_Load();
    host.camera0 = &camera;
    auto panel = loaded();
    panel->login_name->setText("edited");
    panel->password->setText("99");

    // What the wizard changes in the records.
    panel->record().setCountDownSeconds("7");
    panel->record().setPhoneNumber("555-0199");
    camera.record().setReAlarmSeconds("40");
    camera.record().setPhoneCallOn(true);
    panel->ReloadSetting();
    EXPECT_EQ(panel->Text3->text(), "7");
    EXPECT_EQ(camera.Text5->text(), "40");
    EXPECT_TRUE(camera.Check2->isChecked());
    EXPECT_EQ(panel->Text13->text(), "555-0199");
    EXPECT_EQ(host.timerEnables, 1);
    // What the user edited in this run is not reverted.
    EXPECT_EQ(panel->login_name->text(), "edited");
    EXPECT_TRUE(panel->password->text() == "99");
}

TEST_F(MainSettingsTest, ReloadSelectsTheSavedModem) {
    struct Case {
        const char* stored;
        int entries;
        int index;
        QString text;
    };
    for (const Case& c : {Case{nullptr, 2, -1, "Select Modem"}, Case{"-1", 2, -1, "Select Modem"},
                          Case{"1", 2, 1, "Modem 1"}, Case{"5", 2, 0, "Modem 0"},
                          Case{"1", 0, -1, ""}, Case{"-1", 0, -1, "Select Modem"}}) {
        RecordingStore local;
        RecordingHost localHost;
        if (c.stored)
            local.seed("voicemodem", c.stored);
        MainSettings panel(local, localHost, installation(), ProgramFolder, dialogs);
        panel.LoadMainSettings();
        {
            // As the modem listing fills the list.
            const QSignalBlocker quiet(panel.Combo2);
            for (int entry = 0; entry < c.entries; ++entry)
                panel.Combo2->addItem(QStringLiteral("Modem %1").arg(entry), entry + 10);
            panel.Combo2->setCurrentIndex(-1);
        }
        panel.ReloadSetting();
        EXPECT_EQ(panel.Combo2->currentIndex(), c.index) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(panel.Combo2->currentText(), c.text) << (c.stored ? c.stored : "absent");
    }
}

TEST_F(MainSettingsTest, ReceiveIncomingCallReopensTheChosenModem) {
    auto panel = loaded();
    panel->Combo2->addItem("First", 4);
    panel->Combo2->addItem("Second", 7);
    panel->Combo2->setCurrentIndex(1);
    host.modemOpens.clear();
    panel->Check1->click();
    ASSERT_EQ(host.modemOpens.size(), 1u);
    EXPECT_EQ(host.modemOpens[0], std::make_pair(7, panel->Check1->isChecked()));
    EXPECT_TRUE(host.status.isEmpty());

    host.initFails = true;
    const bool before = panel->Check1->isChecked();
    panel->Check1->click();
    EXPECT_EQ(host.status, QStringList{"Warning: May not allow switching !! "});
    EXPECT_NE(panel->Check1->isChecked(), before);

    // With no modem chosen nothing is opened, and the same warning is shown.
    host.initFails = false;
    host.status.clear();
    host.modemOpens.clear();
    panel->Combo2->clear();
    panel->Check1->click();
    EXPECT_TRUE(host.modemOpens.empty());
    EXPECT_EQ(host.status, QStringList{"Warning: May not allow switching !! "});
}

TEST_F(MainSettingsTest, ChoosingAModemOpensItsLineDeviceAndShowsTheResult) {
    auto panel = loaded();
    {
        // With signals blocked, filling the list opens no modem. It ends with nothing selected, so
        // each later setCurrentIndex is a real change that signals.
        const QSignalBlocker quiet(panel->Combo2);
        panel->Combo2->addItem("First", 4);
        panel->Combo2->addItem("Second", 7);
        panel->Combo2->setCurrentIndex(-1);
    }
    for (const bool answer : {false, true}) {
        host.modemOpens.clear();
        // Set before the modem is chosen, because the opening passes on the current state. The
        // single entry expected below shows that setChecked, unlike click(), opens nothing itself.
        panel->Check1->setChecked(answer);
        panel->Combo2->setCurrentIndex(answer ? 0 : 1);
        ASSERT_EQ(host.modemOpens.size(), 1u);
        EXPECT_EQ(host.modemOpens[0], std::make_pair(answer ? 4 : 7, answer));
        EXPECT_EQ(panel->Bar->text(), "Voice Modem");
    }

    // An unusable control library is told, and the program goes on without calls.
    host.initFails = true;
    // The last pass ended on index 0, so choosing index 1 is a change and triggers a new attempt.
    // The text of the thrown error is appended to the message in Bar.
    panel->Combo2->setCurrentIndex(1);
    EXPECT_EQ(panel->Bar->text(),
              "Voice calls are not available: The voice-modem library is missing");
}

// A click that gives the dial-up box the focus ticks it first (the click then unticks it); the
// keyboard moving the focus onto it only says what is missing.
TEST_F(MainSettingsTest, DialUpBoxAsksForAnAccountAndLogin) {
    auto panel = loaded();
    const auto arrive = [&](Qt::FocusReason reason) {
        QFocusEvent event(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(panel->Check6, &event);
    };
    struct Case {
        Qt::FocusReason reason;
        bool account;
        bool login;
        bool ticked;
        QString told;
    };
    const Case cases[] = {
        {Qt::MouseFocusReason, false, false, true, "No Dialup Account available."},
        {Qt::MouseFocusReason, true, false, true, "Enter login name and password."},
        {Qt::MouseFocusReason, true, true, false, ""},
        {Qt::TabFocusReason, false, false, false, "No Dialup Account available."},
        {Qt::BacktabFocusReason, true, false, false, "Enter login name and password."},
        {Qt::TabFocusReason, true, true, false, ""},
        // The focus coming back with the window, or from a closed pop-up, is no visit.
        {Qt::ActiveWindowFocusReason, false, false, false, ""},
        {Qt::PopupFocusReason, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reason << " " << c.account << c.login);
        panel->Check6->setChecked(false);
        panel->Combo1->clear();
        if (c.account)
            panel->Combo1->addItem("Provider");
        panel->login_name->setText(c.login ? "user1" : "");
        panel->password->setText(c.login ? "12" : "");
        host.status.clear();
        arrive(c.reason);
        EXPECT_EQ(panel->Check6->isChecked(), c.ticked);
        EXPECT_EQ(host.status, c.told.isEmpty() ? QStringList{} : QStringList{c.told});
        EXPECT_EQ(panel->record().dialUpOn(), c.ticked);
    }
}

TEST_F(MainSettingsTest, PasswordTakesDigitsOnly) {
    auto panel = loaded();
    // The letters are refused one by one, which leaves the digits 12345678901. The box is full
    // after eight of them, so the last three are refused too.
    QTest::keyClicks(panel->password, "12ab345678901");
    EXPECT_TRUE(panel->password->text() == "12345678");
}

// The side bar shows a page, or opens the X10 window or the wizard and leaves the page as it is.
TEST_F(MainSettingsTest, SideBarShowsItsPageOrOpensItsWindow) {
    auto panel = loaded();
    EXPECT_EQ(panel->currentPage(), 0);
    const std::vector<std::pair<int, const char*>> windows = {{4, "frmIO"}, {8, "frmCapDev"}};
    for (int index = 0; index < MainSettings::SideBarCount; ++index) {
        // Every pass starts from page 6, so an entry that opens a window can be seen to leave that
        // page in place.
        panel->showPage(6);
        host.windows.clear();
        panel->Sb[static_cast<std::size_t>(index)]->click();
        const auto window = std::find_if(windows.begin(), windows.end(),
                                         [&](const auto& entry) { return entry.first == index; });
        if (window != windows.end()) {
            EXPECT_EQ(host.windows, QStringList{window->second}) << index;
            EXPECT_EQ(panel->currentPage(), 6) << index;
            continue;
        }
        EXPECT_TRUE(host.windows.isEmpty()) << index;
        EXPECT_EQ(panel->currentPage(), index);
        // Exactly one page may be visible, the one with the button's index. isVisibleTo asks
        // relative to the panel, so this works although the panel itself is not on screen.
        for (int page = 0; page < MainSettings::PageCount; ++page)
            EXPECT_EQ(panel->sf[static_cast<std::size_t>(page)]->isVisibleTo(panel.get()),
                      page == index)
                << index << " " << page;
    }
    EXPECT_EQ(panel->Sb[5]->text(), "Audio setting");
    EXPECT_EQ(panel->Sb[7]->text(), "Remote Setting");
}

TEST_F(MainSettingsTest, HelpButtonsOpenTheirPagesAnchorsAndTheAboutLinkOpensTheProductSite) {
    auto panel = loaded();
    ShellInUse shell;
    // The buttons are clicked in array order, and the expected anchors follow it. #AudioTab
    // appears three times because the second, fourth and fifth buttons share it.
    for (PictureButton* help : panel->Command3)
        help->click();
    const QString page = QStringLiteral("https://tavix.example.net/help/");
    EXPECT_EQ(shell.opened(),
              (QStringList{page + "#MainTabs", page + "#AudioTab", page + "#VoicePhoneTab",
                           page + "#AudioTab", page + "#AudioTab"}));
    // Count Down, Login Setting, Voice Phone, Audio Setting, Viewer Setting.
    const std::array<std::size_t, MainSettings::HelpButtonCount> pages = {1, 2, 3, 5, 7};
    // Ties each button to its page: the fifth button, for instance, has to lie inside page 7.
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(panel->sf[pages[i]]->isAncestorOf(panel->Command3[i])) << i;

    shell.shell.opened.clear();
    for (QLabel* label : panel->lblAbout)
        QTest::mouseClick(label, Qt::LeftButton);
    // Every label is clicked, yet one address is expected, so just one of them acts as a link.
    EXPECT_EQ(shell.opened(), QStringList{"https://tavix.example.net/"});
}

TEST_F(MainSettingsTest, PictureFolderChooserMakesTheImageFolderAndAsksForARestart) {
    QTemporaryDir program;
    QTemporaryDir fresh;
    QTemporaryDir used;
    // The used folder already holds image_data with a picture, while the fresh one has none.
    // Choosing either must succeed, and the picture must survive.
    ASSERT_TRUE(QDir(used.path()).mkdir("image_data"));
    QFile kept(used.filePath("image_data/p1.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("jpeg");
    kept.close();
    MainSettings panel(store, host, installation(), program.path(), dialogs);
    panel.LoadMainSettings();

    for (const QString& folder : {fresh.path(), used.path()}) {
        host.status.clear();
        // The scripted dialog answers from this queue, so the folder has to be queued before the
        // click that opens it.
        dialogs.queueFolder(folder);
        panel.Command1->click();
        EXPECT_EQ(panel.Text2->text(), QDir::toNativeSeparators(folder));
        EXPECT_TRUE(QFileInfo(folder + "/image_data").isDir()) << folder.toStdString();
        EXPECT_EQ(host.status, QStringList{"Please Restart for New Database location !!"});
    }
    EXPECT_TRUE(QFile::exists(used.filePath("image_data/p1.jpg")));
    // Stops the test before an element that may not exist is read. With no DBpath stored, the
    // first request starts in the program folder.
    ASSERT_EQ(dialogs.folderRequests().size(), 2);
    EXPECT_EQ(dialogs.folderRequests()[0].title, "Select DataBase Location");
    EXPECT_EQ(dialogs.folderRequests()[0].initialFolder, program.path());

    // A cancelled choice changes nothing.
    host.status.clear();
    // Both queued answers are used up, so the dialog now behaves as cancelled.
    panel.Command1->click();
    EXPECT_EQ(panel.Text2->text(), QDir::toNativeSeparators(used.path()));
    EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(MainSettingsTest, ViewLogOpensTheActivityLogOnlyWhenItExists) {
    QTemporaryDir program;
    MainSettings panel(store, host, installation(), program.path(), dialogs);
    ShellInUse shell;
    panel.ARButton3->click();
    EXPECT_TRUE(shell.shell.opened.isEmpty());

    // An empty file is enough, since only its existence decides whether the button opens it.
    QFile log(program.filePath("Sentiv.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    panel.ARButton3->click();
    ASSERT_EQ(shell.shell.opened.size(), 1);
    EXPECT_EQ(shell.shell.opened[0], QUrl::fromLocalFile(program.filePath("Sentiv.log")));

    // The modem dialog is requested from the host, not opened through the desktop shell.
    panel.ModemConfig->click();
    EXPECT_EQ(host.windows, QStringList{"modem dialog"});
}

} // namespace
