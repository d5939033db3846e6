#pragma once

#include "mainwindow/PhoneEvents.h"
#include "mainwindow/SystemLinks.h"

namespace mainwindow {

class CameraSystem;
class SystemLog;

// The calls: the call controller's events reach the phone status text, the phone log and
// camera 0's alarm boxes through here while the running system lives.
class CallSystem : private PhoneWindowLink {
public:
    CallSystem(CallController& voice, CallsMainWindowLink& view, SystemLog& log,
               CameraSystem& cameras);
    ~CallSystem() override;
    CallSystem(const CallSystem&) = delete;
    CallSystem& operator=(const CallSystem&) = delete;

private:
    // PhoneWindowLink
    void setPhoneStatusText(const QString& text) override { view_.setPhoneStatusText(text); }
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    AlarmBoxesLink* menuCamera() override;

    CallController& voice_;
    CallsMainWindowLink& view_;
    SystemLog& log_;
    CameraSystem& cameras_;
    PhoneEvents events_{voice_, *this};
};

} // namespace mainwindow
