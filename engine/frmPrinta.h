#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QPlainTextEdit;

namespace engine {

// The hidden trace window: one multi-line text box, Text1, that TraceLine fills. The program
// never shows it.
class frmPrinta : public QWidget {
    Q_OBJECT
public:
    explicit frmPrinta(QWidget* parent = nullptr);

    QPlainTextEdit* Text1() const { return text1_; }
    // The box's lines, each ended by CR LF.
    QString text() const;

private:
    QPlainTextEdit* text1_;
};

// The one trace window of the process, made on first use.
frmPrinta& traceWindow();

// Adds the text as a line of the trace window. The line that takes the count above 100 first
// empties the box, so it never holds more than 101 lines.
void TraceLine(const QString& text);

} // namespace engine
