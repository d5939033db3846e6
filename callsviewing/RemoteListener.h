#pragma once

#include "callsviewing/RemoteViewerLinks.h"
#include "callsviewing/frmVOIP.h"
#include "platform/net/StreamSocket.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

namespace callsviewing {

class SoundRecorder;

// The main window's viewer port: accepts one viewer at a time, each into a new connection form.
class RemoteListener : private platform::net::StreamSocketEvents {
public:
    using SocketFactory = std::function<std::unique_ptr<platform::net::StreamSocket>()>;

    // ServiceSocket listens; newSocket makes the two sockets of each connection.
    RemoteListener(frmVOIP::Dependencies formDependencies, ListenerPanelLink& panel,
                   std::unique_ptr<platform::net::StreamSocket> ServiceSocket,
                   SocketFactory newSocket, SoundRecorder* recorder);
    ~RemoteListener() override;

    bool StartRemoteListener();
    void AcceptRemoteViewer(platform::net::SocketId SocketId);

    // Calls on every loaded connection form.
    void HangupNetwork();
    void AlertRemote(std::int16_t camnum);

    QList<frmVOIP*> loadedForms() const;
    int localPort() const { return ServiceSocket_->localPort(); }

    // Viewers may not follow each other closer than this.
    static constexpr std::int32_t AcceptSpacingMs = 1500;

private:
    void onAcceptRequest(platform::net::SocketId id) override;
    void onError(int, const QString&) override {}
    void onRead(qint64) override {}
    void onClose() override {}

    frmVOIP::Dependencies deps_;
    ListenerPanelLink& panel_;
    std::unique_ptr<platform::net::StreamSocket> ServiceSocket_;
    SocketFactory newSocket_;
    SoundRecorder* recorder_;
    common::Tick LastAcceptTick_ = 0;
    // The first viewer is taken whatever the tick count at start-up.
    bool hasAccepted_ = false;
    QList<QPointer<frmVOIP>> forms_;
};

// The port a box's text names: its leading number, halves to the even port; throws
// common::RuntimeError when it does not fit 32 bits.
std::int32_t portFromText(const QString& text);

} // namespace callsviewing
