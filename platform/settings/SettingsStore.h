#pragma once

#include <QByteArray>
#include <QString>

namespace platform::settings {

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

    // A secret is stored protected for the current user. A stored value without the protection
    // mark reads as plain text, so stores written in plain form still read; a marked value that
    // does not open reads as absent (the fallback).
    QString GetSecretSetting(const QString& app, const QString& section, const QString& key,
                             const QString& fallback = QString()) const;
    // Throws common::RuntimeError when no key can be had or the store cannot be written.
    void SaveSecretSetting(const QString& app, const QString& section, const QString& key,
                           const QString& value);

protected:
    // The 32-byte key that protects secrets. When none exists yet, an empty array unless create
    // is set, in which case a new key is made (throwing common::RuntimeError on failure).
    virtual QByteArray secretKey(bool create) const = 0;
};

// The program folder: $TAVIX_APPFOLDER if set, else the per-user data folder + "/Tavix";
// created when missing, without a trailing slash.
QString appFolder();

} // namespace platform::settings
