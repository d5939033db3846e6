#include "mainwindow/CallSystem.h"

#include "mainwindow/CameraSystem.h"
#include "mainwindow/SystemLog.h"

namespace mainwindow {

CallSystem::CallSystem(CallController& voice, CallsMainWindowLink& view, SystemLog& log,
                       CameraSystem& cameras)
    : voice_(voice), view_(view), log_(log), cameras_(cameras) {
    voice_.setEvents(&events_);
}

CallSystem::~CallSystem() {
    voice_.setEvents(nullptr);
}

void CallSystem::WriteActivityLog(const QString& category, const QString& message,
                                  const QString& logName) {
    log_.lines().WriteActivityLog(category, message, logName);
}

AlarmBoxesLink* CallSystem::menuCamera() {
    return cameras_.cameraForm(0);
}

} // namespace mainwindow
