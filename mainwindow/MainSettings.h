#pragma once

#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/TextBoxRules.h"
#include "platform/capture/AviFile.h"

#include <QFrame>
#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace platform::ui {
class Dialogs;
}

namespace mainwindow {

class frmSet;
class IndicatorLamp;
class PictureButton;
class PortBox;
class RecordBinding;

// What the settings panel needs of the main window around it.
class SettingsPanelMainWindowLink {
public:
    virtual ~SettingsPanelMainWindowLink() = default;
    virtual void ShowMess(const QString& text) = 0;
    // The call controller's InitModem(line device, answer); may throw common::RuntimeError.
    virtual QString InitModem(std::int32_t lineDevice, bool answer) = 0;
    // VideoTimer.Enabled := True, at whatever interval it has.
    virtual void enableVideoTimer() = 0;
    // The settings form of a camera; nullptr when there is none.
    virtual frmSet* cameraSettings(int camera) = 0;
    // The side bar's windows: the X10 window, and the wizard from its count-down page.
    virtual void showSensorWindow() = 0;
    virtual void showWizard() = 0;
    // "Config Modem": the opened modem's configuration dialog.
    virtual void showModemDialog() = 0;
};

// One camera's indicators on the indicator page.
struct CameraIndicatorRow {
    QLabel* LedLabel = nullptr;        // the camera's name
    IndicatorLamp* ImgPower = nullptr; // "Device"
    IndicatorLamp* ImgRec = nullptr;   // "Record"
    IndicatorLamp* ImgAlert = nullptr; // "Alert"
};

// The main window's settings panel `ControlTab`: a side bar of picture buttons beside the
// pages `sf`, one shown at a time (the camera indicators, the program-wide settings, the about
// page). The pages are a view of the main window's settings record, which is loaded once at
// start-up and saved at unload.
class MainSettings : public QFrame {
    Q_OBJECT
public:
    // Data a voice-modem list entry carries: the telephony line device it names.
    static constexpr int LineDeviceRole = Qt::UserRole;
    static constexpr int PageCount = 8;
    static constexpr int SideBarCount = 9;
    static constexpr int HelpButtonCount = 5;
    static constexpr int AboutLabelCount = 5;
    static constexpr int CameraCount = 1;

    MainSettings(platform::settings::SettingsStore& store, SettingsPanelMainWindowLink& host,
                 const InstallationSettings& installation, const QString& appFolder,
                 platform::ui::Dialogs& dialogs, QWidget* parent = nullptr);

    // Hides every page, then shows that one.
    void showPage(int page);
    int currentPage() const { return currentPage_; }
    // A side-bar button's click: a page, or the X10 window (4) or the wizard (8).
    void Sb_Click(int index);
    // A narrow panel shows the side bar's pictures only, with their captions as tool tips.
    void setSideBarCaptions(bool shown);

    // "Indicator", "Count Down", "Login Setting", "Voice Phone", "DataBase Location",
    // "Audio Setting", "About", "Viewer Setting".
    std::array<QFrame*, PageCount> sf{};
    // "Indicator", "Count Down Setting", "Login Setting", "Voice Phone", "Sensor Setting",
    // "Audio setting", "About", "Remote Setting", "Wizard".
    std::array<PictureButton*, SideBarCount> Sb{};
    // "Help" on Count Down, Login Setting, Voice Phone, Audio Setting and Viewer Setting.
    std::array<PictureButton*, HelpButtonCount> Command3{}; // "Help"
    // The about page's texts; 4 is the product's web address, which opens when clicked.
    // "Tavix", "Home video surveillance", "Version " ..., "On the web:", the web address.
    std::array<QLabel*, AboutLabelCount> lblAbout{};
    std::array<CameraIndicatorRow, CameraCount> indicators{};

    MainWindowSettings& record() { return record_; }
    const MainWindowSettings& record() const { return record_; }

    // Loads the record and shows it.
    void LoadMainSettings();
    // Applies every numeric box's range first, then writes the record.
    void SaveMainSettings();
    // Shows again what the wizard changed in the records, starts the main loop timer and
    // selects the saved modem.
    void ReloadSetting();
    // The video port box, and the audio port one above it.
    void LoadRemotePort();
    // The size index chosen in Combo3 and stored; -1 while none is.
    std::int16_t captureSizeChoice() const;
    // Where "Compress Codec" asks for the compressor; the Qt dialog unless replaced.
    void setCompressorDialog(platform::capture::CompressorDialog& dialog) {
        compressorDialog_ = &dialog;
    }

    // Count Down. ARButton3 shows the activity log.
    QLineEdit* Text3;         // "Count down"
    QCheckBox* Check5;        // "Record Activities"
    PictureButton* ARButton3; // "View Log"
    // Login Setting.
    QComboBox* Combo1;     // "I S P"
    QLineEdit* login_name; // "User ID"
    QLineEdit* password;   // "Password"
    QLineEdit* Text6;      // "Server Port number"
    QCheckBox* Check6;     // "Use Dial up network"
    // Voice Phone.
    QComboBox* Combo2;          // "Voice modem"
    QLineEdit* Text13;          // "Phone #"
    QLineEdit* Text15;          // "Password"
    QLineEdit* Text1;           // "Repeat Voice" ... "times"
    QCheckBox* Check1;          // "Receive Incoming call"
    PictureButton* ModemConfig; // "Config Modem"
    // The phone status text.
    QLabel* Bar; // the phone status text
    void SetStatusText(const QString& text);
    // DataBase Location: the picture folder and its chooser.
    QLineEdit* Text2;      // "Picture folder"
    QPushButton* Command1; // ".."
    // Audio Setting. Combo3 lists the capture sizes by size index; a choice is the main
    // window's to handle and is stored with the panel. ARButton5 chooses the clips' compressor.
    QCheckBox* Check3;      // "Audio Enable"
    QComboBox* Combo4;      // "Video standard"
    QComboBox* Combo3;      // "Capture size"
    QPushButton* ARButton5; // "Compress Codec"
    // Viewer Setting: the video and audio ports and the viewer password of camera 0.
    QCheckBox* Check2;        // "Allow Remote Connect"
    QLineEdit* Text7;         // "Max. number of Remote Connect"
    QLineEdit* VoipPort0;     // "Video Channel"
    QLineEdit* VoipPort1;     // "Audio Channel"
    QLabel* Label7_0;         // "Video Channel"
    QLineEdit* VoipPassword0; // "Connect password"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSideBar();
    QWidget* buildIndicatorPage();
    QWidget* buildCountDownPage();
    QWidget* buildLoginPage();
    QWidget* buildVoicePhonePage();
    QWidget* buildDataBasePage();
    QWidget* buildAudioPage();
    QWidget* buildAboutPage();
    QWidget* buildViewerPage();
    QFrame* addPage(int index, const QString& title, QWidget* content, int helpButton = -1);
    QLineEdit* textBox(const char* name);
    // Takes any character up to the length of the key it shows.
    QLineEdit* freeTextBox(const char* name);
    NumericBox* addNumericBox(QLineEdit* box);
    PortBox* addPortBox(QLineEdit* box);
    void bindRecord();
    void applyNumericRanges();
    void showAudioPort();

    void Check1_MouseUp();
    void Combo2_Click();
    void Check5_MouseDown();
    void Check6_GotFocus(bool byKeyboard);
    void ARButton5_Click();
    void Command3_Click(int index);
    void Command1_Click();
    void ARButton3_Click();
    void lblAbout_Click(int index);

    platform::settings::SettingsStore& store_;
    SettingsPanelMainWindowLink& host_;
    InstallationSettings installation_;
    QString appFolder_;
    platform::ui::Dialogs& dialogs_;
    QStackedLayout* pages_ = nullptr;
    int currentPage_ = 0;
    MainWindowSettings record_;
    RecordBinding* binding_ = nullptr;
    std::vector<NumericBox*> numericBoxes_;
    std::vector<PortBox*> portBoxes_;
    platform::capture::QtCompressorDialog qtCompressorDialog_;
    platform::capture::CompressorDialog* compressorDialog_ = &qtCompressorDialog_;
};

} // namespace mainwindow
