#pragma once

#include <QString>

namespace platform::settings {

// count decimal digits, each uniformly random from a cryptographic source.
QString randomDecimalDigits(int count);

} // namespace platform::settings
