#pragma once

#include "mainwindow/InstallationSettings.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/TextBoxRules.h"
#include "platform/capture/AviFile.h"

#include <QTabWidget>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mainwindow {

class frmSet;

// What the settings panel needs of the main window around it.
class MainSettingsHost {
public:
    virtual ~MainSettingsHost() = default;
    virtual void ShowMess(const QString& text) = 0;
    // The call controller's InitModem(line device, answer); may throw common::RuntimeError.
    virtual QString InitModem(std::int32_t lineDevice, bool answer) = 0;
    // VideoTimer.Enabled := True, at whatever interval it has.
    virtual void enableVideoTimer() = 0;
    // The settings form of a camera; nullptr when there is none.
    virtual frmSet* cameraSettings(int camera) = 0;
};

// The main window's settings panel `ControlTab`: the program-wide settings, loaded once at
// start-up and saved at unload.
class MainSettings : public QTabWidget {
    Q_OBJECT
public:
    // Data a voice-modem list entry carries: the telephony line device it names.
    static constexpr int LineDeviceRole = Qt::UserRole;

    MainSettings(platform::settings::SettingsStore& store, MainSettingsHost& host,
                 const InstallationSettings& installation, const QString& appFolder,
                 QWidget* parent = nullptr);

    void LoadMainSettings();
    // Applies every numeric box's range first, then writes the panel's keys.
    void SaveMainSettings();
    // Loads again what the wizard writes, starts the main loop timer and selects the saved modem.
    void ReloadSetting();
    // The video port box from "RemotePort0", kept valid, and the audio port one above it.
    void LoadRemotePort();
    // The size index chosen in Combo3 and stored; -1 while none is.
    std::int16_t captureSizeChoice() const;
    // Where "Compress Codec" asks for the compressor; the Qt dialog unless replaced.
    void setCompressorDialog(platform::capture::CompressorDialog& dialog) {
        compressorDialog_ = &dialog;
    }

    // Count Down.
    QLineEdit* Text3;
    QCheckBox* Check5;
    // Login Setting.
    QComboBox* Combo1;
    QLineEdit* login_name;
    QLineEdit* password;
    QLineEdit* Text6;
    QCheckBox* Check6;
    // Voice Phone.
    QComboBox* Combo2;
    QLineEdit* Text13;
    QLineEdit* Text15;
    QLineEdit* Text1;
    QCheckBox* Check1;
    // The phone status text.
    QLabel* Bar;
    void SetStatusText(const QString& text);
    // DataBase Location.
    QLineEdit* Text2;
    // Audio Setting. Combo3 lists the capture sizes by size index; a choice is the main
    // window's to handle and is stored with the panel. ARButton5 chooses the clips' compressor.
    QCheckBox* Check3;
    QComboBox* Combo4;
    QComboBox* Combo3;
    QPushButton* ARButton5;
    // Viewer Setting: the video and audio ports and the viewer password of camera 0.
    QCheckBox* Check2;
    QLineEdit* Text7;
    QLineEdit* VoipPort0;
    QLineEdit* VoipPort1;
    QLabel* Label7_0;
    QLineEdit* VoipPassword0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCountDownPage();
    QWidget* buildLoginPage();
    QWidget* buildVoicePhonePage();
    QWidget* buildDataBasePage();
    QWidget* buildAudioPage();
    QWidget* buildViewerPage();
    NumericBox* addNumericBox(QLineEdit* box, int maxLength, NumberRange range);
    void applyNumericRanges();
    void applyPortRule();

    void Check1_MouseUp();
    void Combo2_Click();
    void Check5_MouseDown();
    void Check6_GotFocus();
    void ARButton5_Click();

    StoredSettings settings_;
    MainSettingsHost& host_;
    InstallationSettings installation_;
    QString appFolder_;
    std::vector<NumericBox*> numericBoxes_;
    platform::capture::QtCompressorDialog qtCompressorDialog_;
    platform::capture::CompressorDialog* compressorDialog_ = &qtCompressorDialog_;
};

} // namespace mainwindow
