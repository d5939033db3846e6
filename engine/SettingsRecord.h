#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::settings {
class SettingsStore;
}

namespace engine {

// How a stored value is written and what it may hold.
enum class SettingType {
    Text,      // any text, kept as it is
    Number,    // decimal text within the key's limits
    Check,     // "0" or "1"
    TrueFalse, // "True" or "False"; a number reads as nonzero-is-true
    ListIndex, // a list position in decimal, -1 for none
    Slots,     // one "0" or "1" per ten-minute slot of a day
};

// One key of a stored record and the control that shows it.
struct SettingKey {
    QString key; // the stored name; a camera's record appends the camera number
    SettingType type = SettingType::Text;
    QString fallback; // the value when the key is absent or out of its limits
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    // Typing stops at this many characters; 0: no limit below the store's.
    int maxLength = 0;
    bool sealed = false;
    // The value a numeric box puts back when it is left empty or out of range, where it is not
    // the fallback.
    QString boxFallback;
    QString control;
    // A key that is written but never read back (a constant, or one read elsewhere).
    bool loaded = true;

    static SettingKey of(QString key, SettingType type, QString fallback) {
        SettingKey entry;
        entry.key = std::move(key);
        entry.type = type;
        entry.fallback = std::move(fallback);
        return entry;
    }
    bool hasLimits() const { return minimum != 0 || maximum != 0; }
    QString leaveFallback() const { return boxFallback.isEmpty() ? fallback : boxFallback; }
};

// The values of one stored record, owned apart from any window. Load and save both walk the
// record's one key table in its order, so no value can be written without being read back.
class SettingsRecord {
public:
    SettingsRecord(std::vector<SettingKey> keys, QString app, QString section,
                   QString suffix = QString());

    const std::vector<SettingKey>& keys() const { return keys_; }
    const SettingKey& keyOf(const QString& key) const;
    // The key a control of the record's form shows; nothing when the control shows none.
    const SettingKey* keyShownBy(const QString& control) const;
    // The stored name of a key: its name and the record's suffix.
    QString storedName(const QString& key) const { return key + suffix_; }

    QString value(const QString& key) const;
    bool checked(const QString& key) const;
    // The value as a number; one that is not a number gives the key's fallback.
    std::int32_t number(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void setChecked(const QString& key, bool on);

    // A value outside its key's limits, or not of its type, loads as the fallback, said once in
    // the trace.
    void load(const platform::settings::SettingsStore& store);
    // Throws common::RuntimeError when the store cannot be written; a secret that cannot be
    // sealed for want of a usable key is left as stored and the other keys are still written.
    void save(platform::settings::SettingsStore& store) const;
    // Writes one key as save() would.
    void saveKey(platform::settings::SettingsStore& store, const QString& key) const;

    // Heard after every change of a value, with the key's name.
    void setChangeListener(std::function<void(const QString& key)> listener) {
        listeners_.push_back(std::move(listener));
    }

    // The value a text stands for under a key's type and limits; nothing when it is not one.
    static std::optional<QString> accepted(const SettingKey& key, const QString& text);

private:
    std::size_t indexOf(const QString& key) const;

    std::vector<SettingKey> keys_;
    std::vector<QString> values_;
    QString app_;
    QString section_;
    QString suffix_;
    std::vector<std::function<void(const QString&)>> listeners_;
};

// The ten-minute slots of a day in a schedule row's stored text.
inline constexpr int DaySlots = 144;

} // namespace engine
