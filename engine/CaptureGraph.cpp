#include "engine/CaptureGraph.h"

#include "common/ErrorGuards.h"
#include "common/RuntimeError.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>

namespace engine {

using platform::capture::CaptureFilter;
using platform::capture::CapturePin;
using platform::capture::FilterGraph;
using platform::capture::PinDirection;

namespace {

const QString AppTitle = QStringLiteral("Pendrix");
const QString SettingSection = QStringLiteral("setting");
// How often a worker waiting for its camera's first frame asks again; the frame source itself
// gives up on a camera that sends nothing. The live picture moves into the window only once the
// worker is sized, so the wait is kept short next to a frame's time.
constexpr int SizingPollMs = 5;

CapturePin* firstPin(CaptureFilter* filter, PinDirection direction) {
    if (!filter)
        return nullptr;
    for (CapturePin* pin : filter->Pins())
        if (pin->Direction() == direction)
            return pin;
    return nullptr;
}

} // namespace

CaptureGraph::CaptureGraph(CaptureMainWindowLink& host, platform::capture::CaptureSystem& system,
                           platform::settings::SettingsStore& settings,
                           platform::runtime::Runtime& runtime, const CaptureSize& size,
                           QString appFolder)
    : host_(host), system_(system), settings_(settings), runtime_(runtime), size_(size),
      appFolder_(std::move(appFolder)), sizingTimer_(runtime.createTimer()) {
    sizingTimer_->setInterval(SizingPollMs);
    sizingTimer_->setHandler([this] { trySizing(); });
}

CaptureGraph::~CaptureGraph() {
    releaseGraphManager();
}

void CaptureGraph::createGraphManager() {
    releaseGraphManager();
    graph_ = system_.NewFilterGraph();
}

void CaptureGraph::releaseGraph() {
    // Abandoning the wait first gives the host back its pointer or video timer, which no later
    // tick would do once the graph is gone.
    abandonSizing();
    if (graph_)
        common::skipOnError([&] { graph_->Stop(); });
    releaseGraphManager();
}

// Clears the window and filter pointers together with the graph they were obtained from, so later
// null tests on them hold.
void CaptureGraph::releaseGraphManager() {
    // The graph goes down to a stop before it is freed, so the device is free for the next.
    videoWindow_ = nullptr;
    captureFilter_ = nullptr;
    graph_.reset();
}

CaptureCameraLink& CaptureGraph::worker(std::int16_t camera) {
    CaptureCameraLink* found = host_.cameraWorker(camera);
    if (!found)
        throw common::RuntimeError(common::ErrSubscript, QStringLiteral("Subscript out of range"));
    return *found;
}

void CaptureGraph::ListCaptureDevices() {
    const QStringList devices =
        system_.ListDevices(QLatin1String(platform::capture::VideoInputDeviceCategory));
    for (const QString& device : devices) {
        for (std::int16_t camera = 0; camera < host_.cameraCount(); ++camera)
            host_.addCameraDeviceChoice(camera, device);
        host_.addWizardDeviceChoice(device);
    }
    // The disconnect choice is added after the devices, so it comes after them in each camera's
    // list, and it is there even when no device was found.
    for (std::int16_t camera = 0; camera < host_.cameraCount(); ++camera)
        host_.addCameraDeviceChoice(camera, DisconnectChoice);
}

// Adds the filter whose registered name equals the given one exactly. An unknown name, a null
// filter and an exception all come back as false, so callers need only one test.
bool CaptureGraph::InsertFilter(const QString& name, CaptureFilter*& filter, FilterGraph& graph) {
    bool inserted = false;
    common::skipOnError([&] {
        for (const QString& registered : graph.RegFilterCollection()) {
            if (registered == name) {
                filter = graph.AddFilter(registered);
                inserted = filter != nullptr;
                return;
            }
        }
    });
    return inserted;
}

// Builds the chain capture, grabber, renderer. False means the graph or one of the three filters
// could not be had; failures in getting the window, attaching the grabber or connecting pins are
// passed over, so true does not prove a complete chain. A missing window shows up later, when
// CamConnect throws.
bool CaptureGraph::CamPreview(const QString& device, std::int16_t camera) {
    common::skipOnError([&] {
        // The old graph is released before the new one is requested, so if the request fails
        // graph_ is null and the test below ends the preview.
        releaseGraphManager();
        graph_ = system_.NewFilterGraph();
    });
    if (!graph_)
        return false;
    FilterGraph& graph = *graph_;
    common::skipOnError([&] { videoWindow_ = &graph.videoWindow(); });

    CaptureFilter* capture = nullptr;
    if (!InsertFilter(device, capture, graph))
        return false;
    captureFilter_ = capture;
    CaptureFilter* renderer = nullptr;
    if (!InsertFilter(QLatin1String(platform::capture::VideoRendererName), renderer, graph))
        return false;
    CapturePin* rendererInput = nullptr;
    common::skipOnError([&] { rendererInput = firstPin(renderer, PinDirection::Input); });
    CaptureFilter* grabber = nullptr;
    if (!InsertFilter(QLatin1String(platform::capture::SampleGrabberName), grabber, graph))
        return false;

    common::skipOnError([&] { worker(camera).setStillGrabber(graph.AttachStillGrabber(grabber)); });
    common::skipOnError([&] {
        CapturePin* out = firstPin(capture, PinDirection::Output);
        CapturePin* in = firstPin(grabber, PinDirection::Input);
        if (out && in)
            graph.Connect(out, in);
    });
    common::skipOnError([&] {
        CapturePin* out = firstPin(grabber, PinDirection::Output);
        if (out && rendererInput)
            graph.Connect(out, rendererInput);
    });
    return true;
}

void CaptureGraph::CamConnect(std::int16_t camera, int left, int top) {
    // CamPreview must have succeeded in getting both the graph and its window; in MyConnect the
    // exception thrown here leads to the device-unavailable path.
    if (!graph_ || !videoWindow_)
        throw common::RuntimeError(common::ErrObjectNotSet,
                                   QStringLiteral("Object variable or With block variable "
                                                  "not set"));
    videoWindow_->setCaption(QStringLiteral("Cam ") + QString::number(camera));
    videoWindow_->setOwner(host_.ownerWindow());
    videoWindow_->setLeft(left);
    videoWindow_->setWidth(size_.width());
    videoWindow_->setHeight(size_.height());
    videoWindow_->setTop(top);
    videoWindow_->setWindowStyle(platform::capture::WindowStyleChild);
    runtime_.pumpEvents();
    graph_->Run();
}

void CaptureGraph::disableCamera(std::int16_t camera) {
    // The two steps are guarded separately, so a camera without a worker still gets its buttons
    // disabled.
    common::skipOnError([&] { worker(camera).setEnable(false); });
    common::skipOnError([&] { host_.SetCamButtonsEnabled(camera, false); });
}

void CaptureGraph::MyConnect(const QString& device, std::int16_t camera) {
    abandonSizing();
    host_.setBusyPointer(true);
    bool connected = false;
    common::skipOnError([&] {
        if (CamPreview(device, camera)) {
            runtime_.pumpEvents();
            CamConnect(camera, 9990, 9999); // far outside until the layout moves it in
            runtime_.pumpEvents();
            host_.setPowerIcon(camera, IconConnected);
            connected = true;
        }
    });
    if (connected) {
        // A store that cannot be written has told the user so; the camera stays connected.
        common::skipOnError([&] {
            settings_.SaveSetting(AppTitle, SettingSection,
                                  CaptureDriverKey + QString::number(camera), device);
        });
        // The rest follows the first frame; the pointer stays busy until then.
        sizeWhenFramed({camera, true});
        return;
    }
    // Whatever failed, the camera does not stay live on a graph that is not running. The stored
    // choice is kept, so the camera comes back once it is plugged in again.
    disableCamera(camera);
    common::skipOnError([&] { host_.ShowMess(DeviceUnavailableMessage); });
    host_.setBusyPointer(false);
}

void CaptureGraph::CamDisconnect(std::int16_t camera) {
    abandonSizing();
    CaptureCameraLink& cam = worker(camera);
    cam.setEnable(false);
    if (graph_)
        graph_->Stop();
    releaseGraphManager();
    cam.setStillGrabber(nullptr);
    host_.SetCamButtonsEnabled(camera, false);
}

void CaptureGraph::CapFilterConfig(std::int16_t) {
    if (graph_ && captureFilter_)
        graph_->ShowFilterPropertyPage(captureFilter_, host_.ownerWindow());
}

void CaptureGraph::PreviewPinConfig(std::int16_t camera) {
    if (!graph_ || !captureFilter_)
        return;
    // An abandoned pin configuration switches the video timer on again, so this has to come before
    // the timer is switched off below.
    abandonSizing();
    try {
        host_.setVideoTimerEnabled(false);
        // The graph is stopped while the pin's property page is open and run again afterwards. The
        // frame size may have changed by then, so the worker is sized anew.
        graph_->Stop();
        CapturePin* pin = firstPin(captureFilter_, PinDirection::Output);
        if (pin && graph_->PinHasPropertyPages(pin)) {
            graph_->ShowPinPropertyPage(pin, host_.ownerWindow());
            graph_->SavePinConfiguration(
                pin, QDir(appFolder_).filePath(QStringLiteral("PreviewConfig%1.pin").arg(camera)));
        }
        graph_->Run();
        sizeWhenFramed({camera, false});
        // The video timer is still off at this point; endSizing or abandonSizing switches it on.
        return;
    } catch (const std::exception&) {
        common::skipOnError([&] { host_.ShowMess(DeviceUnavailableMessage); });
    }
    // The main loop runs on whatever happened to the graph.
    host_.setVideoTimerEnabled(true);
}

// Tries at once, so a camera that already has a frame is finished without waiting for a timer
// tick.
void CaptureGraph::sizeWhenFramed(Sizing sizing) {
    sizing_ = sizing;
    trySizing();
}

void CaptureGraph::trySizing() {
    // A tick that arrives after the wait has ended finds nothing to do.
    if (!sizing_)
        return;
    bool sized = false;
    try {
        // Three outcomes: true ends the wait as sized, false keeps polling every 20 ms, and an
        // exception ends it as failed.
        sized = worker(sizing_->camera).resize();
    } catch (const std::exception&) {
        endSizing(false);
        return;
    }
    if (sized)
        endSizing(true);
    else if (!sizingTimer_->isEnabled())
        sizingTimer_->setEnabled(true);
}

void CaptureGraph::endSizing(bool sized) {
    const Sizing done = *sizing_;
    // The request is copied and cleared before any host call, so a call that leads back into this
    // class does not find a finished wait still open. The caller must have checked that sizing_ is
    // set.
    sizing_.reset();
    sizingTimer_->setEnabled(false);
    const std::int16_t camera = done.camera;
    // A pin configuration only needs the video timer back, whether or not the sizing succeeded;
    // the camera's enabled state and its place in the ring stay as they were.
    if (!done.connecting) {
        if (!sized)
            common::skipOnError([&] { host_.ShowMess(DeviceUnavailableMessage); });
        common::skipOnError([&] { host_.setVideoTimerEnabled(true); });
        return;
    }
    bool failed = !sized;
    if (sized) {
        try {
            worker(camera).setEnable(true);
            Addlink(camera);
            host_.hideControlTab();
            host_.Myresize();
            // The buttons come last, so they are enabled only once the worker, the ring and the
            // layout have all been dealt with without an exception.
            host_.SetCamButtonsEnabled(camera, true);
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed) {
        disableCamera(camera);
        common::skipOnError([&] { host_.ShowMess(DeviceUnavailableMessage); });
    }
    common::skipOnError([&] { host_.setBusyPointer(false); });
}

// Ends a wait without a message and without enabling the camera. It undoes only what the waiting
// operation had changed on the host: the busy pointer for a connect, the video timer for a pin
// configuration.
void CaptureGraph::abandonSizing() {
    if (!sizing_)
        return;
    const Sizing open = *sizing_;
    sizing_.reset();
    sizingTimer_->setEnabled(false);
    if (open.connecting)
        host_.setBusyPointer(false);
    else
        host_.setVideoTimerEnabled(true);
}

void CaptureGraph::Addlink(std::int16_t camera) {
    CaptureCameraLink& cam = worker(camera);
    if (tail_ == -1)
        head_ = camera;
    else
        worker(tail_).setNextcobj(camera);
    tail_ = camera;
    cam.setNextcobj(head_);
}

void CaptureGraph::Dellink(std::int16_t camera) {
    if (tail_ != -1) {
        if (camera == head_) {
            const std::int16_t next = worker(head_).Nextcobj();
            // Removing the head moves the closing link as well: in 0, 1, 2 the tail 2 is pointed
            // at 1, and 1 becomes the head.
            worker(tail_).setNextcobj(next);
            head_ = next;
        } else {
            // Bounded by the number of cameras, so a broken ring cannot hold the walk.
            std::int16_t previous = head_;
            for (int steps = 0; steps < host_.cameraCount(); ++steps) {
                const std::int16_t next = worker(previous).Nextcobj();
                if (next == camera) {
                    // The predecessor takes over the removed camera's link. In 0, 1, 2, removing 1
                    // points 0 at 2; removing 2 points 1 at 0 and makes 1 the tail.
                    worker(previous).setNextcobj(worker(camera).Nextcobj());
                    if (camera == tail_)
                        tail_ = previous;
                    break;
                }
                // Back at the head without a match, so the camera is not in the ring and nothing
                // is unlinked.
                if (next == head_)
                    break;
                previous = next;
            }
        }
    }
    // The layout is refreshed even when no camera was unlinked.
    host_.Myresize();
}

} // namespace engine
