#include "mainwindow/TextBoxRules.h"

#include "common/ErrorGuards.h"
#include "engine/SharedHelpers.h"
#include "platform/ui/KeyPressFilter.h"

#include <QEvent>
#include <QLineEdit>
#include <QValidator>
#include <exception>

namespace mainwindow {

namespace {
constexpr std::int16_t KeyBackspace = 8;

void pagerCodeFilter(std::int16_t& keyAscii) {
    if (keyAscii == '#' || keyAscii == '*' || keyAscii == ',')
        return;
    engine::DigitKeyFilter(keyAscii);
}

void ruleFilter(KeyRule rule, std::int16_t& keyAscii) {
    if (rule == KeyRule::Digits)
        engine::DigitKeyFilter(keyAscii);
    else if (rule == KeyRule::PagerCode)
        pagerCodeFilter(keyAscii);
}

// The typing rules for what arrives without a key press (a paste, a drop): an edit is refused
// when what it puts in holds a character the key rule would not take, or when it makes the text
// longer than the maximum. A text set by the program is kept whole.
class EditRule : public QValidator {
public:
    EditRule(QLineEdit* box, KeyRule rule, int maxLength)
        : QValidator(box), rule_(rule), maxLength_(maxLength), before_(box->text()) {
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& text) { before_ = text; });
    }

    State validate(QString& input, int&) const override {
        if (maxLength_ > 0 && input.size() > maxLength_ && input.size() > before_.size())
            return Invalid;
        if (rule_ == KeyRule::AnyCharacter)
            return Acceptable;
        // What the edit put in lies between what it kept at the start and at the end.
        qsizetype kept = 0;
        while (kept < input.size() && kept < before_.size() && input[kept] == before_[kept])
            ++kept;
        qsizetype keptAtEnd = 0;
        while (keptAtEnd < input.size() - kept && keptAtEnd < before_.size() - kept &&
               input[input.size() - 1 - keptAtEnd] == before_[before_.size() - 1 - keptAtEnd])
            ++keptAtEnd;
        for (qsizetype i = kept; i < input.size() - keptAtEnd; ++i) {
            const char16_t c = input[i].unicode();
            const auto typed = static_cast<std::int16_t>(c < 0x80 ? c : 0);
            std::int16_t code = typed;
            ruleFilter(rule_, code);
            if (code == 0 || code != typed)
                return Invalid;
        }
        return Acceptable;
    }

private:
    KeyRule rule_;
    int maxLength_;
    QString before_;
};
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
    if (rule != KeyRule::AnyCharacter || maxLength > 0)
        box->setValidator(new EditRule(box, rule, maxLength));
    platform::ui::installKeyPressFilter(box, [box, rule, maxLength](std::int16_t& keyAscii) {
        ruleFilter(rule, keyAscii);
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

NumericBox::NumericBox(QLineEdit* box, const engine::SettingKey& key)
    : NumericBox(box, key.maxLength, {key.minimum, key.maximum, key.leaveFallback()}) {}

void NumericBox::apply() {
    box_->setText(checkedNumberText(box_->text(), range_));
}

bool NumericBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        // A focus change never fails; the box keeps what it has.
        common::skipOnError([&] {
            apply();
            if (afterFocusCheck_)
                afterFocusCheck_();
        });
    }
    return false;
}

} // namespace mainwindow
