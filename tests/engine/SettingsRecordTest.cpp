/*
 * Checks how SettingsRecord filters, changes and stores values. SettingsRecord::accepted turns a
 * stored string into the form that is kept, or into nothing when the key's type or range refuses
 * it. The second test follows values from the setters through the change listener and save into a
 * memory store.
 */
#include "engine/SettingsRecord.h"

#include "platform/settings/testing/MemorySettingsStore.h"

#include <QStringList>
#include <gtest/gtest.h>

using engine::SettingKey;
using engine::SettingsRecord;
using engine::SettingType;

namespace {

// Passing 0 for both limits leaves a Number key without a range, as the "0042" case shows.
SettingKey limited(SettingType type, const char* fallback, std::int32_t minimum,
                   std::int32_t maximum) {
    SettingKey key = SettingKey::of(QStringLiteral("key"), type, QLatin1String(fallback));
    key.minimum = minimum;
    key.maximum = maximum;
    return key;
}

// What each kind of key takes from the store, and how it keeps it.
TEST(SettingsRecordTest, WhatEachKindOfKeyTakes) {
    // The cases refer to these keys instead of copying them, so the keys have to outlive the
    // table.
    const SettingKey text = SettingKey::of(QStringLiteral("key"), SettingType::Text, "");
    const SettingKey number = limited(SettingType::Number, "2", 2, 1000);
    const SettingKey anyNumber = limited(SettingType::Number, "", 0, 0);
    const SettingKey check = limited(SettingType::Check, "0", 0, 0);
    const SettingKey word = limited(SettingType::TrueFalse, "False", 0, 0);
    const SettingKey index = limited(SettingType::ListIndex, "-1", 0, 4);
    const SettingKey day = limited(SettingType::Slots, "", 0, 0);
    struct Case {
        const SettingKey& key;
        QString stored;
        std::optional<QString> taken;
    };
    // Both ends of a range belong to it: 2 and 1000 pass, 1 and 1001 do not. Numbers keep their
    // spelling ("0042"), while checks and words are brought to one form, so -1 becomes "1" or
    // "True". A list index of -1 passes although the minimum is 0. Slots need exactly 144
    // characters, and a "2" among them spoils the whole string.
    const Case cases[] = {
        {text, "any \"text\", kept", "any \"text\", kept"},
        {number, "1000", "1000"},
        {number, "2", "2"},
        {number, "1", std::nullopt},
        {number, "1001", std::nullopt},
        {number, "", std::nullopt},
        {number, "12x", std::nullopt},
        {anyNumber, "0042", "0042"},
        {anyNumber, "99999999999", std::nullopt},
        {check, "1", "1"},
        {check, "-1", "1"},
        {check, "0", "0"},
        {check, "yes", std::nullopt},
        {check, "70000", std::nullopt},
        {word, "True", "True"},
        {word, "false", "False"},
        {word, "-1", "True"},
        {word, "maybe", std::nullopt},
        {index, "-1", "-1"},
        {index, "4", "4"},
        {index, "5", std::nullopt},
        {index, "-2", std::nullopt},
        {day, QString(144, '1'), QString(144, '1')},
        {day, QString(143, '1'), std::nullopt},
        {day, QString(143, '1') + "2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // An empty optional means refused, which differs from an accepted empty string.
        EXPECT_EQ(SettingsRecord::accepted(c.key, c.stored), c.taken);
    }
}

// A listener hears each change once, and nothing when a value is set to what it was.
TEST(SettingsRecordTest, ListenersHearRealChangesOnly) {
    SettingsRecord record({SettingKey::of(QStringLiteral("a"), SettingType::Text, "x"),
                           limited(SettingType::Check, "0", 0, 0)},
                          QStringLiteral("App"), QStringLiteral("section"), QStringLiteral("3"));
    QStringList heard;
    record.setChangeListener([&](const QString& key) { heard << key; });
    // "x" is what the key started with, so nothing may be heard from this call.
    record.setValue(QStringLiteral("A"), QStringLiteral("x"));
    record.setValue(QStringLiteral("a"), QStringLiteral("y"));
    record.setChecked(QStringLiteral("key"), true);
    // The box is already checked, so only the call before this one is heard.
    record.setChecked(QStringLiteral("key"), true);
    EXPECT_EQ(heard, QStringList({"a", "key"}));

    platform::settings::MemorySettingsStore store;
    record.save(store);
    // The record's last argument, "3", is appended to each key on saving, so "a" is stored as
    // "a3".
    EXPECT_EQ(store.GetSetting("App", "section", "a3"), "y");
    EXPECT_EQ(store.GetSetting("App", "section", "key3"), "1");
}

} // namespace
