#pragma once

#include "mainwindow/CallSystem.h"
#include "mainwindow/CameraSystem.h"
#include "mainwindow/RunControl.h"
#include "mainwindow/SystemLinks.h"
#include "mainwindow/SystemLog.h"
#include "mainwindow/SystemServices.h"
#include "mainwindow/ViewerSystem.h"
#include "mainwindow/X10System.h"

#include <memory>

namespace mainwindow {

// The running system, built from its parts: the cameras and their capture, the remote viewers,
// the calls and the X10 window's reach. It loads them in the start-up order, runs the main loop
// over them, and saves and releases everything at unload. The X10 window, the call controller
// and the web alert come in through the services. The main window implements the parts' links; the
// system holds no widget.
class SurveillanceSystem : private RunningSystemLink {
public:
    static constexpr int CameraCount = CameraSystem::CameraCount;

    SurveillanceSystem(SystemServices& services, SystemLinks links);
    ~SurveillanceSystem() override;
    SurveillanceSystem(const SurveillanceSystem&) = delete;
    SurveillanceSystem& operator=(const SurveillanceSystem&) = delete;

    // The start-up. False when the program must end here: another instance runs, or the usage
    // agreement was refused.
    bool load();
    bool loaded() const { return loaded_; }
    // The window's first activation: connects camera 0's chosen device and starts the loop.
    void FirstActivation() { cameras_.FirstActivation(); }
    // The window's close request: true lets the close proceed.
    bool closeRequested();
    // Saves and releases everything; each step on its own, so a failing one skips no later save.
    void unload();
    bool unloaded() const { return unloaded_; }

    // The run key, new at every start-up, which viewers and web alerts carry.
    QString RemoteKey() const { return remoteKey_; }
    std::int32_t Startnow() const { return run_.Startnow(); }
    RunControl& runControl() { return run_; }
    CameraSystem& cameras() { return cameras_; }
    const CameraSystem& cameras() const { return cameras_; }
    ViewerSystem& viewers() { return viewers_; }

    // The start button, also pressed from an X10 remote, and the exit button; a failure is
    // traced and ends the press.
    void Start_Button_Click();
    void Exit_Button_Click();

    // What the settings panel and the wizard ask of the system.
    QString InitModem(std::int32_t lineDevice, bool answer);
    void enableVideoTimer();

private:
    void FillModemList();
    bool runFirstRun();
    void PendrixAlert();

    // RunningSystemLink
    bool cameraEnabled(int camera) const override { return cameras_.cameraEnabled(camera); }
    int enabledCameraCount() const override { return cameras_.enabledCameraCount(); }
    void MyFrameCallback2(int camera) override { cameras_.MyFrameCallback2(camera); }
    void checknow(int camera) override { cameras_.checknow(camera); }
    void handScheduleRow(int camera, int row) override { cameras_.handScheduleRow(camera, row); }
    void StartDetect() override;
    void StopDetect() override;
    void unloadMainWindow() override { view_.closeMainWindow(); }
    void closeMainWindow() override { view_.closeMainWindow(); }
    void ShowMess(const QString& text) override { view_.ShowMess(text); }
    QString countDownText() const override { return view_.countDownText(); }
    void setCountDownText(const QString& text) override { view_.setCountDownText(text); }
    int phoneCallBox(int camera) const override { return cameras_.phoneCallBox(camera); }
    bool modemChosen() const override { return view_.modemChosen(); }
    void beep() override { view_.beep(); }
    void setStartButtonIcon(const QString& resource) override {
        view_.setStartButtonIcon(resource);
    }
    void StartRemoteListener() override { viewers_.StartRemoteListener(); }
    void hangupAllViewers() override { viewers_.hangupAllViewers(); }

    SystemServices& services_;
    SystemMainWindowLink& view_;
    RunControl run_;
    SystemLog log_;
    QString remoteKey_;
    bool loaded_ = false;
    bool unloaded_ = false;

    CameraSystem cameras_;
    ViewerSystem viewers_;
    // The X10 window's host and the call controller's events are set while the system lives.
    X10System x10_;
    CallSystem calls_;
};

} // namespace mainwindow
