#pragma once

#include "platform/net/StreamSocket.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace callsviewing {

// One link of a remote-viewer connection: writes LinkPackets on a socket and turns the bytes
// that arrive into packets. The stream is reassembled, so a packet split or merged by TCP
// reaches the owner whole and in order. Every event is raised inside the call or socket event
// that causes it.
class TCPClientSocket : private platform::net::StreamSocketEvents {
public:
    struct Events {
        std::function<void(std::int16_t, const QByteArray&)> MessageArrival;
        std::function<void(std::int16_t, const QByteArray&)> FrameArrival;
        std::function<void(platform::net::SocketId)> TCPConnectRequest;
        std::function<void(std::int16_t, const QString&)> TCPError;
        std::function<void(std::int16_t, const QByteArray&)> MessageSended;
        std::function<void(std::int16_t)> MessageNotSended;
        std::function<void(std::int16_t)> TCPClose;
    };

    TCPClientSocket() = default;
    ~TCPClientSocket() override;
    TCPClientSocket(const TCPClientSocket&) = delete;
    TCPClientSocket& operator=(const TCPClientSocket&) = delete;

    Events events;

    // Binds the socket, which must outlive this object, and takes its events.
    void SetControl(platform::net::StreamSocket& control);

    bool isConnect() const { return TCPsock_ && TCPsock_->isConnected(); }
    bool isWriteable() const { return TCPsock_ && TCPsock_->isWritable(); }
    std::int16_t ReturnLastCommand() const { return LastCommand_; }
    void ListenSocket();
    void CloseConnect(bool RaiseEventTCPClose);
    void SendData(std::int16_t Mess, const QByteArray& data);
    void AcceptConnect(platform::net::SocketId SocketId);
    QString RemoteIP() const;
    void setLocalPort(std::int32_t New_Port);

private:
    void onAcceptRequest(platform::net::SocketId id) override;
    void onError(int code, const QString& description) override;
    void onRead(qint64 bytesWaiting) override;
    void onClose() override;

    platform::net::StreamSocket& control() const;
    void refuseInput(const QString& why);
    void flushQuietly();

    platform::net::StreamSocket* TCPsock_ = nullptr;
    bool isLinked_ = false;
    std::int16_t LastCommand_ = 0;
    bool inputRefused_ = false;
    QByteArray received_;
    // Lets a read loop notice that an event handler destroyed this object.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace callsviewing
