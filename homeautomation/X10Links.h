#pragma once

#include <QString>
#include <cstdint>

// What the X10 protocol reaches in the X10 window and beyond. The window implements these views,
// so the protocol runs and is tested without it.
namespace homeautomation {

// List icons.
inline constexpr std::int16_t IconOff = 1;       // appliance off; new entry; send given up
inline constexpr std::int16_t IconOn = 2;        // appliance on; sensor quiet
inline constexpr std::int16_t IconTriggered = 3; // sensor triggered, blinking with 4
inline constexpr std::int16_t IconBlink = 4;

// The list item of one entry: its name, column 1 the unit, column 2 a sensor's camera number or
// an appliance's light value, and its small icon.
class EntryItem {
public:
    virtual ~EntryItem() = default;
    virtual QString text() const = 0;
    virtual QString subItem(int column) const = 0;
    virtual void setSubItem(int column, const QString& value) = 0;
    virtual std::int16_t smallIcon() const = 0;
    virtual void setSmallIcon(std::int16_t icon) = 0;
};

// The X10 window.
class SensorIOLink {
public:
    virtual ~SensorIOLink() = default;
    // A line of the category "X10" in "Sentiv.log", also shown in the status bar.
    virtual void WriteLog(const QString& message) = 0;
    // The status bar's text alone.
    virtual void showMessage(const QString& text) = 0;
    // The turn-all-on sequence's next step.
    virtual void NextSensor() = 0;
    // A click of the Next button, as a user's click would run it.
    virtual void NextButton_Click() = 0;
};

// The camera workers, for the alarm a sensor raises.
class CameraAlarmLink {
public:
    virtual ~CameraAlarmLink() = default;
    // The main window's run state is "detecting".
    virtual bool detecting() const = 0;
    // Worker index from 0 exists and is enabled.
    virtual bool isEnable(int worker) const = 0;
    // Hands the alert text to the worker and raises its sensor alarm.
    virtual void raiseSensorAlarm(int worker, const QString& text) = 0;
};

} // namespace homeautomation
