/*
 * Holds the store logic that does not depend on where settings live: reading and saving protected
 * secrets, tracking problems, ending batches and finding the program folder. Secrets pass through
 * secretbox and then through the plain-text calls of the derived store, which also supplies the
 * key. A read that cannot open a secret leaves a record that the next save under the same name
 * consults, so the two must agree on how names are folded.
 */
#include "platform/settings/SettingsStore.h"

#include "common/RuntimeError.h"
#include "platform/settings/SecretBox.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::settings {

namespace {
const QString NotOpenedText =
    QStringLiteral("A protected setting (a password or access code) could not be opened with the "
                   "secret key. It is kept as stored; the value in use is the default.");
} // namespace

SettingsStore::Name SettingsStore::nameOf(const QString& app, const QString& section,
                                          const QString& key) {
    return {app.toCaseFolded(), section.toCaseFolded(), key.toCaseFolded()};
}

QString SettingsStore::GetSecretSetting(const QString& app, const QString& section,
                                        const QString& key, const QString& fallback) const {
    if (!hasSetting(app, section, key))
        return fallback;
    const QString stored = GetSetting(app, section, key);
    if (!secretbox::isProtected(stored))
        return stored;
    // Stays empty when the key cannot be read, so a read does not throw: it goes on to the
    // fallback, and the problem is raised.
    QByteArray secret;
    try {
        secret = secretKey(false);
        clearProblem(StoreProblem::Kind::KeyUnusable);
    } catch (const common::RuntimeError& e) {
        raiseProblem(StoreProblem::Kind::KeyUnusable, e.text());
    }
    if (auto plain = secretbox::unprotect(stored, secret)) {
        unopened_.erase(nameOf(app, section, key));
        return *plain;
    }
    unopened_[nameOf(app, section, key)] = Unopened{stored, fallback};
    raiseProblem(StoreProblem::Kind::SecretNotOpened, NotOpenedText);
    return fallback;
}

void SettingsStore::SaveSecretSetting(const QString& app, const QString& section,
                                      const QString& key, const QString& value) {
    // The record counts only while the same text is still stored. If a read gave "none" for an
    // unopened value, saving "none" changes nothing, while saving "abc" drops the record and
    // overwrites the value.
    const auto unopened = unopened_.find(nameOf(app, section, key));
    if (unopened != unopened_.end()) {
        // The default handed out in place of a value that did not open is not the user's.
        if (value == unopened->second.fallback && hasSetting(app, section, key) &&
            GetSetting(app, section, key) == unopened->second.stored)
            return;
        unopened_.erase(unopened);
    }
    QByteArray secret;
    try {
        secret = secretKey(true);
        clearProblem(StoreProblem::Kind::KeyUnusable);
    } catch (const common::RuntimeError& e) {
        raiseProblem(StoreProblem::Kind::KeyUnusable, e.text());
        // Unlike a read, a save cannot go on without a key, as it would have nothing to protect
        // the value with.
        throw;
    }
    SaveSetting(app, section, key, secretbox::protect(value, secret));
}

void SettingsStore::setProblemListener(std::function<void(const StoreProblem&)> listener) {
    listener_ = std::move(listener);
    // problems() returns a copy, so a listener that raises or clears problems does not disturb
    // this loop.
    if (listener_)
        for (const StoreProblem& problem : problems())
            listener_(problem);
}

std::vector<StoreProblem> SettingsStore::problems() const {
    std::vector<StoreProblem> list;
    for (const auto& [kind, text] : problems_)
        list.push_back(StoreProblem{kind, text});
    return list;
}

void SettingsStore::raiseProblem(StoreProblem::Kind kind, const QString& text) const {
    // While a kind is in effect, raising it again keeps the first text and tells nobody.
    if (!problems_.try_emplace(kind, text).second)
        return;
    if (listener_)
        listener_(StoreProblem{kind, text});
}

void SettingsStore::clearProblem(StoreProblem::Kind kind) const {
    problems_.erase(kind);
}

SaveBatch::~SaveBatch() {
    if (ended_)
        return;
    // An exception leaving a destructor would end the program.
    try {
        store_.endBatch();
    } catch (const common::RuntimeError&) {
        // Known to the store's problem listener.
    }
}

void SaveBatch::commit() {
    // Set first, so that when endBatch throws the destructor does not end the batch a second time.
    ended_ = true;
    store_.endBatch();
}

QString appFolder() {
    QString folder = qEnvironmentVariable("TAVIX_APPFOLDER");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Tavix");
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    return folder;
}

} // namespace platform::settings
