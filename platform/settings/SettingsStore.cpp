#include "platform/settings/SettingsStore.h"

#include "platform/settings/SecretBox.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::settings {

QString SettingsStore::GetSecretSetting(const QString& app, const QString& section,
                                        const QString& key, const QString& fallback) const {
    if (!hasSetting(app, section, key))
        return fallback;
    const QString stored = GetSetting(app, section, key);
    if (!secretbox::isProtected(stored))
        return stored;
    return secretbox::unprotect(stored, secretKey(false)).value_or(fallback);
}

void SettingsStore::SaveSecretSetting(const QString& app, const QString& section,
                                      const QString& key, const QString& value) {
    SaveSetting(app, section, key, secretbox::protect(value, secretKey(true)));
}

QString appFolder() {
    QString folder = qEnvironmentVariable("TAVIX_APPFOLDER");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Tavix");
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform::settings
