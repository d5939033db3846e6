#pragma once

#include "engine/DetectionSettings.h"
#include "engine/SettingsRecord.h"

#include <array>
#include <cstdint>

namespace engine {

// CameraSettings: the settings record of one camera, its keys ending in the camera number. The
// settings form shows it and writes every change back at once; the worker and the main loop
// read it here.
class CameraSettings : public SettingsRecord {
public:
    // The schedule rows' keys: week days, Saturday, Sunday.
    static const std::array<QString, 3> ScheduleKeys;
    // The keys the first-run wizard writes for camera 0: "Alarm again after" and "Phone Call".
    static const QString ReAlarm;
    static const QString PhoneCall;
    // The form's title, and the voice-or-pager choice of its two option buttons.
    static const QString CameraName;
    static const QString PagerCall;

    CameraSettings(std::int16_t camIndex, QString app, QString section);

    std::int16_t camIndex() const { return camIndex_; }
    // Kept current as the values change.
    const AlarmSettings& alarmSettings() const { return alarm_; }
    QString reAlarmSeconds() const { return value(ReAlarm); }
    void setReAlarmSeconds(const QString& seconds) { setValue(ReAlarm, seconds); }
    bool phoneCallOn() const { return checked(PhoneCall); }
    void setPhoneCallOn(bool on) { setChecked(PhoneCall, on); }
    // "Pager" rather than "Voice".
    bool pagerCall() const { return checked(PagerCall); }
    // Each numeric value falling back as its box would on losing the focus. The activity-log
    // switch is the main window's, left False here.
    DetectionSettings detectionSettings() const;
    // A numeric value as its box would leave it: one outside its limits gives the box's fallback.
    std::int32_t boxNumber(const QString& key) const;
    bool scheduleSlotActive(int row, int slot) const;

private:
    void refreshAlarmSettings();

    std::int16_t camIndex_;
    AlarmSettings alarm_;
};

} // namespace engine
