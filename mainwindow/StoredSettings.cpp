#include "mainwindow/StoredSettings.h"

#include "common/Conversions.h"
#include "platform/settings/SettingsStore.h"

#include <exception>

namespace mainwindow {

QString StoredSettings::get(const QString& key, const QString& fallback) const {
    return store_.GetSetting(SettingsApp, SettingsSection, key, fallback);
}

void StoredSettings::save(const QString& key, const QString& value) {
    store_.SaveSetting(SettingsApp, SettingsSection, key, value);
}

// With -1 as fallback, "7" gives 7 and "abc" stops at IsNumeric and gives -1. "70000" is numeric
// but overflows, so the catch gives -1.
std::int16_t storedInt16(const QString& text, std::int16_t fallback) {
    if (!common::IsNumeric(text))
        return fallback;
    try {
        return common::toInt16(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The text "70000", too large for storedInt16, gives 70000 here.
std::int32_t storedInt32(const QString& text, std::int32_t fallback) {
    if (!common::IsNumeric(text))
        return fallback;
    try {
        return common::toInt32(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace mainwindow
