/*
 * Keeps an in-memory table in step with a settings file that other stores may also change. Reads
 * go through refresh(), which reloads the table when the file's stamp has changed. Saves and
 * deletions go through change(), which refreshes, applies the change, queues it in pending_ and
 * writes at once unless a batch is open. The queue is emptied only after a successful write, and
 * each reload replays it, so unsaved changes survive both a failed save and a file changed
 * elsewhere.
 */
#include "platform/settings/IniSettingsStore.h"

#include "common/RuntimeError.h"
#include "platform/settings/SecretBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::settings {

namespace {
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

[[noreturn]] void failAccess(const QString& what) {
    throw common::RuntimeError(common::ErrPathFileAccess, what);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString IniSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pendrix/settings.ini");
}

QString IniSettingsStore::instanceLockPath(const QString& storePath) {
    return QFileInfo(storePath).absolutePath() + QStringLiteral("/tavix.lock");
}

IniSettingsStore::IniSettingsStore(QString path) : path_(std::move(path)) {
    refresh();
}

// Swaps the last suffix only: "settings.ini" gives "settings.key", and "a.b.ini" gives "a.b.key"
// in the same folder.
QString IniSettingsStore::keyPath() const {
    const QFileInfo info(path_);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".key");
}

// Joins seconds and nanoseconds into one number: 2 s and 5 ns give 2000000005.
IniSettingsStore::FileStamp IniSettingsStore::stampOf(const struct stat& info) {
    return FileStamp{
        true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void IniSettingsStore::refresh() const {
    struct stat info {};
    FileStamp stamp;
    QString failure;
    // The stamp is taken before the file is read. If the file changes in between, the stored stamp
    // is the older one and the next refresh reads again.
    if (::stat(QFile::encodeName(path_).constData(), &info) == 0) {
        stamp = stampOf(info);
        // A missing file is no failure: it loads as an empty table. Anything there that is not a
        // regular file, such as a folder, counts as unreadable.
        if (!S_ISREG(info.st_mode))
            failure = QStringLiteral("it is not a file");
    } else if (errno != ENOENT && errno != ENOTDIR) {
        failure = systemReason(errno);
    }
    // everLoaded_ is needed because the stamp of a missing file equals the initial loaded_. While
    // unreadable_ is set, an equal stamp does not skip the read, so recovery is noticed.
    if (failure.isEmpty() && everLoaded_ && !unreadable_ && stamp == loaded_)
        return;

    QByteArray text;
    if (failure.isEmpty() && stamp.exists) {
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly)) {
            text = file.readAll();
            if (file.error() != QFileDevice::NoError)
                failure = file.errorString();
        } else {
            failure = file.errorString();
        }
    }
    if (!failure.isEmpty()) {
        // What was read before stays in use; the file is left as it is.
        unreadable_ = true;
        raiseProblem(StoreProblem::Kind::Unreadable,
                     QStringLiteral("The settings file %1 cannot be read (%2). It is left as it "
                                    "is and nothing is saved to it.")
                         .arg(QDir::toNativeSeparators(path_), failure));
        return;
    }
    // The table is rebuilt from the file, then the unsaved changes go on top in their original
    // order, so the last change to a key wins.
    table_ = SettingsTable::fromText(text);
    for (const Change& change : pending_)
        apply(change);
    loaded_ = stamp;
    everLoaded_ = true;
    if (unreadable_) {
        unreadable_ = false;
        clearProblem(StoreProblem::Kind::Unreadable);
    }
}

void IniSettingsStore::apply(const Change& change) const {
    if (change.value)
        table_.setValue(change.app, change.section, change.key, *change.value);
    else
        table_.remove(change.app, change.section, change.key);
}

// When flush() throws, the change stays in the table and in pending_: reads see it, and the next
// save tries it again.
void IniSettingsStore::change(Change change) {
    refresh();
    apply(change);
    pending_.push_back(std::move(change));
    if (batchDepth_ == 0)
        flush();
}

void IniSettingsStore::flush() {
    if (pending_.empty())
        return;
    // Saving here would replace contents that could not be read. The throw leaves pending_ as it
    // is.
    if (unreadable_)
        failAccess(QStringLiteral("The settings file cannot be read, so it is not saved over"));
    try {
        write();
    } catch (const common::RuntimeError& e) {
        raiseProblem(StoreProblem::Kind::SaveFailed,
                     QStringLiteral("The settings could not be saved to %1. They are kept until "
                                    "the next save.")
                         .arg(QDir::toNativeSeparators(path_)));
        throw;
    }
    pending_.clear();
    clearProblem(StoreProblem::Kind::SaveFailed);
}

void IniSettingsStore::write() {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes a temporary file and renames it over the old one in commit(); on an earlier
    // failure the old file stays untouched.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        failAccess(QStringLiteral("Cannot write the settings file"));
    const QByteArray text = table_.toText();
    if (file.write(text) != text.size() || !file.commit())
        failAccess(QStringLiteral("Cannot write the settings file"));
    // Takes the stamp of the file just written, so the next refresh need not read it back. If stat
    // fails, the old stamp stays and a differing file is simply read again.
    struct stat info {};
    if (::stat(QFile::encodeName(path_).constData(), &info) == 0)
        loaded_ = stampOf(info);
}

QString IniSettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                     const QString& fallback) const {
    refresh();
    // A key stored with an empty value returns that empty value, not the fallback.
    return table_.value(app, section, key).value_or(fallback);
}

bool IniSettingsStore::hasSetting(const QString& app, const QString& section,
                                  const QString& key) const {
    refresh();
    return table_.value(app, section, key).has_value();
}

void IniSettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key,
                                   const QString& value) {
    change(Change{app, section, key, value});
}

void IniSettingsStore::DeleteSetting(const QString& app, const QString& section,
                                     const QString& key) {
    // Deleting an absent key causes no write.
    if (!hasSetting(app, section, key))
        return;
    change(Change{app, section, key, std::nullopt});
}

void IniSettingsStore::beginBatch() {
    ++batchDepth_;
}

void IniSettingsStore::endBatch() {
    // An unmatched call does nothing, and an inner one only lowers the depth: with two open
    // batches the first call goes from 2 to 1 and returns, the second reaches 0 and saves.
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    // Picks up what another store wrote during the batch, so the whole-file write does not drop
    // it.
    refresh();
    flush();
}

QByteArray IniSettingsStore::secretKey(bool create) const {
    const QString path = keyPath();
    struct stat info {};
    // Only a path that is surely missing counts as no key. Other stat errors, such as denied
    // access, go on to the open and are reported there.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 ||
        (errno != ENOENT && errno != ENOTDIR)) {
        // A key file that is there is never replaced: the secrets sealed with it need it.
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly))
            failAccess(QStringLiteral("The secret key file %1 cannot be read (%2)")
                           .arg(QDir::toNativeSeparators(path), existing.errorString()));
        // Asks for one byte more than a key holds, so a file that is too long gives 33 bytes and
        // is rejected like a short one.
        const QByteArray key = existing.read(secretbox::KeySize + 1);
        if (key.size() != secretbox::KeySize)
            failAccess(QStringLiteral("The secret key file %1 is damaged")
                           .arg(QDir::toNativeSeparators(path)));
        return key;
    }
    if (!create)
        return QByteArray();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path);
    // NewOnly makes the open fail if another process has created the key since the check, instead
    // of overwriting it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        failAccess(QStringLiteral("Cannot create the secret key file"));
    file.setPermissions(OwnerOnly);
    const QByteArray key = secretbox::newKey();
    // The key must reach the disk before any secret sealed with it does.
    if (file.write(key) != key.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.remove(); // our own new file: nothing is sealed with it yet
        failAccess(QStringLiteral("Cannot create the secret key file"));
    }
    return key;
}

} // namespace platform::settings
