#pragma once

#include "engine/TraceLog.h"

#include <QWidget>

class QPlainTextEdit;

namespace mainwindow {

// The hidden trace window: one multi-line text box, Text1, showing the program's trace while the
// window exists. The program never shows it.
class frmPrinta : public QWidget, private engine::TraceLog::Viewer {
    Q_OBJECT
public:
    explicit frmPrinta(engine::TraceLog& log, QWidget* parent = nullptr);
    ~frmPrinta() override;

    QPlainTextEdit* Text1() const { return text1_; }
    // The box's lines, each ended by CR LF.
    QString text() const;

private:
    void traceCleared() override;
    void traceLineAdded(const QString& line) override;

    engine::TraceLog& log_;
    QPlainTextEdit* text1_;
};

} // namespace mainwindow
