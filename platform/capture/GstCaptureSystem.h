#pragma once

#include "platform/capture/CaptureGraph.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/runtime/Runtime.h"

#include <QImage>
#include <map>

namespace platform::capture {

// Capture devices and graphs on GStreamer: the cameras the device monitor reports, then the
// built-in "Test Pattern" (a moving ball), then any scripted devices.
class GstCaptureSystem : public CaptureSystem {
public:
    GstCaptureSystem(runtime::Runtime& runtime, CapturePageDialogs& pages);

    QStringList ListDevices(const QString& category) override;
    std::unique_ptr<FilterGraph> NewFilterGraph() override;

    enum class ScriptedCoding { Raw, MotionJpeg };
    // A device that sends the picture over and over at 15 frames a second, or, when the picture
    // is null, never sends a frame at all. A motion-JPEG device offers nothing else.
    void addScriptedDevice(const QString& name, const QImage& picture,
                           ScriptedCoding coding = ScriptedCoding::Raw);

private:
    runtime::Runtime& runtime_;
    CapturePageDialogs& pages_;
    struct Script {
        QImage picture;
        bool jpeg = false;
    };
    std::map<QString, Script> scripted_;
};

} // namespace platform::capture
