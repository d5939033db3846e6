#include "mainwindow/SystemLog.h"

#include "engine/TraceLog.h"

namespace mainwindow {

SystemLog::SystemLog(const platform::runtime::Clock& clock, const QString& appFolder,
                     StatusView& view)
    : log_(clock, appFolder), view_(view) {}

void SystemLog::WriteActivityLog(const QString& category, const QString& message,
                                 const QString& logName) {
    log_.WriteActivityLog(category, message, logName, *this, view_.recordActivities());
}

void SystemLog::TraceLine(const QString& text) {
    engine::TraceLine(text);
}

} // namespace mainwindow
