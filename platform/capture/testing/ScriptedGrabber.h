#pragma once

#include "platform/capture/StillGrabber.h"

#include <deque>

namespace platform::capture {

// A frame source that tests feed: take() hands out the pushed frames in order and then keeps
// repeating the last one; a pushed null is one take that finds no frame yet; with no frame at
// all it fails like a dead device.
class ScriptedGrabber : public StillGrabber {
public:
    void push(std::shared_ptr<const GrabbedFrame> frame) { queue_.push_back(std::move(frame)); }
    void failNext(bool fail) { failNext_ = fail; }
    std::shared_ptr<const GrabbedFrame> take() override;
    int takes() const { return takes_; }

    // A frame of one colour (blue, green, red) with the row padding zeroed.
    static std::shared_ptr<GrabbedFrame> solid(int width, int height, std::uint8_t b,
                                               std::uint8_t g, std::uint8_t r);

private:
    std::deque<std::shared_ptr<const GrabbedFrame>> queue_;
    std::shared_ptr<const GrabbedFrame> last_;
    bool failNext_ = false;
    int takes_ = 0;
};

} // namespace platform::capture
