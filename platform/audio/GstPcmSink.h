#pragma once

#include "platform/audio/PcmSink.h"
#include "platform/runtime/Runtime.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform::audio {

// Plays spoken sound on the computer's own output through GStreamer (appsrc into the default
// audio sink). What was written counts as played once the pipeline's position has reached it, or
// a second after it should have, so a missing or stuck output never holds a call back.
class GstPcmSink : public PcmSink {
public:
    // audioSink names the output element; empty takes the system's default output.
    explicit GstPcmSink(platform::runtime::Runtime& runtime, QString audioSink = QString());
    ~GstPcmSink() override;
    GstPcmSink(const GstPcmSink&) = delete;
    GstPcmSink& operator=(const GstPcmSink&) = delete;

    void write(const QByteArray& pcm) override;
    void reset() override;
    void whenPlayed(std::function<void()> done) override;

private:
    struct Pipeline;
    bool ensurePipeline();
    void watch();
    void reportPlayed();

    platform::runtime::Runtime& runtime_;
    QString audioSink_;
    std::unique_ptr<platform::runtime::Timer> watchTimer_;
    std::unique_ptr<Pipeline> pipeline_;
    qint64 writtenBytes_ = 0;
    // When the sound written so far should have played, by the runtime's clock.
    common::Tick playEnd_ = 0;
    std::vector<std::function<void()>> pending_;
};

} // namespace platform::audio
