#pragma once

#include "platform/capture/StillGrabber.h"

#include <cstdint>
#include <memory>

namespace engine {

// What the capture graph and the capture size reach of a camera's worker.
class CaptureCameraLink {
public:
    virtual ~CaptureCameraLink() = default;
    // gCapStill; null when the camera has no frame source.
    virtual void setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> grabber) = 0;
    // Sizes the worker's surface, grid and mask to the frames; false while the frame source has
    // no frame yet; throws common::RuntimeError.
    virtual bool resize() = 0;
    // isEnable: whether the main loop grabs this camera's frames.
    virtual void setEnable(bool enabled) = 0;
    // Nextcobj: the next camera of the ring.
    virtual std::int16_t Nextcobj() const = 0;
    virtual void setNextcobj(std::int16_t camera) = 0;
    // getSizeX: the width of the worker's surface; throws common::RuntimeError when there is
    // no surface yet.
    virtual std::int32_t getSizeX() const = 0;
};

} // namespace engine
