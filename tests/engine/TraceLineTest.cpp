/*
 * Checks that trace lines are appended in order, each ending in CR LF, and that a line arriving
 * when 101 are held empties the trace first. The log is shared by the whole process, so the test
 * brings it to a known state before it counts.
 */
#include "engine/TraceLog.h"

#include <gtest/gtest.h>

// Stays in the global namespace, where googletest finds it for QString through argument-dependent
// lookup.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

int lineCount(const engine::TraceLog& log) {
    return static_cast<int>(log.text().count(QStringLiteral("\r\n")));
}

TEST(TraceLineTest, LinesFollowEachOtherAndTheTraceEmptiesAfterAHundred) {
    engine::TraceLog& log = engine::traceLog();
    // Other tests may have traced already: go on until a line has emptied the trace.
    int calls = 0;
    int before = 0;
    do {
        before = lineCount(log);
        engine::TraceLine(QStringLiteral("warm-up"));
        // From an empty trace, 101 calls fill it and call 102 empties it, so a longer run means it
        // never empties.
        ASSERT_LE(++calls, 102);
        // The condition on before tells a line that emptied the trace from the first line in an
        // empty one; both leave a count of 1.
        ASSERT_LE(lineCount(log), 101);
    } while (!(before > 0 && lineCount(log) == 1));

    for (int i = 1; i <= 100; ++i)
        engine::TraceLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(lineCount(log), 101);
    EXPECT_TRUE(log.text().endsWith(QStringLiteral("line 99\r\nline 100\r\n")));

    engine::TraceLine(QStringLiteral("alone"));
    EXPECT_EQ(log.text(), QStringLiteral("alone\r\n"));
    engine::TraceLine(QStringLiteral("next"));
    EXPECT_EQ(log.text(), QStringLiteral("alone\r\nnext\r\n"));
}

} // namespace
