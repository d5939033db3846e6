#pragma once

#include "platform/audio/GsmCodec.h"
#include "platform/audio/SoundInput.h"

#include <QByteArray>
#include <QObject>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstAppSink GstAppSink;

namespace platform::audio {

// Sound input through GStreamer at 8 kHz 16-bit mono, encoded block by block on the streaming
// thread into the buffer at the head of the queue; the filled notice runs on the thread that
// made this object. While every buffer is out, captured sound is dropped. The device is looked
// for on a thread of its own as soon as the object is made, and the first open takes what it found.
class GsmSoundInput : public SoundInput {
public:
    struct Source {
        // The system's default input; tests use "audiotestsrc", which plays a sine of toneHz.
        QByteArray element;
        double toneHz;
    };

    GsmSoundInput() : GsmSoundInput(Source{"autoaudiosrc", 0}) {}
    explicit GsmSoundInput(Source source);
    ~GsmSoundInput() override;

    bool open() override;
    QString errorText() const override { return errorText_; }
    bool isOpen() const override;
    void start() override;
    void stop() override;
    void close() override;
    void setFilledHandler(std::function<void(int)> handler) override {
        handler_ = std::move(handler);
    }
    QByteArray bufferData(int buffer) const override;
    void handBack(int buffer) override;

private:
    // The pipeline built and paused, or why there is none.
    struct Prepared {
        GstElement* pipeline;
        QString error;
    };
    Prepared build();
    static void release(GstElement* pipeline);
    static QString busError(GstElement* pipeline);
    static int onNewSample(GstAppSink* sink, void* self);
    void takeSamples(const std::int16_t* samples, size_t count);
    void deliver(int buffer, quint64 openCount);
    void teardown();

    Source source_;
    GstElement* pipeline_ = nullptr;
    QString errorText_;
    std::function<void(int)> handler_;
    QObject mainThread_; // filled notices run in this object's thread

    mutable std::mutex mutex_;
    bool open_ = false;
    quint64 openCount_ = 0;
    std::deque<int> queued_;
    std::vector<bool> out_ = std::vector<bool>(SoundInputBuffers, false);
    std::vector<QByteArray> buffers_ = std::vector<QByteArray>(SoundInputBuffers);

    // Streaming thread only.
    std::atomic<bool> running_{false};
    std::vector<std::int16_t> pending_;
    std::unique_ptr<GsmEncoder> encoder_;

    // Built on a thread of its own when the object is made; the first open takes it.
    std::future<Prepared> prepared_;
};

} // namespace platform::audio
