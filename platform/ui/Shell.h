#pragma once

#include <QString>
#include <QUrl>

namespace platform::ui {

// Opens files, folders and web addresses with the desktop's default application.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const QUrl& target) = 0;
};

// A web address (http, https, ftp, mailto, file, or a text starting "www.") as itself; anything
// else as a local file or folder, relative names against the current folder.
QUrl shellTarget(const QString& pathOrAddress);

class DesktopShell : public Shell {
public:
    bool open(const QUrl& target) override;
};

// The shell the program's helpers use: the desktop's unless another was installed.
Shell& currentShell();
// Installs a shell (nullptr goes back to the desktop's); the caller keeps ownership.
void setCurrentShell(Shell* shell);

} // namespace platform::ui
