#pragma once

#include "engine/TraceLog.h"

#include <QWidget>

class QPlainTextEdit;

namespace mainwindow {

// The hidden trace window: one multi-line text box, Text1, showing the program's trace while the
// window exists. The program never shows it. While hidden the box is not laid out line by line:
// it takes the whole trace when shown or read.
class frmPrinta : public QWidget, private engine::TraceLog::Viewer {
    Q_OBJECT
public:
    explicit frmPrinta(engine::TraceLog& log, QWidget* parent = nullptr);
    ~frmPrinta() override;

    QPlainTextEdit* Text1() const;
    // The box's lines, each ended by CR LF.
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void traceCleared() override;
    void traceLineAdded(const QString& line) override;
    // Gives the box the trace's lines when it missed some.
    void catchUp() const;

    engine::TraceLog& log_;
    QPlainTextEdit* text1_; // Text1: the trace lines
    mutable bool behind_ = true;
};

} // namespace mainwindow
