#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform::settings {

// Values by application, section and key, matched without regard to letter case, kept as the
// lines of an INI-style text: "[app/section]" headers and "key=value" lines, with names and
// values escaped so that any text round-trips. Everything else in the text (comments, other
// sections, lines it does not understand) is kept as it was, byte for byte, and so is every
// line whose value did not change; a key keeps the spelling it was first stored with.
class SettingsTable {
public:
    std::optional<QString> value(const QString& app, const QString& section,
                                 const QString& key) const;
    void setValue(const QString& app, const QString& section, const QString& key,
                  const QString& value);
    void remove(const QString& app, const QString& section, const QString& key);

    QByteArray toText() const;
    static SettingsTable fromText(const QByteArray& text);

private:
    struct Line {
        QByteArray raw; // as in the text, without the line end
        bool isEntry = false;
        bool crlf = false;
        QByteArray rawKey; // the entry's name as written
        QString key;       // the entry's name, case-folded
        QString value;
    };
    struct Block {
        QByteArray header; // empty for the lines before the first header
        bool isSection = false;
        QString app; // case-folded
        QString section;
        std::vector<Line> lines;
    };

    template <typename Table>
    static auto* find(Table& table, const QString& app, const QString& section, const QString& key);
    std::vector<Block> blocks_;
};

} // namespace platform::settings
