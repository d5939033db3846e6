#include "mainwindow/frmPrinta.h"

#include <QPlainTextEdit>
#include <QTextDocument>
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

// Hidden, the box is left alone until it is shown or read; shown, it follows every line and
// the emptying after 100 lines as they happen.
TEST(frmPrintaTest, LaysTheTraceOutOnlyWhileShown) {
    engine::TraceLog log;
    mainwindow::frmPrinta window(log);
    const auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(box, nullptr);
    for (int i = 1; i <= 50; ++i)
        log.add(QStringLiteral("hidden %1").arg(i));
    EXPECT_TRUE(box->document()->isEmpty());
    window.show();
    EXPECT_EQ(box->document()->blockCount(), 51); // 50 lines and the empty one after them
    for (int i = 51; i <= 100; ++i) {
        log.add(QStringLiteral("shown %1").arg(i));
        ASSERT_EQ(box->document()->blockCount(), i + 1);
    }
    EXPECT_EQ(window.text(), log.text());
    log.add(QStringLiteral("after the emptying"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("after the emptying\n"));
    window.hide();
    log.add(QStringLiteral("while hidden"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("after the emptying\n"));
    EXPECT_EQ(window.text(), QStringLiteral("after the emptying\r\nwhile hidden\r\n"));
}

} // namespace
