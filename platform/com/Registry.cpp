#include "platform/com/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <dlfcn.h>

namespace platform::com {

Registry::Registry(const QString& path) : path_(path) {}

QString Registry::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is treated like an unset one, so the file's place never depends on the
    // working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Pendrix/components.ini");
}

std::vector<RegistryEntry> Registry::entries() const {
    std::vector<RegistryEntry> result;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QTextStream in(&file);
    RegistryEntry* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Drops the square brackets and keeps the braces: a 40-character header "[{...}]"
            // leaves the 38 characters of the id.
            const ClassId id = QUuid::fromString(QStringView(line).mid(1, line.size() - 2));
            // Cleared before the id is judged, so that keys under an unreadable header are skipped
            // instead of overwriting the previous class.
            current = nullptr;
            if (!id.isNull()) {
                result.push_back(RegistryEntry{id, {}, {}});
                // push_back may move the elements, but the pointer is taken anew after each one,
                // so it never refers to old storage.
                current = &result.back();
            }
            continue;
        }
        // Only the first equals sign separates, so "Path=/a=b.so" gives the path "/a=b.so".
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QStringLiteral("ProgID"), Qt::CaseInsensitive) == 0)
            current->progId = value;
        else if (key.compare(QStringLiteral("Path"), Qt::CaseInsensitive) == 0)
            current->libraryPath = value;
    }
    return result;
}

namespace {

// The one entry that matches; two that match are an error, not "first wins".
template <typename Match>
std::optional<RegistryEntry> onlyMatch(const std::vector<RegistryEntry>& list, Match match,
                                       bool* ambiguous) {
    std::optional<RegistryEntry> found;
    if (ambiguous)
        *ambiguous = false;
    for (const RegistryEntry& e : list) {
        if (!match(e))
            continue;
        if (found) {
            if (ambiguous)
                *ambiguous = true;
            return std::nullopt;
        }
        found = e;
    }
    return found;
}

} // namespace

std::optional<RegistryEntry> Registry::find(const ClassId& classId, bool* ambiguous) const {
    return onlyMatch(
        entries(), [&](const RegistryEntry& e) { return e.classId == classId; }, ambiguous);
}

std::optional<RegistryEntry> Registry::findByProgId(const QString& progId, bool* ambiguous) const {
    return onlyMatch(
        entries(),
        [&](const RegistryEntry& e) { return e.progId.compare(progId, Qt::CaseInsensitive) == 0; },
        ambiguous);
}

bool Registry::add(const RegistryEntry& entry) {
    // A line break inside a value would be read back as a new line, and so as another key or
    // section.
    if (entry.classId.isNull() || !QDir::isAbsolutePath(entry.libraryPath) ||
        entry.progId.contains(u'\n') || entry.libraryPath.contains(u'\n'))
        return false;
    std::vector<RegistryEntry> list = entries();
    // Every entry with this id goes, so adding a class also clears up duplicates of it. Another
    // class with the same programmatic identifier stays, and makes findByProgId ambiguous.
    std::erase_if(list, [&](const RegistryEntry& e) { return e.classId == entry.classId; });
    list.push_back(entry);
    return write(list);
}

bool Registry::remove(const ClassId& classId) {
    std::vector<RegistryEntry> list = entries();
    const auto removed =
        std::erase_if(list, [&](const RegistryEntry& e) { return e.classId == classId; });
    // With nothing to remove the file is not touched, nor created if it does not exist.
    if (removed == 0)
        return true;
    return write(list);
}

// Writes only what entries() understood, so comments and unknown keys in the existing file are not
// carried over.
bool Registry::write(const std::vector<RegistryEntry>& list) const {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed write
    // leaves the old registry in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const RegistryEntry& e : list) {
        out << '[' << e.classId.toString(QUuid::WithBraces) << "]\n";
        out << "ProgID=" << e.progId << '\n';
        out << "Path=" << e.libraryPath << "\n\n";
    }
    // The stream has its own buffer; without the flush, commit could finish the file before the
    // last text reached it.
    out.flush();
    return file.commit();
}

QString libraryPathOf(const void* addressInLibrary) {
    Dl_info info{};
    if (dladdr(addressInLibrary, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return QString();
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    // The canonical path is empty when the file cannot be found under the reported name; the
    // absolute form then stands in, since add refuses relative paths.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

namespace {

Registry registryAt(const char* registryPath) {
    return registryPath ? Registry(QString::fromLocal8Bit(registryPath)) : Registry();
}

} // namespace

std::int32_t registerServer(const char* registryPath, const ClassId& classId, const QString& progId,
                            const void* addressInLibrary) {
    const QString path = libraryPathOf(addressInLibrary);
    if (path.isEmpty())
        return common::ErrRegistryAccess;
    return registryAt(registryPath).add(RegistryEntry{classId, progId, path})
               ? common::ErrNone
               : common::ErrRegistryAccess;
}

std::int32_t unregisterServer(const char* registryPath, const ClassId& classId) {
    return registryAt(registryPath).remove(classId) ? common::ErrNone : common::ErrRegistryAccess;
}

} // namespace platform::com
