#include "mainwindow/TextBoxRules.h"

#include "engine/SharedHelpers.h"
#include "platform/ui/KeyPressFilter.h"

#include <QEvent>
#include <QLineEdit>
#include <exception>

namespace mainwindow {

namespace {
constexpr std::int16_t KeyBackspace = 8;

void pagerCodeFilter(std::int16_t& keyAscii) {
    if (keyAscii == '#' || keyAscii == '*' || keyAscii == ',')
        return;
    engine::DigitKeyFilter(keyAscii);
}
} // namespace

QString checkedNumberText(const QString& text, const NumberRange& range) {
    // The fallback is a text (an access code may start with "0"), so the check is asked for a
    // number just below the range, which no valid text can be.
    const std::int32_t outside = range.minimum - 1;
    QString checked = text;
    try {
        const QString result =
            engine::CheckNumberText(checked, range.minimum, range.maximum, outside);
        return result == QString::number(outside) ? range.fallback : result;
    } catch (const std::exception&) {
        return range.fallback;
    }
}

void installTyping(QLineEdit* box, KeyRule rule, int maxLength) {
    platform::ui::installKeyPressFilter(box, [box, rule, maxLength](std::int16_t& keyAscii) {
        if (rule == KeyRule::Digits)
            engine::DigitKeyFilter(keyAscii);
        else if (rule == KeyRule::PagerCode)
            pagerCodeFilter(keyAscii);
        if (keyAscii == 0 || keyAscii == KeyBackspace || maxLength <= 0)
            return;
        const qsizetype kept = box->text().size() - box->selectedText().size();
        if (kept >= maxLength)
            keyAscii = 0;
    });
}

NumericBox::NumericBox(QLineEdit* box, int maxLength, NumberRange range)
    : QObject(box), box_(box), range_(range) {
    installTyping(box, KeyRule::Digits, maxLength);
    box->installEventFilter(this);
}

void NumericBox::apply() {
    box_->setText(checkedNumberText(box_->text(), range_));
}

bool NumericBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        try {
            apply();
            if (afterFocusCheck_)
                afterFocusCheck_();
        } catch (const std::exception&) {
            // A focus change never fails; the box keeps what it has.
        }
    }
    return false;
}

} // namespace mainwindow
