#pragma once

#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainWindowLinks.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform::audio {
class SoundInput;
class SoundPlayer;
} // namespace platform::audio
namespace platform::capture {
class CaptureSystem;
}
namespace platform::net {
class StreamSocket;
}
namespace platform::runtime {
class Runtime;
}
namespace platform::settings {
class SettingsStore;
}
namespace platform::ui {
class Dialogs;
}

namespace mainwindow {

// The services the running system is built from.
struct SystemServices {
    platform::runtime::Runtime& runtime;
    platform::settings::SettingsStore& store;
    platform::ui::Dialogs& dialogs;
    platform::audio::SoundPlayer& sound;
    platform::audio::SoundInput& soundInput;
    platform::capture::CaptureSystem& capture;
    std::function<std::unique_ptr<platform::net::StreamSocket>()> newSocket;
    X10WindowLink& x10;
    CallController& voice;
    ModemList& modems;
    WebAlert& webAlert;
    InstallationSettings installation;
    QString appFolder;
    // Another instance of the program is running.
    bool previousInstance = false;
    // The first run's check that live video can be captured here.
    std::function<bool()> captureUsable;
};

} // namespace mainwindow
