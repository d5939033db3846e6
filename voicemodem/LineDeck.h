#pragma once

// LineDeck: the voice-modem control's members and events, on the telephony service. Members
// trap nothing: a run-time error (a negative index, error 9) fails the member call with its
// number. Failed telephony operations raise the Error event instead.

#include "voicemodem/CallBackForm.h"
#include "voicemodem/GoldSubs.h"
#include "voicemodem/LineDeckDialogs.h"
#include "voicemodem/TelephonyCallbacks.h"
#include "voicemodem/TelephonyState.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform::runtime {
class Runtime;
}

namespace voicemodem {

class LineDeckEvents {
public:
    virtual void HookSwich(bool onHook) = 0;
    virtual void Disconnected() = 0;
    virtual void Connected(std::int32_t wavePlayID, std::int32_t waveRecordID) = 0;
    virtual void DigitReceived(const QString& digit) = 0;
    virtual void CallerID(const QString& number, const QString& name, std::int32_t cidFlags) = 0;
    virtual void IncomingCall(std::int32_t ringNumber) = 0;
    virtual void Error(std::int32_t errNumber, const QString& errDescription) = 0;

protected:
    ~LineDeckEvents() = default;
};

class LineDeck : private CallBackEvents {
public:
    // Initialises the instance: the telephony service, the callback form, the locations and
    // the modem table.
    LineDeck(TelephonyState& state, platform::runtime::Runtime& runtime, LineDeckDialogs& dialogs,
             LineDeckEvents& events);
    // Terminates it unless terminate() already did.
    ~LineDeck();
    LineDeck(const LineDeck&) = delete;
    LineDeck& operator=(const LineDeck&) = delete;

    // Closes the line and phone, shuts the service down and releases the callback target.
    void terminate();

    std::int32_t NumberOfModems() const;
    void OpenModem(std::int32_t modemID, bool openPhone, bool ownIncoming);
    void OpenPhone();
    std::int32_t ModemID() const;
    void Answer();
    void Hangup();
    QString CountryCode();
    QString AreaCode();
    QString MakeCall(const QString& countryCode, const QString& areaCode, const QString& number,
                     bool translateNumber);
    rDevState LocalPhone();
    void setLocalPhone(std::int32_t state);
    rDevState SpeakerPhone();
    void setSpeakerPhone(std::int32_t state);
    std::int32_t SpeakerVolume();
    void setSpeakerVolume(std::int32_t volume);
    std::int32_t MicGain();
    void setMicGain(std::int32_t gain);
    std::int32_t NumberOfLocations() const;
    std::int32_t CurrentLocationID() const;
    void setCurrentLocationID(std::int32_t index);
    QString GetLocationName(std::int32_t locationID) const;
    void ShowLocationDialog(std::int32_t hwndOwner);
    void ShowModemDialog(std::int32_t hwndOwner);
    void ShowPhoneDialog(std::int32_t hwndOwner);
    void About();
    std::int32_t GetModemCaps(std::int32_t modemID);
    QString GetModemName(std::int32_t modemID);

private:
    void ProbeModem(std::int32_t index);
    ModemInfo& modemRecord(std::int32_t index);
    void raiseError(std::int32_t number, const char* description);
    rDevState readHookSwitch(std::uint32_t device, std::int32_t errNumber, const char* description);
    // The speaker's volume or gain: a failed read gives 0 after its Error.
    using LevelRead = std::int32_t (*)(platform::telephony::HPhone, std::uint32_t, std::uint32_t&);
    using LevelWrite = std::int32_t (*)(platform::telephony::HPhone, std::uint32_t, std::uint32_t);
    std::int32_t readLevel(LevelRead read, std::int32_t errNumber, const char* description);
    void writeLevel(LevelWrite write, std::int32_t value, std::int32_t errNumber,
                    const char* description);
    void setHookSwitch(std::uint32_t device, std::int32_t state, std::int32_t errNumber,
                       const char* description);

    // The callback form's events.
    void CallBackMessage(std::int32_t mess, std::int32_t param) override;
    void CallBackError(std::int32_t errNumber, const QString& errDescription) override;
    void CallBackCallerID(const QString& number, const QString& name, std::int32_t flags) override;
    void CallBackString(const QString& mess, std::int32_t mType) override;
    void CallBackIdle() override;
    void CallBackHook(bool onHook) override;

    TelephonyState& state_;
    LineDeckDialogs& dialogs_;
    LineDeckEvents& events_;
    GoldSubs subs_;
    std::unique_ptr<CallBackForm> CallBackObject;
    std::unique_ptr<TelephonyCallbacks> callbacks_;
    platform::telephony::HLineApp ownLineApp_ = 0;
    platform::telephony::HPhoneApp ownPhoneApp_ = 0;
    bool terminated_ = false;
};

} // namespace voicemodem
