#pragma once

#include "engine/WorkerLinks.h"

#include <QString>
#include <cstdint>

namespace callsviewing {

// What the call controller reports to the main window as a call goes on.
class CallEvents {
public:
    virtual ~CallEvents() = default;
    // A touch-tone digit of the menu: the first character of the digit received.
    virtual void KeyPress(const QString& digit) = 0;
    // Call progress, for the status line and the phone log.
    virtual void Logging(const QString& text) = 0;
    // A short phone status text: rings, digits, speaker messages.
    virtual void ShowMess(const QString& text) = 0;
    // Every second of a running time-out: its tick count and its length.
    virtual void Counter(std::int16_t current, std::int16_t endPeriod) = 0;
};

// The call controller ObjVoice as the main window drives it.
class CallController : public engine::CallControllerLink {
public:
    static constexpr std::int32_t CallDialing = 1;
    static constexpr std::int32_t CallAccepted = 2;
    static constexpr std::int32_t CallVoice = 5;
    static constexpr std::int32_t CallPassword = 6;
    static constexpr std::int32_t CallPager = 7;
    static constexpr std::int32_t CallCommand = 8;
    static constexpr std::int32_t CallClosing = 9;
    static constexpr std::int32_t CallBusy = 10;
    static constexpr std::int32_t CallReinit = 11;

    // Where the controller reports a call's progress and digits; nullptr for nowhere.
    virtual void setEvents(CallEvents* events) = 0;
    virtual void setPhoneNum(const QString& number) = 0;
    virtual void setPPassword(const QString& password) = 0;
    // 9 closes the call once speech ends.
    virtual void setCallstatus(std::int32_t value) = 0;
    // Speaks the text count times into the call, purging what still plays.
    virtual void SpeechNow(std::int16_t count, const QString& text) = 0;
    // Opens the voice modem on a telephony line device: "Voice Modem", or "Modem Not Voice
    // Capable" when it opened nothing; throws common::RuntimeError on failure.
    virtual QString InitModem(std::int32_t lineDevice, bool answer) = 0;
    // The configuration dialog of the opened modem's line, owned by that window; nothing before
    // a modem is opened.
    virtual void ShowModemDialog(std::int32_t ownerWindow) = 0;
    virtual void UnloadAllObject() = 0;
};

} // namespace callsviewing
