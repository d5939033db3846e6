#pragma once

#include <QString>
#include <cstdint>

namespace callsviewing {

// The events of the voice-modem control as its host form passes them on.
class VoiceModemEvents {
public:
    virtual ~VoiceModemEvents() = default;
    virtual void CallerID(const QString& number, const QString& name, std::int32_t cidFlags) = 0;
    virtual void PhoneConnected(std::int32_t wavePlayID, std::int32_t waveRecordID) = 0;
    virtual void DigitReceived(const QString& digit) = 0;
    virtual void Disconnected() = 0;
    virtual void Error(std::int32_t errNumber, const QString& errDescription) = 0;
    virtual void IncomingCall(std::int32_t ringNumber) = 0;
};

// frmVoiceModem as the call controller drives it: the program's whole boundary with the
// voice-modem control. Members throw common::RuntimeError when the control cannot be created or
// rejects a call.
class VoiceModemHost {
public:
    virtual ~VoiceModemHost() = default;
    virtual void setEvents(VoiceModemEvents* events) = 0;
    virtual void ShowModemDialog(std::int32_t ownerWindow) = 0;
    virtual std::int16_t GetNumberOfModems() = 0;
    virtual QString GetModemName(std::int32_t modemID) = 0;
    // Unloads the control; harmless when nothing is loaded.
    virtual void KillMySelf() = 0;
    virtual void Hangup() = 0;
    // "Voice Modem" after opening a voice modem, "Modem Not Voice Capable" opening nothing.
    virtual QString InitModem(std::int32_t modemID, bool autoAnswer) = 0;
    // The text dialled or sent as tones; "Bad" when no modem is open.
    virtual QString MakeCall(const QString& number, bool translate) = 0;
    virtual void Answer() = 0;
};

inline const QString VoiceModemText = QStringLiteral("Voice Modem");
inline const QString NotVoiceCapableText = QStringLiteral("Modem Not Voice Capable");
inline const QString NoModemOpenText = QStringLiteral("Bad");

} // namespace callsviewing
