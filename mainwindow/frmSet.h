#pragma once

#include "engine/CameraSettings.h"
#include "engine/DetectionSettings.h"
#include "mainwindow/RunControl.h"
#include "mainwindow/SystemLinks.h"
#include "mainwindow/TextBoxRules.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QStackedLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace platform::runtime {
class Runtime;
}
namespace platform::ui {
class Dialogs;
}

namespace mainwindow {

class PortBox;
class RecordBinding;
class WeekScheduleRow;
inline constexpr std::int16_t WeekScheduleLastColumn = 144;

// The settings form of one camera: a view of the camera's settings record. Every change of a
// control is written to the record at once, and the worker and the main window read the record,
// so a change takes effect at the next read. The record is loaded when the form loads and saved
// when it unloads at exit.
class frmSet : public QWidget, public CameraFormLink {
    Q_OBJECT
public:
    static constexpr int PageCount = 5;

    // camIndex is the camera number the keys end in. runState tells whether the program is
    // closing (only then does a close request unload the form).
    frmSet(platform::settings::SettingsStore& store, platform::runtime::Runtime& runtime,
           std::int16_t camIndex, std::function<RunState()> runState, QWidget* parent = nullptr);
    ~frmSet() override;

    std::int16_t camIndex() const { return camIndex_; }
    engine::CameraSettings& record() { return record_; }
    const engine::CameraSettings& record() const { return record_; }

    // CameraFormLink
    QString cameraName() const override { return windowTitle(); }
    // What the "Display Time/Date" box switches on the camera's worker, once it exists.
    void setDateOverlaySink(std::function<void(bool)> sink) override {
        dateOverlaySink_ = std::move(sink);
    }
    void setDateOverlay(bool on) override;
    // What the form's buttons reach of the main window and the camera's worker.
    struct Actions {
        // Combo3: the device to connect; empty to disconnect the camera.
        std::function<void(const QString& device)> chooseDevice;
        // ARButton3: the worker's name and the main window's camera label.
        std::function<void(const QString& name)> renameCamera;
        std::function<void()> capFilterConfig;  // ARButton6
        std::function<void()> previewPinConfig; // ARButton7
        std::function<void()> openMaskEditor;   // Exclude_Button
        // Command3(i): the online help at a fragment.
        std::function<void(const QString& fragment)> openHelp;
    };
    void setActions(Actions actions, platform::ui::Dialogs& dialogs, QString appFolder);

    // The buttons' handlers.
    void Combo3_Click();
    void ARButton3_Click();
    void Command6_Click();
    bool dateOverlay() const override;
    void setProgressBar1(int value) override;
    void showCameraStatus(const QString& text) override;
    bool scheduleSlotActive(int row, int slot) const override;
    void setPagesEnabled(bool enabled) override;
    void setCameraButtonsEnabled(bool enabled) override;
    void addDeviceChoice(const QString& device) override;
    QString deviceChoice() const override;
    void chooseDevice(const QString& device) override;

    // The alarm settings of the record, which the controls write as they change.
    const engine::AlarmSettings& alarmSettings() const override { return record_.alarmSettings(); }
    void disablePhoneCall() override;
    int alarmBox(AlarmBox box) const override;
    void setAlarmBox(AlarmBox box, int value) override;
    engine::DetectionSettings detectionSettings() const override {
        return record_.detectionSettings();
    }

    void Form_Load();
    // Loads the record and shows it.
    void load_setting();
    // Applies every numeric box's range first, then writes the record.
    void save_setting();
    // Shows the record's value of one key again, after another window changed it.
    void showSetting(const QString& key);
    // Saves the record once; later calls do nothing.
    void Form_Unload();
    bool unloaded() const { return unloaded_; }

    int ActivePage() const { return activePage_; }
    void showPage(int page);

    // Page 0 "Trigger mode setting".
    QComboBox* Combo3;          // "WebCam"
    QCheckBox* Check15;         // "Monitor Mode"
    QGroupBox* Frame9;          // "Sensitivity Level"
    QSlider* Slider1;           // in "Sensitivity Level", "H" to "L"
    QProgressBar* ProgressBar1; // the motion level, in "Sensitivity Level"
    QGroupBox* Frame2;          // the alarm actions
    QCheckBox* Check1;          // "Alarm Sound"
    QCheckBox* Check2;          // "Phone Call"
    QCheckBox* Check16;         // "Turn on X10 Appliance Module"
    QCheckBox* Check6;          // "Post the alarm to the alert web service"
    QCheckBox* Check3;          // "Send Email"
    QCheckBox* Check9;          // "With Picture "
    QCheckBox* Check4;          // "Record Image"
    QCheckBox* Check5;          // "Write to DataBase"
    QCheckBox* Check7;          // "Shell"
    QLineEdit* Text18;          // the program "Shell" runs
    QCheckBox* Check8;          // "Upload to Ftp Site"
    QLabel* Label1;             // "Quality"
    QLineEdit* Text3;           // "Quality"
    QLabel* barLabel;           // the camera's status line
    // Page 1 "Monitor mode / Video setting".
    QLineEdit* Text13;           // "Record" ... "Minutes Video File"
    QLineEdit* Text15;           // "Remove" ... "Days Ago Records"
    QLineEdit* Text23;           // "FTP Upload" ... "in Seconds"
    QLineEdit* Text5;            // "Alarm again after" ... "Seconds"
    QLineEdit* Text2;            // "Delay Alarm" ... "Seconds"
    QLineEdit* Text1;            // "Record Video" ... "Seconds"
    QLineEdit* Text8;            // "Duration" ... "Milliseconds"
    QPushButton* ARButton6;      // "Video Format Config"
    QPushButton* ARButton7;      // "Video Source Config"
    QPushButton* Exclude_Button; // "Select Mask Area"
    QPushButton* ARButton3;      // "Camera Name"
    // Page 2 "Advance Setting".
    QCheckBox* Check13;    // "Display Time/Date"
    QCheckBox* Check12;    // "Video Motion Detect"
    QCheckBox* Check10;    // "Compare Frame with First Screen"
    QLineEdit* Text7;      // the file in "Alarm Sound Wave file"
    QPushButton* Command6; // "Browse"
    QRadioButton* Option1; // "Voice"
    QRadioButton* Option2; // "Pager"
    QLineEdit* Text6;      // the pager code, in "Voice Call Message"
    QLineEdit* Text4;      // "Pause" ... "Sec"
    QLineEdit* Text14;     // the spoken text, in "Voice Call Message"
    // Page 3 "SMS setting".
    QLineEdit* txtFromEmailAddress;   // "From(E-mail)"
    QLineEdit* txtToEmailAddress;     // "To"
    QLineEdit* txtEmailServer;        // "Mail Server"
    QLineEdit* txtEmailBodyOfMessage; // "Message"
    QLineEdit* Text16;                // "Smtp Port"
    QCheckBox* Check11;               // "MAPI"
    QLineEdit* Text9;                 // "FTP site"
    QLineEdit* Text12;                // "Upload Directory"
    QLineEdit* Text10;                // "Name"
    QLineEdit* Text17;                // "FTP Port "
    QLineEdit* Text11;                // "Password"
    QCheckBox* ChkPassive;            // "Passive"
    // Page 4 "Schedule": rows week day, Saturday, Sunday.
    QGroupBox* Frame10;                         // "Schedule"
    std::array<WeekScheduleRow*, 3> PictWeek{}; // "WeekDay", "Saturday", "Sunday"
    // Command7(0) "Clear", Command7(1) "Whole Day".
    std::array<QPushButton*, 2> Command7{};

    // The week schedule editor; x in columns.
    void PictWeek_MouseDown(int row, double x);
    void PictWeek_MouseMove(int row, double x);
    void PictWeek_MouseUp();
    void Command7_Click(int index);

    std::array<QWidget*, PageCount> SetFrame{}; // the five pages
    // "Trigger mode setting", "Monitor mode / Video setting", "Advance Setting", "SMS setting",
    // "Schedule".
    std::array<QPushButton*, PageCount> ABut{};
    // Help buttons: 0 on page 0, 1 on page 2, 2 on page 1, 3 on page 4.
    std::array<QPushButton*, 4> Command3{}; // "Help"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QCheckBox* alarmBoxControl(AlarmBox box) const;
    void buildPages();
    QWidget* buildTriggerPage();
    QWidget* buildVideoPage();
    QWidget* buildAdvancePage();
    QWidget* buildMessagePage();
    QWidget* buildSchedulePage();
    // Closes a page: its rows pushed to the top and Command3(index) at the bottom right.
    void endPageWithHelp(QBoxLayout* page, int index);
    NumericBox* addNumericBox(QLineEdit* box);
    void addPortBox(QLineEdit* box);
    void wireCouplings();
    void bindRecord();
    void centreOnScreen();
    void applyNumericRanges();

    void Check3_Click();
    void Check9_Click();
    void Check11_Click();
    void Check13_Click();
    void Check15_Click();
    void Slider1_Change();
    void Text5_AfterCheck();
    void Text1_AfterCheck();

    platform::settings::SettingsStore& store_;
    platform::runtime::Runtime& runtime_;
    std::int16_t camIndex_;
    engine::CameraSettings record_;
    RecordBinding* binding_ = nullptr;
    std::function<RunState()> runState_;
    std::function<void(bool)> dateOverlaySink_;
    Actions actions_;
    platform::ui::Dialogs* dialogs_ = nullptr;
    QString appFolder_;
    // No voice modem: the "Phone Call" box stays off whatever the mode.
    bool phoneCallUnavailable_ = false;
    std::vector<NumericBox*> numericBoxes_;
    std::vector<PortBox*> portBoxes_;
    QStackedLayout* pages_ = nullptr;
    int activePage_ = 0;
    bool unloaded_ = false;
    // Schedule editor state.
    bool scheduleDragging_ = false;
    std::int16_t dragStartSlot_ = 0;
    std::int16_t lastDragSlot_ = WeekScheduleLastColumn;
    std::int16_t scheduleRow_ = 0;
};

} // namespace mainwindow
