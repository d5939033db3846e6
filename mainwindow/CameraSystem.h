#pragma once

#include "callsviewing/RemoteViewerLinks.h"
#include "engine/CaptureGraph.h"
#include "engine/CaptureSize.h"
#include "engine/WorkerLinks.h"
#include "mainwindow/SystemLinks.h"
#include "mainwindow/SystemServices.h"

#include <array>
#include <functional>
#include <memory>

namespace engine {
class cCheck;
}

namespace mainwindow {

class CameraLinks;
class RunControl;

// The cameras and their capture: the camera workers with their settings forms, the capture size
// and the capture graph. What the workers and the graph reach above themselves lands here.
class CameraSystem : public engine::MainWindowLink,
                     public engine::CaptureMainWindowLink,
                     public callsviewing::ViewerCamerasLink {
public:
    static constexpr int CameraCount = 1;

    // What the cameras reach outside their own part: whether the start-up has finished, and the
    // web-service alert of an alarm.
    struct Neighbours {
        std::function<bool()> loaded;
        std::function<void()> webAlert;
    };

    CameraSystem(SystemServices& services, CamerasMainWindowLink& view, RunControl& run,
                 Neighbours neighbours);
    ~CameraSystem() override;
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    // The start-up, in its order: the stored capture size, the camera forms and workers, the
    // graph, the device lists, then camera 0's saved device chosen in its form.
    void loadCaptureSize();
    void loadCameras(engine::RemoteViewersLink& viewers);
    void createGraph();
    void ListCaptureDevices();
    void chooseSavedDevice();
    // The window's first activation: connects camera 0's chosen device and starts the loop.
    void FirstActivation();
    // Combo3 of a camera's settings form: connects the device, or with an empty device
    // disconnects the camera. A camera detecting stops for the switch and is armed again after
    // it; every step on its own, with the main loop's timer held meanwhile.
    void chooseCaptureDevice(std::int16_t camera, const QString& device);
    // The capture filter's and the capture pin's property pages of the camera.
    void CapFilterConfig(std::int16_t camera);
    void PreviewPinConfig(std::int16_t camera);
    // A choice in the capture-size list: the size and grid step of the next connection.
    void captureSizeChosen(int index);
    const engine::CaptureSize& captureSize() const { return captureSize_; }
    // The unload: the forms unload and the workers write their masks; later the graph goes,
    // and last the forms are released.
    void unloadCameras();
    void releaseGraph();
    void releaseForms();

    engine::cCheck* CameraWorker(int camera) const;
    CameraFormLink* cameraForm(int camera) const;

    // The main loop's work on the cameras.
    bool cameraEnabled(int camera) const;
    int enabledCameraCount() const;
    void MyFrameCallback2(int camera);
    void checknow(int camera);
    void handScheduleRow(int camera, int row);
    int phoneCallBox(int camera) const;
    // Everything is converted first, each box falling back on a bad value, and only then
    // applied, so a start is never half done.
    void startDetection();
    void stopDetection();

    // engine::MainWindowLink
    void setAlertIcon(int camera, const QString& icon) override;
    void setRecordIcon(int camera, const QString& icon) override;
    QString voiceRepeatText() const override { return view_.voiceRepeatText(); }
    void PendrixAlert() override { neighbours_.webAlert(); }

    // engine::CaptureMainWindowLink (also the capture size's link)
    bool isLoaded() const override { return neighbours_.loaded(); }
    void setVideoTimerEnabled(bool enabled) override;
    void SaveMainSettings() override { view_.SaveMainSettings(); }
    void ShowMess(const QString& text) override { view_.ShowMess(text); }
    QWidget* ownerWindow() override { return view_.videoOwner(); }
    void setBusyPointer(bool busy) override { view_.setBusyPointer(busy); }
    void setPowerIcon(std::int16_t camera, const QString& icon) override;
    void hideControlTab() override { view_.hideControlTab(); }
    void Myresize() override { view_.Myresize(); }
    void SetCamButtonsEnabled(std::int16_t camera, bool enabled) override;
    std::int16_t cameraCount() const override { return CameraCount; }
    engine::CaptureCameraLink* cameraWorker(std::int16_t camera) override;
    void addCameraDeviceChoice(std::int16_t camera, const QString& device) override;
    void addWizardDeviceChoice(const QString& device) override;

    // callsviewing::ViewerCamerasLink
    QByteArray capture_and_send(int camIndex, std::int16_t quality) override;
    int VideoSizeN(int camIndex) const override;

private:
    void SetCamSettingsEnabled(std::int16_t camera, bool enabled);

    SystemServices& services_;
    CamerasMainWindowLink& view_;
    RunControl& run_;
    Neighbours neighbours_;
    engine::CaptureSize captureSize_;
    std::array<CameraFormLink*, CameraCount> forms_{};
    std::array<std::unique_ptr<CameraLinks>, CameraCount> cameras_{};
    std::unique_ptr<engine::CaptureGraph> graph_;
};

} // namespace mainwindow
