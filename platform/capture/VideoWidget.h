#pragma once

#include "platform/capture/CaptureSystem.h"
#include "platform/runtime/Runtime.h"

#include <QWidget>
#include <cstdint>
#include <memory>

namespace platform::capture {

namespace gst {
class FrameSlot;
}

// The live picture of a graph: paints the latest frame that reached the renderer, scaled to
// its size. It is an ordinary child widget, so it works on any display and offscreen.
class VideoWidget : public QWidget, public VideoWindow {
public:
    VideoWidget(runtime::Runtime& runtime, std::shared_ptr<gst::FrameSlot> frames);
    ~VideoWidget() override;

    void setCaption(const QString& caption) override;
    void setOwner(QWidget* owner) override;
    void setLeft(int left) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void setTop(int top) override;
    void setWindowStyle(std::int32_t style) override;

    // The last frame painted, top row first; null before the first.
    const QImage& shownFrame() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::shared_ptr<gst::FrameSlot> frames_;
    std::unique_ptr<runtime::Timer> refreshTimer_;
    std::uint64_t shownSequence_ = 0;
    QImage shown_;
};

} // namespace platform::capture
