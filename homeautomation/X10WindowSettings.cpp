#include "homeautomation/X10WindowSettings.h"

namespace homeautomation {

namespace {
using engine::SettingKey;
using engine::SettingType;

SettingKey position(const char* key, const char* fallback, std::int32_t last, const char* control) {
    SettingKey entry =
        SettingKey::of(QLatin1String(key), SettingType::Number, QLatin1String(fallback));
    entry.minimum = 0;
    entry.maximum = last;
    entry.control = QLatin1String(control);
    return entry;
}

std::vector<SettingKey> x10Keys() {
    SettingKey retry = position("RetryCon", "4", 99, "Txtretry");
    retry.minimum = 1;
    retry.maxLength = 2;
    retry.boxFallback = QStringLiteral("3");
    SettingKey wireless = SettingKey::of(QStringLiteral("ComSetting"), SettingType::TrueFalse,
                                         QStringLiteral("False"));
    wireless.control = QStringLiteral("Option2");
    SettingKey lostConnection = SettingKey::of(QStringLiteral("AlertLostConnection"),
                                               SettingType::Check, QStringLiteral("0"));
    lostConnection.control = QStringLiteral("Check1");
    // The order in which the window's unload writes them; the port is item 5 at first.
    return {
        position("ComPort", "4", 7, "ComCombo"),
        retry,
        position("HouseCode", "0", 15, "HouseCombo"),
        position("AppCode", "0", 15, "AppCombo"),
        wireless,
        lostConnection,
    };
}
} // namespace

X10WindowSettings::X10WindowSettings(QString app, QString section)
    : engine::SettingsRecord(x10Keys(), std::move(app), std::move(section)) {}

} // namespace homeautomation
