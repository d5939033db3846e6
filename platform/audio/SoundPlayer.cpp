#include "platform/audio/SoundPlayer.h"

#include <QFileInfo>
#include <QUrl>
#include <gst/gst.h>

namespace platform::audio {

namespace {
constexpr int WatchIntervalMs = 250;
}

struct GstSoundPlayer::Pipeline {
    GstElement* playbin = nullptr;
    GstBus* bus = nullptr;

    ~Pipeline() {
        if (bus)
            gst_object_unref(bus);
        if (playbin) {
            gst_element_set_state(playbin, GST_STATE_NULL);
            gst_object_unref(playbin);
        }
    }
};

GstSoundPlayer::GstSoundPlayer(platform::runtime::Runtime& runtime, QString audioSink)
    : audioSink_(std::move(audioSink)), watchTimer_(runtime.createTimer()) {
    watchTimer_->setInterval(WatchIntervalMs);
    watchTimer_->setHandler([this] { watch(); });
}

GstSoundPlayer::~GstSoundPlayer() {
    release();
}

void GstSoundPlayer::play(const QString& path) {
    release();
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return;

    auto pipeline = std::make_unique<Pipeline>();
    pipeline->playbin = gst_element_factory_make("playbin", nullptr);
    if (!pipeline->playbin)
        return;
    gst_object_ref_sink(pipeline->playbin);
    // Sound only: a file with pictures must not open a window.
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    if (videoSink)
        g_object_set(pipeline->playbin, "video-sink", videoSink, nullptr);
    if (!audioSink_.isEmpty()) {
        GstElement* sink = gst_element_factory_make(audioSink_.toUtf8().constData(), nullptr);
        if (!sink)
            return;
        g_object_set(pipeline->playbin, "audio-sink", sink, nullptr);
    }
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    g_object_set(pipeline->playbin, "uri", uri.constData(), nullptr);
    pipeline->bus = gst_element_get_bus(pipeline->playbin);
    if (gst_element_set_state(pipeline->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return;
    pipeline_ = std::move(pipeline);
    watchTimer_->setEnabled(true);
}

bool GstSoundPlayer::isPlaying() const {
    return pipeline_ != nullptr;
}

void GstSoundPlayer::watch() {
    if (!pipeline_) {
        watchTimer_->setEnabled(false);
        return;
    }
    GstMessage* ended = gst_bus_pop_filtered(
        pipeline_->bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (ended) {
        gst_message_unref(ended);
        release();
    }
}

void GstSoundPlayer::release() {
    watchTimer_->setEnabled(false);
    pipeline_.reset();
}

} // namespace platform::audio
