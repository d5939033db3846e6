#pragma once

#include "homeautomation/SensorIO.h"
#include "mainwindow/MainWindowSeams.h"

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
// shows. The main window drives it through X10Window.
class frmIO : public QWidget, public X10Window, private homeautomation::SensorIOView {
    Q_OBJECT
public:
    frmIO(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
          platform::settings::SettingsStore& store, platform::ui::Dialogs& dialogs,
          const QString& appFolder, const QString& helpPage, QWidget* parent = nullptr);
    ~frmIO() override;

    homeautomation::SensorIO& model() { return model_; }

    // X10Window
    void setHost(engine::X10WindowHost* host) override;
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

    // SensorIOView
    void modelChanged() override;
    void showMessage(const QString& text) override;

    platform::ui::Dialogs& dialogs_;
    QString helpPage_; // the online help's page of this window
    homeautomation::SensorIO model_;
    engine::X10WindowHost* host_ = nullptr;
    bool showing_ = false;

    QTabWidget* SSTab1 = nullptr;
    std::array<QTreeWidget*, 2> lvSID_{};
    QComboBox* HouseCombo = nullptr;
    QComboBox* AppCombo = nullptr;
    QComboBox* CamCombo = nullptr;
    QLineEdit* Voicefile = nullptr;
    QLineEdit* Text6 = nullptr;
    QToolButton* upButton_ = nullptr;
    QToolButton* downButton_ = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Txtretry = nullptr;
    QCheckBox* Check1 = nullptr;
    QComboBox* ComCombo = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* ADDSID = nullptr;
    QPushButton* DELSID = nullptr;
    QPushButton* NextButton = nullptr;
    QStatusBar* Bar = nullptr;
    QMenu* mnuMenu_ = nullptr;
    std::array<QAction*, homeautomation::MenuEntryCount> menuActions_{};
    NumericBox* retryRule_ = nullptr;
    NumericBox* lightRule_ = nullptr;
};

} // namespace mainwindow
