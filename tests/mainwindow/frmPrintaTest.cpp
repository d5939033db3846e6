#include "mainwindow/frmPrinta.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The window shows what was traced before it existed, follows every line and the emptying,
// and lets go of the trace when it goes.
TEST(frmPrintaTest, ShowsTheTraceWhileItExists) {
    engine::TraceLog log;
    log.add(QStringLiteral("before"));
    {
        mainwindow::frmPrinta window(log);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.Text1()->objectName(), "Text1");
        EXPECT_EQ(window.text(), QStringLiteral("before\r\n"));
        for (int i = 2; i <= 100; ++i)
            log.add(QStringLiteral("line %1").arg(i));
        EXPECT_EQ(window.text(), log.text());
        log.add(QStringLiteral("alone"));
        EXPECT_EQ(window.text(), QStringLiteral("alone\r\n"));
        log.add(QStringLiteral("next"));
        EXPECT_EQ(window.text(), QStringLiteral("alone\r\nnext\r\n"));
    }
    EXPECT_EQ(log.viewer(), nullptr);
    log.add(QStringLiteral("after")); // no window to tell
    EXPECT_EQ(log.text(), QStringLiteral("alone\r\nnext\r\nafter\r\n"));
}

} // namespace
