#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace platform::settings {

// Something about the store the user must be told of. The text names no secret.
struct StoreProblem {
    enum class Kind {
        Unreadable,      // the file is there but cannot be read: it is never saved over
        SaveFailed,      // the last save did not reach the disk; its values are kept in memory
        KeyUnusable,     // the secret key file cannot be read or is damaged: it is kept
        SecretNotOpened, // a protected value does not open with the key: it is kept as stored
    };
    Kind kind;
    QString text;
};

// The per-user store of text settings addressed by application name, section and key. Names
// match without regard to letter case; a read gives the fallback only when the key is absent.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QString GetSetting(const QString& app, const QString& section, const QString& key,
                               const QString& fallback = QString()) const = 0;
    virtual bool hasSetting(const QString& app, const QString& section,
                            const QString& key) const = 0;
    // Throws common::RuntimeError when the store cannot be written.
    virtual void SaveSetting(const QString& app, const QString& section, const QString& key,
                             const QString& value) = 0;
    virtual void DeleteSetting(const QString& app, const QString& section, const QString& key) = 0;

    // Saves and deletions between these reach the disk together at the outermost endBatch,
    // which throws common::RuntimeError as a save does; reads in between already see them.
    virtual void beginBatch() {}
    virtual void endBatch() {}

    // A secret is stored protected for the current user. A stored value without the protection
    // mark reads as plain text, so stores written in plain form still read; a marked value that
    // does not open reads as absent (the fallback) and is kept: saving that same fallback back
    // leaves it as stored.
    QString GetSecretSetting(const QString& app, const QString& section, const QString& key,
                             const QString& fallback = QString()) const;
    // Throws common::RuntimeError when no key can be had or the store cannot be written.
    void SaveSecretSetting(const QString& app, const QString& section, const QString& key,
                           const QString& value);

    // Each problem is passed to the listener once, when it begins (those met before the
    // listener is set, when it is set); it is passed again only if it ends and begins anew.
    void setProblemListener(std::function<void(const StoreProblem&)> listener);
    // The problems in effect now.
    std::vector<StoreProblem> problems() const;
    bool hasProblem(StoreProblem::Kind kind) const { return problems_.contains(kind); }

protected:
    // The 32-byte key that protects secrets. When none exists yet, an empty array unless create
    // is set, in which case a new key is made. Throws common::RuntimeError when a key exists but
    // cannot be read, or cannot be made.
    virtual QByteArray secretKey(bool create) const = 0;

    void raiseProblem(StoreProblem::Kind kind, const QString& text) const;
    void clearProblem(StoreProblem::Kind kind) const;

private:
    struct Unopened {
        QString stored;
        QString fallback;
    };
    using Name = std::tuple<QString, QString, QString>;
    static Name nameOf(const QString& app, const QString& section, const QString& key);

    mutable std::map<Name, Unopened> unopened_;
    mutable std::map<StoreProblem::Kind, QString> problems_;
    std::function<void(const StoreProblem&)> listener_;
};

// Gathers the saves of one procedure into one write. commit() ends the batch and throws as
// endBatch does; without it the batch ends when this goes, and a failure is then known only
// through the store's problems.
class SaveBatch {
public:
    explicit SaveBatch(SettingsStore& store) : store_(store) { store_.beginBatch(); }
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
    void commit();

private:
    SettingsStore& store_;
    bool ended_ = false;
};

// The program folder: $TAVIX_APPFOLDER if set, else the per-user data folder + "/Tavix";
// created when missing, without a trailing slash.
QString appFolder();

} // namespace platform::settings
