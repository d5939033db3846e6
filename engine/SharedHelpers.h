#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace platform::ui {
class Dialogs;
}

namespace engine {

// Key filter of numeric text boxes: backspace and the digits pass, every other key code becomes
// 0 (dropped).
void DigitKeyFilter(std::int16_t& keyAscii);

// Range check of a numeric text box when it loses the focus; the result becomes the box's text.
// The text comes back unchanged when its value (as a 32-bit integer, halves to even) lies within
// minimum..maximum, else the default. A text longer than 8 characters is cut to 8 in the
// caller's variable. Throws common::RuntimeError when the numeric text does not fit 32 bits.
QString CheckNumberText(QString& text, std::int32_t minimum, std::int32_t maximum,
                        std::int32_t fallback);

// Opens a file, folder or web address with the desktop's default application; above 32 means
// it was opened.
std::int32_t OpenDocument(const QString& path);

// The open-file dialog. filter holds "description|pattern" pairs and comes back as the chosen
// pair (description, NUL, pattern); filterIndex counts from 1; owner nullptr means none.
// Returns True when a file was chosen; on cancel fileName, fileTitle and filter become "",
// flags 0 and filterIndex -1.
bool ShowOpenFileDialog(platform::ui::Dialogs& dialogs, QString& fileName, QString& fileTitle,
                        bool fileMustExist, bool allowMultiSelect, bool& readOnly,
                        bool hideReadOnly, QString& filter, std::int32_t& filterIndex,
                        const QString& initialFolder, const QString& dialogTitle,
                        const QString& defaultExtension, QWidget* owner, std::int32_t& flags);

} // namespace engine
