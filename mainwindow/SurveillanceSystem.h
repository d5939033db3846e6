#pragma once

#include "callsviewing/RemoteListener.h"
#include "callsviewing/RemoteViewerSeams.h"
#include "callsviewing/SoundRecorder.h"
#include "engine/ActivityLog.h"
#include "engine/CaptureGraph.h"
#include "engine/WorkerLinks.h"
#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/RunControl.h"
#include "mainwindow/SystemViews.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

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

class CameraLinks;

// The services the running system is built from.
struct SystemServices {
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

// The running system: builds the camera workers, the capture graph, the viewer listener and the
// sound input at load in the start-up order, runs the main loop, and saves and releases
// everything at unload. The X10 window, the call controller and the web alert come in through
// the services. The main window is its view; the system holds no widget.
class SurveillanceSystem : public MainLoopHost,
                           public engine::MainWindowLink,
                           public engine::CaptureHost,
                           public engine::RemoteViewerList,
                           public engine::StatusDisplay,
                           public callsviewing::RemoteViewerHost,
                           public callsviewing::ListenerPanel,
                           public callsviewing::ViewerCameras,
                           public callsviewing::ViewerLog,
                           public engine::X10WindowHost,
                           private PhoneWindow {
public:
    static constexpr int CameraCount = 1;

    SurveillanceSystem(SystemServices& services, SurveillanceView& view);
    ~SurveillanceSystem() override;
    SurveillanceSystem(const SurveillanceSystem&) = delete;
    SurveillanceSystem& operator=(const SurveillanceSystem&) = delete;

    // The start-up. False when the program must end here: another instance runs, or the usage
    // agreement was refused.
    bool load();
    bool loaded() const { return loaded_; }
    // The window's first activation: connects camera 0's chosen device and starts the loop.
    void FirstActivation();
    // Combo3 of a camera's settings form: connects the device, or with an empty device
    // disconnects the camera. A camera detecting stops for the switch and is armed again after
    // it; every step on its own, with the main loop's timer held meanwhile.
    void chooseCaptureDevice(std::int16_t camera, const QString& device);
    // The capture filter's and the capture pin's property pages of the camera.
    void CapFilterConfig(std::int16_t camera);
    void PreviewPinConfig(std::int16_t camera);
    // The window's close request: true lets the close proceed.
    bool closeRequested();
    // Saves and releases everything; each step on its own, so a failing one skips no later save.
    void unload();
    bool unloaded() const { return unloaded_; }

    // Program-wide values.
    QString RemoteKey() const override { return remoteKey_; }
    std::int32_t Startnow() const override { return run_->Startnow(); }
    std::int16_t NumOfRemoteConnect() const override { return numOfRemoteConnect_; }
    void ShowMess(const QString& text) override { view_.ShowMess(text); }

    RunControl& runControl() { return *run_; }
    engine::cCheck* CameraWorker(int camera) const override;
    // The start button, also pressed from an X10 remote, and the exit button; a failure is
    // traced and ends the press.
    void Start_Button_Click() override;
    void Exit_Button_Click();
    bool recordActivities() const override { return view_.recordActivities(); }
    callsviewing::RemoteListener* listener() { return listener_.get(); }

    // What the settings panel and the wizard ask of the system.
    QString InitModem(std::int32_t lineDevice, bool answer);
    void enableVideoTimer();
    // A choice in the capture-size list: the size and grid step of the next connection.
    void captureSizeChosen(int index);
    const engine::CaptureSize& captureSize() const { return captureSize_; }

    // engine::CaptureHost (also the capture size's host)
    bool isLoaded() const override { return loaded_; }
    void setVideoTimerEnabled(bool enabled) override;
    void SaveMainSettings() override { view_.SaveMainSettings(); }

private:
    void loadCameras();
    void FillModemList();
    bool runFirstRun();
    void SetCamSettingsEnabled(std::int16_t camera, bool enabled);
    CameraForm* cameraForm(int camera) const;

    // MainLoopHost
    bool cameraEnabled(int camera) const override;
    int enabledCameraCount() const override;
    void MyFrameCallback2(int camera) override;
    void checknow(int camera) override;
    void handScheduleRow(int camera, int row) override;
    void StartDetect() override;
    void StopDetect() override;
    void unloadMainWindow() override { view_.closeMainWindow(); }
    void closeMainWindow() override { view_.closeMainWindow(); }
    QString countDownText() const override { return view_.countDownText(); }
    void setCountDownText(const QString& text) override { view_.setCountDownText(text); }
    int phoneCallBox(int camera) const override;
    bool modemChosen() const override { return view_.modemChosen(); }
    void beep() override { view_.beep(); }
    void setStartButtonIcon(const QString& resource) override;
    void StartRemoteListener() override;
    void hangupAllViewers() override;

    // engine::MainWindowLink
    void setAlertIcon(int camera, const QString& icon) override;
    void setRecordIcon(int camera, const QString& icon) override;
    QString voiceRepeatText() const override { return view_.voiceRepeatText(); }
    void PendrixAlert() override;

    // engine::CaptureHost
    QWidget* ownerWindow() override { return view_.videoOwner(); }
    void setBusyPointer(bool busy) override { view_.setBusyPointer(busy); }
    void setPowerIcon(std::int16_t camera, const QString& icon) override;
    void hideControlTab() override { view_.hideControlTab(); }
    void Myresize() override { view_.Myresize(); }
    void SetCamButtonsEnabled(std::int16_t camera, bool enabled) override;
    std::int16_t cameraCount() const override { return CameraCount; }
    engine::CaptureCamera* cameraWorker(std::int16_t camera) override;
    void addCameraDeviceChoice(std::int16_t camera, const QString& device) override;
    void addWizardDeviceChoice(const QString& device) override;

    // engine::RemoteViewerList
    std::vector<engine::RemoteViewer*> remoteViewers() const override;

    // engine::StatusDisplay: the status line
    void showStatus(const QString& text) override { ShowMess(text); }

    // callsviewing::RemoteViewerHost, ListenerPanel, ViewerCameras, ViewerLog
    void setNumOfRemoteConnect(std::int16_t count) override { numOfRemoteConnect_ = count; }
    QString VoipPortText() const override { return view_.VoipPortText(); }
    bool AudioEnable() const override { return view_.AudioEnable(); }
    QString PasswordText() const override { return view_.PasswordText(); }
    bool SoundInputOpen() const override { return soundInputOpen_; }
    QByteArray capture_and_send(int camIndex, std::int16_t quality) override;
    int VideoSizeN(int camIndex) const override;
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    void TraceLine(const QString& text) override;

    SystemServices& services_;
    SurveillanceView& view_;
    std::unique_ptr<RunControl> run_;
    engine::ActivityLog log_;
    engine::CaptureSize captureSize_;
    QString remoteKey_;
    QString pictureFolder_;
    std::int16_t numOfRemoteConnect_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool soundInputOpen_ = false;

    // PhoneWindow
    void setPhoneStatusText(const QString& text) override { view_.setPhoneStatusText(text); }
    AlarmBoxes* menuCamera() override { return cameraForm(0); }

    PhoneEvents phoneEvents_{services_.voice, *this};
    std::array<CameraForm*, CameraCount> forms_{};
    std::array<std::unique_ptr<CameraLinks>, CameraCount> cameras_{};
    std::unique_ptr<engine::CaptureGraph> graph_;
    std::unique_ptr<callsviewing::SoundRecorder> soundRecorder_;
    std::unique_ptr<callsviewing::RemoteListener> listener_;
    mutable std::vector<std::unique_ptr<engine::RemoteViewer>> viewerAlerts_;
};

} // namespace mainwindow
