/*
 * Collects trace text in a single window that is built on first use and shared by all callers of
 * TraceLine. The line count belongs to the process, not to the window.
 */
#include "engine/frmPrinta.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QVBoxLayout>

namespace engine {

namespace {
constexpr std::int32_t MaxTraceLines = 100;
std::int32_t traceCount = 0;
} // namespace

frmPrinta::frmPrinta(QWidget* parent) : QWidget(parent), text1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmPrinta"));
    text1_->setObjectName(QStringLiteral("Text1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text1_);
}

QString frmPrinta::text() const {
    QString plain = text1_->toPlainText();
    // The text box hands back its lines separated by a bare LF.
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

frmPrinta& traceWindow() {
    // Lives until the process ends; the application takes its native window down at exit.
    static QPointer<frmPrinta> window;
    // QPointer turns null when the window is deleted, so the next call builds a new one.
    if (!window)
        window = new frmPrinta;
    return *window;
}

void TraceLine(const QString& text) {
    QPlainTextEdit* box = traceWindow().Text1();
    ++traceCount;
    if (traceCount > MaxTraceLines) {
        // The line that empties the box is itself uncounted, so 100 more join it before the next
        // clearing.
        traceCount = 0;
        box->clear();
    }
    QTextCursor cursor = box->textCursor();
    cursor.insertText(text + QStringLiteral("\r\n"));
    box->setTextCursor(cursor);
}

} // namespace engine
