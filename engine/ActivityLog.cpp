#include "engine/ActivityLog.h"

#include <QFile>

namespace engine {

ActivityLog::ActivityLog(const platform::runtime::Clock& clock, QString appFolder)
    : clock_(clock), appFolder_(std::move(appFolder)) {}

QString ActivityLog::lineText(const QDateTime& when, const QString& category,
                              const QString& message) {
    const QTime time = when.time();
    const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
    const QString stamp = midnight ? when.date().toString(QStringLiteral("yyyy-MM-dd"))
                                   : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The three texts are substituted in a single arg call, so a "%1" inside a message is written
    // as it stands and not replaced.
    return QStringLiteral("#%1#,\"%2\",\"%3\"\r\n").arg(stamp, category, message);
}

QString ActivityLog::logPath(const QString& logName) const {
    return appFolder_ + QLatin1Char('/') + logName + QStringLiteral(".log");
}

void ActivityLog::WriteActivityLog(const QString& category, const QString& message,
                                   const QString& logName, StatusLineLink& status,
                                   bool recording) const {
    status.showStatus(message);
    if (!recording)
        return;
    QFile file(logPath(logName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(lineText(clock_.localDateTime(), category, message).toUtf8());
    // QFile closes on destruction on every way out; a failed write is ignored like a failed open.
}

} // namespace engine
