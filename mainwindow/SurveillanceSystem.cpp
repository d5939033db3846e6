#include "mainwindow/SurveillanceSystem.h"

#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "engine/CaptureSize.h"
#include "engine/TraceLog.h"
#include "engine/cCheck.h"
#include "mainwindow/CameraLinks.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/StoredSettings.h"
#include "platform/settings/RandomDigits.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QPointer>

namespace mainwindow {
namespace {

// Runs one step of a procedure whose steps are guarded on their own: a failure skips just it.
template <typename Step> void guarded(Step&& step) {
    common::reportingErrors(
        step, [](const QString& why) { engine::TraceLine(QStringLiteral("Main window: ") + why); });
}

inline const QString IconOff = QStringLiteral("WOFF");

} // namespace

SurveillanceSystem::SurveillanceSystem(SystemServices& services, SurveillanceView& view)
    : services_(services), view_(view),
      run_(std::make_unique<RunControl>(services_.runtime, *this)),
      log_(services_.runtime.clock(), services_.appFolder) {
    services_.x10.setHost(this);
    services_.voice.setEvents(&phoneEvents_);
}

SurveillanceSystem::~SurveillanceSystem() {
    if (loaded_ && !unloaded_)
        unload();
    services_.voice.setEvents(nullptr);
    services_.x10.setHost(nullptr);
}

bool SurveillanceSystem::load() {
    // A second instance ends before it creates, reads or opens anything.
    if (services_.previousInstance)
        return false;

    guarded([&] { services_.x10.Form_Load(); });
    guarded([&] { view_.LoadMainSettings(); });
    pictureFolder_ = view_.pictureFolderText().trimmed();

    services_.voice.setPhoneNum(view_.phoneNumberText());
    services_.voice.setPPassword(view_.pagerPasswordText());
    services_.voice.setRepeatVoiceTime(storedInt16(view_.voiceRepeatText(), 16));

    remoteKey_ = platform::settings::randomDecimalDigits(8);

    // The capture size chosen at an earlier run sizes the live picture and the grid step; a
    // stored index that is no entry of the size list keeps 320 x 240, as the list shows "----".
    const std::int16_t size =
        storedInt16(StoredSettings(services_.store).get(MainWindowSettings::CaptureSize, "-1"), -1);
    if (size >= 0 && size < engine::CaptureSize::sizeListTexts().size())
        captureSize_.SetCaptureSize(size);

    loadCameras();
    if (services_.x10.cameraChoiceCount() > 0)
        services_.x10.selectCameraChoice(0);

    graph_ = std::make_unique<engine::CaptureGraph>(*this, services_.capture, services_.store,
                                                    services_.runtime, captureSize_,
                                                    services_.appFolder);
    guarded([&] { graph_->createGraphManager(); });

    view_.loadWizard();
    guarded([&] { graph_->ListCaptureDevices(); });
    guarded([&] { FillModemList(); });

    if (!runFirstRun())
        return false;

    StoredSettings stored(services_.store);
    forms_[0]->chooseDevice(
        stored.get(engine::CaptureDriverKey + QStringLiteral("0"), engine::NotAvailable));

    view_.centreOnScreen();
    view_.loadTraceWindow();
    guarded([&] { view_.LoadRemotePort(); });

    soundRecorder_ = std::make_unique<callsviewing::SoundRecorder>(services_.soundInput);
    soundInputOpen_ = soundRecorder_->OpenWaveIn();
    if (!soundInputOpen_)
        ShowMess(soundRecorder_->WaveInErrorText());
    listener_ = std::make_unique<callsviewing::RemoteListener>(
        callsviewing::frmVOIP::Dependencies{services_.runtime, *this, *this, services_.x10, *this,
                                            soundInputOpen_ ? soundRecorder_.get() : nullptr},
        *this, services_.newSocket(), services_.newSocket,
        soundInputOpen_ ? soundRecorder_.get() : nullptr);

    loaded_ = true;
    return true;
}

void SurveillanceSystem::loadCameras() {
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        CameraForm& form = view_.loadCameraForm(static_cast<std::int16_t>(cam));
        forms_[index] = &form;

        auto worker = std::make_unique<engine::cCheck>(services_.runtime, services_.sound,
                                                       services_.appFolder);
        engine::cCheck* w = worker.get();
        cameras_[index] = std::make_unique<CameraLinks>(std::move(worker), form);
        w->setFMain(this);
        w->setVoice(&services_.voice);
        w->setIO(&services_.x10);
        w->setRemoteViewers(this);
        w->setCamIndex(static_cast<std::int16_t>(cam));
        w->setCamname(form.cameraName());
        w->setDetectStep(captureSize_.DetectStep());
        form.setDateOverlaySink([w](bool on) { w->setDateOverlay(on); });

        // The camera's record holds "Display Time/Date" since its form loaded.
        w->setDateOverlay(form.dateOverlay());

        services_.x10.addCameraChoice(w->Camname());
        view_.showCameraIndicators(static_cast<std::int16_t>(cam), w->Camname());
    }
}

void SurveillanceSystem::FillModemList() {
    const auto modems = services_.modems.modems();
    const std::int16_t saved = modems.isEmpty() ? -1 : view_.savedModemChoice();
    view_.fillModemLists(modems, saved);
    if (modems.isEmpty())
        if (CameraForm* form = cameraForm(0))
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

void SurveillanceSystem::FirstActivation() {
    const QString device = forms_[0]->deviceChoice();
    if (device.startsWith(QStringLiteral("Not ")))
        return;
    guarded([&] { graph_->MyConnect(device, 0); });
    run_->VideoTimer().setInterval(RunControl::RunningInterval);
    run_->VideoTimer().setEnabled(true);
}

void SurveillanceSystem::chooseCaptureDevice(std::int16_t camera, const QString& device) {
    engine::cCheck* worker = CameraWorker(camera);
    CameraForm* form = cameraForm(camera);
    if (!worker || !form)
        return;
    const bool armed = run_->Startnow() == RunDetecting && worker->isEnable() && !worker->IsStop();
    guarded([&] { run_->VideoTimer().setEnabled(false); });
    if (armed)
        worker->holdDetection();
    if (!device.isEmpty()) {
        guarded([&] { graph_->MyConnect(device, camera); });
        if (armed)
            guarded([&] {
                engine::DetectionSettings values = form->detectionSettings();
                values.writelog = view_.recordActivities();
                worker->startDetection(values);
            });
    } else {
        guarded([&] { graph_->Dellink(camera); });
        worker->setEnable(false);
        guarded([&] { graph_->CamDisconnect(camera); });
        guarded([&] { setPowerIcon(camera, IconOff); });
        guarded([&] {
            services_.store.SaveSetting(SettingsApp, SettingsSection,
                                        engine::CaptureDriverKey + QString::number(camera),
                                        engine::NotAvailable);
        });
        guarded([&] {
            const QString pin = QDir(services_.appFolder)
                                    .filePath(QStringLiteral("PreviewConfig%1.pin").arg(camera));
            if (QFile::exists(pin))
                QFile::remove(pin);
        });
        guarded([&] { ShowMess(NoCameraMessage); });
    }
    guarded([&] { run_->VideoTimer().setEnabled(true); });
}

void SurveillanceSystem::CapFilterConfig(std::int16_t camera) {
    guarded([&] { graph_->CapFilterConfig(camera); });
}

void SurveillanceSystem::PreviewPinConfig(std::int16_t camera) {
    guarded([&] { graph_->PreviewPinConfig(camera); });
}

bool SurveillanceSystem::closeRequested() {
    bool proceed = true;
    if (loaded_)
        guarded([&] { proceed = run_->closeRequested(); });
    return proceed;
}

void SurveillanceSystem::unload() {
    unloaded_ = true;
    platform::settings::SaveBatch saves(services_.store); // the unload's saves go in one write
    run_->VideoTimer().setEnabled(false);
    guarded([&] { view_.SaveMainSettings(); });
    guarded([&] {
        if (soundInputOpen_)
            soundRecorder_->CloseWaveIn();
    });
    guarded([&] { listener_.reset(); });
    guarded([&] { services_.voice.UnloadAllObject(); });
    guarded([&] { view_.unloadAgreement(); });
    guarded([&] { services_.x10.Form_Unload(); });
    guarded([&] { view_.unloadTraceWindow(); });
    guarded([&] { view_.unloadWizard(); });
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        guarded([&] {
            if (forms_[index])
                view_.unloadCameraForm(static_cast<std::int16_t>(cam));
        });
        guarded([&] { cameras_[index].reset(); }); // the worker writes its mask file
    }
    guarded([&] { saves.commit(); });
    guarded([&] {
        if (graph_)
            graph_->releaseGraph();
    });
    forms_.fill(nullptr);
    view_.releaseCameraForms();
}

engine::cCheck* SurveillanceSystem::CameraWorker(int camera) const {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return nullptr;
    return &cameras_[static_cast<std::size_t>(camera)]->worker();
}

CameraForm* SurveillanceSystem::cameraForm(int camera) const {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return forms_[static_cast<std::size_t>(camera)];
}

QString SurveillanceSystem::InitModem(std::int32_t lineDevice, bool answer) {
    return services_.voice.InitModem(lineDevice, answer);
}

void SurveillanceSystem::Start_Button_Click() {
    guarded([&] { run_->Start_Button_Click(); });
}

void SurveillanceSystem::Exit_Button_Click() {
    guarded([&] { run_->Exit_Button_Click(); });
}

void SurveillanceSystem::PendrixAlert() {
    const InstallationSettings& installation = services_.installation;
    services_.webAlert.PendrixAlert(WebAlertRequest{
        remoteKey_, view_.loginNameText(), installation.WebServiceBase, installation.EncodeExponent,
        installation.EncodeModulus, installation.DecodeExponent, installation.DecodeModulus});
}

void SurveillanceSystem::enableVideoTimer() {
    run_->VideoTimer().setEnabled(true);
}

void SurveillanceSystem::captureSizeChosen(int index) {
    guarded([&] { captureSize_.sizeChosen(static_cast<std::int16_t>(index), *this); });
}

void SurveillanceSystem::setVideoTimerEnabled(bool enabled) {
    run_->VideoTimer().setEnabled(enabled);
}

// Main loop.

bool SurveillanceSystem::cameraEnabled(int camera) const {
    const engine::cCheck* w = CameraWorker(camera);
    return w && w->isEnable();
}

int SurveillanceSystem::enabledCameraCount() const {
    int n = 0;
    for (int cam = 0; cam < CameraCount; ++cam)
        n += cameraEnabled(cam) ? 1 : 0;
    return n;
}

void SurveillanceSystem::MyFrameCallback2(int camera) {
    if (engine::cCheck* w = CameraWorker(camera)) {
        w->setDetectStep(captureSize_.DetectStep()); // the grid step is program-wide
        w->MyFrameCallback2();
    }
}

void SurveillanceSystem::checknow(int camera) {
    if (engine::cCheck* w = CameraWorker(camera))
        w->checknow();
}

void SurveillanceSystem::handScheduleRow(int camera, int row) {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return;
    CameraLinks& links = *cameras_[static_cast<std::size_t>(camera)];
    links.useScheduleRow(row);
    links.worker().updateSchedule();
}

// Everything is converted first, each box falling back on a bad value, and only then applied,
// so a start is never half done.
void SurveillanceSystem::StartDetect() {
    CameraForm* form = cameraForm(0);
    engine::cCheck* w = CameraWorker(0);
    if (w && form && w->isEnable()) {
        engine::DetectionSettings values = form->detectionSettings();
        values.writelog = view_.recordActivities();
        guarded([&] { w->MyFrameinit(); });
        SetCamSettingsEnabled(0, false);
        w->startDetection(values);
        handScheduleRow(
            0, RunControl::scheduleRowFor(services_.runtime.clock().localDateTime().date()));
    }
    services_.voice.setPhoneNum(view_.phoneNumberText());
    services_.voice.setPPassword(view_.pagerPasswordText());
    services_.voice.setRepeatVoiceTime(storedInt16(view_.voiceRepeatText(), 16));
    guarded([&] { services_.x10.StartSensor(); });
    view_.setPanelEnabled(false);
}

void SurveillanceSystem::StopDetect() {
    if (engine::cCheck* w = CameraWorker(0))
        guarded([&] { w->StopAction(); });
    SetCamSettingsEnabled(0, true);
    view_.setPanelEnabled(true);
    guarded([&] { services_.x10.EnableSensor(); });
    setStartButtonIcon(QStringLiteral("Startd"));
}

void SurveillanceSystem::SetCamSettingsEnabled(std::int16_t camera, bool enabled) {
    SetCamButtonsEnabled(camera, enabled);
    if (CameraForm* form = cameraForm(camera))
        form->setPagesEnabled(enabled);
}

void SurveillanceSystem::SetCamButtonsEnabled(std::int16_t camera, bool enabled) {
    if (CameraForm* form = cameraForm(camera))
        form->setCameraButtonsEnabled(enabled);
}

int SurveillanceSystem::phoneCallBox(int camera) const {
    const CameraForm* form = cameraForm(camera);
    return form && form->alarmSettings().phoneCallOn ? 1 : 0;
}

void SurveillanceSystem::setStartButtonIcon(const QString& resource) {
    view_.setStartButtonIcon(resource);
}

void SurveillanceSystem::StartRemoteListener() {
    if (listener_)
        listener_->StartRemoteListener();
}

void SurveillanceSystem::hangupAllViewers() {
    if (listener_)
        listener_->HangupNetwork();
}

// What the workers and the capture graph reach of the main window.

void SurveillanceSystem::setAlertIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setAlertIcon(camera, icon);
}

void SurveillanceSystem::setRecordIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setRecordIcon(camera, icon);
}

void SurveillanceSystem::setPowerIcon(std::int16_t camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setPowerIcon(camera, icon);
}

engine::CaptureCamera* SurveillanceSystem::cameraWorker(std::int16_t camera) {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return cameras_[static_cast<std::size_t>(camera)].get();
}

void SurveillanceSystem::addCameraDeviceChoice(std::int16_t camera, const QString& device) {
    if (CameraForm* form = cameraForm(camera))
        form->addDeviceChoice(device);
}

void SurveillanceSystem::addWizardDeviceChoice(const QString& device) {
    view_.addWizardDeviceChoice(device);
}

// Remote viewers.

namespace {

class ViewerAlert : public engine::RemoteViewer {
public:
    explicit ViewerAlert(callsviewing::frmVOIP* form) : form_(form) {}
    void AlertRemote(std::int16_t camera) override {
        if (form_)
            form_->AlertRemote(camera);
    }

private:
    QPointer<callsviewing::frmVOIP> form_;
};

} // namespace

std::vector<engine::RemoteViewer*> SurveillanceSystem::remoteViewers() const {
    viewerAlerts_.clear();
    std::vector<engine::RemoteViewer*> viewers;
    if (!listener_)
        return viewers;
    for (callsviewing::frmVOIP* form : listener_->loadedForms()) {
        viewerAlerts_.push_back(std::make_unique<ViewerAlert>(form));
        viewers.push_back(viewerAlerts_.back().get());
    }
    return viewers;
}

QByteArray SurveillanceSystem::capture_and_send(int camIndex, std::int16_t quality) {
    engine::cCheck* w = CameraWorker(camIndex);
    if (!w)
        return {};
    return w->capture_and_send(QString(), quality).value_or(QByteArray());
}

int SurveillanceSystem::VideoSizeN(int camIndex) const {
    int code = engine::SizeCodeForWidth(0); // no surface yet: the code of an unknown size
    common::skipOnError([&] {
        if (camIndex >= 0 && camIndex < CameraCount && cameras_[static_cast<std::size_t>(camIndex)])
            code = engine::VideoSizeN(*cameras_[static_cast<std::size_t>(camIndex)]);
    });
    return code;
}

void SurveillanceSystem::WriteActivityLog(const QString& category, const QString& message,
                                          const QString& logName) {
    log_.WriteActivityLog(category, message, logName, *this, view_.recordActivities());
}

void SurveillanceSystem::TraceLine(const QString& text) {
    engine::TraceLine(text);
}

} // namespace mainwindow
