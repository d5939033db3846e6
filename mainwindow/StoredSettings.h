#pragma once

#include <QString>
#include <cstdint>

namespace platform::settings {
class SettingsStore;
}

namespace mainwindow {

// Every window keeps its settings under the program's title and one section.
inline const QString SettingsApp = QStringLiteral("Pendrix");
inline const QString SettingsSection = QStringLiteral("setting");

// The program's view of the per-user store: application and section fixed.
class StoredSettings {
public:
    explicit StoredSettings(platform::settings::SettingsStore& store) : store_(store) {}

    QString get(const QString& key, const QString& fallback = QString()) const;
    // Throws common::RuntimeError when the store cannot be written.
    void save(const QString& key, const QString& value);

private:
    platform::settings::SettingsStore& store_;
};

// The 16-bit value of a stored number (halves to even); a text that is not a number, or does not
// fit, gives the fallback.
std::int16_t storedInt16(const QString& text, std::int16_t fallback);
// The same for a 32-bit value.
std::int32_t storedInt32(const QString& text, std::int32_t fallback);

} // namespace mainwindow
