#pragma once

// GStreamer helpers shared by the capture layer's own sources; nothing outside platform/capture
// includes this header.

#include "platform/capture/StillGrabber.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::capture::gst {

// Initialises GStreamer once per process.
void ensureInitialised();

// A GStreamer object reference released when the holder goes.
struct ObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            gst_object_unref(object);
    }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct CapsUnref {
    void operator()(GstCaps* caps) const {
        if (caps)
            gst_caps_unref(caps);
    }
};
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;

// Creates an element of a fixed factory; throws common::RuntimeError when the factory is missing.
GstElement* makeElement(const char* factory);

// The latest frame that passed a point of the graph. The streaming thread stores into it; the
// main thread reads it. Nothing else is shared between the two.
class FrameSlot {
public:
    ~FrameSlot();
    // Streaming thread: the format of the buffers that follow.
    void setFormat(GstCaps* caps);
    // Streaming thread: keeps a reference to the buffer as the latest frame, then calls the
    // listener.
    void put(GstBuffer* buffer);
    // Called on the streaming thread after each new frame; it must not block. Once a new
    // listener (or none) is set, the old one is no longer running or called.
    void setListener(std::function<void()> listener);
    void clear();
    // A new reference to the latest frame and its format; false when there is none.
    bool latest(GstBuffer** buffer, GstVideoInfo* info, std::uint64_t* sequence = nullptr);

private:
    std::mutex mutex_;
    GstBuffer* buffer_ = nullptr;
    GstVideoInfo info_{};
    bool haveFormat_ = false;
    std::uint64_t sequence_ = 0;
    std::mutex listenerMutex_;
    std::function<void()> listener_;
};

// Stores every buffer and format change passing the pad into the slot.
void attachSlotProbe(GstPad* pad, std::shared_ptr<FrameSlot> slot);

// A copy of a packed BGR, or 32-bit BGRx or xRGB, frame as 24-bit BGR in bottom-up rows with the
// stride rounded up to 4. Throws common::RuntimeError when the buffer cannot be read.
// When storage is given, its memory is written again if no frame shares it any more, else it is
// replaced by new memory; either way the frame shares it.
std::shared_ptr<GrabbedFrame> bottomUpCopy(GstBuffer* buffer, const GstVideoInfo& info,
                                           QByteArray* storage = nullptr);

} // namespace platform::capture::gst
