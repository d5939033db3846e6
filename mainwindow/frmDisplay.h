#pragma once

#include "mainwindow/MainSettings.h"
#include "mainwindow/SurveillanceSystem.h"
#include "mainwindow/SystemViews.h"
#include "mainwindow/frmCapDev.h"

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QPushButton;

namespace mainwindow {

class frmLogin;
class frmPrinta;
class frmSet;

// The main window: shows the running system it drives, with its indicators, start button,
// status line and settings panel, and holds the forms of the start-up.
class frmDisplay : public QWidget,
                   private SurveillanceView,
                   private MainSettingsHost,
                   private WizardHost {
    Q_OBJECT
public:
    static constexpr int CameraCount = SurveillanceSystem::CameraCount;

    explicit frmDisplay(SystemServices services, QWidget* parent = nullptr);
    ~frmDisplay() override;

    // The window's load. False when the program must end here: another instance runs, or the
    // usage agreement was refused.
    bool Form_Load() { return system_->load(); }
    bool loaded() const { return system_->loaded(); }
    // The program ends without asking (a termination signal, the end of the desktop session):
    // everything is saved and released as at a close, whatever runs, and the window goes.
    void endSession();

    QString RemoteKey() const { return system_->RemoteKey(); }
    RunState Startnow() const { return system_->runControl().Startnow(); }
    std::int16_t NumOfRemoteConnect() const { return system_->NumOfRemoteConnect(); }
    engine::cCheck* CameraWorker(int camera) const { return system_->CameraWorker(camera); }
    RunControl& runControl() { return system_->runControl(); }
    callsviewing::RemoteListener* listener() { return system_->listener(); }
    frmSet* frmSets(int camera) const;
    MainSettings& ControlTab() { return *settings_; }
    frmCapDev* wizard() { return wizard_.get(); }
    void ShowMess(const QString& text) override;
    void setPhoneStatusText(const QString& text) override;

    QLabel* Label5 = nullptr;
    QPushButton* Start_Button = nullptr;
    std::array<QPushButton*, 3> Butt{};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct CameraIndicators {
        QLabel* LedLabel = nullptr;
        QLabel* ImgPower = nullptr;
        QLabel* ImgRec = nullptr;
        QLabel* ImgAlert = nullptr;
    };

    void buildLayout();

    // SurveillanceView
    CameraForm& loadCameraForm(std::int16_t camera) override;
    // Exclude_Button: a snapshot of the camera, then its masked-area editor over it.
    void openMaskEditor(std::int16_t camera);
    void unloadCameraForm(std::int16_t camera) override;
    void releaseCameraForms() override;
    void LoadMainSettings() override;
    void SaveMainSettings() override;
    void LoadRemotePort() override;
    void ReloadSetting() override;
    void loadWizard() override;
    void unloadWizard() override;
    void warnCaptureMissing() override;
    bool runAgreement() override;
    void unloadAgreement() override;
    void runWizard() override;
    void loadTraceWindow() override;
    void unloadTraceWindow() override;
    void centreOnScreen() override;
    void fillModemLists(const QList<ModemList::Modem>& modems, std::int16_t saved) override;
    void addWizardDeviceChoice(const QString& device) override;
    QString pictureFolderText() const override;
    QString phoneNumberText() const override;
    QString pagerPasswordText() const override;
    QString voiceRepeatText() const override;
    QString countDownText() const override;
    void setCountDownText(const QString& text) override;
    bool modemChosen() const override;
    bool recordActivities() const override;
    QString VoipPortText() const override;
    bool AudioEnable() const override;
    QString PasswordText() const override;
    QString loginNameText() const override;
    void setPanelEnabled(bool enabled) override;
    void hideControlTab() override;
    void showCameraIndicators(std::int16_t camera, const QString& name) override;
    void setAlertIcon(int camera, const QString& icon) override;
    void setRecordIcon(int camera, const QString& icon) override;
    void setPowerIcon(std::int16_t camera, const QString& icon) override;
    void setStartButtonIcon(const QString& resource) override;
    void setBusyPointer(bool busy) override;
    void beep() override;
    QWidget* videoOwner() override { return videoArea_; }
    void Myresize() override;
    void closeMainWindow() override;

    // MainSettingsHost and WizardHost
    QString InitModem(std::int32_t lineDevice, bool answer) override;
    void enableVideoTimer() override;
    frmSet* cameraSettings(int camera) override { return frmSets(camera); }

    CameraIndicators* indicators(int camera);

    SystemServices services_;
    std::unique_ptr<SurveillanceSystem> system_;
    bool firstActivationDone_ = false;

    QWidget* videoArea_ = nullptr;
    MainSettings* settings_ = nullptr;
    std::array<CameraIndicators, CameraCount> indicators_{};

    std::array<std::unique_ptr<frmSet>, CameraCount> frmSets_{};
    std::unique_ptr<frmCapDev> wizard_;
    std::unique_ptr<frmLogin> agreement_;
    std::unique_ptr<frmPrinta> trace_;
};

} // namespace mainwindow
