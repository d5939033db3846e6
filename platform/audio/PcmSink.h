#pragma once

#include <QByteArray>
#include <functional>

namespace platform::audio {

// Where spoken sound goes: 8 kHz 16-bit mono PCM, little-endian.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual void write(const QByteArray& pcm) = 0;
    // Drops whatever was written and has not played yet.
    virtual void reset() = 0;
    // Calls done on the main thread once everything written so far has played; a reset before
    // then still calls it.
    virtual void whenPlayed(std::function<void()> done) = 0;
};

inline constexpr int SpeechSampleRate = 8000;

} // namespace platform::audio
