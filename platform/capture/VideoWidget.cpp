#include "platform/capture/VideoWidget.h"

#include "platform/capture/GstSupport.h"

#include <QPainter>

namespace platform::capture {

namespace {
constexpr int RefreshIntervalMs = 40;
}

VideoWidget::VideoWidget(runtime::Runtime& runtime, std::shared_ptr<gst::FrameSlot> frames)
    : frames_(std::move(frames)), refreshTimer_(runtime.createTimer()) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    refreshTimer_->setHandler([this] { refresh(); });
    refreshTimer_->setInterval(RefreshIntervalMs);
    refreshTimer_->setEnabled(true);
}

VideoWidget::~VideoWidget() = default;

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
    if (sequence != shownSequence_) {
        GstVideoFrame frame;
        if (GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGR &&
            gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                              GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                              GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_BGR888);
            shown_ = view.copy();
            gst_video_frame_unmap(&frame);
            shownSequence_ = sequence;
            update();
        }
    }
    gst_buffer_unref(buffer);
}

void VideoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (shown_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), shown_);
}

} // namespace platform::capture
