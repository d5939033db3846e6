/*
 * Offers bytes to the kernel without blocking, then queues the unsent tail in the socket.
 */
#include "platform/net/DirectWrite.h"

#include <QTcpSocket>
#include <sys/socket.h>

namespace platform::net {

bool writeDirect(QTcpSocket& socket, const char* data, qint64 size) {
    qint64 sent = 0;
    // Bytes already queued must leave first, or these would overtake them.
    if (socket.bytesToWrite() == 0) {
        const ssize_t taken = ::send(static_cast<int>(socket.socketDescriptor()), data,
                                     static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (taken > 0)
            sent = taken;
    }
    if (sent == size)
        return true;
    // Of 100 bytes with 60 taken, the last 40 go to Qt.
    const qint64 rest = size - sent;
    return socket.write(data + sent, rest) == rest;
}

} // namespace platform::net
