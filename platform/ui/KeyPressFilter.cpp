/*
 * Lets a handler inspect, replace or drop characters on their way into a line edit. A key press is
 * reduced to a code, the handler gets a changeable copy, and the two are compared afterwards. An
 * unchanged code lets the event go on to the box; otherwise the filter edits the box itself and
 * swallows the event.
 */
#include "platform/ui/KeyPressFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtDebug>
#include <exception>

namespace platform::ui {

namespace {
constexpr std::int16_t KeyBackspace = 8;

// The key code a key press types, or nothing for keys that edit, move or are shortcuts.
std::optional<std::int16_t> typedCode(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    // Tested before the text, because code 8 would fail the check for values below 32.
    if (key.key() == Qt::Key_Backspace)
        return KeyBackspace;
    const QString text = key.text();
    if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return std::nullopt;
    // Units above 32767 turn negative here; the char16_t cast at insertion restores them.
    return static_cast<std::int16_t>(text.at(0).unicode());
}
} // namespace

KeyPressFilter::KeyPressFilter(QLineEdit* box, KeyPressHandler handler)
    : QObject(box), box_(box), handler_(std::move(handler)) {}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::KeyPress || !handler_)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const std::optional<std::int16_t> typed = typedCode(key);
    if (!typed)
        return false;
    std::int16_t code = *typed;
    // A std::exception must not escape into Qt's event delivery; the key is then dropped.
    try {
        handler_(code);
    } catch (const std::exception& error) {
        qWarning() << "key press handler failed:" << error.what();
        return true;
    }
    if (code == *typed)
        return false;
    // Changing 97 to 65 inserts "A"; 0 skips the edit, yet the event is still consumed.
    if (code != 0) {
        if (code == KeyBackspace)
            box_->backspace();
        else
            box_->insert(QString(QChar(static_cast<char16_t>(code))));
    }
    return true;
}

KeyPressFilter* installKeyPressFilter(QLineEdit* box, KeyPressHandler handler) {
    auto* filter = new KeyPressFilter(box, std::move(handler));
    box->installEventFilter(filter);
    return filter;
}

} // namespace platform::ui
