#pragma once

#include <QStringList>

namespace platform::capture {

// The elements live capture needs that this machine lacks; empty when capture can work here.
QStringList missingCaptureElements();

} // namespace platform::capture
