/*
 * Locates the telephony settings file and rewrites it through a temporary copy that is edited as
 * INI and then renamed over the original, so a failure before the rename leaves the original
 * alone.
 */
#include "platform/telephony/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>

namespace platform::telephony {

QString configFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Pendrix/telephony.ini");
}

bool updateConfigFile(const QString& path, const std::function<void(QSettings&)>& change) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The copy sits in the target's own directory because rename cannot cross file systems.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.telephony-XXXXXX.ini"));
    if (!copy.open())
        return false;
    if (info.exists()) {
        QFile original(path);
        if (!original.open(QIODevice::ReadOnly) || copy.write(original.readAll()) < 0)
            return false;
    }
    copy.close();
    {
        QSettings settings(copy.fileName(), QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return false;
        change(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so automatic removal is switched off; the
    // earlier returns leave it on and thereby delete the copy.
    copy.setAutoRemove(false);
    return true;
}

} // namespace platform::telephony
