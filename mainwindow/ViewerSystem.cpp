#include "mainwindow/ViewerSystem.h"

#include <QPointer>

namespace mainwindow {
namespace {

class ViewerAlert : public engine::RemoteViewerLink {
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

ViewerSystem::ViewerSystem(SystemServices& services, ViewersMainWindowLink& view,
                           callsviewing::ViewerCamerasLink& cameras,
                           callsviewing::ViewerLogLink& log)
    : services_(services), view_(view), cameras_(cameras), log_(log) {}

ViewerSystem::~ViewerSystem() = default;

void ViewerSystem::open(const QString& remoteKey) {
    remoteKey_ = remoteKey;
    soundRecorder_ = std::make_unique<callsviewing::SoundRecorder>(services_.soundInput);
    soundInputOpen_ = soundRecorder_->OpenWaveIn();
    if (!soundInputOpen_)
        ShowMess(soundRecorder_->WaveInErrorText());
    callsviewing::SoundRecorder* recorder = soundInputOpen_ ? soundRecorder_.get() : nullptr;
    listener_ = std::make_unique<callsviewing::RemoteListener>(
        callsviewing::frmVOIP::Dependencies{services_.runtime, *this, cameras_, services_.x10, log_,
                                            recorder},
        *this, services_.newSocket(), services_.newSocket, recorder);
}

void ViewerSystem::closeSoundInput() {
    if (soundInputOpen_)
        soundRecorder_->CloseWaveIn();
}

void ViewerSystem::closeListener() {
    listener_.reset();
}

void ViewerSystem::StartRemoteListener() {
    if (listener_)
        listener_->StartRemoteListener();
}

void ViewerSystem::hangupAllViewers() {
    if (listener_)
        listener_->HangupNetwork();
}

std::vector<engine::RemoteViewerLink*> ViewerSystem::remoteViewers() const {
    viewerAlerts_.clear();
    std::vector<engine::RemoteViewerLink*> viewers;
    if (!listener_)
        return viewers;
    for (callsviewing::frmVOIP* form : listener_->loadedForms()) {
        viewerAlerts_.push_back(std::make_unique<ViewerAlert>(form));
        viewers.push_back(viewerAlerts_.back().get());
    }
    return viewers;
}

} // namespace mainwindow
