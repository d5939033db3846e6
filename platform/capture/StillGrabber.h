#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace platform::capture {

// One video frame: 24-bit BGR pixels, rows bottom-up (row 0 is the lowest row of the picture),
// each row bytesPerLine() long (a multiple of 4). The frame owns its pixels.
class GrabbedFrame {
public:
    GrabbedFrame(int width, int height, QByteArray pixels, int bytesPerLine)
        : width_(width), height_(height), bytesPerLine_(bytesPerLine), pixels_(std::move(pixels)) {}

    // Bytes per line of a 24-bit row of the given width: 3 x width rounded up to 4.
    static constexpr int strideFor(int width) { return (width * 3 + 3) & ~3; }

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerLine() const { return bytesPerLine_; }
    const std::uint8_t* bits() const {
        return reinterpret_cast<const std::uint8_t*>(pixels_.constData());
    }

private:
    int width_;
    int height_;
    int bytesPerLine_;
    QByteArray pixels_;
};

// A camera's frame source. take() never waits: it gives the latest frame, or null while the
// device has sent none yet (ask again on a later turn), and throws common::RuntimeError when no
// frame can be had.
class StillGrabber {
public:
    virtual ~StillGrabber() = default;
    virtual std::shared_ptr<const GrabbedFrame> take() = 0;
};

} // namespace platform::capture
