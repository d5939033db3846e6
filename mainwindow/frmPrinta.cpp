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
    log_.setViewer(this);
}

frmPrinta::~frmPrinta() {
    // Another viewer may have registered since, and that one must stay.
    if (log_.viewer() == this)
        log_.setViewer(nullptr);
}

QPlainTextEdit* frmPrinta::Text1() const {
    catchUp();
    return text1_;
}

QString frmPrinta::text() const {
    catchUp();
    QString plain = text1_->toPlainText();
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return plain;
}

void frmPrinta::showEvent(QShowEvent* event) {
    catchUp();
    QWidget::showEvent(event);
}

void frmPrinta::catchUp() const {
    if (!behind_)
        return;
    behind_ = false;
    text1_->clear();
    QTextCursor cursor = text1_->textCursor();
    cursor.insertText(log_.text());
    text1_->setTextCursor(cursor);
}

void frmPrinta::traceCleared() {
    if (isVisible())
        text1_->clear();
    else
        behind_ = true;
}

void frmPrinta::traceLineAdded(const QString& line) {
    if (!isVisible()) {
        behind_ = true;
        return;
    }
    if (behind_) {
        catchUp(); // the trace holds this line already
        return;
    }
    QTextCursor cursor = text1_->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line + QStringLiteral("\r\n"));
    text1_->setTextCursor(cursor);
}

} // namespace mainwindow
