#pragma once

#include <QString>
#include <cstdint>

namespace engine {

// A camera's alarm settings as its settings form shows them now. The form keeps this value
// current as its controls change and the worker reads it at the moment it needs a value, so a
// change takes effect at the next read. Texts come as typed; they are converted where used.
struct AlarmSettings {
    QString Text2;        // "Delay Alarm", seconds
    QString Text4;        // pager pause, seconds
    QString Text5;        // "Alarm again after", seconds
    QString Text6;        // pager code
    QString Text7;        // alarm sound file
    QString Text14;       // voice message of a motion alarm
    bool Check1 = false;  // "Alarm Sound"
    bool Check2 = false;  // "Phone Call"
    bool Check4 = false;  // "Record Image"
    bool Check6 = false;  // web-service alert
    bool Check16 = false; // "Turn on X10 Appliance Module"
    bool Option1 = true;  // "Voice" (true) or "Pager"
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
