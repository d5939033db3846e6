#pragma once

#include "platform/runtime/Runtime.h"

#include <QDateTime>
#include <QString>

namespace engine {

// Where a window shows its latest activity message (a status label or bar).
class StatusLineLink {
public:
    virtual ~StatusLineLink() = default;
    virtual void showStatus(const QString& text) = 0;
};

// Writes activity lines to "<log name>.log" in the program folder.
class ActivityLog {
public:
    ActivityLog(const platform::runtime::Clock& clock, QString appFolder);

    // Shows the message on the caller's status display; then, when recording, appends one line
    // with the local date and time, the category and the message. A log that cannot be opened or
    // written is skipped silently.
    void WriteActivityLog(const QString& category, const QString& message, const QString& logName,
                          StatusLineLink& status, bool recording) const;

    // One log line with its CR LF: #2024-05-01 13:45:10#,"Video1","message" (the time part is
    // left out at exactly midnight). Quotes inside the texts are written unchanged.
    static QString lineText(const QDateTime& when, const QString& category, const QString& message);

    QString logPath(const QString& logName) const;

private:
    const platform::runtime::Clock& clock_;
    QString appFolder_;
};

} // namespace engine
