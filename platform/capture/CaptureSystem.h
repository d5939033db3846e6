#pragma once

#include "platform/capture/StillGrabber.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace platform::capture {

// The category of video capture devices, as the device enumerator is asked for it.
inline constexpr char VideoInputDeviceCategory[] = "{860BB310-5D01-11d0-BD3B-00A0C911CE86}";

// Names of our own filters that every graph offers besides the capture devices.
inline constexpr char SampleGrabberName[] = "SampleGrabber";
inline constexpr char VideoRendererName[] = "Video Renderer";

// The device every machine has, so the program and its tests run without a camera.
inline constexpr char TestPatternName[] = "Test Pattern";

// Window style value of a child window.
inline constexpr std::int32_t WindowStyleChild = 0x40000000;

enum class PinDirection { Input = 0, Output = 1 };

class CapturePin {
public:
    virtual ~CapturePin() = default;
    virtual PinDirection Direction() const = 0;
};

class CaptureFilter {
public:
    virtual ~CaptureFilter() = default;
    virtual QString Name() const = 0;
    // Input pins first, then output pins; valid while the filter's graph lives.
    virtual std::vector<CapturePin*> Pins() = 0;
};

// The live picture of a graph: a window that becomes a child of its owner.
class VideoWindow {
public:
    virtual ~VideoWindow() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setOwner(QWidget* owner) = 0;
    virtual void setLeft(int left) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void setTop(int top) = 0;
    virtual void setWindowStyle(std::int32_t style) = 0;
};

// A capture graph: registered filters join it by name, output pins are connected to input pins,
// and it runs or stops as a whole. Failures throw common::RuntimeError.
class FilterGraph {
public:
    virtual ~FilterGraph() = default;

    // The names of the filters that can join the graph, devices first.
    virtual QStringList RegFilterCollection() const = 0;
    // Adds the registered filter of that name; null when no filter has it.
    virtual CaptureFilter* AddFilter(const QString& name) = 0;
    // Joins an output pin to an input pin, inserting whatever conversion it needs.
    virtual void Connect(CapturePin* output, CapturePin* input) = 0;
    // A still grabber that takes the frames passing through a "SampleGrabber" filter of this
    // graph. It stays usable after the graph is gone, then failing like a dead device.
    virtual std::shared_ptr<StillGrabber> AttachStillGrabber(CaptureFilter* sampleGrabber) = 0;
    virtual VideoWindow& videoWindow() = 0;
    virtual void Run() = 0;
    // Stops streaming and frees the devices; the grabbers forget their last frame.
    virtual void Stop() = 0;

    // The capture filter's own settings page, owned by the window.
    virtual void ShowFilterPropertyPage(CaptureFilter* filter, QWidget* owner) = 0;
    virtual bool PinHasPropertyPages(CapturePin* pin) = 0;
    // The format page of a capture pin; the choice takes effect at the next Run.
    virtual void ShowPinPropertyPage(CapturePin* pin, QWidget* owner) = 0;
    // Writes the pin's chosen format as text to the file.
    virtual void SavePinConfiguration(CapturePin* pin, const QString& path) = 0;
};

// Where capture graphs and the device list come from.
class CaptureSystem {
public:
    virtual ~CaptureSystem() = default;
    // The device names of a device category, in the platform's order.
    virtual QStringList ListDevices(const QString& category) = 0;
    virtual std::unique_ptr<FilterGraph> NewFilterGraph() = 0;
};

} // namespace platform::capture
