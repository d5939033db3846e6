#pragma once

#include "callsviewing/RemoteListener.h"
#include "callsviewing/RemoteViewerLinks.h"
#include "callsviewing/SoundRecorder.h"
#include "engine/WorkerLinks.h"
#include "mainwindow/SystemLinks.h"
#include "mainwindow/SystemServices.h"

#include <memory>
#include <vector>

namespace mainwindow {

// The remote viewers: the sound input they listen to, the listener that accepts them and the
// count of connections. What a viewer connection and the listener reach above themselves lands
// here.
class ViewerSystem : public callsviewing::ViewerMainWindowLink,
                     public callsviewing::ListenerPanelLink,
                     public engine::RemoteViewersLink {
public:
    ViewerSystem(SystemServices& services, ViewersMainWindowLink& view,
                 callsviewing::ViewerCamerasLink& cameras, callsviewing::ViewerLogLink& log);
    ~ViewerSystem() override;
    ViewerSystem(const ViewerSystem&) = delete;
    ViewerSystem& operator=(const ViewerSystem&) = delete;

    // The start-up: opens the sound input, telling when it can't, and builds the listener that
    // hands viewers the run key.
    void open(const QString& remoteKey);
    // The unload: the sound input closes; then the listener goes with every connection.
    void closeSoundInput();
    void closeListener();

    callsviewing::RemoteListener* listener() { return listener_.get(); }
    void StartRemoteListener();
    void hangupAllViewers();

    // callsviewing::ViewerMainWindowLink
    QString RemoteKey() const override { return remoteKey_; }
    std::int16_t NumOfRemoteConnect() const override { return numOfRemoteConnect_; }
    void setNumOfRemoteConnect(std::int16_t count) override { numOfRemoteConnect_ = count; }
    void ShowMess(const QString& text) override { view_.ShowMess(text); }

    // callsviewing::ListenerPanelLink
    QString VoipPortText() const override { return view_.VoipPortText(); }
    bool AudioEnable() const override { return view_.AudioEnable(); }
    QString PasswordText() const override { return view_.PasswordText(); }
    bool SoundInputOpen() const override { return soundInputOpen_; }

    // engine::RemoteViewersLink
    std::vector<engine::RemoteViewerLink*> remoteViewers() const override;

private:
    SystemServices& services_;
    ViewersMainWindowLink& view_;
    callsviewing::ViewerCamerasLink& cameras_;
    callsviewing::ViewerLogLink& log_;
    QString remoteKey_;
    std::int16_t numOfRemoteConnect_ = 0;
    bool soundInputOpen_ = false;
    std::unique_ptr<callsviewing::SoundRecorder> soundRecorder_;
    std::unique_ptr<callsviewing::RemoteListener> listener_;
    mutable std::vector<std::unique_ptr<engine::RemoteViewerLink>> viewerAlerts_;
};

} // namespace mainwindow
