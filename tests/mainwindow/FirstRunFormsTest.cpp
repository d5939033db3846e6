#include "mainwindow/MainSettings.h"
#include "mainwindow/frmCapDev.h"
#include "mainwindow/frmLogin.h"
#include "mainwindow/frmSet.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/mainwindow/SettingsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace mainwindow;
using mainwindow::testing::leave;
using mainwindow::testing::RecordingStore;

namespace {

// The records a wizard shows and changes.
struct WizardRecords {
    MainWindowSettings main{InstallationSettings{}, QStringLiteral("/home/user/Tavix")};
    engine::CameraSettings camera{0, SettingsApp, SettingsSection};
};

struct RecordingWizardHost : WizardMainWindowLink {
    void ReloadSetting() override { calls << QStringLiteral("ReloadSetting"); }
    void enableVideoTimer() override { calls << QStringLiteral("enableVideoTimer"); }
    QStringList calls;
};

class WizardTest : public ::testing::Test {
protected:
    WizardTest() : wizard(store, host, records.main, records.camera) {
        wizard.Combo1->addItems({"Test Pattern", "USB Camera"});
        wizard.Combo2->addItems({"Modem A", "Modem B"});
    }

    void chooseDevice(int index) {
        // setCurrentIndex() alone does not send activated(), which Qt keeps for a user's choice,
        // so it is emitted by hand to make the wizard react.
        wizard.Combo1->setCurrentIndex(index);
        emit wizard.Combo1->activated(index);
    }
    void next(int times = 1) {
        for (int i = 0; i < times; ++i)
            wizard.OKButton[0]->click();
    }
    // Gives the page number, or -1 when none is shown, and fails the test if two are shown.
    // isHidden() looks at each page's own state, so this works even while the wizard window has
    // not been opened.
    int visiblePage() const {
        int shown = -1;
        for (std::size_t page = 0; page < wizard.Frame1.size(); ++page)
            if (!wizard.Frame1[page]->isHidden()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = static_cast<int>(page);
            }
        return shown;
    }

    RecordingStore store;
    RecordingWizardHost host;
    WizardRecords records;
    frmCapDev wizard;
};

TEST_F(WizardTest, StartsOnTheDevicePageWithNextAndPreviousOff) {
    EXPECT_EQ(wizard.windowTitle(), "Config Wizard");
    EXPECT_EQ(visiblePage(), 0);
    EXPECT_FALSE(wizard.OKButton[0]->isEnabled());
    EXPECT_FALSE(wizard.OKButton[1]->isEnabled());
    // Filling the list chooses nothing.
    EXPECT_EQ(wizard.Combo1->currentIndex(), -1);
    chooseDevice(0);
    EXPECT_TRUE(wizard.OKButton[0]->isEnabled());
    EXPECT_TRUE(wizard.OKButton[1]->isEnabled());
}

TEST_F(WizardTest, FinishingThroughEveryPageSavesInOrderAndReloads) {
    wizard.show();
    chooseDevice(0);
    // Three clicks lead from page 0 to page 3, a fourth to the finished page, and a fifth saves;
    // until that one the store must stay empty.
    next(3);
    EXPECT_EQ(visiblePage(), 3);
    wizard.Check1->setChecked(true);
    wizard.Combo2->setCurrentIndex(1);
    wizard.Text3->setText("555-0100");
    next();
    EXPECT_EQ(visiblePage(), frmCapDev::FinishedPage);
    EXPECT_TRUE(store.saves.isEmpty());
    next();

    EXPECT_EQ(store.saves, QStringList({"cap_driver_index0", "start_detect", "alarm_again0",
                                        "check20", "voicemodem", "voicephone1"}));
    // The device is stored by its name but the modem by its list index, so choosing Modem B is
    // saved as 1.
    EXPECT_EQ(store.stored("cap_driver_index0"), "Test Pattern");
    // The test leaves both number boxes alone, so 2 and 10 are what is saved without any entry.
    EXPECT_EQ(store.stored("start_detect"), "2");
    EXPECT_EQ(store.stored("alarm_again0"), "10");
    EXPECT_EQ(store.stored("check20"), "1");
    EXPECT_EQ(store.stored("voicemodem"), "1");
    EXPECT_EQ(store.stored("voicephone1"), "555-0100");
    EXPECT_EQ(host.calls, QStringList{"ReloadSetting"});
    EXPECT_TRUE(wizard.isHidden());
}

TEST_F(WizardTest, WhatEachShowingSaves) {
    struct Case {
        const char* name;
        bool skipWebcam;
        bool skipModem;
        bool cancel;
        QStringList saved;
        QStringList calls;
    };
    const QStringList all = {"cap_driver_index0", "start_detect", "alarm_again0",
                             "check20",           "voicemodem",   "voicephone1"};
    const std::vector<Case> cases = {
        {"cancel", false, false, true, {}, {"enableVideoTimer"}},
        // Opened again from the side bar and passed through unchanged: nothing to write.
        {"skip webcam", true, false, false, {}, {"ReloadSetting"}},
        {"skip modem", false, true, false, all.mid(0, 3), {"ReloadSetting"}},
        {"skip both", true, true, false, {}, {"ReloadSetting"}},
    };
    for (const Case& c : cases) {
        RecordingStore local;
        RecordingWizardHost localHost;
        WizardRecords localRecords;
        frmCapDev form(local, localHost, localRecords.main, localRecords.camera);
        form.Combo1->addItem("Test Pattern");
        if (c.skipModem)
            form.setSkipModem();
        if (c.skipWebcam) {
            form.SkipChoiceWebcam();
        } else {
            form.Combo1->setCurrentIndex(0);
            emit form.Combo1->activated(0);
            form.OKButton[0]->click();
        }
        EXPECT_EQ(form.currentPage(), 1) << c.name;
        if (c.cancel) {
            form.CancelButton->click();
        } else {
            for (int page = 1; page <= frmCapDev::FinishedPage; ++page)
                form.OKButton[0]->click();
        }
        EXPECT_EQ(local.saves, c.saved) << c.name;
        EXPECT_EQ(localHost.calls, c.calls) << c.name;
        EXPECT_EQ(form.Combo2->isEnabled(), !c.skipModem) << c.name;
    }
}

// Opened again from the side bar, the wizard shows the records as they are now, and its finish
// changes and writes only what the user changed.
TEST_F(WizardTest, ASideBarShowingStartsFromTheRecordsAndWritesOnlyChanges) {
    records.main.setCountDownSeconds("5");
    records.main.setVoiceModemChoice(1);
    records.main.setPhoneNumber("555-0199");
    records.camera.setReAlarmSeconds("25");
    records.camera.setPhoneCallOn(true);
    wizard.SkipChoiceWebcam();
    EXPECT_EQ(wizard.Text5->text(), "5");
    EXPECT_EQ(wizard.Text4->text(), "25");
    EXPECT_TRUE(wizard.Check1->isChecked());
    EXPECT_EQ(wizard.Combo2->currentIndex(), 1);
    EXPECT_EQ(wizard.Text3->text(), "555-0199");

    wizard.Text4->setText("30");
    next(frmCapDev::FinishedPage);
    EXPECT_EQ(store.saves, QStringList{"alarm_again0"});
    EXPECT_EQ(store.stored("alarm_again0"), "30");
    EXPECT_EQ(records.camera.reAlarmSeconds(), "30");
    EXPECT_EQ(records.main.countDownSeconds(), "5");
    EXPECT_EQ(host.calls, QStringList{"ReloadSetting"});
}

// A store that cannot be written keeps the wizard open on its last page, saying why; once the
// store can be written, "Next" finishes.
TEST_F(WizardTest, UnwritableStoreKeepsTheWizardOpenAndSaysWhy) {
    QLabel* problem = wizard.findChild<QLabel*>("SaveProblem");
    ASSERT_NE(problem, nullptr);
    chooseDevice(1);
    next(4);
    // Blocked only when the last page is reached. Nothing is written earlier, so the save that
    // fails is the one made by the finishing click.
    store.readOnly = true;
    next();
    EXPECT_EQ(wizard.currentPage(), frmCapDev::FinishedPage);
    EXPECT_NE(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().startsWith("The settings could not be saved to /ro/settings.ini."))
        << problem->text().toStdString();

    // The form keeps its choices after the failure, so the same click now saves USB Camera without
    // anything being entered again.
    store.readOnly = false;
    next();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(host.calls, QStringList{"ReloadSetting"});
    EXPECT_TRUE(problem->isHidden());
    EXPECT_EQ(store.stored("cap_driver_index0"), "USB Camera");
}

TEST_F(WizardTest, CloseBoxActsAsCancel) {
    wizard.show();
    chooseDevice(1);
    // All pages are done here, yet closing before the final Next still saves nothing.
    next(4);
    wizard.close();
    EXPECT_TRUE(wizard.cancelled());
    EXPECT_TRUE(wizard.isHidden());
    EXPECT_TRUE(store.saves.isEmpty());
    EXPECT_EQ(host.calls, QStringList{"enableVideoTimer"});
}

TEST_F(WizardTest, OpeningAgainAfterACancelSavesOnFinish) {
    wizard.CancelButton->click();
    wizard.SkipChoiceWebcam();
    EXPECT_FALSE(wizard.cancelled());
    EXPECT_EQ(visiblePage(), 1);
    wizard.Text5->setText("9");
    wizard.Text3->setText("555-0100");
    next(4);
    EXPECT_EQ(store.saves, QStringList({"start_detect", "voicephone1"}));
}

TEST_F(WizardTest, PreviousNeverReturnsToTheDevicePage) {
    chooseDevice(0);
    next();
    // On page 1 Previous stays where it is. Three clicks on Next then reach the finished page,
    // from which Previous goes back to page 3.
    wizard.OKButton[1]->click();
    EXPECT_EQ(visiblePage(), 1);
    next(3);
    wizard.OKButton[1]->click();
    EXPECT_EQ(visiblePage(), 3);
}

TEST_F(WizardTest, NumberBoxesAreCheckedBeforeSaving) {
    struct Case {
        QString countDown;
        QString reAlarm;
        QString savedCountDown;
        QString savedReAlarm;
    };
    for (const Case& c : {Case{"1", "", "2", "10"}, Case{"", "0", "2", "10"},
                          Case{"1000", "9999", "1000", "9999"}, Case{"1001", "abc", "2", "10"}}) {
        RecordingStore local;
        RecordingWizardHost localHost;
        WizardRecords localRecords;
        frmCapDev form(local, localHost, localRecords.main, localRecords.camera);
        form.Combo1->addItem("Test Pattern");
        form.Combo1->setCurrentIndex(0);
        emit form.Combo1->activated(0);
        form.OKButton[0]->click();
        form.Text5->setText(c.countDown);
        form.Text4->setText(c.reAlarm);
        for (int page = 1; page <= frmCapDev::FinishedPage; ++page)
            form.OKButton[0]->click();
        EXPECT_EQ(local.stored("start_detect"), c.savedCountDown) << c.countDown.toStdString();
        EXPECT_EQ(local.stored("alarm_again0"), c.savedReAlarm) << c.reAlarm.toStdString();
    }
    wizard.Text5->setText("1");
    leave(wizard.Text5);
    EXPECT_EQ(wizard.Text5->text(), "2");
    QTest::keyClicks(wizard.Text4, "x7");
    EXPECT_EQ(wizard.Text4->text(), "107");
}

TEST(AgreementTest, LoginSucceededOnlyAfterIAgree) {
    frmLogin agreement;
    EXPECT_EQ(agreement.windowTitle(), "Tavix");
    EXPECT_EQ(agreement.cmdAgree->text(), "I Agree");
    EXPECT_EQ(agreement.cmdDisagree->text(), "I Disagree");
    EXPECT_FALSE(agreement.LoginSucceeded());

    agreement.show();
    agreement.cmdAgree->click();
    EXPECT_TRUE(agreement.LoginSucceeded());
    EXPECT_TRUE(agreement.isHidden());

    agreement.show();
    agreement.cmdDisagree->click();
    EXPECT_FALSE(agreement.LoginSucceeded());

    agreement.show();
    agreement.cmdAgree->click();
    agreement.show();
    agreement.close();
    EXPECT_FALSE(agreement.LoginSucceeded());
}

using mainwindow::testing::QuietHost;

// Refusing the agreement on a first run: the forms that are loaded by then are thrown away
// and the store's file stays as it was, byte for byte.
TEST(AgreementTest, RefusalLeavesTheStoreUntouched) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("settings.ini");
    {
        platform::settings::IniSettingsStore seed(path);
        seed.SaveSetting(SettingsApp, SettingsSection, "RemotePort0", "7000");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::Files);

    {
        platform::settings::IniSettingsStore store(path);
        platform::runtime::FakeRuntime runtime;
        QuietHost host;
        InstallationSettings installation;
        installation.IncomingAccessCode = "6091";
        installation.ViewerPassword = "kmw";
        platform::ui::ScriptedDialogs dialogs;
        MainSettings panel(store, host, installation, folder.path(), dialogs);
        panel.LoadMainSettings();
        panel.LoadRemotePort();
        frmSet camera(store, runtime, 0, [] { return RunStopped; });
        camera.Form_Load();
        frmCapDev wizard(store, host, panel.record(), camera.record());
        frmLogin agreement;
        agreement.show();
        agreement.cmdDisagree->click();
        ASSERT_FALSE(agreement.LoginSucceeded());
    }

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), filesBefore);
}

} // namespace
