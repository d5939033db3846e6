#pragma once

#include "homeautomation/SensorIO.h"
#include "mainwindow/MainWindowLinks.h"

#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace platform::ui {
class Dialogs;
}

namespace mainwindow {

class NumericBox;

// The X10 window "Sensor/IO": the view of homeautomation::SensorIO, which decides everything it
// shows. The main window drives it through X10WindowLink.
class frmIO : public QWidget, public X10WindowLink, private homeautomation::SensorIOWindowLink {
    Q_OBJECT
public:
    frmIO(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
          platform::settings::SettingsStore& store, platform::ui::Dialogs& dialogs,
          const QString& appFolder, const QString& helpPage, QWidget* parent = nullptr);
    // The reference returned by model() ends with the window, because the model is a member and
    // not a shared object.
    ~frmIO() override;

    homeautomation::SensorIO& model() { return model_; }

    // X10WindowLink
    void setHost(engine::X10MainWindowLink* host) override;
    void Form_Load() override;
    void Form_Unload() override;
    void Release() override { model_.Release(); }
    void StartSensor() override { model_.StartSensor(); }
    void EnableSensor() override { model_.EnableSensor(); }
    void showWindow() override;
    void addCameraChoice(const QString& name) override;
    void renameCameraChoice(int index, const QString& name) override;
    int cameraChoiceCount() const override;
    void selectCameraChoice(int index) override { model_.chooseCamera(index); }
    bool isBusy() const override { return model_.isBusy(); }
    void TurnAllOn() override { model_.TurnAllOn(); }
    QList<Appliance> appliances() const override;
    void RemoteX10command(const QString& house, std::int16_t unit, std::int16_t command) override {
        model_.RemoteX10command(house, unit, command);
    }

    // The controls, for tests.
    QTreeWidget* lvSID(int list) const { return lvSID_.at(static_cast<std::size_t>(list)); }
    QAction* menuAction(homeautomation::MenuEntry entry) const {
        return menuActions_.at(static_cast<std::size_t>(entry));
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildSensorPage();
    QWidget* buildAppliancePage();
    QWidget* buildSettingPage();
    void buildMenu();
    void ChangeUID();
    void openMenu(int list, const QPoint& at);
    void syncSelection(int list);

    // SensorIOWindowLink
    void modelChanged() override;
    void showMessage(const QString& text) override;

    platform::ui::Dialogs& dialogs_;
    QString helpPage_; // the online help's page of this window
    homeautomation::SensorIO model_;
    engine::X10MainWindowLink* host_ = nullptr;
    bool showing_ = false;

    QTabWidget* SSTab1 = nullptr;         // "Sensor", "Appliance", "Setting"
    std::array<QTreeWidget*, 2> lvSID_{}; // "Name", "Unit", "Cam"; "Name", "Unit", "Light"
    QComboBox* HouseCombo = nullptr;      // "House", on "Sensor"
    QComboBox* AppCombo = nullptr;        // "House", on "Appliance"
    QComboBox* CamCombo = nullptr;        // "Cam"
    QLineEdit* Voicefile = nullptr;       // "Alert Message"
    QLineEdit* Text6 = nullptr;           // "Light"
    QToolButton* upButton_ = nullptr;     // UpDown1 up, beside "Light"
    QToolButton* downButton_ = nullptr;   // UpDown1 down, beside "Light"
    QGroupBox* Frame1 = nullptr;          // the interface, on "Setting"
    QLineEdit* Txtretry = nullptr;        // "Retry"
    QCheckBox* Check1 = nullptr;          // "Alert when lost connection"
    QComboBox* ComCombo = nullptr;        // "Com port"
    QRadioButton* Option1 = nullptr;      // "ActiveHome (CM11A)"
    QRadioButton* Option2 = nullptr;      // "PC Wireless Send/Receiver"
    QPushButton* ADDSID = nullptr;        // "ADD"
    QPushButton* DELSID = nullptr;        // "DEL"
    QPushButton* NextButton = nullptr;    // "Next"
    QStatusBar* Bar = nullptr;            // the status line
    QMenu* mnuMenu_ = nullptr;            // "Turn On", "Turn Off", ..., "Rename", "Unit Code"
    // "Turn On" ... "Status Report".
    std::array<QAction*, homeautomation::MenuEntryCount> menuActions_{};
    NumericBox* retryRule_ = nullptr;
    NumericBox* lightRule_ = nullptr;
};

} // namespace mainwindow
