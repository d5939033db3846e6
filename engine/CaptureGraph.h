#pragma once

#include "engine/CaptureLinks.h"
#include "engine/CaptureSize.h"
#include "platform/capture/CaptureSystem.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace platform::runtime {
class Runtime;
class Timer;
} // namespace platform::runtime
namespace platform::settings {
class SettingsStore;
}

namespace engine {

// What the capture graph reaches of the main window and of the lists that offer the devices.
class CaptureMainWindowLink : public CaptureSizeMainWindowLink {
public:
    // The window that owns the video window and the property pages.
    virtual QWidget* ownerWindow() = 0;
    virtual void setBusyPointer(bool busy) = 0;
    // ImgPower(camera): the camera's connected indicator.
    virtual void setPowerIcon(std::int16_t camera, const QString& icon) = 0;
    // Hides the settings panel ControlTab.
    virtual void hideControlTab() = 0;
    virtual void Myresize() = 0;
    virtual void SetCamButtonsEnabled(std::int16_t camera, bool enabled) = 0;
    virtual std::int16_t cameraCount() const = 0;
    // The camera's worker; null for a camera number that has none.
    virtual CaptureCameraLink* cameraWorker(std::int16_t camera) = 0;
    // frmSets(camera).Combo3: the device list of the camera's settings form.
    virtual void addCameraDeviceChoice(std::int16_t camera, const QString& device) = 0;
    // The wizard's device list Combo1.
    virtual void addWizardDeviceChoice(const QString& device) = 0;
};

inline const QString IconConnected = QStringLiteral("WON");
inline const QString DisconnectChoice = QStringLiteral("---DisConnect---");
inline const QString NotAvailable = QStringLiteral("Not Available");
inline const QString DeviceUnavailableMessage =
    QStringLiteral("Video Capture device is not available");
inline const QString CaptureDriverKey = QStringLiteral("cap_driver_index");

// The main window's capture graph: connects a camera's worker to a capture device through the
// sample grabber to the renderer, shows the live picture and keeps the ring of connected
// cameras. The system connects camera 0 only; the members take a camera number all the same.
class CaptureGraph {
public:
    CaptureGraph(CaptureMainWindowLink& host, platform::capture::CaptureSystem& system,
                 platform::settings::SettingsStore& settings, platform::runtime::Runtime& runtime,
                 const CaptureSize& size, QString appFolder);
    ~CaptureGraph();

    // Start-up: a first, empty graph.
    void createGraphManager();
    // Unload: stops the graph and releases it with its video window.
    void releaseGraph();

    void ListCaptureDevices();
    bool InsertFilter(const QString& name, platform::capture::CaptureFilter*& filter,
                      platform::capture::FilterGraph& graph);
    bool CamPreview(const QString& device, std::int16_t camera);
    void CamConnect(std::int16_t camera, int left, int top);
    void MyConnect(const QString& device, std::int16_t camera);
    void CamDisconnect(std::int16_t camera);
    void CapFilterConfig(std::int16_t camera);
    void PreviewPinConfig(std::int16_t camera);

    void Addlink(std::int16_t camera);
    void Dellink(std::int16_t camera);
    std::int16_t ringHead() const { return head_; }
    std::int16_t ringTail() const { return tail_; }

    bool hasGraph() const { return graph_ != nullptr; }

private:
    // A connection or a format change that sizes the worker once the camera's first frame is in.
    struct Sizing {
        std::int16_t camera = 0;
        bool connecting = false;
    };
    void sizeWhenFramed(Sizing sizing);
    void trySizing();
    void endSizing(bool sized);
    // A new connection, a disconnection or the unload ends a wait that is still open.
    void abandonSizing();

    CaptureCameraLink& worker(std::int16_t camera);
    void releaseGraphManager();
    void disableCamera(std::int16_t camera);

    CaptureMainWindowLink& host_;
    platform::capture::CaptureSystem& system_;
    platform::settings::SettingsStore& settings_;
    platform::runtime::Runtime& runtime_;
    const CaptureSize& size_;
    QString appFolder_;

    std::unique_ptr<platform::capture::FilterGraph> graph_;
    platform::capture::VideoWindow* videoWindow_ = nullptr;     // the graph's
    platform::capture::CaptureFilter* captureFilter_ = nullptr; // the graph's
    std::int16_t head_ = 0;
    std::int16_t tail_ = -1;
    std::optional<Sizing> sizing_;
    std::unique_ptr<platform::runtime::Timer> sizingTimer_;
};

} // namespace engine
