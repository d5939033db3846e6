#pragma once

// The module state every member of the control shares: handles of the telephony service, the
// modem table, the current modem, the call flags and the dialing locations.

#include "platform/telephony/Telephony.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace voicemodem {

class CallBackForm;
class TelephonyCallbacks;

// Hook-switch mode of a phone device as the host sees it.
enum class rDevState : std::int32_t { Off = 0, Mic = 1, Speaker = 2, MicSpeaker = 3 };

// Telephony hook-switch mode for a host value: anything unknown puts the device on hook.
std::uint32_t hookSwitchModeFor(std::int32_t state);
// Host value for a hook-switch mode read from the device.
rDevState devStateFor(std::uint32_t mode);

struct ModemInfo {
    QString Name; // empty = not yet probed
    std::int32_t PermanentLineID = 0;
    bool IsVoice = false;
    bool WaveFormatOK = false;
    bool HasHandset = false;
    bool HasSpeaker = false;
    bool HasVolumeGain = false;
    bool HasHookEvents = false;
    bool HasDTMF = false;
    bool HasCallerID = false;
    std::int32_t PhoneID = 0;
    std::int32_t WavePlayID = 0;
    std::int32_t WaveRecordID = 0;
};

std::int32_t capabilityBits(const ModemInfo& modem);

struct LocationInfo {
    QString Name; // empty when the name was not properly terminated
    std::uint32_t PermanentLocationID = 0;
};

struct TelephonyState {
    platform::telephony::HLineApp lineApp = 0;
    std::int32_t NumberOfModems = 0;
    bool lineInitialised = false;
    platform::telephony::HPhoneApp phoneApp = 0;
    // Target of the telephony callbacks; null once the control is released.
    CallBackForm* callbackForm = nullptr;
    TelephonyCallbacks* callbacks = nullptr;

    platform::telephony::HLine openLine = 0;
    platform::telephony::HPhone openPhone = 0;
    platform::telephony::HCall currentCall = 0;
    // Request id of a dial the service accepted and has not answered yet, and its call; 0 = none.
    std::uint32_t pendingDialRequest = 0;
    platform::telephony::HCall pendingDialCall = 0;
    // The current call is the control's to drop (owner privilege), and the far end has left it.
    bool currentCallOwned = false;
    bool currentCallDead = false;

    std::int32_t ModemID = -1;
    ModemInfo currentModem;
    std::int32_t PhoneID = 0;
    std::int32_t WavePlayID = 0;
    std::int32_t WaveRecordID = 0;

    bool CallOurs = false;
    bool CallConnected = false;
    bool CallPlacing = false;

    std::vector<ModemInfo> ModemTable;

    std::vector<LocationInfo> LocationList{LocationInfo{}};
    std::int32_t NumberOfLocations = 0;
    std::int32_t currentLocation = 0;

    platform::telephony::Record CallParams{2160};

    // Forgets the current call: no handle, no flags.
    void clearCall() {
        currentCall = 0;
        pendingDialRequest = 0;
        pendingDialCall = 0;
        currentCallOwned = false;
        currentCallDead = false;
        CallOurs = false;
        CallConnected = false;
        CallPlacing = false;
    }
};

} // namespace voicemodem
