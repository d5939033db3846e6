#pragma once

#include "callsviewing/RemoteViewerLinks.h"
#include "engine/ActivityLog.h"

#include <functional>

namespace callsviewing {

// The connections' log lines through the program's activity log and trace window.
class EngineViewerLog : public ViewerLogLink {
public:
    // recording tells whether "Record Activities" is ticked at the time of each line.
    EngineViewerLog(const engine::ActivityLog& log, engine::StatusLineLink& status,
                    std::function<bool()> recording);

    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override;
    void TraceLine(const QString& text) override;

private:
    const engine::ActivityLog& log_;
    engine::StatusLineLink& status_;
    std::function<bool()> recording_;
};

} // namespace callsviewing
