#include "platform/capture/testing/ScriptedDevice.h"

#include "platform/capture/GstDeviceSource.h"
#include "platform/capture/GstSupport.h"

#include <QBuffer>
#include <cstring>
#include <gst/app/gstappsrc.h>

namespace platform::capture {

namespace {

constexpr int Rate = 15;
constexpr int SilentWidth = 160;
constexpr int SilentHeight = 120;

struct Pictures {
    QByteArray raw;  // packed top-down BGR rows, GStreamer's stride
    QByteArray jpeg; // the picture as one JPEG image
};

// One source element's state; the streaming thread alone touches it once the element runs.
struct Feed {
    std::shared_ptr<const Pictures> pictures;
    gst::CapsPtr offered;
    bool jpeg = false;
};

GstStructure* structureOf(const char* media, int width, int height) {
    GstStructure* s = gst_structure_new(media, "width", G_TYPE_INT, width, "height", G_TYPE_INT,
                                        height, "framerate", GST_TYPE_FRACTION, Rate, 1, nullptr);
    if (std::strcmp(media, "video/x-raw") == 0)
        gst_structure_set(s, "format", G_TYPE_STRING, "BGR", nullptr);
    return s;
}

// Agrees a coding with the element downstream whenever the stream has none (a new start).
void feedFrame(GstAppSrc* source, guint, gpointer data) {
    auto* feed = static_cast<Feed*>(data);
    gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(GST_ELEMENT(source), "src"));
    gst::CapsPtr current(gst_pad_get_current_caps(pad.get()));
    if (!current) {
        GstCaps* agreed = gst_pad_peer_query_caps(pad.get(), feed->offered.get());
        if (gst_caps_is_empty(agreed)) {
            gst_caps_unref(agreed);
            return;
        }
        agreed = gst_caps_fixate(agreed);
        feed->jpeg = gst_structure_has_name(gst_caps_get_structure(agreed, 0), "image/jpeg");
        gst_app_src_set_caps(source, agreed);
        gst_caps_unref(agreed);
    }
    const QByteArray& frame = feed->jpeg ? feed->pictures->jpeg : feed->pictures->raw;
    gst_app_src_push_buffer(source, gst_buffer_new_memdup(frame.constData(), gsize(frame.size())));
}

void releaseFeed(gpointer data) {
    delete static_cast<Feed*>(data);
}

class ScriptedSource : public DeviceSource {
public:
    ScriptedSource(const QImage& picture, ScriptedCoding coding)
        : width_(picture.isNull() ? SilentWidth : picture.width()),
          height_(picture.isNull() ? SilentHeight : picture.height()), coding_(coding) {
        if (picture.isNull())
            return;
        auto pictures = std::make_shared<Pictures>();
        QBuffer encoded(&pictures->jpeg);
        encoded.open(QIODevice::WriteOnly);
        picture.save(&encoded, "JPG", 95);
        GstVideoInfo info;
        gst_video_info_set_format(&info, GST_VIDEO_FORMAT_BGR, guint(width_), guint(height_));
        const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
        const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        pictures->raw = QByteArray(qsizetype(GST_VIDEO_INFO_SIZE(&info)), '\0');
        for (int y = 0; y < height_; ++y)
            std::memcpy(pictures->raw.data() + qsizetype(y) * stride, bgr.constScanLine(y),
                        std::size_t(width_) * 3);
        pictures_ = std::move(pictures);
    }

    GstCaps* caps() const override {
        GstCaps* caps = gst_caps_new_empty();
        if (coding_ != ScriptedCoding::MotionJpeg)
            gst_caps_append_structure(caps, structureOf("video/x-raw", width_, height_));
        if (coding_ != ScriptedCoding::Raw)
            gst_caps_append_structure(caps, structureOf("image/jpeg", width_, height_));
        return caps;
    }

    GstElement* createElement() const override {
        GstElement* source = gst::makeElement("appsrc");
        // Stamped as they go, so a graph that stops and runs again is fed at once.
        g_object_set(source, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE,
                     nullptr);
        if (!pictures_)
            return source; // a device that never delivers
        auto* feed = new Feed{pictures_, gst::CapsPtr(caps())};
        GstAppSrcCallbacks callbacks{};
        callbacks.need_data = feedFrame;
        gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, feed, releaseFeed);
        return source;
    }

private:
    int width_;
    int height_;
    ScriptedCoding coding_;
    std::shared_ptr<const Pictures> pictures_;
};

} // namespace

void addScriptedDevice(GstCaptureSystem& system, const QString& name, const QImage& picture,
                       ScriptedCoding coding) {
    system.addDeviceSource(name, std::make_shared<ScriptedSource>(picture, coding));
}

} // namespace platform::capture
