/*
 * Feeds raw speech samples into a GStreamer pipeline that is built on the first write, and tells
 * waiting callers when the sound has been heard. Two measures of progress run side by side:
 * writtenBytes_ gives each buffer its timestamp and the position to wait for, while playEnd_
 * estimates the same end by the runtime's clock. A timer checks both while callbacks are pending.
 * A reset throws the pipeline away, so the next write starts a new one at time zero.
 */
#include "platform/audio/GstPcmSink.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>

namespace platform::audio {

namespace {
constexpr int WatchIntervalMs = 20;
constexpr int StuckGraceMs = 1000;
constexpr qint64 BytesPerSecond = SpeechSampleRate * 2;
} // namespace

struct GstPcmSink::Pipeline {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;

    ~Pipeline() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }
};

GstPcmSink::GstPcmSink(platform::runtime::Runtime& runtime, QString audioSink)
    : runtime_(runtime), audioSink_(std::move(audioSink)), watchTimer_(runtime.createTimer()) {
    watchTimer_->setInterval(WatchIntervalMs);
    watchTimer_->setHandler([this] { watch(); });
}

GstPcmSink::~GstPcmSink() = default;

bool GstPcmSink::ensurePipeline() {
    if (pipeline_)
        return true;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    auto built = std::make_unique<Pipeline>();
    built->pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make(
        audioSink_.isEmpty() ? "autoaudiosink" : audioSink_.toUtf8().constData(), nullptr);
    if (!built->pipeline || !source || !convert || !resample || !sink) {
        // No bin owns these elements yet. Sinking the floating reference first leaves exactly one
        // to drop.
        for (GstElement* e : {source, convert, resample, sink})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        return false;
    }
    gst_bin_add_many(GST_BIN(built->pipeline), source, convert, resample, sink, nullptr);
    if (!gst_element_link_many(source, convert, resample, sink, nullptr))
        return false;
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, SpeechSampleRate, "channels", G_TYPE_INT, 1,
                                        "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    // A test sink plays in real time too.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", TRUE, nullptr);
    if (gst_element_set_state(built->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    built->source = source;
    pipeline_ = std::move(built);
    writtenBytes_ = 0;
    return true;
}

void GstPcmSink::write(const QByteArray& pcm) {
    if (pcm.isEmpty())
        return;
    const common::Tick now = runtime_.clock().tickCount();
    // After a silence the estimate lies in the past, so new sound counts from now; otherwise it is
    // added behind what is still playing. 320 bytes add 320 * 1000 / 16000 = 20 ms.
    if (common::tickDiff(playEnd_, now) < 0)
        playEnd_ = now;
    playEnd_ += static_cast<common::Tick>(pcm.size() * 1000 / BytesPerSecond);
    // The estimate has already moved on, so without a pipeline whenPlayed() still waits for the
    // sound's length plus the grace time.
    if (!ensurePipeline())
        return;
    GstBuffer* buffer = gst_buffer_new_memdup(pcm.constData(), static_cast<gsize>(pcm.size()));
    // The timestamp comes from the bytes before this buffer: after 16000 bytes the next one starts
    // at 1 s. The counter must therefore go up only afterwards.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(writtenBytes_, GST_SECOND, BytesPerSecond);
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(pcm.size(), GST_SECOND, BytesPerSecond);
    writtenBytes_ += pcm.size();
    gst_app_src_push_buffer(GST_APP_SRC(pipeline_->source), buffer);
}

// Runs the waiting callbacks before it returns, so a caller that no longer wants them must make
// them stale first.
void GstPcmSink::reset() {
    pipeline_.reset();
    writtenBytes_ = 0;
    playEnd_ = runtime_.clock().tickCount();
    reportPlayed();
}

void GstPcmSink::whenPlayed(std::function<void()> done) {
    pending_.push_back(std::move(done));
    watchTimer_->setEnabled(true);
}

void GstPcmSink::watch() {
    if (pending_.empty()) {
        watchTimer_->setEnabled(false);
        return;
    }
    bool played = common::tickDiff(runtime_.clock().tickCount(), playEnd_) > StuckGraceMs;
    if (!played && pipeline_) {
        gint64 position = 0;
        const auto writtenTime =
            static_cast<gint64>(gst_util_uint64_scale(writtenBytes_, GST_SECOND, BytesPerSecond));
        // One watch interval of tolerance: with 16000 bytes written, a position of 980 ms is
        // enough. If the query fails, only the grace time ends the wait.
        played = gst_element_query_position(pipeline_->pipeline, GST_FORMAT_TIME, &position) &&
                 position >= writtenTime - static_cast<gint64>(WatchIntervalMs) * GST_MSECOND;
    }
    if (played)
        reportPlayed();
}

void GstPcmSink::reportPlayed() {
    // The timer is stopped and the list emptied before the callbacks run, because a callback may
    // call whenPlayed() again and its entry and restarted timer must survive.
    watchTimer_->setEnabled(false);
    auto done = std::move(pending_);
    pending_.clear();
    for (auto& callback : done)
        callback();
}

} // namespace platform::audio
