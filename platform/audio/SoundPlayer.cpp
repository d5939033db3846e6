/*
 * Plays one local file at a time by pointing a reused playbin at its address and setting it to
 * playing. No GLib main loop is needed: a timer polls the pipeline's bus for the end of the sound
 * or an error. Every way of stopping goes through release(), which puts the pipeline, its bus and
 * the timer back to idle.
 */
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

// One pipeline serves every play: a new one per alarm would cost memory each time.
bool GstSoundPlayer::makePipeline() {
    if (pipeline_)
        return true;
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->playbin = gst_element_factory_make("playbin", nullptr);
    if (!pipeline->playbin)
        return false;
    // The factory returns a floating reference; sinking it makes it ours, to match the unref in
    // ~Pipeline().
    gst_object_ref_sink(pipeline->playbin);
    // Sound only: a file with pictures must not open a window.
    GstElement* videoSink = gst_element_factory_make("fakesink", nullptr);
    if (videoSink)
        g_object_set(pipeline->playbin, "video-sink", videoSink, nullptr);
    if (!audioSink_.isEmpty()) {
        GstElement* sink = gst_element_factory_make(audioSink_.toUtf8().constData(), nullptr);
        if (!sink)
            return false;
        g_object_set(pipeline->playbin, "audio-sink", sink, nullptr);
    }
    pipeline->bus = gst_element_get_bus(pipeline->playbin);
    pipeline_ = std::move(pipeline);
    return true;
}

// The old sound stops before the new path is checked, so a missing file also silences what was
// playing.
void GstSoundPlayer::play(const QString& path) {
    release();
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable() || !makePipeline())
        return;
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    g_object_set(pipeline_->playbin, "uri", uri.constData(), nullptr);
    // Only an immediate failure shows here. Errors found later, such as an undecodable file,
    // arrive on the bus and are handled by watch().
    if (gst_element_set_state(pipeline_->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        release();
        return;
    }
    playing_ = true;
    watchTimer_->setEnabled(true);
}

bool GstSoundPlayer::isPlaying() const {
    return playing_;
}

void GstSoundPlayer::watch() {
    if (!playing_) {
        watchTimer_->setEnabled(false);
        return;
    }
    // Does not wait: it returns null while the sound goes on. isPlaying() can thus stay true for
    // about one watch interval after the end.
    GstMessage* ended = gst_bus_pop_filtered(
        pipeline_->bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (ended) {
        gst_message_unref(ended);
        release();
    }
}

// Stops the sound and lets go of the audio device; the pipeline stays for the next play, its
// bus emptied.
void GstSoundPlayer::release() {
    watchTimer_->setEnabled(false);
    playing_ = false;
    if (!pipeline_)
        return;
    gst_element_set_state(pipeline_->playbin, GST_STATE_NULL);
    // Flushing discards queued messages, so an old end or error cannot stop the next play;
    // switching it off lets the bus accept messages again.
    gst_bus_set_flushing(pipeline_->bus, TRUE);
    gst_bus_set_flushing(pipeline_->bus, FALSE);
}

} // namespace platform::audio
