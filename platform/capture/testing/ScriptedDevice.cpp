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
    bool watching = false;
};

GstStructure* structureOf(const char* media, int width, int height) {
    GstStructure* s = gst_structure_new(media, "width", G_TYPE_INT, width, "height", G_TYPE_INT,
                                        height, "framerate", GST_TYPE_FRACTION, Rate, 1, nullptr);
    if (std::strcmp(media, "video/x-raw") == 0)
        gst_structure_set(s, "format", G_TYPE_STRING, "BGR", nullptr);
    return s;
}

// The coding the element downstream accepts now, fixed; null when it accepts none.
GstCaps* agreedCoding(GstAppSrc* source, const Feed& feed) {
    gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(GST_ELEMENT(source), "src"));
    gst::ObjectPtr<GstPad> peer(gst_pad_get_peer(pad.get()));
    if (!peer)
        return nullptr;
    // Asked of the peer itself: a query through our pad would first resend the old coding.
    GstCaps* agreed = gst_pad_query_caps(peer.get(), feed.offered.get());
    if (gst_caps_is_empty(agreed)) {
        gst_caps_unref(agreed);
        return nullptr;
    }
    return gst_caps_fixate(agreed);
}

void agreeCoding(GstAppSrc* source, Feed& feed) {
    gst::CapsPtr agreed(agreedCoding(source, feed));
    if (!agreed)
        return;
    gst::CapsPtr current(gst_app_src_get_caps(source));
    if (current && gst_caps_is_equal(current.get(), agreed.get()))
        return;
    feed.jpeg = gst_structure_has_name(gst_caps_get_structure(agreed.get(), 0), "image/jpeg");
    gst_app_src_set_caps(source, agreed.get());
}

// The format choice after the source changed while the graph was stopped: the source starts
// again in the coding it left, so it takes the new one at once, as a camera driver would.
void formatChosen(GObject*, GParamSpec*, gpointer data) {
    auto* source = static_cast<GstAppSrc*>(data);
    if (auto* feed = static_cast<Feed*>(g_object_get_data(G_OBJECT(source), "tavix-feed")))
        agreeCoding(source, *feed);
}

// Holds back a coding left over from the last run, which the source would otherwise send again
// first when it starts.
GstPadProbeReturn dropStaleCoding(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    gst::CapsPtr chosen(gst_app_src_get_caps(static_cast<GstAppSrc*>(data)));
    return chosen && !gst_caps_is_equal(caps, chosen.get()) ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

void feedFrame(GstAppSrc* source, guint, gpointer data) {
    auto* feed = static_cast<Feed*>(data);
    agreeCoding(source, *feed);
    if (!feed->watching) {
        gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(GST_ELEMENT(source), "src"));
        gst::ObjectPtr<GstElement> next(
            gst_pad_get_parent_element(gst::ObjectPtr<GstPad>(gst_pad_get_peer(pad.get())).get()));
        if (next && g_object_class_find_property(G_OBJECT_GET_CLASS(next.get()), "caps")) {
            g_object_set_data(G_OBJECT(source), "tavix-feed", feed);
            g_signal_connect_object(next.get(), "notify::caps", G_CALLBACK(formatChosen), source,
                                    GConnectFlags(0));
        }
        feed->watching = true;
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
        gst::ObjectPtr<GstPad> pad(gst_element_get_static_pad(source, "src"));
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropStaleCoding, source,
                          nullptr);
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
