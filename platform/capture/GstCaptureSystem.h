#pragma once

#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/CaptureSystem.h"
#include "platform/runtime/Runtime.h"

#include <memory>
#include <utility>
#include <vector>

namespace platform::capture {

class DeviceSource;

// Capture devices and graphs on GStreamer: the cameras the device monitor reports, then the
// built-in "Test Pattern" (a moving ball), then any added device sources.
class GstCaptureSystem : public CaptureSystem {
public:
    GstCaptureSystem(runtime::Runtime& runtime, CapturePageDialogs& pages);

    QStringList ListDevices(const QString& category) override;
    std::unique_ptr<FilterGraph> NewFilterGraph() override;

    // A further device of that name (platform/capture/GstDeviceSource.h); a source added
    // again under the same name replaces the earlier one.
    void addDeviceSource(const QString& name, std::shared_ptr<const DeviceSource> source);

private:
    runtime::Runtime& runtime_;
    CapturePageDialogs& pages_;
    std::vector<std::pair<QString, std::shared_ptr<const DeviceSource>>> added_;
};

} // namespace platform::capture
