#pragma once

#include "platform/audio/PcmSink.h"
#include "platform/telephony/Telephony.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::runtime {
class Runtime;
}

namespace callsviewing {

// The spoken sound of a call played into the line through the telephony service's wave-out
// device. The device cannot take back what it was handed, so a reset drops nothing; the speech
// writes only a fraction of a second ahead, which is what still plays after a purge.
class LineWaveOut : public platform::audio::PcmSink {
public:
    explicit LineWaveOut(std::unique_ptr<platform::telephony::WaveOut> device);

    void write(const QByteArray& pcm) override;
    void reset() override {}
    void whenPlayed(std::function<void()> done) override;

private:
    std::unique_ptr<platform::telephony::WaveOut> device_;
    // The device keeps one wish; every caller waiting for the sound to end is told.
    std::shared_ptr<std::vector<std::function<void()>>> waiting_ =
        std::make_shared<std::vector<std::function<void()>>>();
};

// The speech output of a call's wave-out device in 8 kHz 16-bit mono: -1 is the computer's own
// sound output; null when the line's device refuses to open.
std::unique_ptr<platform::audio::PcmSink> openCallWaveOut(platform::runtime::Runtime& runtime,
                                                          std::int32_t waveOutID);

} // namespace callsviewing
