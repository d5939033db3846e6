/*
 * Turns a path or address into a URL and opens it through a replaceable shell. One global pointer
 * chooses between an installed shell and the built-in desktop one.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform::ui {

namespace {
DesktopShell desktopShell;
Shell* installedShell = nullptr;

bool isWebAddress(const QString& text) {
    // Only listed schemes count, so the drive letter in "C:\x" is not mistaken for one.
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp|mailto|file):"),
                                           QRegularExpression::CaseInsensitiveOption);
    return scheme.match(text).hasMatch();
}
} // namespace

QUrl shellTarget(const QString& pathOrAddress) {
    const QString text = pathOrAddress.trimmed();
    if (isWebAddress(text))
        return QUrl(text, QUrl::TolerantMode);
    // Without a scheme QUrl would read the host as a relative path.
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(pathOrAddress).absoluteFilePath());
}

bool DesktopShell::open(const QUrl& target) {
    return target.isValid() && QDesktopServices::openUrl(target);
}

Shell& currentShell() {
    return installedShell != nullptr ? *installedShell : desktopShell;
}

void setCurrentShell(Shell* shell) {
    // Only the pointer is kept: the shell must outlive its installation.
    installedShell = shell;
}

} // namespace platform::ui
