/*
 * Drives the X10 window's model through its handlers and checks its lists, stored settings, device
 * list file and serial output. IoRig wraps one loaded SensorIO in a fake clock, a fake port, an
 * in-memory store and a temporary folder. A CM11A command goes out as an address frame and then a
 * function frame, and the test has to answer the first before the second is written. RF commands
 * need no answer: they show as line changes, and the test moves the clock for repeats and later
 * steps. Tests of a restart build a second SensorIO on the same store and folder.
 */
#include "homeautomation/SensorIO.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/serial/testing/FakeSerialPort.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/homeautomation/X10Fixture.h"
#include "tests/support/Cm11aSimulator.h"
#include "tests/support/PumpUntil.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

using namespace homeautomation;
using testsupport::pumpUntil;

namespace {

// The rig seeds the store under this pair and the tests read it back there, so both names must
// match the ones SensorIO uses; otherwise a seeded value would not reach Form_Load.
const QString App = QStringLiteral("Pendrix");
const QString Section = QStringLiteral("setting");

// The window's model on a fake port and store, loaded with the stored settings.
struct IoRig {
    // The stored values have to be in place before Form_Load reads them. What the load itself
    // sends is then cleared, so a test sees only the traffic of its own commands.
    explicit IoRig(const std::map<QString, QString>& stored = {}) {
        for (const auto& [key, value] : stored)
            store.SaveSetting(App, Section, key, value);
        io.Form_Load();
        port.written.clear();
        port.lineChanges.clear();
    }
    // ADDSID_Click takes no list argument: the open tab decides which list grows. The tab stays
    // open afterwards, which matters to later calls that also work on the current tab.
    void add(int tab, int count = 1) {
        io.changeTab(tab);
        for (int i = 0; i < count; ++i)
            io.ADDSID_Click();
    }
    QStringList names(int list) const {
        QStringList result;
        for (const auto& item : io.list(list))
            result << item->text() + QLatin1Char('/') + item->subItem(1) + QLatin1Char('/') +
                          item->subItem(2);
        return result;
    }
    void setLight(int row, int light) { io.list(1)[row]->setSubItem(2, QString::number(light)); }
    // The function frames written since the last clear: header and function code.
    std::vector<std::pair<int, int>> functionFrames() const {
        std::vector<std::pair<int, int>> frames;
        const QByteArray& w = port.written;
        for (qsizetype i = 0; i + 1 < w.size(); i += 2) {
            // The acknowledges between the frames.
            while (i + 1 < w.size() && w[i] == 0)
                ++i;
            if (i + 1 >= w.size())
                break;
            // The cast keeps headers from 0x80 up positive where char is signed: 0x9E would
            // otherwise compare as -98.
            const auto header = static_cast<std::uint8_t>(w[i]);
            if (header != ModemCls::HeaderAddress)
                frames.emplace_back(header, static_cast<std::uint8_t>(w[i + 1]) & 0x0F);
        }
        return frames;
    }

    // The interface answers the send in progress normally.
    void answer() {
        const QByteArray& w = port.written;
        // The interface echoes the low byte of the sum of the two frame bytes, for example 06 + E2
        // = E8, and then reports ready with 0x55. At least one frame must have been written. The
        // sum is taken before the first receive because w refers to the live buffer, which grows
        // when the echo is acknowledged.
        const auto sum = static_cast<char>(static_cast<std::uint8_t>(w[w.size() - 2]) +
                                           static_cast<std::uint8_t>(w[w.size() - 1]));
        port.receive(QByteArray(1, sum));
        port.receive(QByteArray(1, char(0x55)));
    }
    // The order is fixed: the function frame is written only after the address frame has both its
    // answers, so the second call finds a new frame at the end of the buffer.
    void answerCommand() {
        answer(); // address frame
        answer(); // function frame
    }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::serial::FakeSerialPort port{runtime.clock()};
    platform::settings::MemorySettingsStore store;
    // Declared last, so the clock, port, store and folder it works on exist before it and outlive
    // it.
    SensorIO io{runtime, port, store, dir.path()};
};

} // namespace

// Default names and units come from the number of entries made so far, not from the length of a
// list. After three sensors and one deletion the next is Sensor4, and the first appliance is
// Module5 with unit 5.
TEST(SensorIOLists, NamesAndUnitsCountEveryEntryOfTheRun) {
    IoRig rig;
    rig.add(SensorTab, 3);
    rig.io.select(0, 1);
    rig.io.DELSID_Click();
    rig.io.ADDSID_Click();
    rig.add(ApplianceTab);
    EXPECT_EQ(rig.names(0), (QStringList{"Sensor1/01/0", "Sensor3/03/0", "Sensor4/04/0"}));
    EXPECT_EQ(rig.names(1), QStringList{"Module5/05/100"});
    // The deleted entry keeps its slot; the survivors keep their keys.
    EXPECT_EQ(rig.io.list(0)[1]->key(), QStringLiteral("ABC2"));
    // A deleted entry is marked by unit -1 and stays in the array, so the indexes of the entries
    // after it do not move.
    EXPECT_EQ(rig.io.protocol().Modules(1).Sid, -1);
    EXPECT_EQ(rig.io.protocol().ModuleCount(), 5);
}

TEST(SensorIOLists, EachListTakesSeventeenItems) {
    IoRig rig;
    // The eighteenth click is refused and must not use up an entry either; the total of 34 at the
    // end, 17 for each list, shows that. The add on the settings tab makes nothing.
    rig.add(SensorTab, 18);
    EXPECT_EQ(rig.io.list(0).size(), 17u);
    EXPECT_EQ(rig.io.list(0).back()->subItem(1), QStringLiteral("17"));
    rig.add(ApplianceTab, 17);
    EXPECT_EQ(rig.io.list(1).size(), 17u);
    rig.add(SettingTab);
    EXPECT_EQ(rig.io.protocol().ModuleCount(), 34);
}

TEST(SensorIOLists, NewSensorTakesTheChosenCamera) {
    IoRig rig;
    rig.io.addCameraChoice(QStringLiteral("Front"));
    rig.io.addCameraChoice(QStringLiteral("Garden"));
    // The chooser counts from 0 and the column from 1, so choice 1 is stored as camera 2. The
    // default alert text does not follow the chosen camera's name.
    rig.io.chooseCamera(1);
    rig.add(SensorTab);
    EXPECT_EQ(rig.io.list(0)[0]->subItem(2), QStringLiteral("2"));
    EXPECT_EQ(rig.io.protocol().Modules(0).Vfile, QStringLiteral("Sensor detected at front door"));
}

TEST(SensorIOLists, UnitCodeAnswers) {
    struct Case {
        const char* answer;
        bool accepted;
    };
    // Only one or two plain digits from 1 to 16 pass. QString::toInt alone would accept " 5" and
    // "+5", so the digits need a check of their own. An accepted answer is shown as typed, "5" and
    // not "05", while the entry holds the number.
    const Case cases[] = {{"16", true},  {"05", true},   {"5", true},    {"1", true},
                          {"17", false}, {"0", false},   {"100", false}, {"x", false},
                          {"", false},   {" 5", false},  {"-1", false},  {"1.", false},
                          {"+5", false}, {"1e1", false}, {"99", false}};
    for (const Case& c : cases) {
        IoRig rig;
        rig.add(SensorTab);
        rig.io.select(0, 0);
        const QString answer = QString::fromLatin1(c.answer);
        EXPECT_EQ(rig.io.ChangeUID(answer), c.accepted) << c.answer;
        EXPECT_EQ(rig.io.list(0)[0]->subItem(1), c.accepted ? answer : QStringLiteral("01"))
            << c.answer;
        EXPECT_EQ(rig.io.protocol().Modules(0).Sid, c.accepted ? answer.toInt() : 1) << c.answer;
        // A refused code says the range; a cancelled box says nothing.
        const bool told = !c.accepted && !answer.isEmpty();
        // Compares two truth values: the message has to be there when a code was refused, and
        // absent when it was accepted or the box was cancelled.
        EXPECT_EQ(rig.io.statusText() == QStringLiteral("The unit code must be from 1 to 16"), told)
            << c.answer;
    }
}

TEST(SensorIOLists, OperationsOnTheSelectedItemNeedOne) {
    IoRig rig;
    rig.add(SensorTab);
    // Adding an item does not select it, so each of these calls has no target and must leave the
    // list as it was.
    EXPECT_FALSE(rig.io.ChangeUID(QStringLiteral("5")));
    rig.io.DELSID_Click();
    rig.io.Rename(QStringLiteral("Hall"));
    EXPECT_EQ(rig.names(0), QStringList{"Sensor1/01/0"});
}

TEST(SensorIOLists, ListClickAndCameraChooser) {
    IoRig rig;
    rig.io.addCameraChoice(QStringLiteral("Front"));
    rig.add(SensorTab, 2);
    rig.io.select(0, 1);
    // With an item selected, choosing a camera writes straight to that item's column: choice 0
    // becomes camera 1.
    rig.io.chooseCamera(0);
    EXPECT_EQ(rig.io.list(0)[1]->subItem(2), QStringLiteral("1"));
    rig.io.setAlertText(QStringLiteral("Back door"));
    rig.io.Update_Click();
    rig.io.select(0, 0);
    rig.io.listClick(0);
    // The first sensor was added with no camera chosen, so its column is 0, which the chooser
    // shows as -1, no choice.
    EXPECT_EQ(rig.io.cameraChoice(), -1);
    EXPECT_EQ(rig.io.alertText(), QStringLiteral("Sensor detected at front door"));
    rig.io.select(0, 1);
    rig.io.listClick(0);
    EXPECT_EQ(rig.io.cameraChoice(), 0);
    EXPECT_EQ(rig.io.alertText(), QStringLiteral("Back door"));
    // A camera number the chooser does not hold leaves it as it is.
    rig.io.list(0)[0]->setSubItem(2, QStringLiteral("7"));
    rig.io.select(0, 0);
    rig.io.listClick(0);
    EXPECT_EQ(rig.io.cameraChoice(), 0);
}

TEST(SensorIOLists, MenuAndButtonsFollowTheTabAndInterface) {
    struct Case {
        int tab;
        bool wireless;
        std::array<bool, MenuEntryCount> menu; // On Off AllOn AllOff AllUnitOff Status Rename UID
        bool addDelete;
    };
    const Case cases[] = {
        {SensorTab, false, {false, false, false, true, false, true, true, true}, true},
        {ApplianceTab, false, {true, true, true, true, true, true, true, true}, true},
        {ApplianceTab, true, {true, true, false, true, false, false, true, false}, true},
        {SettingTab, false, {false, false, false, true, false, false, true, false}, false},
    };
    for (const Case& c : cases) {
        // A new rig for each row is needed because some entries keep their visibility from the
        // page shown before; in a shared rig the order of the rows would change the result.
        IoRig rig;
        for (int e = 0; e < MenuEntryCount; ++e)
            EXPECT_TRUE(rig.io.menuVisible(static_cast<MenuEntry>(e)));
        rig.io.setWireless(c.wireless);
        rig.io.changeTab(c.tab);
        for (int e = 0; e < MenuEntryCount; ++e)
            EXPECT_EQ(rig.io.menuVisible(static_cast<MenuEntry>(e)), c.menu[e])
                << "tab " << c.tab << " wireless " << c.wireless << " entry " << e;
        EXPECT_EQ(rig.io.addDeleteVisible(), c.addDelete);
    }
    // "Status Report" and "Unit Code" keep what the RF appliance page hid.
    IoRig rig;
    rig.io.setWireless(true);
    rig.io.changeTab(ApplianceTab);
    rig.io.setWireless(false);
    rig.io.changeTab(ApplianceTab);
    EXPECT_FALSE(rig.io.menuVisible(MenuStatusReport));
}

TEST(SensorIOLists, ApplianceTabSelectsTheFirstAppliance) {
    IoRig rig;
    rig.io.setLightText(QStringLiteral("42"));
    // With no appliance in the list there is nothing to select, so the tab change leaves the light
    // box alone. Once there is one, the change selects row 0 and copies its light, 30, into the
    // box.
    rig.io.changeTab(ApplianceTab);
    EXPECT_EQ(rig.io.lightText(), QStringLiteral("42"));
    rig.io.ADDSID_Click();
    rig.setLight(0, 30);
    rig.io.changeTab(SensorTab);
    rig.io.changeTab(ApplianceTab);
    EXPECT_EQ(rig.io.selected(1), 0);
    EXPECT_EQ(rig.io.lightText(), QStringLiteral("30"));
}

TEST(SensorIOLists, StartSensorLocksAndUpdatesEveryEntry) {
    IoRig rig;
    rig.add(SensorTab, 2);
    rig.io.select(0, 0);
    // The deleted entry still gets the retry count and the alert flag below, as StartSensor goes
    // through the array and not through the visible list.
    rig.io.DELSID_Click();
    rig.io.setRetryText(QStringLiteral("7"));
    rig.io.setLostConnectionAlert(true);
    rig.io.StartSensor();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.io.protocol().Modules(i).Maxretry, 7);
        EXPECT_TRUE(rig.io.protocol().Modules(i).LoseConnectAlert);
    }
    EXPECT_TRUE(rig.io.locked());
    rig.io.ADDSID_Click();
    EXPECT_EQ(rig.io.list(0).size(), 1u);
    rig.io.setRetryText(QStringLiteral("x"));
    rig.io.StartSensor();
    // Text that is not a number gives 3 here, which differs from the 4 that a load puts into the
    // box when nothing usable is stored.
    EXPECT_EQ(rig.io.protocol().Modules(1).Maxretry, 3);
    rig.io.EnableSensor();
    EXPECT_FALSE(rig.io.locked());
}

TEST(SensorIOSettings, LoadFromStoredValues) {
    struct Case {
        const char* name;
        std::map<QString, QString> stored;
        int house, appHouse;
        bool wireless;
        int port;
        const char* retry;
    };
    // Each key falls back alone: a bad house code does not keep the port after it from being read.
    // House positions run from 0 to 15, so 16 and -1 are refused. The interface key is also found
    // as comSetting, whatever the case of its first letter, and -1 counts as true like the word
    // True.
    const Case cases[] = {
        {"first start", {}, 0, 0, false, 4, "4"},
        {"stored",
         {{"HouseCode", "2"},
          {"AppCode", "15"},
          {"ComSetting", "True"},
          {"ComPort", "0"},
          {"RetryCon", "9"}},
         2,
         15,
         true,
         0,
         "9"},
        {"a number for the interface", {{"comSetting", "-1"}}, 0, 0, true, 4, "4"},
        {"bad house, later keys still read",
         {{"HouseCode", "x"}, {"AppCode", "3"}, {"ComPort", "1"}},
         0,
         3,
         false,
         1,
         "4"},
        {"positions outside the lists",
         {{"HouseCode", "16"}, {"AppCode", "-1"}, {"ComPort", "8"}, {"RetryCon", "abc"}},
         0,
         0,
         false,
         4,
         "4"},
        {"a retry count outside 1-99", {{"RetryCon", "100"}}, 0, 0, false, 4, "4"},
        {"a bad interface word", {{"ComSetting", "maybe"}, {"ComPort", "2"}}, 0, 0, false, 2, "4"},
    };
    for (const Case& c : cases) {
        IoRig rig(c.stored);
        EXPECT_EQ(rig.io.houseChoice(), c.house) << c.name;
        EXPECT_EQ(rig.io.appHouseChoice(), c.appHouse) << c.name;
        EXPECT_EQ(rig.io.wireless(), c.wireless) << c.name;
        EXPECT_EQ(rig.io.comPortChoice(), c.port) << c.name;
        // Choices count from 0, but serial ports and the argument of GetCode count from 1, so
        // choice 4 opens port 5.
        EXPECT_EQ(rig.port.commPort(), c.port + 1) << c.name;
        EXPECT_TRUE(rig.port.isOpen()) << c.name;
        EXPECT_EQ(rig.io.retryText(), QString::fromLatin1(c.retry)) << c.name;
        EXPECT_EQ(rig.io.protocol().AppHouseCode, GetCode(std::int16_t(c.appHouse + 1))) << c.name;
    }
}

TEST(SensorIOSettings, UnloadSavesAndTheNextLoadReadsThemBack) {
    IoRig rig;
    rig.io.chooseHouse(3);
    rig.io.chooseAppHouse(4);
    rig.io.setWireless(true);
    rig.io.chooseComPort(6);
    rig.io.setRetryText(QStringLiteral("12"));
    rig.io.setLostConnectionAlert(true);
    // Every key of the window's record holds a value other than its default.
    for (const engine::SettingKey& key : rig.io.settings().keys())
        EXPECT_NE(rig.io.settings().value(key.key), key.fallback) << key.key.toStdString();
    rig.io.Form_Unload();
    EXPECT_EQ(rig.store.GetSetting(App, Section, QStringLiteral("ComSetting")),
              QStringLiteral("True"));

    // The first window stays alive beside the second so that their settings can be compared; both
    // share the store, which is the only way the values can get across.
    SensorIO again{rig.runtime, rig.port, rig.store, rig.dir.path()};
    again.Form_Load();
    EXPECT_EQ(again.houseChoice(), 3);
    EXPECT_EQ(again.appHouseChoice(), 4);
    EXPECT_TRUE(again.wireless());
    EXPECT_EQ(again.comPortChoice(), 6);
    EXPECT_EQ(again.retryText(), QStringLiteral("12"));
    EXPECT_TRUE(again.lostConnectionAlert());
    for (const engine::SettingKey& key : again.settings().keys())
        EXPECT_EQ(again.settings().value(key.key), rig.io.settings().value(key.key))
            << key.key.toStdString();
}

TEST(SensorIODeviceList, GoldenContent) {
    IoRig rig;
    rig.add(SensorTab, 3);
    rig.add(ApplianceTab, 2);
    rig.io.select(0, 0);
    // The last add left the appliance tab open. Rename and Update_Click take no list argument, so
    // the sensor tab has to come back before they are used.
    rig.io.changeTab(SensorTab);
    rig.io.select(0, 0);
    rig.io.Rename(QStringLiteral("Front \"door\""));
    rig.io.setAlertText(QStringLiteral("Someone at \"the\" door, %1"));
    rig.io.Update_Click();
    rig.io.select(0, 2);
    rig.io.ChangeUID(QStringLiteral("5"));
    rig.setLight(1, 40);
    rig.io.Form_Unload();
    QFile file(rig.io.deviceListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line holds the kind (0 sensor, 1 appliance), name, unit, camera or light, and alert
    // text, and ends in CR LF. Inner quotes are written as they are, without doubling. The %1 has
    // to survive too; chained QString::arg calls would take it for a placeholder.
    EXPECT_EQ(file.readAll(),
              QByteArray("0,\"Front \"door\"\",1,0,\"Someone at \"the\" door, %1\"\r\n"
                         "0,\"Sensor2\",2,0,\"Sensor detected at front door\"\r\n"
                         "0,\"Sensor3\",5,0,\"Sensor detected at front door\"\r\n"
                         "1,\"Module4\",4,100,\"\"\r\n"
                         "1,\"Module5\",5,40,\"\"\r\n"));
}

TEST(SensorIODeviceList, EmptyListsGiveAnEmptyFile) {
    IoRig rig;
    rig.io.Form_Unload();
    EXPECT_EQ(QFileInfo(rig.io.deviceListPath()).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(rig.io.deviceListPath()));
}

// ASSERT_TRUE returns from the function it stands in, so it needs one that returns void. A failure
// here ends this helper but not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A function that returns a value cannot use ASSERT_TRUE, so a failed open is recorded and the
    // read goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The lists come back from the file the last exit wrote, and the next exit writes the same file.
TEST(SensorIODeviceList, TheFileReadBackGivesTheSameListsAndTheSameFile) {
    // The name with a comma and the texts with quotes show that a line cannot simply be split at
    // commas or at the first closing quote. Unit 17 is read back as it stands, although ChangeUID
    // would refuse it.
    const QByteArray golden = "0,\"Front \"door\"\",1,2,\"Someone at \"the\" door, %1\"\r\n"
                              "0,\"Back, yard\",17,0,\"\"\r\n"
                              "1,\"Lamp\",4,100,\"\"\r\n"
                              "1,\"Module5\",16,40,\"\"\r\n";
    IoRig rig;
    writeFile(rig.dir.filePath(QStringLiteral("Sensor.lst")), golden);
    // The rig's own window was loaded before the file existed, so a second one has to be built to
    // read it. The columns pad the unit, 4 to 04, and the file must get it back without the zero.
    SensorIO io{rig.runtime, rig.port, rig.store, rig.dir.path()};
    io.Form_Load();
    QStringList sensors, appliances;
    for (const auto& item : io.list(0))
        sensors << item->text() + '/' + item->subItem(1) + '/' + item->subItem(2) + '/' +
                       io.entryOf(*item).Vfile;
    for (const auto& item : io.list(1))
        appliances << item->text() + '/' + item->subItem(1) + '/' + item->subItem(2);
    EXPECT_EQ(sensors,
              QStringList({"Front \"door\"/01/2/Someone at \"the\" door, %1", "Back, yard/17/0/"}));
    EXPECT_EQ(appliances, QStringList({"Lamp/04/100", "Module5/16/40"}));
    EXPECT_FALSE(io.statusText().contains(QStringLiteral("Sensor.lst")));
    io.Form_Unload();
    EXPECT_EQ(readFile(io.deviceListPath()), golden);

    // The entries read count as made in this run: the next default name goes on from them.
    SensorIO next{rig.runtime, rig.port, rig.store, rig.dir.path()};
    next.Form_Load();
    next.changeTab(SensorTab);
    next.ADDSID_Click();
    // Four entries were read, so the added sensor is the fifth.
    EXPECT_EQ(next.list(0).back()->text(), QStringLiteral("Sensor5"));
}

// A line that does not read is skipped; the others are read, and the status bar says it once.
TEST(SensorIODeviceList, LinesThatDoNotReadAreSkippedAndSaidOnce) {
    // Four of these five lines fail: an unknown kind, no fields at all, a unit that does not fit
    // 16 bits, and a name whose quote is not closed. Only Porch is read.
    QByteArray text = "2,\"Other list\",1,0,\"\"\r\n"
                      "not a device\r\n"
                      "0,\"Too big\",70000,0,\"\"\r\n"
                      "0,\"Porch\",3,1,\"Porch alert\"\r\n"
                      "1,\"No quotes,4,100,\r\n";
    // This fills the appliance list exactly, so the count of skipped lines stays at 4. All the
    // lamps have unit 2: a unit used twice is no reason to skip a line.
    for (int i = 0; i < SensorIO::MaxListItems; ++i)
        text += "1,\"Lamp\",2,50,\"\"\r\n";
    IoRig rig;
    writeFile(rig.dir.filePath(QStringLiteral("Sensor.lst")), text);
    SensorIO io{rig.runtime, rig.port, rig.store, rig.dir.path()};
    io.Form_Load();
    ASSERT_EQ(io.list(0).size(), 1u);
    EXPECT_EQ(io.list(0)[0]->text(), QStringLiteral("Porch"));
    EXPECT_EQ(io.list(1).size(), std::size_t(SensorIO::MaxListItems));
    EXPECT_EQ(io.statusText(),
              QStringLiteral("4 line(s) of Sensor.lst could not be read and were skipped."));
}

TEST(SensorIODeviceList, AFolderThatCannotBeWrittenStillSavesTheSettings) {
    IoRig rig;
    // A folder below a plain file can never be written to, whoever runs the test.
    const QString plain = rig.dir.filePath(QStringLiteral("plain"));
    {
        // Opening for writing creates the file, and the end of the block closes it before its path
        // is used as a folder.
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SensorIO io{rig.runtime, rig.port, rig.store, plain + QStringLiteral("/folder")};
    io.Form_Load();
    io.changeTab(ApplianceTab);
    io.ADDSID_Click();
    io.chooseComPort(2);
    EXPECT_FALSE(io.writeDeviceList());
    // The failed write of the list must neither throw nor stop the unload, since the settings
    // below have to reach the store all the same.
    EXPECT_NO_THROW(io.Form_Unload());
    EXPECT_EQ(rig.store.GetSetting(App, Section, QStringLiteral("ComPort")), QStringLiteral("2"));
}

// ---- turn-all-on over a fake port

namespace {

struct AllOnRig : IoRig {
    // AppCode 1 is house B. The lights are written after the items are added, since a new
    // appliance starts at 100, and the port is cleared again so that only the sequence itself is
    // recorded.
    explicit AllOnRig(bool wireless, std::vector<int> lights = {100, 0, 50})
        : IoRig({{"ComSetting", wireless ? "True" : "False"}, {"AppCode", "1"}}) {
        add(ApplianceTab, static_cast<int>(lights.size()));
        for (std::size_t i = 0; i < lights.size(); ++i)
            setLight(static_cast<int>(i), lights[i]);
        port.written.clear();
        port.lineChanges.clear();
    }
};

} // namespace

// The index moves on only when both frames of a step are answered, and it returns to -1 after the
// last one. Light 100 is sent as On, 0 as Off and anything between as Dim.
TEST(SensorIOTurnAllOn, Cm11aStepsThroughTheAppliancesInOrder) {
    AllOnRig rig(false);
    rig.io.TurnAllOn();
    EXPECT_TRUE(rig.io.isBusy());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.io.AllOnIndex(), i);
        EXPECT_TRUE(rig.io.isBusy());
        rig.answerCommand();
    }
    EXPECT_FALSE(rig.io.isBusy());
    EXPECT_EQ(rig.io.AllOnIndex(), -1);
    // The upper five bits of a header hold the dim steps, with 22 for the full range: 0x5E is 11
    // steps over the low bits 110. Light 50 lies 50 below full, and 50 * 22 / 100 = 11. 0x06 is a
    // header with no steps.
    EXPECT_EQ(rig.functionFrames(),
              (std::vector<std::pair<int, int>>{{0x06, 2}, {0x06, 3}, {0x5E, 4}}));
}

TEST(SensorIOTurnAllOn, NothingToDoOrAlreadyBusy) {
    IoRig empty;
    empty.io.TurnAllOn();
    EXPECT_FALSE(empty.io.isBusy());

    AllOnRig rig(false);
    rig.io.TurnAllOn();
    const QByteArray sent = rig.port.written;
    // A second start must not send again or go back to the first appliance.
    rig.io.TurnAllOn();
    EXPECT_EQ(rig.port.written, sent);
    EXPECT_EQ(rig.io.AllOnIndex(), 0);
}

TEST(SensorIOTurnAllOn, ASilentInterfaceEndsEachStepByItsGuard) {
    AllOnRig rig(false, {100, 100});
    rig.io.TurnAllOn();
    // With no answer from the interface, the time limit alone moves the sequence on. It counts
    // anew for each step, so two appliances take two limits, and the receiver has to be idle again
    // at the end.
    rig.runtime.advance(SensorIO::StepGuardMs);
    EXPECT_EQ(rig.io.AllOnIndex(), 1);
    EXPECT_TRUE(rig.io.isBusy());
    rig.runtime.advance(SensorIO::StepGuardMs);
    EXPECT_FALSE(rig.io.isBusy());
    EXPECT_EQ(rig.io.protocol().RxState(), X10Protocol::RxIdle);
}

TEST(SensorIOTurnAllOn, AStepThatCannotBeSentIsSkipped) {
    AllOnRig rig(false);
    rig.port.close();
    // Each step fails at once and passes on to the next, so the whole sequence is over when this
    // call returns, with no time moved.
    rig.io.TurnAllOn();
    EXPECT_FALSE(rig.io.isBusy());
    EXPECT_TRUE(rig.port.written.isEmpty());
}

TEST(SensorIOTurnAllOn, ManualCommandsAndStartSensorEndTheSequence) {
    struct Case {
        const char* name;
        std::function<void(IoRig&)> command;
        bool stillBusy;
    };
    // The down arrow is the one command here that leaves the sequence running. Busy state and
    // index have to agree in each row: a stopped sequence is not busy and has index -1.
    const Case cases[] = {
        {"turn on", [](IoRig& r) { r.io.menuCommand(MenuTurnOn); }, false},
        {"up arrow", [](IoRig& r) { r.io.UpDown_Arrow(true); }, false},
        {"down arrow", [](IoRig& r) { r.io.UpDown_Arrow(false); }, true},
        {"start sensor", [](IoRig& r) { r.io.StartSensor(); }, false},
        {"remote viewer", [](IoRig& r) { r.io.RemoteX10command("B", 1, 2); }, false},
    };
    for (const Case& c : cases) {
        AllOnRig rig(false);
        rig.io.TurnAllOn();
        rig.io.select(1, 0);
        c.command(rig);
        EXPECT_EQ(rig.io.isBusy(), c.stillBusy) << c.name;
        EXPECT_EQ(rig.io.AllOnIndex() >= 0, c.stillBusy) << c.name;
    }
}

TEST(SensorIOTurnAllOn, NextClickWhileIdleStepsWithoutBusy) {
    AllOnRig rig(false, {100});
    // The button sends one step by itself without setting the busy state. Index 0 is held until
    // the answer arrives, and then goes to -1 as there is no second appliance.
    rig.io.NextButton_Click();
    EXPECT_FALSE(rig.io.isBusy());
    EXPECT_EQ(rig.io.AllOnIndex(), 0);
    rig.answerCommand();
    EXPECT_EQ(rig.io.AllOnIndex(), -1);
}

TEST(SensorIOTurnAllOn, WirelessFramesAbout800msApart) {
    AllOnRig rig(true);
    rig.io.TurnAllOn();
    std::vector<common::Tick> starts;
    std::vector<RfFrame> frames;
    auto collect = [&] {
        // One frame is 40 line pulses; its first change marks its time.
        const auto& changes = rig.port.lineChanges;
        starts.push_back(changes.front().tick);
        // The number of frames collected so far is also the index of the entry that has just sent,
        // because the three appliances are entries 0 to 2 and go in that order. The changes are
        // cleared so that the next front() is the start of the next frame.
        frames.push_back(rig.io.protocol().Modules(int(frames.size())).rfFrame());
        rig.port.lineChanges.clear();
    };
    collect();
    for (int i = 0; i < 2; ++i) {
        rig.runtime.advance(800);
        ASSERT_FALSE(rig.port.lineChanges.empty()) << i;
        collect();
    }
    rig.runtime.advance(800);
    EXPECT_FALSE(rig.io.isBusy());
    EXPECT_EQ(starts[1] - starts[0], 800u);
    EXPECT_EQ(starts[2] - starts[1], 800u);
    // RF does not dim in this sequence: light 50 goes out as a plain On, where the CM11A sends a
    // Dim.
    const std::int16_t expected[] = {FunctionOn, FunctionOff, FunctionOn};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i], buildRfFrame(2, std::int16_t(i + 1), expected[i])) << i;
}

TEST(SensorIOTurnAllOn, WirelessStepUsesTheAppliancesOwnEntry) {
    IoRig rig(std::map<QString, QString>{{"ComSetting", "True"}});
    rig.add(SensorTab);
    rig.add(ApplianceTab);
    rig.io.select(1, 0);
    rig.io.ChangeUID(QStringLiteral("1")); // the sensor's unit too
    rig.io.TurnAllOn();
    // Both entries now have unit 1 and the sensor comes first, so a search by unit alone would
    // start the sensor's entry. The step has to mark entry 1 and leave entry 0 idle.
    EXPECT_EQ(rig.io.protocol().Modules(1).getStatus(), ModemCls::EntryCallNext);
    EXPECT_EQ(rig.io.protocol().Modules(0).getStatus(), ModemCls::EntryIdle);
}

TEST(SensorIORemote, OnlyAListedApplianceUnitOnOrOffIsSent) {
    struct Case {
        const char* house;
        int unit;
        int command;
        bool sent;
    };
    // AppCode 1 makes B the appliance house. Unit 1 is refused because it belongs to a sensor, 3
    // because no entry has it, and 0 and 18 match no entry either. Functions other than On and Off
    // are refused even for the listed unit 2.
    const Case cases[] = {
        {"B", 2, FunctionOn, true},  {"B", 2, FunctionOff, true},  {"B", 1, FunctionOn, false},
        {"B", 3, FunctionOn, false}, {"B", 2, AllUnitsOff, false}, {"B", 2, StatusRequest, false},
        {"A", 2, FunctionOn, false}, {"B", 0, FunctionOn, false},  {"B", 18, FunctionOn, false}};
    for (const Case& c : cases) {
        IoRig rig(std::map<QString, QString>{{"AppCode", "1"}});
        rig.add(SensorTab);    // unit 1
        rig.add(ApplianceTab); // unit 2
        rig.port.written.clear();
        rig.io.RemoteX10command(QString::fromLatin1(c.house), std::int16_t(c.unit),
                                std::int16_t(c.command));
        EXPECT_EQ(!rig.port.written.isEmpty(), c.sent) << c.house << c.unit << " " << c.command;
    }
}

// ---- up-down

TEST(SensorIOUpDown, ArrowCommands) {
    struct Case {
        const char* name;
        bool wireless;
        int stored;        // the light column at the press
        const char* box;   // Text6 before the press
        const char* typed; // Text6 typed after the press, or nullptr
        bool up;
        int function;
        int amount; // header (CM11A) or repeat count (RF)
        const char* column;
    };
    // The amount is worked out from the level in the box at the press, not from the column. CM11A
    // counts 22 steps for 100, rounded down: 10 percent is 2 steps. RF counts one frame for 5
    // percent. A lamp at 0 comes on at full, so 10 is reached by dimming 90: 19 steps or 18
    // frames. A target on the wrong side of the press level gives amount 0, and 999 is held to 22
    // steps.
    const Case cases[] = {
        {"brighten 50 to 60", false, 50, "50", nullptr, true, FunctionBright, 0x16, "60"},
        {"brighten 50 to 60 RF", true, 50, "50", nullptr, true, FunctionBright, 2, "60"},
        {"dim 60 to 50", false, 60, "60", nullptr, false, FunctionDim, 0x16, "50"},
        {"dim 60 to 50 RF", true, 60, "60", nullptr, false, FunctionDim, 2, "50"},
        {"dim 10 to 0", false, 10, "10", nullptr, false, FunctionOff, 0x06, "0"},
        {"dim 10 to 0 RF", true, 10, "10", nullptr, false, FunctionOff, 1, "0"},
        {"lamp off, up to 10", false, 0, "0", nullptr, true, FunctionDim, 0x9E, "10"},
        {"lamp off, up to 10 RF", true, 0, "0", nullptr, true, FunctionDim, 18, "10"},
        {"up at the top", false, 100, "100", nullptr, true, FunctionBright, 0x06, "100"},
        {"typed below the press", false, 50, "50", "10", true, FunctionBright, 0x06, "20"},
        {"typed below the press RF", true, 50, "50", "10", true, FunctionBright, 0, "20"},
        {"typed above the press, down", false, 20, "20", "90", false, FunctionDim, 0x06, "80"},
        {"empty box reads 0", false, 30, "", "", true, FunctionDim, dimHeader(19), "10"},
        {"box far above", false, 30, "999", "999", false, FunctionDim, dimHeader(22), "100"},
    };
    for (const Case& c : cases) {
        IoRig rig({{"ComSetting", c.wireless ? "True" : "False"}, {"AppCode", "1"}});
        rig.add(ApplianceTab);
        rig.setLight(0, c.stored);
        rig.io.select(1, 0);
        rig.io.setLightText(QString::fromLatin1(c.box));
        rig.io.UpDown_Press();
        if (c.typed)
            rig.io.setLightText(QString::fromLatin1(c.typed));
        rig.port.written.clear();
        rig.port.lineChanges.clear();
        rig.io.UpDown_Arrow(c.up);
        // The function frame is not written until the address frame is answered, so without this
        // there would be nothing to compare for the CM11A.
        if (!c.wireless)
            rig.answerCommand();
        EXPECT_EQ(rig.io.list(1)[0]->subItem(2), QString::fromLatin1(c.column)) << c.name;
        if (c.wireless) {
            const ModemCls& entry = rig.io.protocol().Modules(0);
            EXPECT_EQ(entry.rfFrame(), buildRfFrame(2, 1, std::int16_t(c.function))) << c.name;
            // Every repeat after the first goes out on the entry's timer.
            int frames = rig.port.lineChanges.empty() ? 0 : 1;
            // The limit of 30 rounds ends the loop if the entry never becomes idle; the largest
            // count in the table, 18, fits well inside.
            for (int i = 0; i < 30 && entry.getStatus() != ModemCls::EntryIdle; ++i) {
                rig.port.lineChanges.clear();
                rig.runtime.advance(200);
                frames += rig.port.lineChanges.empty() ? 0 : 1;
            }
            // An amount of 0 still sends one frame, as the first goes out before any repeat is
            // counted.
            EXPECT_EQ(frames, std::max(c.amount, 1)) << c.name;
        } else {
            ASSERT_EQ(rig.functionFrames().size(), 1u) << c.name;
            EXPECT_EQ(rig.functionFrames()[0], (std::pair<int, int>{c.amount & 0xFF, c.function}))
                << c.name;
        }
    }
}

TEST(SensorIOUpDown, OnePressWorksEachRepeatFromTheLevelAtThePress) {
    IoRig rig(std::map<QString, QString>{{"AppCode", "1"}});
    rig.add(ApplianceTab);
    rig.setLight(0, 50);
    rig.io.select(1, 0);
    rig.io.setLightText(QStringLiteral("50"));
    rig.io.UpDown_Press();
    std::vector<int> headers;
    for (int i = 0; i < 3; ++i) {
        rig.port.written.clear();
        rig.io.UpDown_Arrow(true);
        rig.answerCommand();
        headers.push_back(rig.functionFrames().empty() ? -1 : rig.functionFrames()[0].first);
    }
    // The level at the press stays 50 while the target grows, so the steps grow too: 60 is 2
    // steps, 70 is 20 * 22 / 100 = 4 and 80 is 6. A lamp that follows each command would therefore
    // move further than the column says.
    EXPECT_EQ(headers, (std::vector<int>{dimHeader(2), dimHeader(4), dimHeader(6)}));
    EXPECT_EQ(rig.io.list(1)[0]->subItem(2), QStringLiteral("80"));
}

// ---- the lists' popup menu

TEST(SensorIOMenu, EachEntrySendsItsFunctionToItsTabsHouse) {
    const struct {
        MenuEntry entry;
        int function; // -1: nothing is sent
    } entries[] = {
        {MenuTurnOn, FunctionOn},
        {MenuTurnOff, FunctionOff},
        {MenuAllLightOn, AllLightsOn},
        {MenuAllLightOff, AllLightsOff},
        {MenuAllUnitOff, AllUnitsOff},
        {MenuStatusReport, StatusRequest},
        {MenuRename, -1},
        {MenuUnitCode, -1},
    };
    // Sensor house C, appliance house B.
    IoRig rig({{"HouseCode", "2"}, {"AppCode", "1"}});
    rig.add(SensorTab);
    rig.add(ApplianceTab);
    // The sender switches listed appliances: the sensor's unit names one too.
    rig.io.select(ApplianceTab, 0);
    ASSERT_TRUE(rig.io.ChangeUID(QStringLiteral("1")));
    for (const int tab : {SensorTab, ApplianceTab}) {
        const std::int16_t house = GetCode(tab == SensorTab ? 3 : 2);
        for (const auto& e : entries) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " entry " << e.entry);
            rig.io.changeTab(tab);
            rig.io.select(tab, 0);
            rig.port.written.clear();
            rig.io.menuCommand(e.entry);
            if (e.function < 0) {
                EXPECT_TRUE(rig.port.written.isEmpty());
                continue;
            }
            // Two bytes are the address frame alone; the function frame has to wait for the
            // answers that follow.
            ASSERT_EQ(rig.port.written.size(), 2);
            EXPECT_EQ(static_cast<std::uint8_t>(rig.port.written[1]) >> 4, house);
            rig.answerCommand();
            ASSERT_EQ(rig.functionFrames().size(), 1u);
            EXPECT_EQ(rig.functionFrames()[0], std::make_pair(0x06, e.function));
            // ... 06 <house, function> 00: the function frame, then its acknowledge.
            const QByteArray& w = rig.port.written;
            EXPECT_EQ(static_cast<std::uint8_t>(w[w.size() - 2]) >> 4, house)
                << "the function frame goes to the same house";
            // A receiver that did not come back to idle would affect the next menu entry, as all
            // entries share this one rig.
            EXPECT_EQ(rig.io.protocol().RxState(), X10Protocol::RxIdle);
        }
    }
}

TEST(SensorIOMenu, RfSendsOnlyOnAndOff) {
    IoRig rig({{"ComSetting", "True"}, {"AppCode", "1"}});
    rig.add(ApplianceTab);
    rig.io.select(ApplianceTab, 0);
    for (const MenuEntry entry : {MenuTurnOn, MenuTurnOff, MenuAllLightOn, MenuAllLightOff,
                                  MenuAllUnitOff, MenuStatusReport}) {
        SCOPED_TRACE(static_cast<int>(entry));
        rig.port.lineChanges.clear();
        // The call goes straight to the handler, so what the menu hides plays no part: the handler
        // itself has to refuse what RF does not send.
        rig.io.menuCommand(entry);
        const bool sends = entry == MenuTurnOn || entry == MenuTurnOff;
        EXPECT_EQ(!rig.port.lineChanges.empty(), sends);
        EXPECT_TRUE(rig.port.written.isEmpty()) << "RF goes out on the modem lines only";
        // Gives the frame time to finish, so that none of its line changes are counted for the
        // next entry.
        rig.runtime.advance(1000);
    }
}
