#pragma once

#include <QString>
#include <cstdint>

namespace engine {

class cCheck;

// What the X10 window reaches above itself: the main window's run state and start button, the
// camera workers its sensors raise alarms on, the status line and the activity log's switch.
class X10MainWindowLink {
public:
    virtual ~X10MainWindowLink() = default;
    // Startnow: 1 while detecting, 2 once the program is closing.
    virtual std::int32_t Startnow() const = 0;
    // The main window's start button, pressed from an X10 remote.
    virtual void Start_Button_Click() = 0;
    // CameraWorkers(camera), camera from 0; nullptr for a number that names no worker. A sensor
    // raises its camera's alarm through the worker's raiseSensorAlarm.
    virtual cCheck* CameraWorker(int camera) const = 0;
    // The main window's status line.
    virtual void ShowMess(const QString& text) = 0;
    // The main window's "Record Activities" box: whether activity lines reach the log.
    virtual bool recordActivities() const = 0;
};

} // namespace engine
