#include "platform/settings/SettingsTable.h"

#include <QList>

namespace platform::settings {

namespace {
QString folded(const QString& name) {
    return name.toCaseFolded();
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
                out += next;
            }
        } else {
            out += next;
        }
    }
    return out;
}
} // namespace

std::optional<QString> SettingsTable::value(const QString& app, const QString& section,
                                            const QString& key) const {
    const auto a = apps_.find(folded(app));
    if (a == apps_.end())
        return std::nullopt;
    const auto s = a->second.content.find(folded(section));
    if (s == a->second.content.end())
        return std::nullopt;
    const auto k = s->second.content.find(folded(key));
    if (k == s->second.content.end())
        return std::nullopt;
    return k->second.content;
}

void SettingsTable::setValue(const QString& app, const QString& section, const QString& key,
                             const QString& value) {
    auto& a = apps_.try_emplace(folded(app), Named<Sections>{app, {}}).first->second;
    auto& s = a.content.try_emplace(folded(section), Named<Keys>{section, {}}).first->second;
    auto& k = s.content.try_emplace(folded(key), Named<QString>{key, {}}).first->second;
    k.content = value;
}

void SettingsTable::remove(const QString& app, const QString& section, const QString& key) {
    const auto a = apps_.find(folded(app));
    if (a == apps_.end())
        return;
    const auto s = a->second.content.find(folded(section));
    if (s == a->second.content.end())
        return;
    s->second.content.erase(folded(key));
    if (s->second.content.empty())
        a->second.content.erase(s);
    if (a->second.content.empty())
        apps_.erase(a);
}

QByteArray SettingsTable::toText() const {
    QString text;
    for (const auto& [appKey, app] : apps_) {
        for (const auto& [sectionKey, section] : app.content) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + escaped(app.name, true) + QLatin1Char('/') +
                    escaped(section.name, true) + QStringLiteral("]\n");
            for (const auto& [keyKey, key] : section.content)
                text += escaped(key.name, true) + QLatin1Char('=') + escaped(key.content, false) +
                        QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

SettingsTable SettingsTable::fromText(const QByteArray& bytes) {
    SettingsTable table;
    const QString text = QString::fromUtf8(bytes);
    QString app;
    QString section;
    bool inSection = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QStringView inner = line.mid(1, line.size() - 2);
            const qsizetype slash = inner.indexOf(QLatin1Char('/'));
            inSection = slash >= 0;
            if (inSection) {
                app = unescaped(inner.left(slash));
                section = unescaped(inner.mid(slash + 1));
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals < 0)
            continue;
        table.setValue(app, section, unescaped(line.left(equals)), unescaped(line.mid(equals + 1)));
    }
    return table;
}

} // namespace platform::settings
