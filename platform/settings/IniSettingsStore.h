#pragma once

#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsTable.h"

#include <cstdint>

namespace platform::settings {

// The production store: one INI-style UTF-8 file, rewritten whole and atomically on every save.
// The secret key lives in a 0600 file beside it, made on the first secret saved. Changes made to
// the file by another store are picked up before the next read or save.
class IniSettingsStore : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Pendrix/settings.ini
    static QString defaultPath();

    explicit IniSettingsStore(QString path = defaultPath());

    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& fallback = QString()) const override;
    bool hasSetting(const QString& app, const QString& section, const QString& key) const override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;
    void DeleteSetting(const QString& app, const QString& section, const QString& key) override;

    const QString& path() const { return path_; }
    QString keyPath() const;

protected:
    QByteArray secretKey(bool create) const override;

private:
    void refresh() const;
    void write();

    // What identifies one version of the file: every save makes a new file in its place.
    struct FileStamp {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp currentStamp() const;

    QString path_;
    mutable SettingsTable table_;
    mutable FileStamp loaded_;
    mutable bool everLoaded_ = false;
};

} // namespace platform::settings
