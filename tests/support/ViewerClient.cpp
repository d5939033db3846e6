/*
 * Speaks the viewer's side of the link over a video and an audio socket, in the same thread as the
 * program it talks to. Requests go out through send() as a six-byte header and a payload; replies
 * are cut out of a per-socket buffer by next(). Waits turn the event loop through pumpOnce(),
 * since the program could not answer otherwise. The request methods take the very next video
 * packet as their reply, so packets still unread must be fetched first.
 */
#include "ViewerClient.h"

#include <algorithm>

#include "platform/net/DirectWrite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <sys/socket.h>

namespace {
constexpr int HeaderSize = 6;
constexpr int CmdFrameReady = 6;
constexpr int CmdConnectReply = 3;
constexpr int CmdGetChunk = 9;
constexpr int CmdPassword = 22;
constexpr int CmdConnect = 24;
constexpr int CmdChunkBase = 256;

int word(const QByteArray& bytes, int at) {
    // Low byte first: 2C 01 is 0x012C = 300. Without the unsigned casts a byte from 0x80 up would
    // turn negative where char is signed.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}
} // namespace

ViewerClient::ViewerClient(std::function<void()> pump) : pump_(std::move(pump)) {}

// One turn of the loop per wait step: the program and this viewer share the thread, and a wait
// looks at its socket between turns anyway.
void ViewerClient::pumpOnce() {
    // Returns at once when nothing waits, so the waiting loops spin until their deadline.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pump_)
        pump_();
}

bool ViewerClient::connectLink(QTcpSocket& socket, quint16 port, int timeoutMs) {
    if (!source_.isNull())
        socket.bind(source_);
    // The program may close a link it does not take before this loop sees it connected.
    bool connected = false;
    // Set before connecting so that the signal cannot be missed, and removed before returning
    // because the lambda refers to a local.
    const auto watch = QObject::connect(&socket, &QTcpSocket::connected, [&] { connected = true; });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QDeadlineTimer deadline(timeoutMs);
    while (!connected && !deadline.hasExpired() &&
           socket.state() != QAbstractSocket::UnconnectedState)
        pumpOnce();
    QObject::disconnect(watch);
    return connected;
}

bool ViewerClient::connectVideo(quint16 port, int timeoutMs) {
    return connectLink(video_, port, timeoutMs);
}

bool ViewerClient::connectAudio(quint16 port, int timeoutMs) {
    return connectLink(audio_, port, timeoutMs);
}

QByteArray ViewerClient::encode(int command, const QByteArray& payload) {
    QByteArray packet;
    const int length = static_cast<int>(payload.size());
    // Three 16-bit words, low byte first: command 24 with the payload "3" and its NUL becomes 18
    // 00 06 00 02 00 33 00. A payload must stay within 65535 bytes for its length to fit.
    for (int value : {command, HeaderSize, length}) {
        packet.append(static_cast<char>(value & 0xFF));
        packet.append(static_cast<char>((value >> 8) & 0xFF));
    }
    return packet + payload;
}

QString ViewerClient::text(const QByteArray& payload) {
    QByteArray bytes = payload;
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromLatin1(bytes);
}

void ViewerClient::send(int command, const QByteArray& payload) {
    const QByteArray packet = encode(command, payload);
    // As the program writes, so the viewer's own socket costs no wake-ups of the loop it shares
    // with the program.
    platform::net::writeDirect(video_, packet.constData(), packet.size());
    if (video_.bytesToWrite() > 0)
        video_.flush();
}

void ViewerClient::sendText(int command, const QString& text) {
    send(command, text.toLatin1() + QByteArray(1, '\0'));
}

// Bytes after the returned packet stay in the buffer for the next call, so two packets that arrive
// together are both delivered. The deadline is checked after the buffer, so a timeout of 0 still
// yields a packet already there. What Qt has read must be appended before what the kernel holds,
// because it arrived earlier.
std::optional<ViewerClient::Packet> ViewerClient::next(QTcpSocket& socket, QByteArray& buffer,
                                                       int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (bool turned = false;; turned = true) {
        if (buffer.isEmpty())
            buffer = socket.readAll();
        else
            buffer.append(socket.readAll());
        // After a turn of the loop the program's answer is usually in the kernel already; taking
        // it straight away spares another turn for Qt to read it. A close is left to Qt.
        if (turned)
            receiveWaiting(socket, buffer);
        if (buffer.size() >= HeaderSize) {
            const int length = word(buffer, 4);
            // With a length of 2 nothing is taken until 8 bytes are there; a partial packet
            // survives a timeout.
            if (buffer.size() >= HeaderSize + length) {
                Packet packet{word(buffer, 0), buffer.mid(HeaderSize, length)};
                buffer.remove(0, HeaderSize + length);
                return packet;
            }
        }
        if (deadline.hasExpired())
            return std::nullopt;
        pumpOnce();
    }
}

void ViewerClient::receiveWaiting(QTcpSocket& socket, QByteArray& buffer) {
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    char bytes[1 << 16];
    // Never blocks; 0 for a close and -1 for nothing waiting both leave the buffer as it was.
    const ssize_t taken =
        ::recv(static_cast<int>(socket.socketDescriptor()), bytes, sizeof bytes, MSG_DONTWAIT);
    if (taken > 0)
        buffer.append(bytes, taken);
}

std::optional<ViewerClient::Packet> ViewerClient::nextPacket(int timeoutMs) {
    return next(video_, videoBuffer_, timeoutMs);
}

std::optional<ViewerClient::Packet> ViewerClient::nextAudioPacket(int timeoutMs) {
    return next(audio_, audioBuffer_, timeoutMs);
}

bool ViewerClient::waitUnconnected(QTcpSocket& socket, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (socket.state() != QAbstractSocket::UnconnectedState) {
        if (deadline.hasExpired())
            return false;
        pumpOnce();
    }
    return true;
}

bool ViewerClient::waitClosed(int timeoutMs) {
    return waitUnconnected(video_, timeoutMs);
}

bool ViewerClient::waitAudioClosed(int timeoutMs) {
    return waitUnconnected(audio_, timeoutMs);
}

// A packet that breaks the silence is consumed; an incomplete one still counts as quiet.
bool ViewerClient::quietFor(int ms) {
    return !nextPacket(ms).has_value();
}

std::optional<QString> ViewerClient::connectRequest(int cameraCode) {
    sendText(CmdConnect, QString::number(cameraCode));
    auto reply = nextPacket();
    if (!reply || reply->command != CmdConnectReply)
        return std::nullopt;
    return text(reply->payload);
}

std::optional<int> ViewerClient::logIn(const QString& key, int quality, int chunkSize) {
    sendText(CmdPassword, key + QLatin1Char(',') + QString::number(quality) + QLatin1Char(',') +
                              QString::number(chunkSize));
    auto ready = nextPacket();
    if (!ready || ready->command != CmdFrameReady)
        return std::nullopt;
    // Text that is not a number yields 0 rather than nullopt.
    return text(ready->payload).toInt();
}

std::optional<int> ViewerClient::requestFrame(int quality) {
    sendText(CmdFrameReady, QString::number(quality));
    auto ready = nextPacket();
    if (!ready || ready->command != CmdFrameReady)
        return std::nullopt;
    return text(ready->payload).toInt();
}

std::optional<QByteArray> ViewerClient::fetchFrame(int lastIndex, int chunkSize) {
    // Parts are cut to the asked size, or to the longest payload a packet holds.
    const int partSize = std::min(chunkSize, 0xFFFF);
    QByteArray frame;
    frame.reserve(lastIndex + 1);
    // With lastIndex 2499 and chunkSize 1000, parts 0, 1 and 2 bring 1000, 1000 and 500 bytes
    // under commands 256, 257 and 258. Only the part that completes the frame may differ from
    // partSize. A negative lastIndex asks for nothing and gives an empty frame.
    for (int part = 0; frame.size() <= lastIndex; ++part) {
        sendText(CmdGetChunk, QString::number(part));
        auto chunk = nextPacket();
        if (!chunk || chunk->command != CmdChunkBase + part || chunk->payload.isEmpty())
            return std::nullopt;
        frame.append(chunk->payload);
        if (chunk->payload.size() != partSize && frame.size() <= lastIndex)
            return std::nullopt;
    }
    return frame;
}
