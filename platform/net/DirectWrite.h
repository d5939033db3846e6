#pragma once

#include <QtGlobal>

class QTcpSocket;

namespace platform::net {

// Writes the bytes straight to the kernel while Qt has nothing queued for the socket: Qt's own
// buffered write turns its write notifier on and off, two wake-ups of the event loop per packet.
// Whatever the kernel does not take now, and any failure, is left to Qt, which sends it later
// and reports errors as it would. False when Qt refuses the rest.
bool writeDirect(QTcpSocket& socket, const char* data, qint64 size);

} // namespace platform::net
