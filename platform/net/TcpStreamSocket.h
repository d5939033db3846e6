#pragma once

#include "platform/net/StreamSocket.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace platform::net {

// StreamSocket on QTcpServer/QTcpSocket. Arrivals are reported as the event loop reads them;
// requests, closes and errors, which Qt may signal inside one of our calls, come on a later turn
// of the loop, so an event never re-enters a call that caused it. Events that belong to a
// connection this socket has already ended are dropped.
class TcpStreamSocket : public QObject, public StreamSocket {
    Q_OBJECT
public:
    // Listening binds to bindAddress; tests pass the loopback address.
    explicit TcpStreamSocket(QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4),
                             QObject* parent = nullptr);
    ~TcpStreamSocket() override;

    void setEvents(StreamSocketEvents* events) override { events_ = events; }

    void setLocalPort(int port) override { localPort_ = port; }
    int localPort() const override;

    void listen() override;
    void accept(SocketId id) override;
    void rejectPending(SocketId id) override;
    QString pendingPeerAddress(SocketId id) const override;

    bool isConnected() const override;
    bool isWritable() const override;
    QString peerAddress() const override;

    void shutdown(Shutdown how) override;
    void flush() override;
    void disconnect() override;

    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray& bytes) override;

    // More output than this waiting in the socket makes it not writable.
    static constexpr qint64 WriteBacklogLimit = 1 << 20;

private:
    void takeNewConnections();
    void wire(QTcpSocket* socket);
    void postEvent(std::function<void(StreamSocketEvents&)> event);
    void releaseConnection();
    void releaseServer();

    QHostAddress bindAddress_;
    QTcpServer* server_ = nullptr;
    QTcpSocket* socket_ = nullptr;
    int localPort_ = 0;
    QByteArray inbox_; // received, not yet read
    bool inputStopped_ = false;
    bool outputStopped_ = false;
    // Raised whenever the connection or the listener changes; posted events of an older one
    // are dropped.
    quint64 generation_ = 0;
    StreamSocketEvents* events_ = nullptr;
};

} // namespace platform::net
