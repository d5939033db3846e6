#include "engine/SettingsRecord.h"

#include "common/Conversions.h"
#include "common/RuntimeError.h"
#include "engine/TraceLog.h"
#include "platform/settings/SettingsStore.h"

#include <exception>
#include <stdexcept>

namespace engine {

namespace {
std::optional<std::int32_t> wholeNumber(const QString& text) {
    if (!common::IsNumeric(text))
        return std::nullopt;
    try {
        return common::toInt32(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isSlots(const QString& text) {
    if (text.size() != DaySlots)
        return false;
    for (QChar c : text)
        if (c != u'0' && c != u'1')
            return false;
    return true;
}
} // namespace

SettingsRecord::SettingsRecord(std::vector<SettingKey> keys, QString app, QString section,
                               QString suffix)
    : keys_(std::move(keys)), app_(std::move(app)), section_(std::move(section)),
      suffix_(std::move(suffix)) {
    values_.reserve(keys_.size());
    for (const SettingKey& key : keys_)
        values_.push_back(key.fallback);
}

std::size_t SettingsRecord::indexOf(const QString& key) const {
    for (std::size_t index = 0; index < keys_.size(); ++index)
        if (keys_[index].key.compare(key, Qt::CaseInsensitive) == 0)
            return index;
    throw std::out_of_range("no such setting key");
}

const SettingKey& SettingsRecord::keyOf(const QString& key) const {
    return keys_[indexOf(key)];
}

const SettingKey* SettingsRecord::keyShownBy(const QString& control) const {
    for (const SettingKey& key : keys_)
        if (!key.control.isEmpty() && key.control == control)
            return &key;
    return nullptr;
}

QString SettingsRecord::value(const QString& key) const {
    return values_[indexOf(key)];
}

bool SettingsRecord::checked(const QString& key) const {
    const QString text = value(key);
    return text == QLatin1String("1") || text == QLatin1String("True");
}

std::int32_t SettingsRecord::number(const QString& key) const {
    const std::size_t index = indexOf(key);
    if (const auto value = wholeNumber(values_[index]))
        return *value;
    return wholeNumber(keys_[index].fallback).value_or(0);
}

void SettingsRecord::setValue(const QString& key, const QString& value) {
    const std::size_t index = indexOf(key);
    if (values_[index] == value)
        return;
    values_[index] = value;
    for (const auto& listener : listeners_)
        listener(keys_[index].key);
}

void SettingsRecord::setChecked(const QString& key, bool on) {
    const SettingKey& entry = keyOf(key);
    setValue(key,
             entry.type == SettingType::TrueFalse ? common::boolWord(on) : common::boolDigit(on));
}

std::optional<QString> SettingsRecord::accepted(const SettingKey& key, const QString& text) {
    switch (key.type) {
    case SettingType::Text:
        return text;
    case SettingType::Number: {
        const auto value = wholeNumber(text);
        if (!value || (key.hasLimits() && (*value < key.minimum || *value > key.maximum)))
            return std::nullopt;
        return text;
    }
    case SettingType::Check: {
        const auto value = wholeNumber(text);
        if (!value || *value < -32768 || *value > 32767)
            return std::nullopt;
        return common::boolDigit(*value != 0);
    }
    case SettingType::TrueFalse: {
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) != 0 &&
            text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 && !wholeNumber(text))
            return std::nullopt;
        return common::boolWord(common::parseBool(text, false));
    }
    case SettingType::ListIndex: {
        const auto value = wholeNumber(text);
        if (!value || *value < -1 || (key.hasLimits() && *value > key.maximum))
            return std::nullopt;
        return QString::number(*value);
    }
    case SettingType::Slots:
        if (!isSlots(text))
            return std::nullopt;
        return text;
    }
    return std::nullopt;
}

void SettingsRecord::load(const platform::settings::SettingsStore& store) {
    for (const SettingKey& key : keys_) {
        if (!key.loaded)
            continue;
        const QString name = storedName(key.key);
        const QString text = key.sealed ? store.GetSecretSetting(app_, section_, name, key.fallback)
                                        : store.GetSetting(app_, section_, name, key.fallback);
        const std::optional<QString> value = accepted(key, text);
        if (!value)
            // A secret's stored text is never repeated.
            TraceLine(key.sealed ? QStringLiteral("Setting \"%1\" is not valid; its default is "
                                                  "used.")
                                       .arg(name)
                                 : QStringLiteral("Setting \"%1\" holds \"%2\", which is not "
                                                  "valid; \"%3\" is used.")
                                       .arg(name, text, key.fallback));
        setValue(key.key, value.value_or(key.fallback));
    }
}

void SettingsRecord::saveKey(platform::settings::SettingsStore& store, const QString& key) const {
    const std::size_t index = indexOf(key);
    const SettingKey& entry = keys_[index];
    const QString name = storedName(entry.key);
    if (!entry.sealed) {
        store.SaveSetting(app_, section_, name, values_[index]);
        return;
    }
    try {
        store.SaveSecretSetting(app_, section_, name, values_[index]);
    } catch (const common::RuntimeError&) {
        // Without a usable key nothing can be sealed; the store keeps the stored value and has
        // told the user, and the saves after this one still go.
        if (!store.hasProblem(platform::settings::StoreProblem::Kind::KeyUnusable))
            throw;
    }
}

void SettingsRecord::save(platform::settings::SettingsStore& store) const {
    for (const SettingKey& key : keys_)
        saveKey(store, key.key);
}

} // namespace engine
