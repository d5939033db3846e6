/*
 * Mirrors the trace log in a text box. The constructor first copies the lines the log already
 * holds and then registers as its viewer, so later lines and clearing arrive through the two
 * overrides.
 */
#include "mainwindow/frmPrinta.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace mainwindow {

frmPrinta::frmPrinta(engine::TraceLog& log, QWidget* parent)
    : QWidget(parent), log_(log), text1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmPrinta"));
    text1_->setObjectName(QStringLiteral("Text1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text1_);
    for (const QString& line : log_.lines())
        traceLineAdded(line);
    log_.setViewer(this);
}

frmPrinta::~frmPrinta() {
    // Another viewer may have registered since, and that one must stay.
    if (log_.viewer() == this)
        log_.setViewer(nullptr);
}

QString frmPrinta::text() const {
    QString plain = text1_->toPlainText();
    // QPlainTextEdit separates lines with a bare LF.
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

void frmPrinta::traceCleared() {
    text1_->clear();
}

void frmPrinta::traceLineAdded(const QString& line) {
    QTextCursor cursor = text1_->textCursor();
    // The text goes to the end even if the caret was moved.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QStringLiteral("\r\n"));
    text1_->setTextCursor(cursor);
}

} // namespace mainwindow
