#pragma once

#include "engine/SettingsRecord.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QLineEdit;

namespace mainwindow {

// The range a numeric box falls back from when it loses the focus or is saved: an empty,
// non-numeric or out-of-range text becomes the fallback.
struct NumberRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    QString fallback;
};

// CheckNumberText that never fails: a text whose value does not even fit 32 bits is out of range.
QString checkedNumberText(const QString& text, const NumberRange& range);

// Which typed characters a box takes.
enum class KeyRule {
    AnyCharacter,
    Digits,    // backspace and "0"-"9"
    PagerCode, // backspace, "0"-"9", "#", "*" and ","
};

// Installs the typing rules of a text box: its key rule, and a maximum length that limits typing
// only (a text set by the program, such as a stored value, is kept whole). maxLength 0: none.
void installTyping(QLineEdit* box, KeyRule rule, int maxLength);

// A numeric box: digits only as typed, at most maxLength characters, and its range applied when
// it loses the focus. apply() applies the same rule, for a save.
class NumericBox : public QObject {
    Q_OBJECT
public:
    NumericBox(QLineEdit* box, int maxLength, NumberRange range);
    // The length and range of a record's key.
    NumericBox(QLineEdit* box, const engine::SettingKey& key);

    void apply();
    // Runs after the range check on losing the focus (a coupling with another box).
    void setAfterFocusCheck(std::function<void()> work) { afterFocusCheck_ = std::move(work); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    NumberRange range_;
    std::function<void()> afterFocusCheck_;
};

} // namespace mainwindow
