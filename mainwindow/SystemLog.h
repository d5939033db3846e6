#pragma once

#include "callsviewing/EngineViewerLog.h"
#include "engine/ActivityLog.h"
#include "mainwindow/SystemLinks.h"

namespace mainwindow {

// The activity log as the viewers and the phone write it: each message shows on the status line
// and reaches its log while "Record Activities" is ticked.
class SystemLog : private engine::StatusLineLink {
public:
    SystemLog(const platform::runtime::Clock& clock, const QString& appFolder,
              StatusMainWindowLink& view);

    callsviewing::ViewerLogLink& lines() { return lines_; }

private:
    void showStatus(const QString& text) override { view_.ShowMess(text); }

    engine::ActivityLog log_;
    StatusMainWindowLink& view_;
    callsviewing::EngineViewerLog lines_;
};

} // namespace mainwindow
