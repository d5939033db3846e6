#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::net {

// Pending connection requests are named by a 16-bit id until some socket accepts them.
using SocketId = std::int16_t;

// What a socket reports; every event arrives on the main thread from the event loop, never
// from inside a call on the same socket.
class StreamSocketEvents {
public:
    virtual ~StreamSocketEvents() = default;
    virtual void onAcceptRequest(SocketId id) = 0;
    virtual void onError(int code, const QString& description) = 0;
    virtual void onRead(qint64 bytesWaiting) = 0;
    virtual void onClose() = 0;
};

// A non-blocking IPv4 stream socket that either listens or carries one connection.
// Failing calls throw common::RuntimeError.
class StreamSocket {
public:
    enum class Shutdown { Receive = 0, Both = 2 };

    virtual ~StreamSocket() = default;

    virtual void setEvents(StreamSocketEvents* events) = 0;

    virtual void setLocalPort(int port) = 0;
    virtual int localPort() const = 0;

    // Starts accepting on the local port; each request is reported by onAcceptRequest.
    virtual void listen() = 0;
    // This socket takes over the pending request; a listening socket stops listening.
    virtual void accept(SocketId id) = 0;
    // Closes a pending request that nobody will accept.
    virtual void rejectPending(SocketId id) = 0;
    // The address a pending request comes from; empty when there is no such request.
    virtual QString pendingPeerAddress(SocketId id) const = 0;

    virtual bool isConnected() const = 0;
    // A write would be taken now.
    virtual bool isWritable() const = 0;
    virtual QString peerAddress() const = 0;

    virtual void shutdown(Shutdown how) = 0;
    // Pushes pending output out without waiting.
    virtual void flush() = 0;
    // Ends the connection (or stops listening) without raising onClose.
    virtual void disconnect() = 0;

    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual void write(const QByteArray& bytes) = 0;
};

} // namespace platform::net
