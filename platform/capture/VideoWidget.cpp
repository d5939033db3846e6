#include "platform/capture/VideoWidget.h"

#include "platform/capture/GstSupport.h"

#include <QPainter>
#include <atomic>

namespace platform::capture {

const char* const VideoWidget::PixelFormat = G_BYTE_ORDER == G_LITTLE_ENDIAN ? "BGRx" : "xRGB";

// A renderer buffer held and mapped while its picture is on screen.
struct VideoWidget::MappedFrame {
    GstBuffer* buffer = nullptr;
    GstVideoFrame frame{};
    ~MappedFrame() {
        gst_video_frame_unmap(&frame);
        gst_buffer_unref(buffer);
    }
};

VideoWidget::VideoWidget(std::shared_ptr<gst::FrameSlot> frames) : frames_(std::move(frames)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One refresh waits on the event loop at a time; frames that come meanwhile are taken by it.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    frames_->setListener([this, pending] {
        if (!pending->exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this, pending] {
                    pending->store(false);
                    refresh();
                },
                Qt::QueuedConnection);
    });
    refresh(); // a frame may have come before
}

VideoWidget::~VideoWidget() {
    frames_->setListener(nullptr);
}

void VideoWidget::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void VideoWidget::setOwner(QWidget* owner) {
    const bool wasVisible = isVisible();
    setParent(owner);
    if (wasVisible)
        show();
}

void VideoWidget::setLeft(int left) {
    move(left, y());
}
void VideoWidget::setWidth(int width) {
    resize(width, height());
}
void VideoWidget::setHeight(int height) {
    resize(width(), height);
}
void VideoWidget::setTop(int top) {
    move(x(), top);
}

void VideoWidget::setWindowStyle(std::int32_t style) {
    // A child window lives inside its owner; anything else stands on its own.
    if (!(style & WindowStyleChild) && parentWidget())
        setWindowFlags(Qt::Window);
}

void VideoWidget::refresh() {
    GstBuffer* buffer = nullptr;
    GstVideoInfo info;
    std::uint64_t sequence = 0;
    if (!frames_->latest(&buffer, &info, &sequence))
        return;
    if (sequence == shownSequence_ ||
        GST_VIDEO_INFO_FORMAT(&info) != gst_video_format_from_string(PixelFormat)) {
        gst_buffer_unref(buffer);
        return;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        gst_buffer_unref(buffer);
        return;
    }
    auto mapped = std::make_unique<MappedFrame>();
    mapped->buffer = buffer;
    mapped->frame = frame;
    // The image reads the mapped buffer in place until the next frame replaces it.
    shown_ = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                    GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
                    GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32);
    mapped_ = std::move(mapped);
    shownSequence_ = sequence;
    update();
}

void VideoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (shown_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), shown_);
}

} // namespace platform::capture
