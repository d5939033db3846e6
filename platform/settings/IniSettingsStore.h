#pragma once

#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsTable.h"

#include <cstdint>
#include <optional>
#include <vector>

struct stat;

namespace platform::settings {

// The production store: one INI-style UTF-8 file, rewritten whole and atomically when a save or
// a batch of them ends; lines of the file that it does not use are kept. A file that is there
// but cannot be read is never saved over: the store then reports StoreProblem::Unreadable,
// keeps what it read before (nothing, at the start), refuses to save, and reads the file again
// at the next access. Changes that did not reach the disk stay in memory and go with the next
// save that does. The secret key lives in a 0600 file beside the store, made on the first
// secret saved and never removed. Changes made to the file by another store are picked up
// before the next read or save.
class IniSettingsStore : public SettingsStore {
public:
    // $XDG_CONFIG_HOME/Pendrix/settings.ini
    static QString defaultPath();
    // The lock file that marks a running instance, beside the store's file.
    static QString instanceLockPath(const QString& storePath = defaultPath());

    explicit IniSettingsStore(QString path = defaultPath());

    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& fallback = QString()) const override;
    bool hasSetting(const QString& app, const QString& section, const QString& key) const override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;
    void DeleteSetting(const QString& app, const QString& section, const QString& key) override;
    void beginBatch() override;
    void endBatch() override;

    const QString& path() const { return path_; }
    QString keyPath() const;

protected:
    QByteArray secretKey(bool create) const override;

private:
    struct Change {
        QString app;
        QString section;
        QString key;
        std::optional<QString> value; // none: deleted
    };
    void apply(const Change& change) const;
    void change(Change change);
    void refresh() const;
    void flush();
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
    static FileStamp stampOf(const struct stat& info);

    QString path_;
    mutable SettingsTable table_;
    mutable FileStamp loaded_;
    mutable bool everLoaded_ = false;
    mutable bool unreadable_ = false;
    std::vector<Change> pending_; // applied to the table, not yet on disk
    int batchDepth_ = 0;
};

} // namespace platform::settings
