#pragma once

#include <QString>
#include <cstdint>

namespace engine {

// A camera's alarm settings as its settings form shows them now. The form keeps this value
// current as its controls change and the worker reads it at the moment it needs a value, so a
// change takes effect at the next read. Texts come as typed; they are converted where used.
struct AlarmSettings {
    QString alarmDelaySeconds;      // "Delay Alarm"
    QString pagerPauseSeconds;      // the pause before the pager code
    QString reAlarmSeconds;         // "Alarm again after"
    QString pagerCode;              // the code sent to the pager
    QString alarmSoundFile;         // the alarm sound wave file
    QString voiceMessage;           // spoken in the call of a motion alarm
    bool alarmSoundOn = false;      // "Alarm Sound"
    bool phoneCallOn = false;       // "Phone Call"
    bool recordImageOn = false;     // "Record Image"
    bool webServiceAlertOn = false; // post the alarm to the alert service
    bool x10ApplianceOn = false;    // "Turn on X10 Appliance Module"
    bool voiceCall = true;          // "Voice" (true) or "Pager"
};

// What a worker takes when detection starts; a later change in the form waits for the next start.
struct DetectionSettings {
    // Motion is seen while the level is at least this.
    std::int16_t SliderValue = 0;
    // Luminance difference above which a grid point counts as changed.
    std::int16_t MaxColorDiff = 0;
    // Milliseconds the level must stay up before motion is reported.
    std::int16_t iDuration = 0;
    // JPEG quality of pictures written to a file.
    std::int16_t iPicQuality = 0;
    // "Record Video" seconds, as typed at the start; no alarm records a clip.
    std::int32_t RecordLen = 0;
    bool lbcompareFirst = false;
    bool lbVideoDetect = false;
    // Draw date, time and camera name on the frame surface.
    bool lbDtimedate = false;
    // Whether the worker's activity lines reach the log.
    bool writelog = false;
};

} // namespace engine
