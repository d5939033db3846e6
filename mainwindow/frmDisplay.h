#pragma once

#include "callsviewing/RemoteListener.h"
#include "callsviewing/RemoteViewerSeams.h"
#include "callsviewing/SoundRecorder.h"
#include "engine/ActivityLog.h"
#include "engine/CaptureGraph.h"
#include "engine/WorkerLinks.h"
#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/RunControl.h"
#include "mainwindow/frmCapDev.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace platform::audio {
class SoundInput;
class SoundPlayer;
} // namespace platform::audio
namespace platform::ui {
class Dialogs;
}
namespace engine {
class cCheck;
}

namespace mainwindow {

class frmLogin;
class frmPrinta;
class frmSet;
class CameraLinks;

// The services the main window builds the running system from.
struct frmDisplayServices {
    platform::runtime::Runtime& runtime;
    platform::settings::SettingsStore& store;
    platform::ui::Dialogs& dialogs;
    platform::audio::SoundPlayer& sound;
    platform::audio::SoundInput& soundInput;
    platform::capture::CaptureSystem& capture;
    std::function<std::unique_ptr<platform::net::StreamSocket>()> newSocket;
    X10Window& x10;
    CallController& voice;
    ModemList& modems;
    WebAlert& webAlert;
    InstallationSettings installation;
    QString appFolder;
    // Another instance of the program is running.
    bool previousInstance = false;
    // The first run's check that live video can be captured here.
    std::function<bool()> captureUsable;
};

// The main window: builds the running system at its load, drives it from its main loop and
// saves and releases everything at its unload.
class frmDisplay : public QWidget,
                   public MainLoopHost,
                   public engine::MainWindowLink,
                   public engine::CaptureHost,
                   public MainSettingsHost,
                   public WizardHost,
                   public engine::RemoteViewerList,
                   public engine::StatusDisplay,
                   public callsviewing::RemoteViewerHost,
                   public callsviewing::ListenerPanel,
                   public callsviewing::ViewerCameras,
                   public callsviewing::ViewerLog {
    Q_OBJECT
public:
    static constexpr int CameraCount = 1;

    explicit frmDisplay(frmDisplayServices services, QWidget* parent = nullptr);
    ~frmDisplay() override;

    // The window's load. False when the program must end here: another instance runs, or the
    // usage agreement was refused.
    bool Form_Load();
    bool loaded() const { return loaded_; }

    // Program-wide values.
    QString RemoteKey() const override { return remoteKey_; }
    RunState Startnow() const { return run_->Startnow(); }
    std::int16_t NumOfRemoteConnect() const override { return numOfRemoteConnect_; }
    void ShowMess(const QString& text) override;
    void ReloadSetting() override;

    engine::cCheck* CameraWorker(int camera) const;
    frmSet* frmSets(int camera) const;
    RunControl& runControl() { return *run_; }
    MainSettings& ControlTab() { return *settings_; }
    frmCapDev* wizard() { return wizard_.get(); }
    callsviewing::RemoteListener* listener() { return listener_.get(); }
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
    void loadCameras();
    void FillModemList();
    bool runFirstRun();
    void Form_Unload();
    void FirstActivation();
    void SetCamSettingsEnabled(std::int16_t camera, bool enabled);

    // MainLoopHost
    bool cameraEnabled(int camera) const override;
    int enabledCameraCount() const override;
    void MyFrameCallback2(int camera) override;
    void checknow(int camera) override;
    void handScheduleRow(int camera, int row) override;
    void StartDetect() override;
    void StopDetect() override;
    void unloadMainWindow() override;
    void closeMainWindow() override;
    QString countDownText() const override;
    void setCountDownText(const QString& text) override;
    int phoneCallBox(int camera) const override;
    QString voiceModemText() const override;
    void beep() override;
    void setStartButtonIcon(const QString& resource) override;
    void StartRemoteListener() override;
    void hangupAllViewers() override;

    // engine::MainWindowLink
    void setAlertIcon(int camera, const QString& icon) override;
    void setRecordIcon(int camera, const QString& icon) override;
    QString voiceRepeatText() const override;
    void PendrixAlert() override;

    // engine::CaptureHost
    QWidget* ownerWindow() override { return videoArea_; }
    void setBusyPointer(bool busy) override;
    void setPowerIcon(std::int16_t camera, const QString& icon) override;
    void hideControlTab() override;
    void Myresize() override;
    void SetCamButtonsEnabled(std::int16_t camera, bool enabled) override;
    std::int16_t cameraCount() const override { return CameraCount; }
    engine::CaptureCamera* cameraWorker(std::int16_t camera) override;
    void addCameraDeviceChoice(std::int16_t camera, const QString& device) override;
    void addWizardDeviceChoice(const QString& device) override;
    bool isLoaded() const override { return loaded_; }
    void setVideoTimerEnabled(bool enabled) override;
    void SaveMainSettings() override;

    // MainSettingsHost and WizardHost
    void InitModem(std::int32_t lineDevice, bool answer) override;
    void enableVideoTimer() override;
    frmSet* cameraSettings(int camera) override { return frmSets(camera); }

    // engine::RemoteViewerList
    std::vector<engine::RemoteViewer*> remoteViewers() const override;

    // engine::StatusDisplay: the status line
    void showStatus(const QString& text) override { ShowMess(text); }

    // callsviewing::RemoteViewerHost, ListenerPanel, ViewerCameras, ViewerLog
    void setNumOfRemoteConnect(std::int16_t count) override { numOfRemoteConnect_ = count; }
    QString VoipPortText() const override;
    bool AudioEnable() const override;
    QString PasswordText() const override;
    bool SoundInputOpen() const override { return soundInputOpen_; }
    QByteArray capture_and_send(int camIndex, std::int16_t quality) override;
    int VideoSizeN(int camIndex) const override;
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    void TraceLine(const QString& text) override;

    frmDisplayServices services_;
    std::unique_ptr<RunControl> run_;
    engine::ActivityLog log_;
    engine::CaptureSize captureSize_;
    QString remoteKey_;
    QString pictureFolder_;
    std::int16_t numOfRemoteConnect_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool firstActivationDone_ = false;
    bool soundInputOpen_ = false;

    QWidget* videoArea_ = nullptr;
    MainSettings* settings_ = nullptr;
    std::array<CameraIndicators, CameraCount> indicators_{};

    std::array<std::unique_ptr<frmSet>, CameraCount> frmSets_{};
    std::array<std::unique_ptr<CameraLinks>, CameraCount> cameras_{};
    std::unique_ptr<engine::CaptureGraph> graph_;
    std::unique_ptr<frmCapDev> wizard_;
    std::unique_ptr<frmLogin> agreement_;
    std::unique_ptr<frmPrinta> trace_;
    std::unique_ptr<callsviewing::SoundRecorder> soundRecorder_;
    std::unique_ptr<callsviewing::RemoteListener> listener_;
    mutable std::vector<std::unique_ptr<engine::RemoteViewer>> viewerAlerts_;
};

} // namespace mainwindow
