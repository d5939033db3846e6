#pragma once

#include "common/ErrorNumbers.h"
#include "common/RuntimeError.h"
#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/frmCapDev.h"
#include "platform/settings/testing/MemorySettingsStore.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QStringList>
#include <QWidget>
#include <ostream>

// googletest finds PrintTo by argument-dependent lookup, so it has to live in the global namespace
// with Qt's types and not in the one below.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace mainwindow::testing {

// A memory store that remembers the keys it was asked for and written to, in order.
class RecordingStore : public platform::settings::MemorySettingsStore {
public:
    // A secret's read asks whether the key exists first; it counts as one read.
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& fallback = QString()) const override {
        // Merges with the entry hasSetting has just made for the same key; reading A, then B, then
        // A again still logs three.
        noteRead(key);
        return MemorySettingsStore::GetSetting(app, section, key, fallback);
    }
    bool hasSetting(const QString& app, const QString& section, const QString& key) const override {
        reads << key;
        return MemorySettingsStore::hasSetting(app, section, key);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        // Throws before the key is logged or the value stored, so a failed save leaves the list
        // and the store as they were.
        if (readOnly) {
            raiseProblem(platform::settings::StoreProblem::Kind::SaveFailed,
                         QStringLiteral("The settings could not be saved to /ro/settings.ini."));
            throw common::RuntimeError(common::ErrPermissionDenied,
                                       QStringLiteral("Cannot write the settings file"));
        }
        saves << key;
        MemorySettingsStore::SaveSetting(app, section, key, value);
    }

    // Seeds a value without recording it.
    void seed(const QString& key, const QString& value) {
        // The qualified call bypasses the override above, and with it both the log and readOnly.
        MemorySettingsStore::SaveSetting(SettingsApp, SettingsSection, key, value);
    }
    void seedSecret(const QString& key, const QString& value) {
        SaveSecretSetting(SettingsApp, SettingsSection, key, value);
        // Saving the secret goes through the logging override, so its entry, the last one, is
        // taken off again.
        saves.removeLast();
    }
    QString stored(const QString& key) const {
        return MemorySettingsStore::GetSetting(SettingsApp, SettingsSection, key, "<absent>");
    }
    QString secret(const QString& key) const {
        return GetSecretSetting(SettingsApp, SettingsSection, key, "<absent>");
    }
    void clearLog() {
        reads.clear();
        saves.clear();
    }

    mutable QStringList reads;
    bool lastReadWas(const QString& key) const { return !reads.isEmpty() && reads.last() == key; }
    void noteRead(const QString& key) const {
        if (!lastReadWas(key))
            reads << key;
    }
    QStringList saves;
    // Saves fail as on a read-only file or folder.
    bool readOnly = false;
};

// Where the settings panels are told the program lives.
inline const QString ProgramFolder = QStringLiteral("/home/user/.local/share/Tavix");

// Installation values the panels read: access code, viewer password and the web addresses.
inline InstallationSettings installation() {
    InstallationSettings values;
    values.IncomingAccessCode = QStringLiteral("6091");
    values.ViewerPassword = QStringLiteral("kmw");
    values.HelpAddress = QStringLiteral("https://tavix.example.net/help/");
    values.ProductAddress = QStringLiteral("https://tavix.example.net/");
    return values;
}

// A main window that answers the settings panel and the wizard and does nothing.
struct QuietHost : SettingsPanelMainWindowLink, WizardMainWindowLink {
    void ShowMess(const QString&) override {}
    QString InitModem(std::int32_t, bool) override { return {}; }
    void enableVideoTimer() override {}
    frmSet* cameraSettings(int) override { return nullptr; }
    void showSensorWindow() override {}
    void showWizard() override {}
    void showModemDialog() override {}
    void ReloadSetting() override {}
};

// The box loses the focus.
inline void leave(QWidget* box) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers before it returns, so the event can live on the stack, and the box needs
    // neither real focus nor a visible window.
    QCoreApplication::sendEvent(box, &event);
}

inline void enter(QWidget* box) {
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &event);
}

} // namespace mainwindow::testing
