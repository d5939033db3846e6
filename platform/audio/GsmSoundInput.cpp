#include "platform/audio/GsmSoundInput.h"

#include "common/RuntimeError.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace platform::audio {

GsmSoundInput::GsmSoundInput(Source source) : source_(std::move(source)) {
    // Finding the system's input tries each sound system in turn, which costs the window's
    // start-up more than anything else it waits on; the first open takes this result.
    prepared_ = std::async(std::launch::async, [this] { return build(); });
}

GsmSoundInput::~GsmSoundInput() {
    if (prepared_.valid())
        release(prepared_.get().pipeline);
    teardown();
}

bool GsmSoundInput::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

QString GsmSoundInput::busError(GstElement* pipeline) {
    QString text;
    GstBus* bus = gst_element_get_bus(pipeline);
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (error && text.isEmpty())
            text = QString::fromUtf8(error->message);
        g_clear_error(&error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

void GsmSoundInput::release(GstElement* pipeline) {
    if (!pipeline)
        return;
    // Joins the streaming thread, so nothing touches the buffers afterwards.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

GsmSoundInput::Prepared GsmSoundInput::build() {
    GError* initError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        Prepared failed{nullptr, initError ? QString::fromUtf8(initError->message)
                                           : QStringLiteral("Sound system not available")};
        g_clear_error(&initError);
        return failed;
    }
    const Prepared noDevice{nullptr, QStringLiteral("No sound input device")};
    GstElement* src = gst_element_factory_make(source_.element.constData(), nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!src || !convert || !resample || !sink) {
        for (GstElement* element : {src, convert, resample, sink})
            if (element)
                gst_object_unref(element);
        return noDevice;
    }
    if (source_.element == "audiotestsrc")
        g_object_set(src, "is-live", TRUE, "freq", source_.toneHz, "volume", 0.5, nullptr);

    GstElement* pipeline = gst_pipeline_new("sound-input");
    gst_bin_add_many(GST_BIN(pipeline), src, convert, resample, sink, nullptr);
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, GsmSampleRate, "channels", G_TYPE_INT, 1,
                                        "layout", G_TYPE_STRING, "interleaved", nullptr);
    const bool linked = gst_element_link_many(src, convert, resample, nullptr) &&
                        gst_element_link_filtered(resample, sink, caps);
    gst_caps_unref(caps);
    if (!linked) {
        release(pipeline);
        return {nullptr, QStringLiteral("Sound input cannot give 8 kHz mono")};
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* s, gpointer self) -> GstFlowReturn {
        return static_cast<GstFlowReturn>(onNewSample(s, self));
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    g_object_set(sink, "sync", FALSE, "max-buffers", 50, "drop", TRUE, nullptr);

    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        const QString why = busError(pipeline);
        release(pipeline);
        return why.isEmpty() ? noDevice : Prepared{nullptr, why};
    }
    if (GST_IS_BIN(src)) {
        // Without a real device the automatic source falls back to a silent one of its own.
        if (GstElement* fallback = gst_bin_get_by_name(GST_BIN(src), "fake-auto-audio-src")) {
            gst_object_unref(fallback);
            release(pipeline);
            return noDevice;
        }
    }
    return {pipeline, {}};
}

bool GsmSoundInput::open() {
    teardown();
    // Nothing streams before start(), so the encoder is in place before the first sample.
    encoder_ = std::make_unique<GsmEncoder>();
    pending_.clear();
    Prepared prepared = prepared_.valid() ? prepared_.get() : build();
    if (!prepared.pipeline) {
        errorText_ = prepared.error;
        return false;
    }
    pipeline_ = prepared.pipeline;
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        ++openCount_;
        queued_.clear();
        for (int i = 0; i < SoundInputBuffers; ++i) {
            queued_.push_back(i);
            out_[i] = false;
            buffers_[i] = QByteArray(GsmBlockBytes, '\0');
        }
    }
    errorText_.clear();
    return true;
}

void GsmSoundInput::start() {
    if (!pipeline_)
        return;
    running_ = true;
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        errorText_ = busError(pipeline_);
}

// Pauses without closing: buffers that are out stay out, and notices already posted are still
// delivered.
void GsmSoundInput::stop() {
    running_ = false;
    if (pipeline_)
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
}

void GsmSoundInput::close() {
    teardown();
}

void GsmSoundInput::teardown() {
    running_ = false;
    release(pipeline_);
    pipeline_ = nullptr;
    std::lock_guard lock(mutex_);
    open_ = false;
    queued_.clear();
}

int GsmSoundInput::onNewSample(GstAppSink* sink, void* self) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        static_cast<GsmSoundInput*>(self)->takeSamples(
            reinterpret_cast<const std::int16_t*>(map.data), map.size / sizeof(std::int16_t));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Cuts the incoming sound into blocks of 320 samples and keeps the rest for the next call. With
// 100 samples pending and 600 arriving, two blocks use 640 and 60 remain.
void GsmSoundInput::takeSamples(const std::int16_t* samples, size_t count) {
    // The leftover is dropped too, so sound from before a stop is not joined to sound after the
    // next start.
    if (!running_) {
        pending_.clear();
        return;
    }
    pending_.insert(pending_.end(), samples, samples + count);
    size_t used = 0;
    while (pending_.size() - used >= GsmBlockSamples) {
        GsmSamples block;
        std::copy_n(pending_.begin() + used, GsmBlockSamples, block.begin());
        used += GsmBlockSamples;
        // Encoded before a free buffer is looked for, so the codec state follows the sound even
        // through lost blocks, and the lock is not held during the work.
        const QByteArray encoded = encoder_->encodeBlock(block);
        int filled = -1;
        quint64 openCount = 0;
        {
            std::lock_guard lock(mutex_);
            if (!open_ || queued_.empty())
                continue; // nowhere to put it: this block of sound is lost
            filled = queued_.front();
            queued_.pop_front();
            buffers_[filled] = encoded;
            out_[filled] = true;
            openCount = openCount_;
        }
        QMetaObject::invokeMethod(
            &mainThread_, [this, filled, openCount] { deliver(filled, openCount); },
            Qt::QueuedConnection);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

// Runs in the thread of mainThread_. A notice is ignored if the input was closed or reopened after
// it was posted, or if its buffer is no longer out.
void GsmSoundInput::deliver(int buffer, quint64 openCount) {
    {
        std::lock_guard lock(mutex_);
        if (!open_ || openCount != openCount_ || !out_[buffer])
            return;
    }
    // The lock is released by now, because the handler may call bufferData or handBack, which take
    // the same non-recursive mutex. Without a handler the buffer goes straight back, or the queue
    // would run dry.
    if (handler_) {
        handler_(buffer);
        return;
    }
    try {
        handBack(buffer);
    } catch (const common::RuntimeError&) {
    }
}

QByteArray GsmSoundInput::bufferData(int buffer) const {
    std::lock_guard lock(mutex_);
    if (buffer < 0 || buffer >= SoundInputBuffers)
        return {};
    return buffers_[buffer];
}

void GsmSoundInput::handBack(int buffer) {
    std::lock_guard lock(mutex_);
    if (!open_ || buffer < 0 || buffer >= SoundInputBuffers || !out_[buffer])
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("Buffer is not out"));
    out_[buffer] = false;
    queued_.push_back(buffer);
}

} // namespace platform::audio
