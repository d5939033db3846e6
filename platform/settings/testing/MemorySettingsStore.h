#pragma once

#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsTable.h"

namespace platform::settings {

// A store kept in memory, for tests; its secret key lives only as long as the store.
class MemorySettingsStore : public SettingsStore {
public:
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& fallback = QString()) const override;
    bool hasSetting(const QString& app, const QString& section, const QString& key) const override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;
    void DeleteSetting(const QString& app, const QString& section, const QString& key) override;

protected:
    QByteArray secretKey(bool create) const override;

private:
    SettingsTable table_;
    mutable QByteArray key_;
};

} // namespace platform::settings
