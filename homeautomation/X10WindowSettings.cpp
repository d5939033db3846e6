#include "homeautomation/X10WindowSettings.h"

namespace homeautomation {

namespace {
using engine::SettingKey;
using engine::SettingType;

SettingKey position(const QString& key, const char* fallback, std::int32_t last,
                    const char* control) {
    SettingKey entry = SettingKey::of(key, SettingType::Number, QLatin1String(fallback));
    entry.minimum = 0;
    entry.maximum = last;
    entry.control = QLatin1String(control);
    return entry;
}

} // namespace

// The stored keys, in the key table below.
const QString X10WindowSettings::SensorHouse = QStringLiteral("HouseCode");
const QString X10WindowSettings::ApplianceHouse = QStringLiteral("AppCode");
const QString X10WindowSettings::ComPort = QStringLiteral("ComPort");
const QString X10WindowSettings::Retry = QStringLiteral("RetryCon");
const QString X10WindowSettings::Wireless = QStringLiteral("ComSetting");
const QString X10WindowSettings::LostConnectionAlert = QStringLiteral("AlertLostConnection");

std::vector<SettingKey> X10WindowSettings::keyTable() {
    SettingKey retry = position(Retry, "4", 99, "Txtretry");
    retry.minimum = 1;
    retry.maxLength = 2;
    retry.boxFallback = QStringLiteral("3");
    SettingKey wireless = SettingKey::of(Wireless, SettingType::TrueFalse, QStringLiteral("False"));
    wireless.control = QStringLiteral("Option2");
    SettingKey lostConnection =
        SettingKey::of(LostConnectionAlert, SettingType::Check, QStringLiteral("0"));
    lostConnection.control = QStringLiteral("Check1");
    // The order in which the window's unload writes them; the port is item 5 at first.
    return {
        position(ComPort, "4", 7, "ComCombo"),
        retry,
        position(SensorHouse, "0", 15, "HouseCombo"),
        position(ApplianceHouse, "0", 15, "AppCombo"),
        wireless,
        lostConnection,
    };
}

X10WindowSettings::X10WindowSettings(QString app, QString section)
    : engine::SettingsRecord(keyTable(), std::move(app), std::move(section)) {}

} // namespace homeautomation
