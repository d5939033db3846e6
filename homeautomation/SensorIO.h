#pragma once

#include "engine/WorkerLinks.h"
#include "homeautomation/X10Protocol.h"
#include "homeautomation/X10WindowSettings.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class X10MainWindowLink;
}
namespace platform::settings {
class SettingsStore;
}

namespace homeautomation {

// One item of the sensor or appliance list: the device's name (kept nowhere else), column 1 the
// unit as text, column 2 a sensor's camera number or an appliance's light value.
class DeviceItem : public EntryItem {
public:
    DeviceItem(std::int16_t entry, QString name) : entry_(entry), name_(std::move(name)) {}

    // "ABC" followed by the entry's index.
    QString key() const { return QStringLiteral("ABC") + QString::number(entry_); }
    std::int16_t entry() const { return entry_; }
    void setText(const QString& name) { name_ = name; }

    QString text() const override { return name_; }
    QString subItem(int column) const override;
    void setSubItem(int column, const QString& value) override;
    std::int16_t smallIcon() const override { return icon_; }
    void setSmallIcon(std::int16_t icon) override;

    // Runs after every change the lists show.
    std::function<void()> changed;

private:
    std::int16_t entry_;
    QString name_;
    std::array<QString, 3> columns_;
    std::int16_t icon_ = IconOff;
};

// What the X10 window's view learns of the model.
class SensorIOWindowLink {
public:
    virtual ~SensorIOWindowLink() = default;
    // A list, an item, a box or a lock changed: the view shows the model anew.
    virtual void modelChanged() = 0;
    // The status bar's text.
    virtual void showMessage(const QString& text) = 0;
};

enum SensorIOTab : int { SensorTab = 0, ApplianceTab = 1, SettingTab = 2 };

enum MenuEntry : int {
    MenuTurnOn,
    MenuTurnOff,
    MenuAllLightOn,
    MenuAllLightOff,
    MenuAllUnitOff,
    MenuStatusReport,
    MenuRename,
    MenuUnitCode,
    MenuEntryCount
};

// The X10 function of each command entry of the menu, in menu order.
inline constexpr std::array<X10Function, MenuRename> MenuFunctions = {
    FunctionOn, FunctionOff, AllLightsOn, AllLightsOff, AllUnitsOff, StatusRequest};

// Everything the X10 window "Sensor/IO" decides, without its widgets: the sensor and appliance
// lists and their entries, the interface settings, the turn-all-on sequence, the switching and
// dimming commands, and the device list file. It owns the protocol; its view shows it.
class SensorIO : public engine::X10Link, private SensorIOLink, private CameraAlarmLink {
public:
    static constexpr int MaxListItems = 17;
    static constexpr int PortChoices = 8;
    static constexpr int HouseChoices = 16;
    // A turn-all-on step whose interface never answers ends after this long.
    static constexpr int StepGuardMs = 5000;
    static constexpr int MaxDimSteps = 22;
    static constexpr int MaxRfRepeats = 20;
    inline static const QString App = QStringLiteral("Pendrix");
    inline static const QString Section = QStringLiteral("setting");

    SensorIO(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
             platform::settings::SettingsStore& store, QString appFolder);
    ~SensorIO() override;
    SensorIO(const SensorIO&) = delete;
    SensorIO& operator=(const SensorIO&) = delete;

    void setHost(engine::X10MainWindowLink* host) { host_ = host; }
    void setView(SensorIOWindowLink* view) { view_ = view; }

    // Reads the settings, opens the chosen port and reads both lists back from "Sensor.lst".
    void Form_Load();
    // Writes "Sensor.lst", releases the entries and saves the settings; throws
    // common::RuntimeError when the store cannot be written.
    void Form_Unload();
    // Closes the port; nothing is saved.
    void Release();

    // Interface settings (the "Setting" tab).
    const X10WindowSettings& settings() const { return settings_; }
    int houseChoice() const { return settings_.sensorHouse(); }
    void chooseHouse(int position);
    int appHouseChoice() const { return settings_.applianceHouse(); }
    void chooseAppHouse(int position);
    bool wireless() const { return x10_.wireless; }
    void setWireless(bool wireless);
    // Port item 0-7, -1 for none; choosing one reopens the port.
    int comPortChoice() const { return settings_.comPort(); }
    void chooseComPort(int position);
    QString retryText() const { return settings_.retryText(); }
    void setRetryText(const QString& text) { settings_.setRetryText(text); }
    // "Alert when lost connection".
    bool lostConnectionAlert() const { return settings_.lostConnectionAlert(); }
    void setLostConnectionAlert(bool on) { settings_.setLostConnectionAlert(on); }

    // CamCombo(0).
    void addCameraChoice(const QString& name) { cameraChoices_ << name; }
    void renameCameraChoice(int index, const QString& name);
    const QStringList& cameraChoices() const { return cameraChoices_; }
    int cameraChoice() const { return cameraChoice_; }
    void chooseCamera(int position);

    // Text6 and Voicefile.
    QString lightText() const { return lightText_; }
    void setLightText(const QString& text) { lightText_ = text; }
    QString alertText() const { return alertText_; }
    void setAlertText(const QString& text) { alertText_ = text.left(256); }

    // The lists.
    int tab() const { return tab_; }
    void changeTab(int tab);
    const std::vector<std::unique_ptr<DeviceItem>>& list(int list) const { return lists_.at(list); }
    int selected(int list) const { return selected_.at(list); }
    void select(int list, int row);
    DeviceItem* selectedItem(int list) const;
    void listClick(int list);

    void ADDSID_Click();
    void DELSID_Click();
    // The answer to "Unit Code from 1-16"; false when it was refused.
    bool ChangeUID(const QString& answer);
    void Rename(const QString& name);
    void Update_Click();

    bool menuVisible(MenuEntry entry) const { return menuVisible_.at(entry); }
    bool addDeleteVisible() const { return addDeleteVisible_; }
    void menuCommand(MenuEntry entry);

    // UpDown1: a mouse button went down on it; then each arrow action of that press.
    void UpDown_Press();
    void UpDown_Arrow(bool up);

    // The lock while detecting.
    void StartSensor();
    void EnableSensor();
    bool locked() const { return locked_; }

    // Turn-all-on.
    bool isBusy() const override { return busy_; }
    void TurnAllOn() override;
    void NextSensor() override;
    void NextButton_Click() override { NextSensor(); }
    std::int16_t AllOnIndex() const { return x10_.AllOnIndex; }

    // A remote viewer's command: sent only for a listed appliance unit, On (2) or Off (3).
    void RemoteX10command(const QString& house, std::int16_t unit, std::int16_t command);

    void showMessage(const QString& text) override;
    QString statusText() const { return status_; }

    X10Protocol& protocol() { return x10_; }
    ModemCls& entryOf(const DeviceItem& item) { return x10_.Modules(item.entry()); }

    // "Sensor.lst" in the program folder.
    QString deviceListPath() const;
    // Writes the file through a temporary one; false when it could not.
    bool writeDeviceList();
    // Adds the devices the file lists; a line that does not read is skipped, and the status bar
    // says so once.
    void ReadSensorLst();

private:
    class Status;

    void AddModule(const QString& name, int list, std::int16_t unit, std::int16_t aux,
                   const QString& vfile);
    void loadSettings();
    void saveSettings();
    std::int16_t maxRetry() const;
    void changed();
    void cancelSequence();
    void stepSequence();
    bool SetModuleLight(int index);
    QString houseLetter(int position) const;
    std::int16_t lightValue() const;

    // SensorIOLink, CameraAlarmLink
    void WriteLog(const QString& message) override;
    bool detecting() const override;
    bool isEnable(int worker) const override;
    void raiseSensorAlarm(int worker, const QString& text) override;

    platform::runtime::Runtime& runtime_;
    platform::serial::SerialPort& port_;
    platform::settings::SettingsStore& store_;
    QString appFolder_;
    engine::X10MainWindowLink* host_ = nullptr;
    SensorIOWindowLink* view_ = nullptr;
    std::unique_ptr<Status> statusDisplay_;
    X10Protocol x10_;
    std::unique_ptr<platform::runtime::Timer> stepGuard_;

    std::array<std::vector<std::unique_ptr<DeviceItem>>, 2> lists_;
    std::array<int, 2> selected_{-1, -1};
    int tab_ = SensorTab;
    X10WindowSettings settings_{App, Section};
    QStringList cameraChoices_;
    int cameraChoice_ = -1;
    QString lightText_;
    QString alertText_;
    QString status_;
    std::array<bool, MenuEntryCount> menuVisible_{};
    bool addDeleteVisible_ = true;
    bool locked_ = false;
    bool busy_ = false;
    std::int16_t oldLight_ = 0;
};

} // namespace homeautomation
