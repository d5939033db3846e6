/*
 * Translates between the host's numbers and the telephony service's hook-switch modes in both
 * directions, and packs a modem's capability flags into one integer, without touching any shared
 * state.
 */
#include "voicemodem/TelephonyState.h"

#include "platform/com/LineDeckIds.h"

namespace voicemodem {

namespace tel = platform::telephony;
namespace caps = platform::com::linedeck::caps;

std::uint32_t hookSwitchModeFor(std::int32_t state) {
    switch (state) {
    case static_cast<std::int32_t>(rDevState::Mic):
        return tel::PHONEHOOKSWITCHMODE_MIC;
    case static_cast<std::int32_t>(rDevState::Speaker):
        return tel::PHONEHOOKSWITCHMODE_SPEAKER;
    case static_cast<std::int32_t>(rDevState::MicSpeaker):
        return tel::PHONEHOOKSWITCHMODE_MICSPEAKER;
    default:
        return tel::PHONEHOOKSWITCHMODE_ONHOOK;
    }
}

// Undoes hookSwitchModeFor for host values 0 to 3; a host value of 7 goes out as on hook and so
// reads back as Off, 0.
rDevState devStateFor(std::uint32_t mode) {
    switch (mode) {
    case tel::PHONEHOOKSWITCHMODE_MIC:
        return rDevState::Mic;
    case tel::PHONEHOOKSWITCHMODE_SPEAKER:
        return rDevState::Speaker;
    case tel::PHONEHOOKSWITCHMODE_MICSPEAKER:
        return rDevState::MicSpeaker;
    default:
        return rDevState::Off;
    }
}

std::int32_t capabilityBits(const ModemInfo& modem) {
    std::int32_t bits = 0;
    // Adding equals OR-ing only while each caps constant is a distinct single bit and is passed
    // once; a default ModemInfo yields 0.
    const auto add = [&bits](bool flag, std::int32_t bit) {
        if (flag)
            bits += bit;
    };
    add(modem.IsVoice, caps::Voice);
    add(modem.WaveFormatOK, caps::WaveFormat);
    add(modem.HasHandset, caps::Handset);
    add(modem.HasSpeaker, caps::Speaker);
    add(modem.HasVolumeGain, caps::VolumeGain);
    add(modem.HasHookEvents, caps::HookEvents);
    add(modem.HasDTMF, caps::DTMF);
    add(modem.HasCallerID, caps::CallerID);
    return bits;
}

} // namespace voicemodem
