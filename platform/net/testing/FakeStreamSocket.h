#pragma once

#include "platform/net/StreamSocket.h"

#include <QList>
#include <map>
#include <set>

namespace platform::net {

// A scripted socket for tests: the test plays the peer and the event loop, the socket records
// what the program did with it. Events are raised when the test calls the peer methods.
class FakeStreamSocket : public StreamSocket {
public:
    void setEvents(StreamSocketEvents* events) override { events_ = events; }

    void setLocalPort(int port) override { localPort_ = port; }
    int localPort() const override { return localPort_; }

    void listen() override;
    void accept(SocketId id) override;
    void rejectPending(SocketId id) override { rejected.insert(id); }
    QString pendingPeerAddress(SocketId id) const override {
        auto found = pendingPeers.find(id);
        return found == pendingPeers.end() ? QString() : found->second;
    }

    bool isConnected() const override { return connected; }
    bool isWritable() const override { return connected && writable && !outputShut; }
    QString peerAddress() const override { return peer; }

    void shutdown(Shutdown how) override;
    void flush() override { ++flushes; }
    void disconnect() override;

    qint64 bytesAvailable() const override { return inputShut ? 0 : inbound.size(); }
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray& bytes) override;

    // The peer's side.
    void arrive(const QByteArray& bytes);
    void peerCloses();
    void raiseError(int code, const QString& description);
    void requestAccept(SocketId id);

    // What the program did; tests may also set these.
    bool listening = false;
    bool connected = false;
    bool writable = true;
    bool failWrites = false;
    bool inputShut = false;
    bool outputShut = false;
    int flushes = 0;
    int disconnects = 0;
    QList<SocketId> accepted;
    std::set<SocketId> rejected;
    std::map<SocketId, QString> pendingPeers;
    QByteArray written;
    QByteArray inbound;
    QString peer = QStringLiteral("127.0.0.1");
    bool failListen = false;

private:
    StreamSocketEvents* events_ = nullptr;
    int localPort_ = 0;
};

} // namespace platform::net
