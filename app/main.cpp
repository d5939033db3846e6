/*
 * Starts the program: takes the instance lock, reads the installation settings, builds the
 * platform services as locals of main and hands them to one main window, then runs the Qt event
 * loop. A second copy ends with code 0 before it touches the settings. A failed lock, unreadable
 * installation settings or an unreadable store ends start-up with a message and code 1. After the
 * window has loaded, the quit paths and the store's problem reports are tied to it.
 */
#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/ClsTAPI.h"
#include "callsviewing/LineWaveOut.h"
#include "callsviewing/frmVoiceModem.h"
#include "common/RuntimeError.h"
#include "engine/TraceLog.h"
#include "mainwindow/DefaultAlarmSound.h"
#include "mainwindow/InstallationSettings.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/WebServiceAlert.h"
#include "mainwindow/frmDisplay.h"
#include "mainwindow/frmIO.h"
#include "platform/audio/GsmSoundInput.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/audio/Speech.h"
#include "platform/capture/CaptureCheck.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/net/HttpGet.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/InstanceLock.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/runtime/TerminationSignals.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

namespace {

// The voice modems are the telephony service's line devices.
class TelephonyModems : public mainwindow::ModemList {
public:
    explicit TelephonyModems(platform::runtime::Runtime& runtime) : runtime_(runtime) {}
    QList<Modem> modems() override {
        return callsviewing::listModems(runtime_, QApplication::applicationName());
    }

private:
    // Not owned: the runtime must outlive this list.
    platform::runtime::Runtime& runtime_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the services exist, because TelephonyModems::modems() reads the name back on each
    // call.
    QApplication::setApplicationName(QStringLiteral("Tavix"));

    // Two copies share one settings store, whatever their runtime folders: the lock lies beside it.
    platform::runtime::InstanceLock instance(
        platform::settings::IniSettingsStore::instanceLockPath());
    if (instance.previousInstance()) {
        QMessageBox::information(nullptr, QStringLiteral("Tavix"),
                                 QStringLiteral("Tavix is already running."));
        return 0;
    }
    // Going on after a failed lock could let two copies write the same store.
    if (!instance.failure().isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Tavix"), instance.failure());
        return 1;
    }

    // Declared outside the try block because the sensor window and the main window use it later.
    mainwindow::InstallationSettings installation;
    try {
        installation =
            mainwindow::InstallationSettings::read(mainwindow::InstallationSettings::defaultPath());
    } catch (const common::RuntimeError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tavix"), e.text());
        return 1;
    }

    const QString appFolder = platform::settings::appFolder();
    // Only the result is kept here; the warning waits until the main window is up.
    const bool alarmSound = mainwindow::ensureDefaultAlarmSound(appFolder);

    // Locals are destroyed in reverse order, so the runtime outlives the services below that are
    // built on it.
    platform::runtime::QtRuntime runtime;
    platform::settings::IniSettingsStore store;
    // Running on defaults over a store that cannot be read would start the first run anew and
    // could never be saved: the user fixes or moves the file first.
    for (const auto& problem : store.problems()) {
        // Only an unreadable store ends start-up; a problem of another kind lets it go on.
        if (problem.kind == platform::settings::StoreProblem::Kind::Unreadable) {
            QMessageBox::critical(nullptr, QStringLiteral("Tavix"),
                                  problem.text +
                                      QStringLiteral("\n\nTavix stops here so that nothing of "
                                                     "yours is lost: repair or move the file, "
                                                     "then start Tavix again."));
            return 1;
        }
    }
    platform::ui::QtDialogs dialogs;
    platform::audio::GstSoundPlayer sound(runtime);
    platform::audio::GsmSoundInput soundInput;
    platform::capture::QtCapturePageDialogs pages;
    platform::capture::GstCaptureSystem capture(runtime, pages);
    platform::serial::QtSerialPort x10Port(store);
    mainwindow::frmIO x10(runtime, x10Port, store, dialogs, appFolder,
                          installation.HelpAddress + QStringLiteral("#SensorTab"));
    // The lambdas are factories: each call builds a new object, and nothing is created here by
    // them.
    callsviewing::ClsPhoneControl voice(callsviewing::PhoneControlServices{
        runtime,
        [&runtime] { return std::make_unique<callsviewing::frmVoiceModem>(runtime); },
        [&runtime] {
            return std::make_unique<platform::audio::PacedSpeech>(
                runtime, std::make_unique<platform::audio::EspeakSynthesizer>());
        },
        [&runtime](std::int32_t waveOutID) {
            return callsviewing::openCallWaveOut(runtime, waveOutID);
        },
    });
    TelephonyModems modems(runtime);
    platform::net::QtHttpGet http;
    mainwindow::WebServiceAlert webAlert(http,
                                         [](const QString& line) { engine::TraceLine(line); });

    // The values are matched to the fields by position, so their order must follow SystemServices.
    // The previous-instance value is false here, as a true one has already returned above. The
    // last lambda checks the capture elements when it is called, not now.
    mainwindow::frmDisplay window(mainwindow::SystemServices{
        runtime,
        store,
        dialogs,
        sound,
        soundInput,
        capture,
        [] { return std::make_unique<platform::net::TcpStreamSocket>(); },
        x10,
        voice,
        modems,
        webAlert,
        installation,
        appFolder,
        instance.previousInstance(),
        [] { return platform::capture::missingCaptureElements().isEmpty(); },
    });
    // A refused load leaves before the quit handlers are connected, so endSession() is not called
    // from here.
    if (!window.Form_Load())
        return 0;
    window.show();
    if (!alarmSound)
        runtime.post([&appFolder] {
            QMessageBox::warning(nullptr, QStringLiteral("Tavix"),
                                 mainwindow::alarmSoundMissingText(appFolder));
        });
    // A termination signal, the end of the desktop session or any other quit saves what a close
    // saves (the settings and the masks) before the program ends.
    const auto endNow = [&window] {
        // Saving comes before the quit. The aboutToQuit handler below then calls endSession()
        // again, so it must bear a second call.
        window.endSession();
        QApplication::quit();
    };
    // Declared after the window and endNow, so it is destroyed before both and its handler cannot
    // outlast them.
    platform::runtime::TerminationSignals termination([&endNow](int) { endNow(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&endNow](QSessionManager&) { endNow(); });
    // Covers quits that do not pass through endNow.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.endSession(); });
    // What the store met during the load, and later, is told once each, on a later turn of the
    // event loop: never from inside a store call or the load.
    store.setProblemListener([&runtime](const platform::settings::StoreProblem& problem) {
        // The text is copied into the closure, which runs after the listener's reference may have
        // ended.
        runtime.post([text = problem.text] {
            QMessageBox::warning(nullptr, QStringLiteral("Tavix"), text);
        });
    });
    return QApplication::exec();
}
