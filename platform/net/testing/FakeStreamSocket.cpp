/*
 * Imitates a stream socket with plain public members that a test can read and set. Calls from the
 * program change flags, counters and buffers; the peer methods play the other side and raise their
 * event at once, inside the test's own call.
 */
#include "platform/net/testing/FakeStreamSocket.h"

#include "common/RuntimeError.h"

namespace platform::net {

void FakeStreamSocket::listen() {
    // Throws before listening changes, so a refused call leaves the flag as it was.
    if (failListen)
        throw common::RuntimeError(common::ErrAddressInUse, QStringLiteral("Address in use"));
    listening = true;
}

void FakeStreamSocket::accept(SocketId id) {
    // The id is recorded without a look at pendingPeers, so a test need not announce it first.
    accepted.append(id);
    listening = false;
    connected = true;
    inputShut = outputShut = false;
}

void FakeStreamSocket::shutdown(Shutdown how) {
    inputShut = true;
    if (how == Shutdown::Both)
        outputShut = true;
}

void FakeStreamSocket::disconnect() {
    ++disconnects;
    connected = false;
    listening = false;
}

QByteArray FakeStreamSocket::read(qint64 maxBytes) {
    if (inputShut)
        return {};
    QByteArray taken = inbound.left(maxBytes);
    inbound.remove(0, taken.size());
    return taken;
}

void FakeStreamSocket::write(const QByteArray& bytes) {
    if (failWrites || !connected)
        throw common::RuntimeError(common::ErrNotConnected,
                                   QStringLiteral("Socket is not connected"));
    written.append(bytes);
}

void FakeStreamSocket::arrive(const QByteArray& bytes) {
    if (inputShut)
        return;
    // Unread bytes add up: 3 waiting and 2 new are reported as 5.
    inbound.append(bytes);
    if (events_)
        events_->onRead(inbound.size());
}

void FakeStreamSocket::peerCloses() {
    // Cleared before the event, so a handler that asks isConnected() gets false.
    connected = false;
    if (events_)
        events_->onClose();
}

void FakeStreamSocket::raiseError(int code, const QString& description) {
    if (events_)
        events_->onError(code, description);
}

void FakeStreamSocket::requestAccept(SocketId id) {
    if (events_)
        events_->onAcceptRequest(id);
}

} // namespace platform::net
