#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace platform::ui {
class Dialogs;
}

// Helpers the forms share for the desktop's shell and the open-file dialog.
namespace mainwindow {

// Opens a file, folder or web address with the desktop's default application; above 32 means
// it was opened.
std::int32_t OpenDocument(const QString& path);
// Opens it as OpenDocument does; when nothing on the desktop can, a message box owned by owner
// names the file (or the web address) that could not be shown.
void OpenDocumentOrTell(platform::ui::Dialogs& dialogs, QWidget* owner, const QString& path);

// The open-file dialog. filter holds "description|pattern" pairs and comes back as the chosen
// pair (description, NUL, pattern); filterIndex counts from 1; owner nullptr means none.
// Returns True when a file was chosen; on cancel fileName, fileTitle and filter become "",
// flags 0 and filterIndex -1.
bool ShowOpenFileDialog(platform::ui::Dialogs& dialogs, QString& fileName, QString& fileTitle,
                        bool fileMustExist, bool allowMultiSelect, bool& readOnly,
                        bool hideReadOnly, QString& filter, std::int32_t& filterIndex,
                        const QString& initialFolder, const QString& dialogTitle,
                        const QString& defaultExtension, QWidget* owner, std::int32_t& flags);

} // namespace mainwindow
