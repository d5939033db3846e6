#include "mainwindow/SystemLog.h"

namespace mainwindow {

SystemLog::SystemLog(const platform::runtime::Clock& clock, const QString& appFolder,
                     StatusMainWindowLink& view)
    : log_(clock, appFolder), view_(view),
      lines_(log_, *this, [this] { return view_.recordActivities(); }) {}

} // namespace mainwindow
