#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace engine {

// The program's trace lines. The line that takes the count above 100 first empties the trace,
// so it never holds more than 101 lines. The trace window, when there is one, shows it.
class TraceLog {
public:
    static constexpr std::int32_t MaxTraceLines = 100;

    // What a viewer of the trace is told.
    class Viewer {
    public:
        virtual ~Viewer() = default;
        virtual void traceCleared() = 0;
        virtual void traceLineAdded(const QString& line) = 0;
    };

    void add(const QString& text);
    // The lines, each ended by CR LF.
    QString text() const;
    const QStringList& lines() const { return lines_; }
    // One viewer at a time; nullptr for none.
    void setViewer(Viewer* viewer) { viewer_ = viewer; }
    Viewer* viewer() const { return viewer_; }

private:
    QStringList lines_;
    std::int32_t count_ = 0;
    Viewer* viewer_ = nullptr;
};

// The one trace of the process.
TraceLog& traceLog();

// Adds the text as a line of the trace.
void TraceLine(const QString& text);

} // namespace engine
