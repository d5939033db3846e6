#pragma once

#include "callsviewing/CallEvents.h"

#include <QString>

namespace mainwindow {

// The alarm-action boxes of a camera that the touch-tone menu switches.
enum class AlarmBox { AlarmSound, PhoneCall, Appliance, WebAlert };

// A camera's alarm-action boxes by value: 0 unticked, 1 ticked, 2 grey.
class AlarmBoxesLink {
public:
    virtual ~AlarmBoxesLink() = default;
    virtual int alarmBox(AlarmBox box) const = 0;
    virtual void setAlarmBox(AlarmBox box, int value) = 0;
};

// What the phone's side of the main window shows and switches.
class PhoneWindowLink {
public:
    virtual ~PhoneWindowLink() = default;
    // Bar, the phone status text.
    virtual void setPhoneStatusText(const QString& text) = 0;
    // Shows the message on the status line and, while activities are recorded, appends it to
    // "<logName>.log".
    virtual void WriteActivityLog(const QString& category, const QString& message,
                                  const QString& logName) = 0;
    // Camera 0's boxes; nullptr while no camera form is loaded.
    virtual AlarmBoxesLink* menuCamera() = 0;
};

// The main window as the call controller's listener: the phone status text, the phone log and
// the touch-tone menu that switches camera 0's alarm actions and says what it did.
class PhoneEvents : public callsviewing::CallEvents {
public:
    PhoneEvents(callsviewing::CallController& voice, PhoneWindowLink& window)
        : voice_(voice), window_(window) {}

    void KeyPress(const QString& digit) override;
    void Logging(const QString& text) override;
    void ShowMess(const QString& text) override { window_.setPhoneStatusText(text); }
    void Counter(std::int16_t current, std::int16_t endPeriod) override;

private:
    callsviewing::CallController& voice_;
    PhoneWindowLink& window_;
};

} // namespace mainwindow
