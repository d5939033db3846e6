/*
 * Plays back a scripted run of frames, gaps and failures through take(), and builds frames of one
 * colour.
 */
#include "platform/capture/testing/ScriptedGrabber.h"

#include "common/RuntimeError.h"

namespace platform::capture {

std::shared_ptr<const GrabbedFrame> ScriptedGrabber::take() {
    ++takes_;
    if (failNext_) {
        // One failure is used up per call, and the queue is left as it was.
        failNext_ = false;
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("No frame available"));
    }
    if (!queue_.empty()) {
        auto next = std::move(queue_.front());
        queue_.pop_front();
        // A null entry plays a turn without a frame; last_ keeps the earlier one.
        if (!next)
            return nullptr;
        last_ = std::move(next);
    }
    // With the queue empty, the last frame is given again.
    if (!last_)
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("No frame available"));
    return last_;
}

std::shared_ptr<GrabbedFrame> ScriptedGrabber::solid(int width, int height, std::uint8_t b,
                                                     std::uint8_t g, std::uint8_t r) {
    const int stride = GrabbedFrame::strideFor(width);
    // The zeros remain in the row padding: width 2 fills 6 bytes of a stride of 8.
    QByteArray pixels(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        char* row = pixels.data() + y * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<char>(b);
            row[3 * x + 1] = static_cast<char>(g);
            row[3 * x + 2] = static_cast<char>(r);
        }
    }
    return std::make_shared<GrabbedFrame>(width, height, std::move(pixels), stride);
}

} // namespace platform::capture
