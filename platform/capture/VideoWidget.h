#pragma once

#include "platform/capture/CaptureSystem.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform::capture {

namespace gst {
class FrameSlot;
}

// The live picture of a graph: paints each frame as it reaches the renderer, scaled to its size.
// The renderer delivers the pixels in the screen's own 32-bit form, and the widget paints the
// renderer's buffer itself, with no copy or conversion of its own. It is an ordinary child
// widget, so it works on any display and offscreen.
class VideoWidget : public QWidget, public VideoWindow {
public:
    // The raw format the renderer delivers: QImage::Format_RGB32 in memory.
    static const char* const PixelFormat;

    explicit VideoWidget(std::shared_ptr<gst::FrameSlot> frames);
    ~VideoWidget() override;

    void setCaption(const QString& caption) override;
    void setOwner(QWidget* owner) override;
    void setLeft(int left) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void setTop(int top) override;
    void setWindowStyle(std::int32_t style) override;

    // The last frame taken for painting, top row first; null before the first.
    const QImage& shownFrame() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct MappedFrame;
    void refresh();

    std::shared_ptr<gst::FrameSlot> frames_;
    std::unique_ptr<MappedFrame> mapped_;
    std::uint64_t shownSequence_ = 0;
    QImage shown_;
};

} // namespace platform::capture
