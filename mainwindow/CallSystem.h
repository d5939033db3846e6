#pragma once

#include "mainwindow/PhoneEvents.h"
#include "mainwindow/SystemViews.h"

namespace mainwindow {

class CameraSystem;
class SystemLog;

// The calls: the call controller's events reach the phone status text, the phone log and
// camera 0's alarm boxes through here while the running system lives.
class CallSystem : private PhoneWindow {
public:
    CallSystem(CallController& voice, CallView& view, SystemLog& log, CameraSystem& cameras);
    ~CallSystem() override;
    CallSystem(const CallSystem&) = delete;
    CallSystem& operator=(const CallSystem&) = delete;

private:
    // PhoneWindow
    void setPhoneStatusText(const QString& text) override { view_.setPhoneStatusText(text); }
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    AlarmBoxes* menuCamera() override;

    CallController& voice_;
    CallView& view_;
    SystemLog& log_;
    CameraSystem& cameras_;
    PhoneEvents events_{voice_, *this};
};

} // namespace mainwindow
