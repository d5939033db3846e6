#pragma once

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

} // namespace callsviewing
