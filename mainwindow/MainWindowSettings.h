#pragma once

#include "engine/SettingsRecord.h"
#include "mainwindow/InstallationSettings.h"

namespace mainwindow {

// The main window's settings record: the program-wide values of the settings panel. The panel
// shows it and writes every change back at once; the main loop, the viewers and the wizard read
// it here.
class MainWindowSettings : public engine::SettingsRecord {
public:
    // The picture folder defaults to the program folder; the secrets' defaults are the
    // installation's.
    MainWindowSettings(const InstallationSettings& installation, const QString& appFolder);
};

} // namespace mainwindow
