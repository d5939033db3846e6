/*
 * Implements the settings store over a SettingsTable that is never written out, so saves take
 * effect at once and the inherited batch calls do nothing. Protected secrets follow the base
 * class's usual path with the key held here.
 */
#include "platform/settings/testing/MemorySettingsStore.h"

#include "platform/settings/SecretBox.h"

namespace platform::settings {

QString MemorySettingsStore::GetSetting(const QString& app, const QString& section,
                                        const QString& key, const QString& fallback) const {
    return table_.value(app, section, key).value_or(fallback);
}

bool MemorySettingsStore::hasSetting(const QString& app, const QString& section,
                                     const QString& key) const {
    return table_.value(app, section, key).has_value();
}

void MemorySettingsStore::SaveSetting(const QString& app, const QString& section,
                                      const QString& key, const QString& value) {
    table_.setValue(app, section, key, value);
}

void MemorySettingsStore::DeleteSetting(const QString& app, const QString& section,
                                        const QString& key) {
    table_.remove(app, section, key);
}

QByteArray MemorySettingsStore::secretKey(bool create) const {
    // Made on the first save of a secret and then reused, so that values protected earlier still
    // open; a read before that gets the empty array.
    if (key_.isEmpty() && create)
        key_ = secretbox::newKey();
    return key_;
}

} // namespace platform::settings
