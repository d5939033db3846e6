#pragma once

#include "mainwindow/MainSettings.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/SurveillanceSystem.h"
#include "mainwindow/SystemLinks.h"
#include "mainwindow/frmCapDev.h"

#include <QWidget>
#include <array>
#include <memory>

class QFrame;
class QLabel;

namespace platform::ui {
class WindowDrag;
}

namespace mainwindow {

class BorderImage;
class frmLogin;
class frmPrinta;
class frmSet;

// The main window: shows the running system it drives around its live picture, with the top
// strip (status line, window buttons), the banner with its picture buttons, the start button
// and the settings panel, and holds the forms of the start-up. It draws its own frame, which
// moves and sizes it, and its shape is a rounded rectangle.
class frmDisplay : public QWidget,
                   private SystemMainWindowLink,
                   private CamerasMainWindowLink,
                   private ViewersMainWindowLink,
                   private CallsMainWindowLink,
                   private SettingsPanelMainWindowLink,
                   private WizardMainWindowLink {
    Q_OBJECT
public:
    static constexpr int CameraCount = SurveillanceSystem::CameraCount;

    // The window colour of the scheme, RGB(9, 95, 127).
    static const QColor WindowColour;
    // The width of the frame the border images lie on.
    static constexpr int BorderWidth = 15;
    // The least outer size after a sizing, in twips.
    static constexpr int LeastWidthTwips = 5600;
    static constexpr int LeastHeightTwips = 3450;

    explicit frmDisplay(SystemServices services, QWidget* parent = nullptr);
    ~frmDisplay() override;

    // The window's load. False when the program must end here: another instance runs, or the
    // usage agreement was refused.
    bool Form_Load();
    bool loaded() const { return system_->loaded(); }
    // The program ends without asking (a termination signal, the end of the desktop session):
    // everything is saved and released as at a close, whatever runs, and the window goes.
    void endSession();

    QString RemoteKey() const { return system_->RemoteKey(); }
    RunState Startnow() const { return system_->runControl().Startnow(); }
    std::int16_t NumOfRemoteConnect() const { return system_->viewers().NumOfRemoteConnect(); }
    engine::cCheck* CameraWorker(int camera) const {
        return system_->cameras().CameraWorker(camera);
    }
    RunControl& runControl() { return system_->runControl(); }
    callsviewing::RemoteListener* listener() { return system_->viewers().listener(); }
    frmSet* frmSets(int camera) const;
    MainSettings& ControlTab() { return *settings_; }
    frmCapDev* wizard() { return wizard_.get(); }
    void ShowMess(const QString& text) override;
    void setPhoneStatusText(const QString& text) override;

    // Lays the window out around the live picture of the enabled camera: the width snaps to
    // the capture width plus 30, the height grows to what the picture needs.
    void Myresize() override;
    // After a sizing: a window below the least size grows to it; the shape is rounded again.
    void ShapeTheForm(QWidget& TheForm);
    // Shows or hides the settings panel; the live picture makes way for it.
    void ARButton8_Click();

    // Window metrics, in pixels.
    std::int32_t MenuHeight() const { return menuHeight_; }
    std::int32_t CaptionHeight() const { return captionHeight_; }
    // Twips per pixel of the screen the window is on.
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    QFrame* Frame5 = nullptr;                      // the top strip
    QFrame* FrameBan = nullptr;                    // the banner
    QLabel* Label5 = nullptr;                      // the status line
    PictureButton* Start_Button = nullptr;         // "Start Detect Now", "Stop" while detecting
    PictureButton* ARButton8 = nullptr;            // "Settings"
    std::array<PictureButton*, CameraCount> Cam{}; // "Camera Dialog"
    std::array<PictureButton*, 3> Butt{};          // "Exit", "Min", "Web Help"
    // Clockwise from the top left.
    BorderImage* leftup = nullptr;
    BorderImage* upperPic = nullptr;
    BorderImage* rightup = nullptr;
    BorderImage* rightPic = nullptr;
    BorderImage* rightdown = nullptr;
    BorderImage* DownPic = nullptr;
    BorderImage* leftdown = nullptr;
    BorderImage* leftpic = nullptr;
    // The window that holds the live picture of camera 0.
    QWidget* videoWindow() const { return videoArea_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildLayout();
    void buildTopStrip();
    void buildBanner();
    void buildFrame();
    void ApplyColorScheme();
    void Cam_Click(int camera);
    // Places the video window, the strips, the frame, the start button and the panel.
    void placeParts();
    void placeBorderImages();
    // The panel over the video area, centred, below the banner and above the start button.
    void placeControlTab();
    // The size Myresize gives the window for the capture size.
    QSize laidOutSize() const;
    bool cameraEnabled(int camera) const;

    // SystemMainWindowLink, CamerasMainWindowLink, ViewersMainWindowLink
    CameraFormLink& loadCameraForm(std::int16_t camera) override;
    // Exclude_Button: a snapshot of the camera, then its masked-area editor over it.
    void openMaskEditor(std::int16_t camera);
    void unloadCameraForm(std::int16_t camera) override;
    void releaseCameraForms() override;
    void LoadMainSettings() override;
    void SaveMainSettings() override;
    void LoadRemotePort() override;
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
    std::int16_t savedModemChoice() const override;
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
    void closeMainWindow() override;

    // SettingsPanelMainWindowLink and WizardMainWindowLink
    QString InitModem(std::int32_t lineDevice, bool answer) override;
    void enableVideoTimer() override;
    void ReloadSetting() override;
    frmSet* cameraSettings(int camera) override { return frmSets(camera); }
    void showSensorWindow() override;
    void showWizard() override;
    void showModemDialog() override;

    CameraIndicatorRow* indicators(int camera);

    SystemServices services_;
    std::unique_ptr<SurveillanceSystem> system_;
    bool firstActivationDone_ = false;

    bool layoutFlag_ = false;
    // What showing the settings panel added to the window's height, and the height it gave.
    int panelGrowth_ = 0;
    int panelGrewTo_ = -1;
    std::int32_t menuHeight_ = 0;
    std::int32_t captionHeight_ = 0;
    platform::ui::WindowDrag* drag_ = nullptr;
    QWidget* videoArea_ = nullptr;
    MainSettings* settings_ = nullptr;

    std::array<std::unique_ptr<frmSet>, CameraCount> frmSets_{};
    std::unique_ptr<frmCapDev> wizard_;
    std::unique_ptr<frmLogin> agreement_;
    std::unique_ptr<frmPrinta> trace_;
};

} // namespace mainwindow
