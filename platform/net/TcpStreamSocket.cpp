/*
 * Carries one TCP connection or listens for requests, and turns Qt's signals into calls on one
 * events object. A listening socket enters each incoming connection in a table shared by the
 * instances and posts its id; the instance that accepts the id takes the connection over. Arriving
 * bytes move from Qt's buffer into inbox_, are announced by their total and leave through read().
 * Ending a connection or a listener raises generation_, which cuts off whatever was posted before.
 */
#include "platform/net/TcpStreamSocket.h"

#include "platform/net/DirectWrite.h"

#include "common/RuntimeError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <sys/socket.h>

namespace platform::net {

namespace {

// Requests waiting to be accepted, by id, across all listening sockets (a request may be
// accepted by another socket than the one that listens). The listener owns the sockets.
struct PendingRequests {
    // The QPointer turns null when the listener deletes its socket, so an id can still be in the
    // table with nothing behind it.
    std::map<SocketId, QPointer<QTcpSocket>> byId;
    SocketId lastId = 0;

    SocketId add(QTcpSocket* socket) {
        for (;;) {
            // Ids run from 1 to 32767 and then start at 1 again, so 0 and negative values are not
            // handed out. An id still held by a living socket is skipped; one whose socket is gone
            // is used again.
            lastId = lastId == INT16_MAX ? 1 : static_cast<SocketId>(lastId + 1);
            auto found = byId.find(lastId);
            if (found == byId.end() || found->second.isNull())
                break;
        }
        byId[lastId] = socket;
        return lastId;
    }

    QTcpSocket* find(SocketId id) const {
        auto found = byId.find(id);
        return found == byId.end() ? nullptr : found->second.data();
    }

    QTcpSocket* take(SocketId id) {
        auto found = byId.find(id);
        if (found == byId.end())
            return nullptr;
        QTcpSocket* socket = found->second.data();
        byId.erase(found);
        return socket;
    }
};

// Peers show in dotted form even when the socket reports an IPv4-mapped address.
QString ipv4Text(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

PendingRequests& pendingRequests() {
    static PendingRequests requests;
    return requests;
}

} // namespace

TcpStreamSocket::TcpStreamSocket(QHostAddress bindAddress, QObject* parent)
    : QObject(parent), bindAddress_(std::move(bindAddress)) {}

TcpStreamSocket::~TcpStreamSocket() {
    if (socket_) {
        // The signals are cut before abort(), which can raise disconnected and would call into an
        // object being destroyed.
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
}

int TcpStreamSocket::localPort() const {
    // While listening, the server's own port is the true one: with 0 configured, the system picks
    // it.
    if (server_ && server_->isListening())
        return server_->serverPort();
    if (socket_)
        return socket_->localPort();
    return localPort_;
}

void TcpStreamSocket::listen() {
    releaseServer();
    server_ = new QTcpServer(this);
    if (!server_->listen(bindAddress_, static_cast<quint16>(localPort_))) {
        const QString why = server_->errorString();
        releaseServer();
        throw common::RuntimeError(common::ErrAddressInUse, why);
    }
    connect(server_, &QTcpServer::newConnection, this, &TcpStreamSocket::takeNewConnections);
}

void TcpStreamSocket::takeNewConnections() {
    // One signal may stand for several connections, so the queue is emptied each time.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        const SocketId id = pendingRequests().add(socket);
        postEvent([id](StreamSocketEvents& events) { events.onAcceptRequest(id); });
    }
}

void TcpStreamSocket::accept(SocketId id) {
    QTcpSocket* socket = pendingRequests().take(id);
    if (!socket)
        throw common::RuntimeError(common::ErrNoPendingRequest,
                                   QStringLiteral("No such connection"));
    // Both releases raise generation_, so they must come before the events posted below, which
    // would otherwise be dropped as belonging to the old connection.
    releaseServer();
    releaseConnection();
    // The listener was the parent until now. Its deletion is deferred, so the new parent is in
    // place before the listener could take the socket along.
    socket->setParent(this);
    socket_ = socket;
    inputStopped_ = outputStopped_ = false;
    wire(socket);
    // Bytes or a close that came before the accept were not reported yet.
    inbox_ = socket->readAll();
    if (!inbox_.isEmpty())
        postEvent([this](StreamSocketEvents& events) {
            // Checked again on delivery: the program may have read the inbox or shut input down
            // since the event was posted.
            if (!inputStopped_ && !inbox_.isEmpty())
                events.onRead(inbox_.size());
        });
    if (socket->state() != QAbstractSocket::ConnectedState)
        postEvent([](StreamSocketEvents& events) { events.onClose(); });
}

void TcpStreamSocket::rejectPending(SocketId id) {
    // Taking the id out of the table first makes a second rejection of it do nothing.
    if (QTcpSocket* socket = pendingRequests().take(id)) {
        socket->abort();
        socket->deleteLater();
    }
}

QString TcpStreamSocket::pendingPeerAddress(SocketId id) const {
    const QTcpSocket* socket = pendingRequests().find(id);
    return socket ? ipv4Text(socket->peerAddress()) : QString();
}

void TcpStreamSocket::wire(QTcpSocket* socket) {
    // Qt raises readyRead only from the event loop, never inside one of our calls, so the
    // arrival is reported at once: a posted event would cost a wake-up per packet.
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        // Qt's buffer is emptied even when input is stopped, so dropped bytes do not pile up
        // there.
        const QByteArray bytes = socket_->readAll();
        if (inputStopped_ || bytes.isEmpty())
            return;
        inbox_.append(bytes);
        if (events_)
            events_->onRead(inbox_.size());
    });
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { postEvent([](StreamSocketEvents& events) { events.onClose(); }); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A peer that closes is a close, not an error.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;
        const int code = static_cast<int>(error);
        const QString description = socket_->errorString();
        postEvent(
            [code, description](StreamSocketEvents& events) { events.onError(code, description); });
    });
}

void TcpStreamSocket::postEvent(std::function<void(StreamSocketEvents&)> event) {
    // The number is copied when the event is posted: one posted at generation 4 is dropped if a
    // release has made it 5 by the time the loop runs it. The events object is looked up on
    // delivery, so a replacement set meanwhile gets the event.
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event)] {
            if (generation == generation_ && events_)
                event(*events_);
        },
        Qt::QueuedConnection);
}

bool TcpStreamSocket::isConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool TcpStreamSocket::isWritable() const {
    // The limit itself is excluded: 1048575 waiting bytes still count as writable, 1048576 do not.
    return isConnected() && !outputStopped_ && socket_->bytesToWrite() < WriteBacklogLimit;
}

QString TcpStreamSocket::peerAddress() const {
    if (!socket_)
        return {};
    return ipv4Text(socket_->peerAddress());
}

void TcpStreamSocket::shutdown(Shutdown how) {
    if (!socket_)
        return;
    // Both modes discard unread input, and later arrivals too. Receive leaves writing possible.
    inputStopped_ = true;
    inbox_.clear();
    if (how == Shutdown::Both) {
        // Must come before outputStopped_ is set, because flush() does nothing once it is.
        flush();
        outputStopped_ = true;
    }
    // Input is dropped as it comes; a native receive shutdown would read as a close to Qt.
    if (how == Shutdown::Both) {
        const qintptr descriptor = socket_->socketDescriptor();
        if (descriptor != -1)
            ::shutdown(static_cast<int>(descriptor), SHUT_RDWR);
    }
}

void TcpStreamSocket::flush() {
    if (socket_ && !outputStopped_)
        socket_->flush();
}

void TcpStreamSocket::disconnect() {
    releaseConnection();
    releaseServer();
}

void TcpStreamSocket::releaseConnection() {
    // Raised even without a connection, so events still waiting in the loop are dropped in that
    // case too.
    ++generation_;
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    inbox_.clear();
    QObject::disconnect(socket, nullptr, this, nullptr);
    // Let the pending output go out, then the socket goes.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    // A socket that is already unconnected will not raise disconnected again, so it is deleted
    // from here. A second deleteLater on the same object is harmless.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void TcpStreamSocket::releaseServer() {
    ++generation_;
    if (!server_)
        return;
    server_->close();
    // Requests nobody accepted are children of the server and go with it, which turns their table
    // entries null.
    server_->deleteLater();
    server_ = nullptr;
}

qint64 TcpStreamSocket::bytesAvailable() const {
    return inputStopped_ ? 0 : inbox_.size();
}

QByteArray TcpStreamSocket::read(qint64 maxBytes) {
    if (inputStopped_)
        return {};
    // Asking for more than is there returns what there is; with 10 bytes waiting, read(4) leaves 6
    // for the next call.
    QByteArray taken = inbox_.left(maxBytes);
    inbox_.remove(0, taken.size());
    return taken;
}

void TcpStreamSocket::write(const QByteArray& bytes) {
    if (!isConnected() || outputStopped_)
        throw common::RuntimeError(common::ErrNotConnected,
                                   QStringLiteral("Socket is not connected"));
    if (!writeDirect(*socket_, bytes.constData(), bytes.size()))
        throw common::RuntimeError(common::ErrNotConnected, socket_->errorString());
}

} // namespace platform::net
