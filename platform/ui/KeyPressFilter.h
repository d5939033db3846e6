#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

namespace platform::ui {

// Receives the key code of a typed character and may change it; 0 drops the key.
using KeyPressHandler = std::function<void(std::int16_t& keyAscii)>;

// Hands each character typed into a text box to a handler as a key code (backspace as 8)
// before the box sees it. Editing keys (arrows, Delete, Home, End, Tab, Enter, Escape) and
// shortcuts with Ctrl, Alt or Meta pass untouched. A code changed to another character types
// that character instead.
class KeyPressFilter : public QObject {
    Q_OBJECT
public:
    KeyPressFilter(QLineEdit* box, KeyPressHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    KeyPressHandler handler_;
};

// Installs a filter on the box; the box owns it.
KeyPressFilter* installKeyPressFilter(QLineEdit* box, KeyPressHandler handler);

} // namespace platform::ui
