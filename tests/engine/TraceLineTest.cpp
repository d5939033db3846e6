#include "engine/frmPrinta.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

int lineCount() {
    return static_cast<int>(engine::traceWindow().text().count(QStringLiteral("\r\n")));
}

TEST(TraceLineTest, LinesFollowEachOtherAndTheBoxEmptiesAfterAHundred) {
    engine::frmPrinta& window = engine::traceWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Text1()->objectName(), "Text1");

    // Other tests may have traced already: go on until a line has emptied the box.
    int calls = 0;
    int before = 0;
    do {
        before = lineCount();
        engine::TraceLine(QStringLiteral("warm-up"));
        ASSERT_LE(++calls, 102);
        ASSERT_LE(lineCount(), 101);
    } while (!(before > 0 && lineCount() == 1));

    for (int i = 1; i <= 100; ++i)
        engine::TraceLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(lineCount(), 101);
    EXPECT_TRUE(window.text().endsWith(QStringLiteral("line 99\r\nline 100\r\n")));

    engine::TraceLine(QStringLiteral("alone"));
    EXPECT_EQ(window.text(), QStringLiteral("alone\r\n"));
    engine::TraceLine(QStringLiteral("next"));
    EXPECT_EQ(window.text(), QStringLiteral("alone\r\nnext\r\n"));
}

} // namespace
