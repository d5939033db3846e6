/*
 * Keeps settings as the parsed lines of an INI-style text, so that writing it back changes only
 * what was set or removed. fromText splits the text into blocks, one for the lines before the
 * first header and one for each header, and marks the lines that are entries. Lookups go through
 * find, which compares case-folded names from the end backwards, and setValue and remove edit the
 * same blocks. toText then joins the raw bytes of the lines, so an edit must update raw along with
 * the decoded value.
 */
#include "platform/settings/SettingsTable.h"

#include <QList>
#include <algorithm>

namespace platform::settings {

namespace {
QString folded(const QString& name) {
    return name.toCaseFolded();
}

bool isBlank(const QByteArray& raw) {
    return raw.trimmed().isEmpty();
}

bool needsEscape(QChar c, bool isName) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || u == '\\')
        return true;
    return isName && (u == '/' || u == '[' || u == ']' || u == '=' || u == ';');
}

QString escaped(const QString& text, bool isName) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!needsEscape(c, isName)) {
            out += c;
        } else if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString unescaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash that ends the text has nothing to escape and stands for itself.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else if (next == QLatin1Char('u') && i + 4 < text.size()) {
            bool ok = false;
            const ushort code = text.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 4;
            } else {
                // Without four valid digits the backslash is dropped and the 'u' stays, as with
                // other unknown escapes.
                out += next;
            }
        } else {
            out += next;
        }
    }
    return out;
}
} // namespace

// A template so that value() gets a pointer to const and setValue() a writable one. The result is
// null when the key is absent, and it points into the vectors, so it is good only until lines or
// blocks are added or removed.
template <typename Table>
auto* SettingsTable::find(Table& table, const QString& app, const QString& section,
                          const QString& key) {
    const QString a = folded(app);
    const QString s = folded(section);
    const QString k = folded(key);
    decltype(&table.blocks_.front().lines.front()) found = nullptr;
    // The last of repeated keys or sections wins, as it did when the text was read.
    for (auto block = table.blocks_.rbegin(); block != table.blocks_.rend() && !found; ++block) {
        if (!block->isSection || block->app != a || block->section != s)
            continue;
        for (auto line = block->lines.rbegin(); line != block->lines.rend() && !found; ++line)
            if (line->isEntry && line->key == k)
                found = &*line;
    }
    return found;
}

std::optional<QString> SettingsTable::value(const QString& app, const QString& section,
                                            const QString& key) const {
    const Line* line = find(*this, app, section, key);
    if (!line)
        return std::nullopt;
    return line->value;
}

void SettingsTable::setValue(const QString& app, const QString& section, const QString& key,
                             const QString& value) {
    if (Line* line = find(*this, app, section, key)) {
        // Returning here keeps the line's bytes, even if its value was escaped in another way than
        // escaped() would choose.
        if (line->value == value)
            return;
        line->value = value;
        // rawKey keeps the spelling already in the text, whatever letter case the caller used.
        line->raw = line->rawKey + '=' + escaped(value, false).toUtf8();
        // raw includes the carriage return of a CRLF line, as only the '\n' is split off.
        if (line->crlf)
            line->raw += '\r';
        return;
    }
    Line line;
    line.isEntry = true;
    line.rawKey = escaped(key, true).toUtf8();
    line.key = folded(key);
    line.value = value;
    line.raw = line.rawKey + '=' + escaped(value, false).toUtf8();

    const QString a = folded(app);
    const QString s = folded(section);
    // Searched from the end, so a new key joins the same repeated section that find looks in
    // first.
    const auto block = std::find_if(blocks_.rbegin(), blocks_.rend(), [&](const Block& b) {
        return b.isSection && b.app == a && b.section == s;
    });
    if (block != blocks_.rend()) {
        // After the section's last line that is not blank, so its spacing stays.
        auto& lines = block->lines;
        auto end = lines.end();
        while (end != lines.begin() && !(end - 1)->isEntry && isBlank((end - 1)->raw))
            --end;
        lines.insert(end, std::move(line));
        return;
    }
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        // A blank line is put before the new section unless the text already ends in one. An empty
        // table gets none.
        const bool endsBlank =
            last.lines.empty() ? last.header.isEmpty() : isBlank(last.lines.back().raw);
        if (!endsBlank)
            last.lines.push_back(Line{});
    }
    Block added;
    added.isSection = true;
    added.header = (QLatin1Char('[') + escaped(app, true) + QLatin1Char('/') +
                    escaped(section, true) + QLatin1Char(']'))
                       .toUtf8();
    added.app = a;
    added.section = s;
    added.lines.push_back(std::move(line));
    blocks_.push_back(std::move(added));
}

void SettingsTable::remove(const QString& app, const QString& section, const QString& key) {
    const QString a = folded(app);
    const QString s = folded(section);
    const QString k = folded(key);
    for (auto block = blocks_.begin(); block != blocks_.end();) {
        if (!block->isSection || block->app != a || block->section != s) {
            ++block;
            continue;
        }
        // Removes every repeat in every matching section; if one were left, find would return its
        // older value.
        std::erase_if(block->lines,
                      [&](const Line& line) { return line.isEntry && line.key == k; });
        // A section left with nothing in it goes; one with comments of its own stays.
        const bool empty = std::all_of(block->lines.begin(), block->lines.end(),
                                       [](const Line& line) { return isBlank(line.raw); });
        block = empty ? blocks_.erase(block) : block + 1;
    }
}

QByteArray SettingsTable::toText() const {
    QByteArray text;
    for (const Block& block : blocks_) {
        // The block before the first header has no header line to write. A bracketed line without
        // a slash is not a section, but it is written back too.
        if (block.isSection || !block.header.isEmpty())
            text += block.header + '\n';
        for (const Line& line : block.lines)
            text += line.raw + '\n';
    }
    return text;
}

SettingsTable SettingsTable::fromText(const QByteArray& bytes) {
    SettingsTable table;
    QList<QByteArray> rawLines = bytes.split('\n');
    // split leaves an empty piece after a final '\n'. Kept, it would add a blank line on every
    // round trip.
    if (bytes.endsWith('\n'))
        rawLines.removeLast();
    // Takes the lines before the first header. It is not a section, so a "key=value" line there is
    // kept as plain text.
    table.blocks_.emplace_back();
    for (QByteArray& raw : rawLines) {
        Line line;
        line.crlf = raw.endsWith('\r');
        const QString text = QString::fromUtf8(line.crlf ? raw.chopped(1) : raw);
        // Moved only after text was decoded from it.
        line.raw = std::move(raw);
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            Block block;
            block.header = line.raw;
            const QStringView inner = QStringView(text).mid(1, text.size() - 2);
            // The first slash divides the names, since a slash inside a name is written escaped:
            // "[a/b/c]" reads as application "a", section "b/c".
            const qsizetype slash = inner.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                block.isSection = true;
                block.app = folded(unescaped(inner.left(slash)));
                block.section = folded(unescaped(inner.mid(slash + 1)));
            }
            table.blocks_.push_back(std::move(block));
            continue;
        }
        Block& current = table.blocks_.back();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (current.isSection && equals >= 0 && !text.startsWith(QLatin1Char(';'))) {
            line.isEntry = true;
            // Cut from the bytes, not from the decoded text, so the name is written back exactly
            // as it was read.
            line.rawKey = line.raw.left(line.raw.indexOf('='));
            line.key = folded(unescaped(QStringView(text).left(equals)));
            line.value = unescaped(QStringView(text).mid(equals + 1));
        }
        current.lines.push_back(std::move(line));
    }
    if (table.blocks_.front().lines.empty())
        table.blocks_.erase(table.blocks_.begin());
    return table;
}

} // namespace platform::settings
