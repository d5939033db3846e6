#include "callsviewing/EngineViewerLog.h"

#include "engine/TraceLog.h"

namespace callsviewing {

EngineViewerLog::EngineViewerLog(const engine::ActivityLog& log, engine::StatusLineLink& status,
                                 std::function<bool()> recording)
    : log_(log), status_(status), recording_(std::move(recording)) {}

void EngineViewerLog::WriteActivityLog(const QString& category, const QString& message,
                                       const QString& logName) {
    // An empty recording_ counts as not recording; calling it untested would throw.
    log_.WriteActivityLog(category, message, logName, status_, recording_ && recording_());
}

void EngineViewerLog::TraceLine(const QString& text) {
    engine::TraceLine(text);
}

} // namespace callsviewing
