#pragma once

#include "callsviewing/RemoteViewerSeams.h"
#include "engine/ActivityLog.h"
#include "mainwindow/SystemViews.h"

namespace mainwindow {

// The activity log and the trace as the viewers and the phone write them: each message shows on
// the status line and reaches its log while "Record Activities" is ticked.
class SystemLog : public callsviewing::ViewerLog, public engine::StatusDisplay {
public:
    SystemLog(const platform::runtime::Clock& clock, const QString& appFolder, StatusView& view);

    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    void TraceLine(const QString& text) override;
    void showStatus(const QString& text) override { view_.ShowMess(text); }

private:
    engine::ActivityLog log_;
    StatusView& view_;
};

} // namespace mainwindow
