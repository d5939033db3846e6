#include "mainwindow/SurveillanceSystem.h"

#include "common/Conversions.h"
#include "mainwindow/GuardedStep.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/StoredSettings.h"
#include "platform/settings/RandomDigits.h"
#include "platform/settings/SettingsStore.h"

namespace mainwindow {

SurveillanceSystem::SurveillanceSystem(SystemServices& services, SystemLinks links)
    : services_(services), view_(links.window), run_(services_.runtime, *this),
      log_(services_.runtime.clock(), services_.appFolder, links.window),
      cameras_(services_, links.cameras, run_,
               CameraSystem::Neighbours{[this] { return loaded_; }, [this] { PendrixAlert(); }}),
      viewers_(services_, links.viewers, cameras_, log_.lines()),
      x10_(services_.x10, run_, cameras_, links.window),
      calls_(services_.voice, links.calls, log_, cameras_) {}

SurveillanceSystem::~SurveillanceSystem() {
    if (loaded_ && !unloaded_)
        unload();
}

bool SurveillanceSystem::load() {
    // A second instance ends before it creates, reads or opens anything.
    if (services_.previousInstance)
        return false;

    guarded([&] { services_.x10.Form_Load(); });
    guarded([&] { view_.LoadMainSettings(); });

    services_.voice.setPhoneNum(view_.phoneNumberText());
    services_.voice.setPPassword(view_.pagerPasswordText());
    services_.voice.setRepeatVoiceTime(storedInt16(view_.voiceRepeatText(), 16));

    remoteKey_ = platform::settings::randomDecimalDigits(8);

    cameras_.loadCaptureSize();
    cameras_.loadCameras(viewers_);
    if (services_.x10.cameraChoiceCount() > 0)
        services_.x10.selectCameraChoice(0);
    cameras_.createGraph();

    view_.loadWizard();
    cameras_.ListCaptureDevices();
    guarded([&] { FillModemList(); });

    if (!runFirstRun())
        return false;

    cameras_.chooseSavedDevice();

    view_.centreOnScreen();
    view_.loadTraceWindow();
    guarded([&] { view_.LoadRemotePort(); });

    viewers_.open(remoteKey_);

    loaded_ = true;
    return true;
}

void SurveillanceSystem::FillModemList() {
    const auto modems = services_.modems.modems();
    const std::int16_t saved = modems.isEmpty() ? -1 : view_.savedModemChoice();
    view_.fillModemLists(modems, saved);
    if (modems.isEmpty())
        if (CameraFormLink* form = cameras_.cameraForm(0))
            form->disablePhoneCall();
}

// The first run: no count-down stored yet. A stored value that is not a number is no first run.
bool SurveillanceSystem::runFirstRun() {
    StoredSettings stored(services_.store);
    std::int16_t startDetect = 0;
    try {
        startDetect = common::toInt16(stored.get(MainWindowSettings::CountDown, "-1"));
    } catch (const common::RuntimeError&) {
        return true;
    }
    if (startDetect != -1)
        return true;

    if (services_.captureUsable && !services_.captureUsable())
        view_.warnCaptureMissing();

    if (!view_.runAgreement()) {
        // Refused: release what is open and end, leaving the store as it was.
        guarded([&] { services_.voice.UnloadAllObject(); });
        guarded([&] { services_.x10.Release(); });
        return false;
    }
    view_.runWizard();
    return true;
}

bool SurveillanceSystem::closeRequested() {
    bool proceed = true;
    if (loaded_)
        guarded([&] { proceed = run_.closeRequested(); });
    return proceed;
}

void SurveillanceSystem::unload() {
    unloaded_ = true;
    platform::settings::SaveBatch saves(services_.store); // the unload's saves go in one write
    run_.VideoTimer().setEnabled(false);
    guarded([&] { view_.SaveMainSettings(); });
    guarded([&] { viewers_.closeSoundInput(); });
    guarded([&] { viewers_.closeListener(); });
    guarded([&] { services_.voice.UnloadAllObject(); });
    guarded([&] { view_.unloadAgreement(); });
    guarded([&] { services_.x10.Form_Unload(); });
    guarded([&] { view_.unloadTraceWindow(); });
    guarded([&] { view_.unloadWizard(); });
    cameras_.unloadCameras();
    guarded([&] { saves.commit(); });
    cameras_.releaseGraph();
    cameras_.releaseForms();
}

QString SurveillanceSystem::InitModem(std::int32_t lineDevice, bool answer) {
    return services_.voice.InitModem(lineDevice, answer);
}

void SurveillanceSystem::Start_Button_Click() {
    guarded([&] { run_.Start_Button_Click(); });
}

void SurveillanceSystem::Exit_Button_Click() {
    guarded([&] { run_.Exit_Button_Click(); });
}

// The remote key is the one drawn in load() and stays the same for the whole run, while the login
// name is read from the view at each alert.
void SurveillanceSystem::PendrixAlert() {
    const InstallationSettings& installation = services_.installation;
    services_.webAlert.PendrixAlert(WebAlertRequest{
        remoteKey_, view_.loginNameText(), installation.WebServiceBase, installation.EncodeExponent,
        installation.EncodeModulus, installation.DecodeExponent, installation.DecodeModulus});
}

void SurveillanceSystem::enableVideoTimer() {
    run_.VideoTimer().setEnabled(true);
}

// Main loop.

void SurveillanceSystem::StartDetect() {
    cameras_.startDetection();
    services_.voice.setPhoneNum(view_.phoneNumberText());
    services_.voice.setPPassword(view_.pagerPasswordText());
    services_.voice.setRepeatVoiceTime(storedInt16(view_.voiceRepeatText(), 16));
    guarded([&] { services_.x10.StartSensor(); });
    view_.setPanelEnabled(false);
}

void SurveillanceSystem::StopDetect() {
    cameras_.stopDetection();
    view_.setPanelEnabled(true);
    guarded([&] { services_.x10.EnableSensor(); });
    view_.setStartButtonIcon(QStringLiteral("Startd"));
}

} // namespace mainwindow
