#pragma once

// The in-process "sim" provider behind the telephony service: configurable line and phone
// devices, dialing locations, injected results, a scripted far end and a record of everything
// asked of it. Without configuration by code, the service loads it from the per-user telephony
// configuration file at the first initialisation (no file: no lines).

#include "platform/telephony/Telephony.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::telephony {

// Every function of the service, for injected results and the request record.
enum class SimFunction {
    lineInitialize,
    lineShutdown,
    lineNegotiateAPIVersion,
    lineGetDevCaps,
    lineGetAddressCaps,
    lineOpen,
    lineClose,
    lineGetID,
    lineSetStatusMessages,
    lineMakeCall,
    lineAnswer,
    lineDrop,
    lineDeallocateCall,
    lineGenerateDigits,
    lineMonitorDigits,
    lineGetCallInfo,
    lineGetTranslateCaps,
    lineSetCurrentLocation,
    lineTranslateAddress,
    tapiGetLocationInfo,
    lineTranslateDialog,
    lineConfigDialog,
    phoneInitialize,
    phoneShutdown,
    phoneNegotiateAPIVersion,
    phoneGetDevCaps,
    phoneOpen,
    phoneClose,
    phoneSetStatusMessages,
    phoneSetHookSwitch,
    phoneGetStatus,
    phoneGetVolume,
    phoneSetVolume,
    phoneGetGain,
    phoneSetGain,
    phoneConfigDialog,
    waveOutQuery,
    waveOutOpen,
};
QString simFunctionName(SimFunction function);

struct SimLineConfig {
    QByteArray name = "Sim Voice Modem";
    QByteArray providerInfo = "sim";
    QByteArray switchInfo;
    std::uint32_t permanentLineID = 0;
    std::uint32_t stringFormat = STRINGFORMAT_ASCII;
    std::uint32_t addressModes = 1;
    std::uint32_t numAddresses = 1;
    std::uint32_t bearerModes = LINEBEARERMODE_VOICE;
    std::uint32_t maxRate = 0;
    std::uint32_t mediaModes = LINEMEDIAMODE_AUTOMATEDVOICE | LINEMEDIAMODE_INTERACTIVEVOICE;
    std::uint32_t generateToneModes = 0;
    std::uint32_t generateDigitModes = LINEDIGITMODE_DTMF;
    std::uint32_t monitorDigitModes = LINEDIGITMODE_DTMF;
    std::uint32_t devCapFlags = 0;
    std::uint32_t maxNumActiveCalls = 1;
    std::uint32_t answerMode = 0;
    std::uint32_t ringModes = 1;
    std::uint32_t lineStates = LINEDEVSTATE_OTHER | LINEDEVSTATE_RINGING | LINEDEVSTATE_CONNECTED |
                               LINEDEVSTATE_DISCONNECTED;
    std::uint32_t numTerminals = 0;
    std::uint32_t lineFeatures = 0;
    std::uint32_t apiLowVersion = TAPI_VERSION_1_3;
    std::uint32_t apiHighVersion = TAPI_VERSION_1_4;
    // Address 0.
    QByteArray address;
    std::uint32_t callerIDFlags = LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME |
                                  LINECALLPARTYID_UNKNOWN | LINECALLPARTYID_UNAVAIL;
    std::uint32_t callInfoStates = LINECALLINFOSTATE_CALLERID;
    // Devices of the line's classes; absent = the class is not available on this line.
    std::optional<std::uint32_t> phoneID;
    std::optional<std::uint32_t> waveOutID;
    std::optional<std::uint32_t> waveInID;
    // Formats the wave-out device plays.
    std::vector<WaveFormat> waveOutFormats{WaveFormat{}};
};

struct SimPhoneConfig {
    QByteArray name = "Sim Handset";
    QByteArray providerInfo = "sim";
    QByteArray phoneInfo;
    std::uint32_t permanentPhoneID = 0;
    std::uint32_t stringFormat = STRINGFORMAT_ASCII;
    std::uint32_t phoneStates = PHONESTATE_HANDSETHOOKSWITCH | PHONESTATE_SPEAKERHOOKSWITCH;
    std::uint32_t hookSwitchDevs = PHONEHOOKSWITCHDEV_HANDSET | PHONEHOOKSWITCHDEV_SPEAKER;
    std::uint32_t handsetHookSwitchModes =
        PHONEHOOKSWITCHMODE_ONHOOK | PHONEHOOKSWITCHMODE_MICSPEAKER;
    std::uint32_t speakerHookSwitchModes = PHONEHOOKSWITCHMODE_ONHOOK | PHONEHOOKSWITCHMODE_MIC |
                                           PHONEHOOKSWITCHMODE_SPEAKER |
                                           PHONEHOOKSWITCHMODE_MICSPEAKER;
    std::uint32_t volumeFlags = PHONEHOOKSWITCHDEV_SPEAKER;
    std::uint32_t gainFlags = PHONEHOOKSWITCHDEV_SPEAKER;
    std::uint32_t apiLowVersion = TAPI_VERSION_1_3;
    std::uint32_t apiHighVersion = TAPI_VERSION_1_4;
    // Starting status.
    std::uint32_t handsetHookSwitchMode = PHONEHOOKSWITCHMODE_ONHOOK;
    std::uint32_t speakerHookSwitchMode = PHONEHOOKSWITCHMODE_ONHOOK;
    std::uint32_t speakerVolume = 0x8000;
    std::uint32_t speakerGain = 0x8000;
};

struct SimLocation {
    std::uint32_t permanentLocationID = 0;
    QByteArray name;
    // Raw bytes of the country and city code texts (at most 7 are reported).
    QByteArray countryCode = "1";
    QByteArray cityCode;
    // False writes the name without its terminating zero byte.
    bool nameTerminated = true;
};

struct SimTranslation {
    QByteArray dialable;
    QByteArray displayable;
};

// One thing asked of the provider.
struct SimRequest {
    SimFunction function;
    std::uint32_t device = 0; // line, phone or wave device id the request concerns
    // Dial string, digits, device class, address, answer's user-user bytes in hex, or the
    // hook-switch device (decimal) of a hook, volume or gain change.
    QString text;
    // Country code of a dial, digit mode, privileges, hook-switch mode, volume, gain, location,
    // requested API version.
    std::uint32_t value = 0;
    std::int32_t result = 0; // what the function returned
};

class SimProvider {
public:
    // Forgets every device, location, injected result, script and record, and shuts every
    // application down silently. Leaves one default location.
    void reset();
    // Loads devices and locations from an INI file; false when it cannot be read. Groups
    // "line0", "line1", ... (keys name, permanentLineID, mediaModes, monitorDigitModes,
    // generateDigitModes, lineStates, callerIDFlags, address, phone, waveOut, waveIn), "phone0",
    // ... (name, phoneStates, hookSwitchDevs, volumeFlags, gainFlags) and "location0", ... (id,
    // name, countryCode, cityCode), with the top-level key currentLocation. Numbers are decimal
    // or 0x-hexadecimal; absent keys keep the defaults of the config records.
    bool loadConfiguration(const QString& path);
    // True once devices were set by code or by a file.
    bool configured() const { return state_.configured; }

    std::uint32_t addLine(const SimLineConfig& config);   // returns the line device id
    std::uint32_t addPhone(const SimPhoneConfig& config); // returns the phone device id
    SimLineConfig& lineConfig(std::uint32_t lineID);
    SimPhoneConfig& phoneConfig(std::uint32_t phoneID);
    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(state_.lines.size()); }
    std::uint32_t phoneCount() const { return static_cast<std::uint32_t>(state_.phones.size()); }

    std::vector<SimLocation>& locations() { return state_.locations; }
    std::uint32_t currentLocationID() const { return state_.currentLocationID; }
    void setCurrentLocationID(std::uint32_t id) { state_.currentLocationID = id; }
    // Address translation for lineTranslateAddress; the default keeps the address as it is for
    // display and dials its digits, with a leading "+country" of the current location dropped.
    void setTranslator(
        std::function<std::optional<SimTranslation>(const QString& address, std::uint32_t line)>
            translator);
    // Runs while a dialog is "shown" (the user's actions, e.g. adding a location).
    void setDialogAction(std::function<void(SimFunction dialog, std::uint32_t device)> action);

    // Injected results. A synchronous function returns the result; an asynchronous one returns it
    // at once when it is negative.
    void setResult(SimFunction function, std::int32_t result);
    void failNext(SimFunction function, std::int32_t result, int times = 1);
    // An asynchronous request accepted now whose reply reports this result (used once).
    void failNextReply(SimFunction function, std::int32_t result);
    void clearResults();

    // The far end. Each returns false when the line has no call to act on; an offer, when the
    // line already has a call or nobody has it open; a ring, only for an unknown line.
    bool offerCall(std::uint32_t lineID, const QString& number, const QString& name);
    bool offerCall(std::uint32_t lineID, const QString& number, const QString& name,
                   std::uint32_t callerIDFlags);
    bool ring(std::uint32_t lineID, std::uint32_t ringCount);
    bool connect(std::uint32_t lineID);
    bool busy(std::uint32_t lineID);
    bool dialTone(std::uint32_t lineID);
    bool remoteHangup(std::uint32_t lineID);
    // Any state, as the line reports it.
    bool setCallState(std::uint32_t lineID, std::uint32_t state, std::uint32_t detail = 0);
    bool callInfoChanged(std::uint32_t lineID, std::uint32_t infoStates);
    bool sendDigit(std::uint32_t lineID, char digit);
    // The user works the phone's hook switch.
    void setHook(std::uint32_t phoneID, std::uint32_t hookSwitchDev, std::uint32_t mode);

    // What was asked.
    const std::vector<SimRequest>& requests() const { return state_.requests; }
    std::vector<SimRequest> requestsOf(SimFunction function) const;
    int count(SimFunction function) const;
    int count(SimFunction function, std::uint32_t device) const;
    void clearRequests() { state_.requests.clear(); }
    // The PCM played into a wave-out device so far.
    QByteArray played(std::uint32_t waveOutID) const;

    // What the devices are doing now.
    int openLineCount(std::uint32_t lineID) const;
    int openPhoneCount(std::uint32_t phoneID) const;
    // The line's current call state, 0 without a call.
    std::uint32_t callState(std::uint32_t lineID) const;
    std::uint32_t hookSwitchMode(std::uint32_t phoneID, std::uint32_t hookSwitchDev) const;
    std::uint32_t volume(std::uint32_t phoneID) const;
    std::uint32_t gain(std::uint32_t phoneID) const;

private:
    friend class Service;
    struct Injected {
        std::optional<std::int32_t> always;
        std::vector<std::int32_t> next;
        std::optional<std::int32_t> nextReply;
    };
    // What the service functions act on.
    struct State {
        std::vector<SimLineConfig> lines;
        std::vector<SimPhoneConfig> phones;
        std::vector<SimLocation> locations{SimLocation{0, "Default Location", "1", {}, true}};
        std::uint32_t currentLocationID = 0;
        std::function<std::optional<SimTranslation>(const QString&, std::uint32_t)> translator;
        std::function<void(SimFunction, std::uint32_t)> dialogAction;
        std::map<SimFunction, Injected> injected;
        std::vector<SimRequest> requests;
        std::map<std::uint32_t, QByteArray> played;
        bool configured = false;
    };
    State state_;
};

// The process's provider.
SimProvider& simProvider();

} // namespace platform::telephony
