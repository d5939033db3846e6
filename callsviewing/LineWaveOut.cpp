/*
 * Lets speech play into a telephony wave-out device through the common sink interface, and chooses
 * between that device and the computer's own output.
 */
#include "callsviewing/LineWaveOut.h"

#include "platform/audio/GstPcmSink.h"

namespace callsviewing {

LineWaveOut::LineWaveOut(std::unique_ptr<platform::telephony::WaveOut> device)
    : device_(std::move(device)) {}

void LineWaveOut::write(const QByteArray& pcm) {
    device_->write(pcm);
}

void LineWaveOut::whenPlayed(std::function<void()> done) {
    waiting_->push_back(std::move(done));
    // A weak pointer lets a late callback find the list gone and do nothing.
    std::weak_ptr<std::vector<std::function<void()>>> waiting = waiting_;
    device_->whenPlayed([waiting] {
        if (auto callers = waiting.lock())
            for (auto& caller : std::exchange(*callers, {}))
                caller();
    });
}

std::unique_ptr<platform::audio::PcmSink> openCallWaveOut(platform::runtime::Runtime& runtime,
                                                          std::int32_t waveOutID) {
    if (waveOutID < 0)
        return std::make_unique<platform::audio::GstPcmSink>(runtime);
    platform::telephony::WaveFormat format; // 8 kHz, 16-bit, mono
    auto device =
        platform::telephony::waveOutOpen(static_cast<std::uint32_t>(waveOutID), format, runtime);
    if (!device)
        return nullptr;
    return std::make_unique<LineWaveOut>(std::move(device));
}

} // namespace callsviewing
