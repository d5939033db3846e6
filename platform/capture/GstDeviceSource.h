#pragma once

// A capture device of the capture layer's own kind besides the cameras and the test pattern,
// seen from GStreamer; only the capture layer's own sources include this header.

#include <gst/gst.h>

namespace platform::capture {

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    // What the device can send, as a new reference; its raw and MJPEG sizes fill the format page.
    virtual GstCaps* caps() const = 0;
    // A new source element for one graph; it sends what the element after it accepts.
    virtual GstElement* createElement() const = 0;
};

} // namespace platform::capture
