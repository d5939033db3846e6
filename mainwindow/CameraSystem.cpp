#include "mainwindow/CameraSystem.h"

#include "common/ErrorGuards.h"
#include "engine/cCheck.h"
#include "mainwindow/CameraLinks.h"
#include "mainwindow/GuardedStep.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/RunControl.h"
#include "mainwindow/StoredSettings.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>

namespace mainwindow {
namespace {

inline const QString IconOff = QStringLiteral("WOFF");

} // namespace

CameraSystem::CameraSystem(SystemServices& services, CamerasMainWindowLink& view, RunControl& run,
                           Neighbours neighbours)
    : services_(services), view_(view), run_(run), neighbours_(std::move(neighbours)) {}

CameraSystem::~CameraSystem() = default;

void CameraSystem::loadCaptureSize() {
    // The capture size chosen at an earlier run sizes the live picture and the grid step; a
    // stored index that is no entry of the size list keeps 320 x 240, as the list shows "----".
    const std::int16_t size =
        storedInt16(StoredSettings(services_.store).get(MainWindowSettings::CaptureSize, "-1"), -1);
    if (size >= 0 && size < engine::CaptureSize::sizeListTexts().size())
        captureSize_.SetCaptureSize(size);
}

void CameraSystem::loadCameras(engine::RemoteViewersLink& viewers) {
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        CameraFormLink& form = view_.loadCameraForm(static_cast<std::int16_t>(cam));
        forms_[index] = &form;

        auto worker = std::make_unique<engine::cCheck>(services_.runtime, services_.sound,
                                                       services_.appFolder);
        engine::cCheck* w = worker.get();
        cameras_[index] = std::make_unique<CameraLinks>(std::move(worker), form);
        w->setFMain(this);
        w->setVoice(&services_.voice);
        w->setIO(&services_.x10);
        w->setRemoteViewers(&viewers);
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

void CameraSystem::createGraph() {
    graph_ = std::make_unique<engine::CaptureGraph>(*this, services_.capture, services_.store,
                                                    services_.runtime, captureSize_,
                                                    services_.appFolder);
    guarded([&] { graph_->createGraphManager(); });
}

void CameraSystem::ListCaptureDevices() {
    guarded([&] { graph_->ListCaptureDevices(); });
}

void CameraSystem::chooseSavedDevice() {
    StoredSettings stored(services_.store);
    forms_[0]->chooseDevice(
        stored.get(engine::CaptureDriverKey + QStringLiteral("0"), engine::NotAvailable));
}

void CameraSystem::FirstActivation() {
    const QString device = forms_[0]->deviceChoice();
    if (device.startsWith(QStringLiteral("Not ")))
        return;
    guarded([&] { graph_->MyConnect(device, 0); });
    run_.VideoTimer().setInterval(RunControl::RunningInterval);
    run_.VideoTimer().setEnabled(true);
}

void CameraSystem::chooseCaptureDevice(std::int16_t camera, const QString& device) {
    engine::cCheck* worker = CameraWorker(camera);
    CameraFormLink* form = cameraForm(camera);
    if (!worker || !form)
        return;
    const bool armed = run_.Startnow() == RunDetecting && worker->isEnable() && !worker->IsStop();
    guarded([&] { run_.VideoTimer().setEnabled(false); });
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
    guarded([&] { run_.VideoTimer().setEnabled(true); });
}

void CameraSystem::CapFilterConfig(std::int16_t camera) {
    guarded([&] { graph_->CapFilterConfig(camera); });
}

void CameraSystem::PreviewPinConfig(std::int16_t camera) {
    guarded([&] { graph_->PreviewPinConfig(camera); });
}

void CameraSystem::captureSizeChosen(int index) {
    guarded([&] { captureSize_.sizeChosen(static_cast<std::int16_t>(index), *this); });
}

void CameraSystem::unloadCameras() {
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        guarded([&] {
            if (forms_[index])
                view_.unloadCameraForm(static_cast<std::int16_t>(cam));
        });
        guarded([&] { cameras_[index].reset(); }); // the worker writes its mask file
    }
}

void CameraSystem::releaseGraph() {
    guarded([&] {
        if (graph_)
            graph_->releaseGraph();
    });
}

void CameraSystem::releaseForms() {
    forms_.fill(nullptr);
    view_.releaseCameraForms();
}

engine::cCheck* CameraSystem::CameraWorker(int camera) const {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return nullptr;
    return &cameras_[static_cast<std::size_t>(camera)]->worker();
}

CameraFormLink* CameraSystem::cameraForm(int camera) const {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return forms_[static_cast<std::size_t>(camera)];
}

// Main loop.

bool CameraSystem::cameraEnabled(int camera) const {
    const engine::cCheck* w = CameraWorker(camera);
    return w && w->isEnable();
}

int CameraSystem::enabledCameraCount() const {
    int n = 0;
    for (int cam = 0; cam < CameraCount; ++cam)
        n += cameraEnabled(cam) ? 1 : 0;
    return n;
}

void CameraSystem::MyFrameCallback2(int camera) {
    if (engine::cCheck* w = CameraWorker(camera)) {
        w->setDetectStep(captureSize_.DetectStep()); // the grid step is program-wide
        w->MyFrameCallback2();
    }
}

void CameraSystem::checknow(int camera) {
    if (engine::cCheck* w = CameraWorker(camera))
        w->checknow();
}

void CameraSystem::handScheduleRow(int camera, int row) {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return;
    CameraLinks& links = *cameras_[static_cast<std::size_t>(camera)];
    links.useScheduleRow(row);
    links.worker().updateSchedule();
}

int CameraSystem::phoneCallBox(int camera) const {
    const CameraFormLink* form = cameraForm(camera);
    return form && form->alarmSettings().phoneCallOn ? 1 : 0;
}

void CameraSystem::startDetection() {
    CameraFormLink* form = cameraForm(0);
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
}

void CameraSystem::stopDetection() {
    if (engine::cCheck* w = CameraWorker(0))
        guarded([&] { w->StopAction(); });
    SetCamSettingsEnabled(0, true);
}

void CameraSystem::SetCamSettingsEnabled(std::int16_t camera, bool enabled) {
    SetCamButtonsEnabled(camera, enabled);
    if (CameraFormLink* form = cameraForm(camera))
        form->setPagesEnabled(enabled);
}

// What the workers and the capture graph reach of the main window.

void CameraSystem::setAlertIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setAlertIcon(camera, icon);
}

void CameraSystem::setRecordIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setRecordIcon(camera, icon);
}

void CameraSystem::setVideoTimerEnabled(bool enabled) {
    run_.VideoTimer().setEnabled(enabled);
}

void CameraSystem::setPowerIcon(std::int16_t camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        view_.setPowerIcon(camera, icon);
}

void CameraSystem::SetCamButtonsEnabled(std::int16_t camera, bool enabled) {
    if (CameraFormLink* form = cameraForm(camera))
        form->setCameraButtonsEnabled(enabled);
}

engine::CaptureCameraLink* CameraSystem::cameraWorker(std::int16_t camera) {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return cameras_[static_cast<std::size_t>(camera)].get();
}

void CameraSystem::addCameraDeviceChoice(std::int16_t camera, const QString& device) {
    if (CameraFormLink* form = cameraForm(camera))
        form->addDeviceChoice(device);
}

void CameraSystem::addWizardDeviceChoice(const QString& device) {
    view_.addWizardDeviceChoice(device);
}

// What the viewers reach of the cameras.

QByteArray CameraSystem::capture_and_send(int camIndex, std::int16_t quality) {
    engine::cCheck* w = CameraWorker(camIndex);
    if (!w)
        return {};
    return w->capture_and_send(QString(), quality).value_or(QByteArray());
}

int CameraSystem::VideoSizeN(int camIndex) const {
    int code = engine::SizeCodeForWidth(0); // no surface yet: the code of an unknown size
    common::skipOnError([&] {
        if (camIndex >= 0 && camIndex < CameraCount && cameras_[static_cast<std::size_t>(camIndex)])
            code = engine::VideoSizeN(*cameras_[static_cast<std::size_t>(camIndex)]);
    });
    return code;
}

} // namespace mainwindow
