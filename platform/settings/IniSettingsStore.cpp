#include "platform/settings/IniSettingsStore.h"

#include "common/RuntimeError.h"
#include "platform/settings/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings {

namespace {
constexpr int ErrPathFileAccess = 75;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

[[noreturn]] void failAccess(const QString& what) {
    throw common::RuntimeError(ErrPathFileAccess, what);
}
} // namespace

QString IniSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pendrix/settings.ini");
}

IniSettingsStore::IniSettingsStore(QString path) : path_(std::move(path)) {
    refresh();
}

QString IniSettingsStore::keyPath() const {
    const QFileInfo info(path_);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".key");
}

IniSettingsStore::FileStamp IniSettingsStore::currentStamp() const {
    struct stat info {};
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0)
        return FileStamp{};
    return FileStamp{
        true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void IniSettingsStore::refresh() const {
    const FileStamp stamp = currentStamp();
    if (everLoaded_ && stamp == loaded_)
        return;
    QFile file(path_);
    table_ =
        file.open(QIODevice::ReadOnly) ? SettingsTable::fromText(file.readAll()) : SettingsTable();
    loaded_ = stamp;
    everLoaded_ = true;
}

void IniSettingsStore::write() {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        failAccess(QStringLiteral("Cannot write the settings file"));
    const QByteArray text = table_.toText();
    if (file.write(text) != text.size() || !file.commit())
        failAccess(QStringLiteral("Cannot write the settings file"));
    loaded_ = currentStamp();
}

QString IniSettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                     const QString& fallback) const {
    refresh();
    return table_.value(app, section, key).value_or(fallback);
}

bool IniSettingsStore::hasSetting(const QString& app, const QString& section,
                                  const QString& key) const {
    refresh();
    return table_.value(app, section, key).has_value();
}

void IniSettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key,
                                   const QString& value) {
    refresh();
    table_.setValue(app, section, key, value);
    write();
}

void IniSettingsStore::DeleteSetting(const QString& app, const QString& section,
                                     const QString& key) {
    refresh();
    if (!table_.value(app, section, key))
        return;
    table_.remove(app, section, key);
    write();
}

QByteArray IniSettingsStore::secretKey(bool create) const {
    QFile existing(keyPath());
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.read(secretbox::KeySize + 1);
        if (key.size() == secretbox::KeySize)
            return key;
    }
    if (!create)
        return QByteArray();
    // A missing or damaged key is replaced; secrets sealed with a damaged key are lost anyway.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile::remove(keyPath());
    QFile file(keyPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        failAccess(QStringLiteral("Cannot create the secret key file"));
    file.setPermissions(OwnerOnly);
    const QByteArray key = secretbox::newKey();
    // The key must reach the disk before any secret sealed with it does.
    if (file.write(key) != key.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.remove();
        failAccess(QStringLiteral("Cannot create the secret key file"));
    }
    return key;
}

} // namespace platform::settings
