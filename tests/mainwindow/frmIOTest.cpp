#include "mainwindow/frmIO.h"
#include "engine/X10WindowLinks.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/testing/FakeSerialPort.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

const QString HelpPage = QStringLiteral("https://tavix.example.net/help/#SensorTab");

struct ClosingHost : engine::X10MainWindowLink {
    std::int32_t state = 0;
    std::int32_t Startnow() const override { return state; }
    void Start_Button_Click() override {}
    engine::cCheck* CameraWorker(int) const override { return nullptr; }
    void ShowMess(const QString&) override {}
    bool recordActivities() const override { return false; }
};

struct frmIOView : testing::Test {
    frmIOView() {
        io.setHost(&host);
        io.Form_Load();
    }
    // Detaches the host before any member is destroyed, so the window holds no pointer to it while
    // being torn down.
    ~frmIOView() override { io.setHost(nullptr); }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::serial::FakeSerialPort port{runtime.clock()};
    platform::settings::MemorySettingsStore store;
    platform::ui::ScriptedDialogs dialogs;
    ClosingHost host;
    // Declared last because it is built from the members above; it is also destroyed first, while
    // they still exist.
    frmIO io{runtime, port, store, dialogs, dir.path(), HelpPage};
};

} // namespace

TEST_F(frmIOView, HelpOpensTheWindowsOwnHelpPage) {
    platform::ui::RecordingShell shell;
    platform::ui::setCurrentShell(&shell);
    io.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    // The current shell is shared beyond this test, so the pointer to the local object is taken
    // back before that object goes out of scope.
    platform::ui::setCurrentShell(nullptr);
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(HelpPage)});
}

TEST_F(frmIOView, TheListsShowTheEntriesAndTheTabDrivesTheMenu) {
    auto* tabs = io.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    // Changing the tab on the widget must reach the model, since the model's add then fills list
    // 1, the appliances, rather than list 0.
    tabs->setCurrentIndex(homeautomation::ApplianceTab);
    io.model().ADDSID_Click();
    ASSERT_EQ(io.lvSID(1)->topLevelItemCount(), 1);
    EXPECT_EQ(io.lvSID(1)->topLevelItem(0)->text(0), QStringLiteral("Module1"));
    EXPECT_EQ(io.lvSID(1)->topLevelItem(0)->text(2), QStringLiteral("100"));
    EXPECT_TRUE(io.menuAction(homeautomation::MenuAllUnitOff)->isVisible());
    tabs->setCurrentIndex(homeautomation::SensorTab);
    EXPECT_FALSE(io.menuAction(homeautomation::MenuTurnOn)->isVisible());
    // Switching to the sensor tab changes the menu but leaves the appliance entry in place, with
    // its two-digit unit "01".
    EXPECT_EQ(io.appliances().size(), 1);
    EXPECT_EQ(io.appliances()[0].unit, QStringLiteral("01"));
}

TEST_F(frmIOView, TheMenuCarriesTheCommandCaptionsInOrder) {
    QStringList captions;
    for (int e = 0; e < homeautomation::MenuEntryCount; ++e)
        captions << io.menuAction(static_cast<homeautomation::MenuEntry>(e))->text();
    EXPECT_EQ(captions, (QStringList{"Turn On", "Turn Off", "All Light On", "All Light Off",
                                     "All Unit Off", "Status Report", "Rename", "Unit Code"}));
}

TEST_F(frmIOView, ADoubleClickAsksForTheUnitCode) {
    io.model().changeTab(homeautomation::SensorTab);
    io.model().ADDSID_Click();
    // The answer is queued first, because the double-click signal below runs its handler, input
    // box included, before emit returns.
    dialogs.queueInputBox(QStringLiteral("9"));
    QTreeWidgetItem* item = io.lvSID(0)->topLevelItem(0);
    io.lvSID(0)->setCurrentItem(item);
    emit io.lvSID(0)->itemDoubleClicked(item, 0);
    ASSERT_EQ(dialogs.inputBoxes().size(), 1);
    EXPECT_EQ(dialogs.inputBoxes()[0].prompt, QStringLiteral("Unit Code from 1-16"));
    // Fetches the row again instead of using the earlier pointer, which would dangle if the list
    // had been refilled.
    EXPECT_EQ(io.lvSID(0)->topLevelItem(0)->text(1), QStringLiteral("9"));
}

TEST_F(frmIOView, StartSensorLocksTheListsAndTheInterface) {
    io.StartSensor();
    EXPECT_FALSE(io.lvSID(0)->isEnabled());
    EXPECT_FALSE(io.findChild<QWidget*>(QStringLiteral("Frame1"))->isEnabled());
    // Qt reports a child of a disabled widget as disabled too, so this also requires Text6 to lie
    // outside Frame1.
    EXPECT_TRUE(io.findChild<QWidget*>(QStringLiteral("Text6"))->isEnabled());
    io.EnableSensor();
    EXPECT_TRUE(io.lvSID(0)->isEnabled());
}

TEST_F(frmIOView, ClosingOnlyHidesUntilTheProgramCloses) {
    io.show();
    // close() returns whether the close was accepted. At state 0 the window refuses it yet hides
    // itself; at state 2 it accepts.
    EXPECT_FALSE(io.close());
    EXPECT_FALSE(io.isVisible());
    io.show();
    host.state = 2;
    EXPECT_TRUE(io.close());
}
