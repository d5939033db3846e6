/*
 * Keeps the trace in memory and tells the attached viewer of each emptying and each new line.
 */
#include "engine/TraceLog.h"

namespace engine {

void TraceLog::add(const QString& text) {
    ++count_;
    if (count_ > MaxTraceLines) {
        // The line appended below goes uncounted, so the first round holds 100 lines, later ones
        // 101.
        count_ = 0;
        lines_.clear();
        if (viewer_)
            viewer_->traceCleared();
    }
    lines_.append(text);
    if (viewer_)
        viewer_->traceLineAdded(text);
}

QString TraceLog::text() const {
    QString all;
    for (const QString& line : lines_)
        all += line + QStringLiteral("\r\n");
    return all;
}

TraceLog& traceLog() {
    static TraceLog log;
    return log;
}

void TraceLine(const QString& text) {
    traceLog().add(text);
}

} // namespace engine
