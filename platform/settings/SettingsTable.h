#pragma once

#include <QString>
#include <map>
#include <optional>

namespace platform::settings {

// Values by application, section and key, matched without regard to letter case; each name
// keeps the spelling it was first stored with.
class SettingsTable {
public:
    std::optional<QString> value(const QString& app, const QString& section,
                                 const QString& key) const;
    void setValue(const QString& app, const QString& section, const QString& key,
                  const QString& value);
    void remove(const QString& app, const QString& section, const QString& key);

    // The INI-style text form: "[app/section]" headers and "key=value" lines, with names and
    // values escaped so that any text round-trips.
    QByteArray toText() const;
    static SettingsTable fromText(const QByteArray& text);

private:
    template <typename T> struct Named {
        QString name;
        T content;
    };
    using Keys = std::map<QString, Named<QString>>;
    using Sections = std::map<QString, Named<Keys>>;
    std::map<QString, Named<Sections>> apps_;
};

} // namespace platform::settings
