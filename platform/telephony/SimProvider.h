#pragma once

// The in-process "sim" provider: configurable line and phone devices, a scripted far end, wave
// devices that play in real time on the caller's runtime, injected results, and - only when a
// test asks for them - a record of every request and of the PCM played. Without configuration
// by code, the service gives it the devices of the per-user telephony configuration file.

#include "platform/telephony/DialingLocations.h"
#include "platform/telephony/Provider.h"
#include "platform/telephony/Requests.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::telephony {

using SimFunction = ServiceFunction;
using SimRequest = ServiceRequest;
using SimLineConfig = LineDeviceCaps;
using SimPhoneConfig = PhoneDeviceCaps;
using SimLocation = DialingLocation;
using SimTranslation = AddressTranslation;
inline QString simFunctionName(SimFunction function) {
    return serviceFunctionName(function);
}

class SimWaveIn;

class SimProvider : public Provider, public RequestTap {
public:
    // Makes the sim the service's provider with no devices, one default location, no injected
    // results, no scripts and no records; every application is shut down silently.
    void reset();
    // reset(), then devices and dialing locations from an INI file; false when it cannot be read.
    // Groups "line0", "line1", ... (keys name, permanentLineID, mediaModes, monitorDigitModes,
    // generateDigitModes, lineStates, callerIDFlags, address, phone, waveOut, waveIn) and
    // "phone0", ... (name, phoneStates, hookSwitchDevs, volumeFlags, gainFlags); locations as
    // loadDialingLocations reads them. Numbers are decimal or 0x-hexadecimal; absent keys keep
    // the defaults of the config records.
    bool loadConfiguration(const QString& path);

    std::uint32_t addLine(const SimLineConfig& config);   // returns the line device id
    std::uint32_t addPhone(const SimPhoneConfig& config); // returns the phone device id
    SimLineConfig& lineConfig(std::uint32_t lineID);
    SimPhoneConfig& phoneConfig(std::uint32_t phoneID);

    // The service's dialing locations, for tests to set.
    std::vector<SimLocation>& locations();
    std::uint32_t currentLocationID() const;
    void setCurrentLocationID(std::uint32_t id);
    void setTranslator(AddressTranslator translator);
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
    bool remoteHangup(std::uint32_t lineID);
    // Any state, as the line reports it.
    bool setCallState(std::uint32_t lineID, std::uint32_t state, std::uint32_t detail = 0);
    bool callInfoChanged(std::uint32_t lineID, std::uint32_t infoStates);
    // Any character, as a device would report it (the service passes touch tones only).
    bool sendDigit(std::uint32_t lineID, char digit);
    // The user works the phone's hook switch.
    void setHook(std::uint32_t phoneID, std::uint32_t hookSwitchDev, std::uint32_t mode);
    // The modem is unplugged.
    void loseLine(std::uint32_t lineID);
    // The far end's sound, heard by the started wave-in devices of that id.
    void hear(std::uint32_t waveInID, const QByteArray& pcm);

    // What was asked, kept from this call on (until reset).
    void recordRequests() { recordRequests_ = true; }
    const std::vector<SimRequest>& requests() const { return requests_; }
    std::vector<SimRequest> requestsOf(SimFunction function) const;
    int count(SimFunction function) const;
    int count(SimFunction function, std::uint32_t device) const;
    void clearRequests() { requests_.clear(); }
    // The PCM written to wave-out devices, kept from this call on (until reset).
    void recordPlayed() { recordPlayed_ = true; }
    QByteArray played(std::uint32_t waveOutID) const;

    // What the devices are doing now.
    int openLineCount(std::uint32_t lineID) const;
    int openPhoneCount(std::uint32_t phoneID) const;
    // The line's current call state, 0 without a call.
    std::uint32_t callState(std::uint32_t lineID) const;
    std::uint32_t hookSwitchMode(std::uint32_t phoneID, std::uint32_t hookSwitchDev) const;
    std::uint32_t volume(std::uint32_t phoneID) const;
    std::uint32_t gain(std::uint32_t phoneID) const;

    // ---- Provider ----
    void attach(ProviderEvents* events) override { events_ = events; }
    bool configure(QSettings& settings) override;
    std::uint32_t lineCount() const override { return static_cast<std::uint32_t>(lines_.size()); }
    std::uint32_t phoneCount() const override { return static_cast<std::uint32_t>(phones_.size()); }
    const LineDeviceCaps* lineCaps(std::uint32_t line) const override;
    const PhoneDeviceCaps* phoneCaps(std::uint32_t phone) const override;
    std::int32_t openLine(std::uint32_t line, platform::runtime::Runtime& runtime) override;
    void closeLine(std::uint32_t line) override;
    std::int32_t openPhone(std::uint32_t phone, platform::runtime::Runtime& runtime) override;
    void closePhone(std::uint32_t phone) override;
    std::int32_t dial(std::uint32_t line, const QString& address,
                      std::uint32_t countryCode) override;
    std::int32_t answer(std::uint32_t line) override;
    std::int32_t drop(std::uint32_t line) override;
    void endCall(std::uint32_t line) override { calls_.erase(line); }
    std::int32_t generateDigits(std::uint32_t line, const QString& digits, std::uint32_t digitMode,
                                std::uint32_t duration) override;
    std::int32_t monitorDigits(std::uint32_t line, std::uint32_t digitModes) override;
    PhoneState phoneState(std::uint32_t phone) const override;
    std::int32_t setHookSwitch(std::uint32_t phone, std::uint32_t hookSwitchDevs,
                               std::uint32_t mode) override;
    std::int32_t setLevel(std::uint32_t phone, PhoneLevel level, std::uint32_t value) override;
    std::int32_t queryWaveOut(std::uint32_t waveOutID, const WaveFormat& format) override;
    std::unique_ptr<WaveOut> openWaveOut(std::uint32_t waveOutID, const WaveFormat& format,
                                         platform::runtime::Runtime& runtime,
                                         std::int32_t& result) override;
    std::unique_ptr<WaveIn> openWaveIn(std::uint32_t waveInID, const WaveFormat& format,
                                       platform::runtime::Runtime& runtime,
                                       std::int32_t& result) override;
    std::int32_t configDialog(bool phone, std::uint32_t device, std::uintptr_t) override;
    bool showsServiceDialogs() const override { return false; }

    // ---- RequestTap ----
    std::optional<std::int32_t> injectedResult(SimFunction function) override;
    void requested(const SimRequest& request) override;

private:
    friend class SimWaveOut;
    friend class SimWaveIn;
    struct Injected {
        std::optional<std::int32_t> always;
        std::vector<std::int32_t> next;
        std::optional<std::int32_t> nextReply;
    };
    // The reply result to report for an accepted asynchronous request (0 or injected).
    std::int32_t replyResult(SimFunction function);
    PhoneState& statusOf(std::uint32_t phone) const;
    const std::vector<WaveFormat>* formatsOf(std::uint32_t waveID, bool in) const;
    bool report(std::uint32_t line, std::uint32_t state, std::uint32_t detail);

    ProviderEvents* events_ = nullptr;
    std::vector<SimLineConfig> lines_;
    std::vector<SimPhoneConfig> phones_;
    std::map<std::uint32_t, int> openLines_;
    std::map<std::uint32_t, int> openPhones_;
    std::map<std::uint32_t, std::uint32_t> calls_; // line -> state of its call
    mutable std::map<std::uint32_t, PhoneState> phoneStatus_;
    std::function<void(SimFunction, std::uint32_t)> dialogAction_;
    std::map<SimFunction, Injected> injected_;
    bool recordRequests_ = false;
    bool recordPlayed_ = false;
    std::vector<SimRequest> requests_;
    std::map<std::uint32_t, QByteArray> played_;
    std::vector<SimWaveIn*> waveIns_;
};

// The process's sim provider.
SimProvider& simProvider();

} // namespace platform::telephony
