#include "mainwindow/PortBox.h"

#include "mainwindow/TextBoxRules.h"

#include <QEvent>
#include <QLineEdit>

namespace mainwindow {

namespace {
constexpr int PortDigits = 5;
}

PortBox::PortBox(QLineEdit* box, std::int32_t minimum, std::int32_t maximum, QString fallback,
                 std::function<void(const QString&)> tell)
    : QObject(box), box_(box), minimum_(minimum), maximum_(maximum), fallback_(std::move(fallback)),
      tell_(std::move(tell)) {
    installTyping(box_, KeyRule::Digits, PortDigits);
    box_->installEventFilter(this);
    // What the program puts in the box is the port to go back to; what the user types is not
    // until it has been checked.
    connect(box_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!box_->isModified() && isPort(text))
            previous_ = text;
    });
}

bool PortBox::isPort(const QString& text) const {
    if (text.isEmpty() || text.size() > PortDigits)
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    const int value = text.toInt();
    return value >= minimum_ && value <= maximum_;
}

void PortBox::apply() {
    const QString text = box_->text();
    if (!isPort(text)) {
        const QString kept = isPort(previous_) ? previous_ : fallback_;
        // Short enough for a status line.
        if (tell_)
            tell_(QStringLiteral("Ports are %1-%2: %3 kept").arg(minimum_).arg(maximum_).arg(kept));
        box_->setText(kept);
    }
    previous_ = box_->text();
    box_->setModified(false);
    if (afterCheck_)
        afterCheck_();
}

bool PortBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::FocusIn && isPort(box_->text()))
            previous_ = box_->text();
        else if (event->type() == QEvent::FocusOut)
            apply();
    }
    return false;
}

} // namespace mainwindow
