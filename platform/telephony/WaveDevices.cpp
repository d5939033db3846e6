// The line's wave devices, as the provider plays and records them.

#include "platform/telephony/Service.h"

namespace platform::telephony {

// The return value is whatever run hands back for this callback, which asks the current provider
// about the format.
std::int32_t waveOutQuery(std::uint32_t waveOutID, const WaveFormat& format) {
    return svc().run(ServiceFunction::waveOutQuery, waveOutID, {}, format.samplesPerSec,
                     [&] { return svc().provider().queryWaveOut(waveOutID, format); });
}

// The callback fills device by reference, while run's return value carries only the status.
std::unique_ptr<WaveOut> waveOutOpen(std::uint32_t waveOutID, const WaveFormat& format,
                                     platform::runtime::Runtime& runtime, std::int32_t* result) {
    std::unique_ptr<WaveOut> device;
    const std::int32_t r =
        svc().run(ServiceFunction::waveOutOpen, waveOutID, {}, format.samplesPerSec, [&] {
            std::int32_t opened = 0;
            device = svc().provider().openWaveOut(waveOutID, format, runtime, opened);
            // A device counts as success with 0, whatever opened holds; only without one does the
            // provider's code go back.
            return device ? 0 : opened;
        });
    if (result)
        *result = r;
    // A nonzero status yields null even if the callback stored a device, which is then destroyed
    // on return.
    if (r != 0)
        return nullptr;
    return device;
}

std::unique_ptr<WaveIn> waveInOpen(std::uint32_t waveInID, const WaveFormat& format,
                                   platform::runtime::Runtime& runtime, std::int32_t* result) {
    std::unique_ptr<WaveIn> device;
    const std::int32_t r =
        svc().run(ServiceFunction::waveInOpen, waveInID, {}, format.samplesPerSec, [&] {
            // Same scheme as waveOutOpen: opened matters only when no device comes back.
            std::int32_t opened = 0;
            device = svc().provider().openWaveIn(waveInID, format, runtime, opened);
            return device ? 0 : opened;
        });
    // The status is optional; callers may pass null and test the returned pointer alone.
    if (result)
        *result = r;
    if (r != 0)
        return nullptr;
    return device;
}

} // namespace platform::telephony
