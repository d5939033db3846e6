#pragma once

// A device provider behind the telephony service. The service keeps applications, handles,
// privileges and the ordered delivery of messages; a provider only drives its devices: one
// call at a time per line, digits, the phone's hook switch, volume and gain, and the line's wave
// devices. It tells the service what happens on its devices through ProviderEvents.
//
// Which provider serves the process is named by the key "provider" of the telephony
// configuration file ("sim" when absent); providers register a factory under their name.

#include "platform/telephony/Telephony.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace platform::telephony {

// What the service reports of a line device in its capabilities and checks requests against.
struct LineDeviceCaps {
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
    // Formats the wave devices take.
    std::vector<WaveFormat> waveOutFormats{WaveFormat{}};
};

struct PhoneDeviceCaps {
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

struct PhoneState {
    std::uint32_t handsetMode = PHONEHOOKSWITCHMODE_ONHOOK;
    std::uint32_t speakerMode = PHONEHOOKSWITCHMODE_ONHOOK;
    std::uint32_t speakerVolume = 0;
    std::uint32_t speakerGain = 0;
};

struct CallerIdentity {
    QString number;
    QString name;
    std::uint32_t flags = 0;
};

enum class PhoneLevel { Volume, Gain };

// What a provider reports upward. Device numbers are the provider's line and phone ids.
class ProviderEvents {
public:
    virtual ~ProviderEvents() = default;
    // A call is offered on an idle line. False when no application has the line open: the
    // provider then lets the call go unanswered.
    virtual bool callOffered(std::uint32_t line, const CallerIdentity& caller) = 0;
    // The line's call entered a state (LINECALLSTATE_*, with the state's mode). False when the
    // line has no call. IDLE ends the call.
    virtual bool callStateChanged(std::uint32_t line, std::uint32_t state,
                                  std::uint32_t detail) = 0;
    virtual void ringing(std::uint32_t line, std::uint32_t ringCount) = 0;
    // Items of the call's information changed (LINECALLINFOSTATE_*), with the new identity.
    virtual bool callInfoChanged(std::uint32_t line, std::uint32_t infoStates,
                                 const std::optional<CallerIdentity>& caller) = 0;
    // A digit detected on the line's call in that digit mode.
    virtual bool digitDetected(std::uint32_t line, char digit, std::uint32_t digitMode) = 0;
    virtual void hookSwitchChanged(std::uint32_t phone, std::uint32_t hookSwitchDev,
                                   std::uint32_t mode) = 0;
    // The line device went away (modem unplugged): every open line of it is closed.
    virtual void deviceLost(std::uint32_t line) = 0;
};

class Provider {
public:
    virtual ~Provider() = default;

    // The service attaches itself before asking anything; null detaches.
    virtual void attach(ProviderEvents* events) = 0;
    // Devices from the telephony configuration file; false when the file gives none usable.
    virtual bool configure(QSettings& settings) = 0;

    virtual std::uint32_t lineCount() const = 0;
    virtual std::uint32_t phoneCount() const = 0;
    // Null for an unknown device.
    virtual const LineDeviceCaps* lineCaps(std::uint32_t line) const = 0;
    virtual const PhoneDeviceCaps* phoneCaps(std::uint32_t phone) const = 0;

    // Each open and close of a device by an application; what the device does from then on runs
    // on the loop of the runtime the application initialised with.
    virtual std::int32_t openLine(std::uint32_t line, platform::runtime::Runtime& runtime) = 0;
    virtual void closeLine(std::uint32_t line) = 0;
    virtual std::int32_t openPhone(std::uint32_t phone, platform::runtime::Runtime& runtime) = 0;
    virtual void closePhone(std::uint32_t phone) = 0;

    // Call control of the line's one call; the service has checked handles, privileges and
    // arguments. Each returns 0 when the action started (its states follow as events) or the
    // reason it failed, which the request's reply reports.
    virtual std::int32_t dial(std::uint32_t line, const QString& address,
                              std::uint32_t countryCode) = 0;
    virtual std::int32_t answer(std::uint32_t line) = 0;
    virtual std::int32_t drop(std::uint32_t line) = 0;
    // The service holds no handle of the line's call any more: end it without a word.
    virtual void endCall(std::uint32_t line) = 0;
    virtual std::int32_t generateDigits(std::uint32_t line, const QString& digits,
                                        std::uint32_t digitMode, std::uint32_t duration) = 0;
    // The digit modes some handle of the line's call watches (0 = none).
    virtual std::int32_t monitorDigits(std::uint32_t line, std::uint32_t digitModes) = 0;

    virtual PhoneState phoneState(std::uint32_t phone) const = 0;
    // hookSwitchDevs may name several devices; each change follows as an event.
    virtual std::int32_t setHookSwitch(std::uint32_t phone, std::uint32_t hookSwitchDevs,
                                       std::uint32_t mode) = 0;
    virtual std::int32_t setLevel(std::uint32_t phone, PhoneLevel level, std::uint32_t value) = 0;

    // The wave devices of the lines (ids as the lines' capabilities give them).
    virtual std::int32_t queryWaveOut(std::uint32_t waveOutID, const WaveFormat& format) = 0;
    virtual std::unique_ptr<WaveOut> openWaveOut(std::uint32_t waveOutID, const WaveFormat& format,
                                                 platform::runtime::Runtime& runtime,
                                                 std::int32_t& result) = 0;
    virtual std::unique_ptr<WaveIn> openWaveIn(std::uint32_t waveInID, const WaveFormat& format,
                                               platform::runtime::Runtime& runtime,
                                               std::int32_t& result) = 0;

    // Shows the device's configuration dialog owned by that window (0: none); phone false = the
    // line device.
    virtual std::int32_t configDialog(bool phone, std::uint32_t device,
                                      std::uintptr_t ownerWindow) = 0;
    // Whether the service shows its own dialogs (the dialing locations) to the user; a scripted
    // provider plays them itself.
    virtual bool showsServiceDialogs() const { return true; }
};

// A number of the configuration file, decimal or 0x-hexadecimal; absent when the key is missing
// or holds no such number.
std::optional<std::uint32_t> configNumber(const QSettings& settings, const QString& key);

// Factories by provider name. A provider library registers itself at load time; the factory
// gives the process's one provider of that kind, which lives until exit.
using ProviderFactory = std::function<Provider*()>;
bool registerProvider(const QString& name, ProviderFactory factory);
// Null for an unknown name.
Provider* providerNamed(const QString& name);

} // namespace platform::telephony
