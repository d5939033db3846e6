#include "callsviewing/TCPClientSocket.h"

#include "callsviewing/LinkPacket.h"
#include "common/RuntimeError.h"

#include <exception>

namespace callsviewing {

using platform::net::StreamSocket;

namespace {
constexpr std::int16_t InputErrorCommand = 99;
using common::ErrObjectNotSet;
} // namespace

TCPClientSocket::~TCPClientSocket() {
    try {
        if (isConnect())
            CloseConnect(false);
        // The socket outlives this object and must not keep calling into it.
        if (TCPsock_)
            TCPsock_->setEvents(nullptr);
    } catch (const std::exception&) {
        // Nothing is left to tell about a link that goes away.
    }
}

StreamSocket& TCPClientSocket::control() const {
    if (!TCPsock_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("Object variable not set"));
    return *TCPsock_;
}

void TCPClientSocket::SetControl(StreamSocket& control) {
    // The previous socket loses its event sink, so its late bytes cannot mix into the new stream.
    if (TCPsock_)
        TCPsock_->setEvents(nullptr);
    TCPsock_ = &control;
    TCPsock_->setEvents(this);
}

void TCPClientSocket::ListenSocket() {
    control().listen();
}

void TCPClientSocket::CloseConnect(bool RaiseEventTCPClose) {
    // Flushed first so that packets already written leave before the disconnect. isLinked_ then
    // drops early, so a close event raised by the disconnect itself carries reason 1 and not 2.
    control().flush();
    isLinked_ = false;
    received_.clear();
    if (control().isConnected())
        control().disconnect();
    if (RaiseEventTCPClose && events.TCPClose)
        events.TCPClose(1);
}

void TCPClientSocket::SendData(std::int16_t Mess, const QByteArray& data) {
    // Nothing is queued here: a packet for an unwritable socket is dropped and only reported.
    if (!isWriteable()) {
        if (events.MessageNotSended)
            events.MessageNotSended(Mess);
        return;
    }
    try {
        // Kept before the write, so that a later socket error can name the command it followed.
        LastCommand_ = Mess;
        control().write(encodeLinkPacket(Mess, data));
        control().flush();
    } catch (const std::exception&) {
        if (events.TCPError)
            events.TCPError(Mess, QStringLiteral("send message error"));
        return;
    }
    if (events.MessageSended)
        events.MessageSended(Mess, data);
}

void TCPClientSocket::AcceptConnect(platform::net::SocketId SocketId) {
    if (isLinked_)
        return;
    // A new link starts with an empty buffer and reading allowed, whatever the previous one left
    // behind.
    isLinked_ = true;
    inputRefused_ = false;
    received_.clear();
    control().accept(SocketId);
}

QString TCPClientSocket::RemoteIP() const {
    return control().peerAddress();
}

void TCPClientSocket::setLocalPort(std::int32_t New_Port) {
    control().setLocalPort(New_Port);
}

void TCPClientSocket::onAcceptRequest(platform::net::SocketId id) {
    if (events.TCPConnectRequest)
        events.TCPConnectRequest(id);
}

void TCPClientSocket::flushQuietly() {
    try {
        control().flush();
    } catch (const std::exception&) {
    }
}

void TCPClientSocket::onError(int code, const QString& description) {
    // Failures of the flush and the shutdown are swallowed, so the owner still gets its TCPError.
    flushQuietly();
    try {
        control().shutdown(StreamSocket::Shutdown::Both);
    } catch (const std::exception&) {
    }
    if (events.TCPError)
        events.TCPError(LastCommand_, QString::number(code) + QLatin1Char(':') + description);
}

void TCPClientSocket::onClose() {
    flushQuietly();
    // Reason 2 means a live link was closed from outside; 1 means CloseConnect had already ended
    // it.
    if (events.TCPClose)
        events.TCPClose(isLinked_ ? 2 : 1);
}

void TCPClientSocket::refuseInput(const QString& why) {
    inputRefused_ = true;
    received_.clear();
    flushQuietly();
    try {
        // Only receiving is shut, which leaves the sending side open to the owner.
        control().shutdown(StreamSocket::Shutdown::Receive);
    } catch (const std::exception&) {
    }
    if (events.TCPError)
        events.TCPError(InputErrorCommand, why);
}

void TCPClientSocket::onRead(qint64 bytesWaiting) {
    if (inputRefused_ || !TCPsock_)
        return;
    // A viewer never has more than one short packet on its way; more waiting is a flood, and
    // taking none of it keeps the work of one read bounded.
    if (received_.size() + bytesWaiting > LongestIncomingPacket) {
        refuseInput(QStringLiteral("Incoming very long message"));
        return;
    }
    received_.append(TCPsock_->read(bytesWaiting));
    const std::weak_ptr<bool> alive = alive_;
    while (received_.size() >= LinkHeaderSize) {
        const LinkHeader header = decodeLinkHeader(received_);
        // Tested before waiting for the payload: the buffer may not grow past this limit, so such
        // a packet could never complete.
        if (LinkHeaderSize + header.length > LongestIncomingPacket) {
            refuseInput(QStringLiteral("Incoming very long message"));
            return;
        }
        // A command above INT16_MAX would turn negative in the cast below.
        if (header.length == 0 || header.command > INT16_MAX) {
            refuseInput(QStringLiteral("Incoming unknown error"));
            return;
        }
        if (received_.size() < LinkHeaderSize + header.length)
            return;
        const QByteArray payload = received_.mid(LinkHeaderSize, header.length);
        // Taken out before the handler runs, because the handler may close the link and clear the
        // buffer.
        received_.remove(0, LinkHeaderSize + header.length);
        const auto command = static_cast<std::int16_t>(header.command);
        // A copy, so the running function survives even if it destroys this object and its events.
        const auto arrival = command >= CmdChunkBase ? events.FrameArrival : events.MessageArrival;
        if (arrival)
            arrival(command, payload);
        // The owner may have closed or dropped the link while handling the packet.
        if (alive.expired() || inputRefused_)
            return;
    }
}

} // namespace callsviewing
