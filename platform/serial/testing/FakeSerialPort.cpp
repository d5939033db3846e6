/*
 * Opens only when closed and not set to fail, and appends output to one record while open,
 * throwing common::RuntimeError otherwise.
 */
#include "platform/serial/testing/FakeSerialPort.h"

#include "common/RuntimeError.h"

namespace platform::serial {

void FakeSerialPort::open() {
    if (open_)
        throw common::RuntimeError(common::ErrPortOpen, QStringLiteral("Port already open"));
    if (openFails_)
        throw common::RuntimeError(common::ErrPortNotOpen, QStringLiteral("No such device"));
    open_ = true;
    // Counts successful opens only, as both throws come earlier.
    ++openCount;
}

void FakeSerialPort::output(const QByteArray& bytes) {
    if (!open_)
        throw common::RuntimeError(common::ErrPortNotOpen, QStringLiteral("Port not open"));
    written.append(bytes);
}

} // namespace platform::serial
