#include "mainwindow/FormHelpers.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace mainwindow {

namespace {
// Shell results above 32 mean success.
constexpr std::int32_t ShellOpened = 33;
constexpr std::int32_t ShellNoAssociation = 31;
// Hook and template flags have no meaning here and are never passed on.
constexpr std::int32_t HookAndTemplateFlags = 32 | 64;

// The text of the chosen pair: description, NUL, pattern. Both "|" and ":" separate the parts.
QString chosenPair(const QString& filter, std::int32_t filterIndex) {
    // With "Sound:*.wav|All:*.*" and index 2, the parts are Sound, *.wav, All, *.*; first is 2, so
    // the result is All, NUL, *.*. A colon inside a description would split it too.
    QString separated = filter;
    separated.replace(QLatin1Char(':'), QLatin1Char('|'));
    const QStringList parts = separated.split(QLatin1Char('|'));
    const qsizetype first = 2 * (static_cast<qsizetype>(filterIndex) - 1);
    // The index counts from 1; zero, negative or too large gives an empty string.
    if (filterIndex < 1 || first >= parts.size())
        return QString();
    QString pair = parts.at(first);
    pair += QChar(0);
    if (first + 1 < parts.size())
        pair += parts.at(first + 1);
    return pair;
}
} // namespace

std::int32_t OpenDocument(const QString& path) {
    // Every failure gives the same code, whatever its cause, so callers can only tell success from
    // failure.
    return platform::ui::currentShell().open(platform::ui::shellTarget(path)) ? ShellOpened
                                                                              : ShellNoAssociation;
}

void OpenDocumentOrTell(platform::ui::Dialogs& dialogs, QWidget* owner, const QString& path) {
    if (OpenDocument(path) > 32)
        return;
    // A page's anchor is no part of its file.
    const QUrl target = platform::ui::shellTarget(path);
    const QString shown =
        target.isLocalFile() ? QDir::toNativeSeparators(target.toLocalFile()) : target.toString();
    dialogs.messageBox(owner, QStringLiteral("No program was found to show %1").arg(shown),
                       platform::ui::box::Exclamation, QStringLiteral("Tavix"));
}

bool ShowOpenFileDialog(platform::ui::Dialogs& dialogs, QString& fileName, QString& fileTitle,
                        bool fileMustExist, bool allowMultiSelect, bool& readOnly,
                        bool hideReadOnly, QString& filter, std::int32_t& filterIndex,
                        const QString& initialFolder, const QString& dialogTitle,
                        const QString& defaultExtension, QWidget* owner, std::int32_t& flags) {
    std::int32_t dialogFlags = 0;
    if (fileMustExist)
        dialogFlags += platform::ui::OpenFileMustExist;
    if (allowMultiSelect)
        dialogFlags += platform::ui::OpenAllowMultiSelect;
    if (readOnly)
        dialogFlags += platform::ui::OpenReadOnly;
    if (hideReadOnly)
        dialogFlags += platform::ui::OpenHideReadOnly;
    dialogFlags += flags & ~HookAndTemplateFlags;

    platform::ui::OpenFileRequest request;
    request.owner = owner;
    // Only the text before the first NUL is passed on as the starting name.
    request.fileName = fileName.section(QChar(0), 0, 0);
    request.filter = filter;
    // Separators change in the request's copy only; the caller's filter stays as it was for
    // chosenPair below.
    request.filter.replace(QLatin1Char(':'), QLatin1Char('|'));
    request.filterIndex = filterIndex;
    request.initialFolder = initialFolder;
    request.title = dialogTitle;
    request.defaultExtension = defaultExtension;
    request.flags = dialogFlags;

    const std::optional<platform::ui::OpenFileAnswer> answer = dialogs.openFile(request);
    // On cancel the caller loses its old name, title, filter and flags, and filterIndex becomes
    // -1; readOnly alone keeps its value.
    if (!answer) {
        fileName.clear();
        fileTitle.clear();
        filter.clear();
        flags = 0;
        filterIndex = -1;
        return false;
    }
    fileName = answer->path;
    fileTitle = QFileInfo(answer->path).fileName();
    flags = answer->flags;
    filterIndex = answer->filterIndex;
    // The full filter list is replaced by the chosen pair, so a caller must set filter again
    // before the next call.
    filter = chosenPair(filter, answer->filterIndex);
    readOnly = (answer->flags & platform::ui::OpenReadOnly) != 0;
    return true;
}

} // namespace mainwindow
