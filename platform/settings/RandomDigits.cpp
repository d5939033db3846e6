/*
 * Builds a string of random decimal digits from libsodium, which sodium_init() must set up first;
 * repeated calls to that are harmless.
 */
#include "platform/settings/RandomDigits.h"

#include "common/RuntimeError.h"

#include <sodium.h>

namespace platform::settings {

QString randomDecimalDigits(int count) {
    if (sodium_init() < 0)
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("No random source"));
    QString digits;
    digits.reserve(count);
    // randombytes_uniform(10) gives 0 to 9 without modulo bias.
    for (int i = 0; i < count; ++i)
        digits.append(QChar(u'0' + static_cast<char16_t>(randombytes_uniform(10))));
    return digits;
}

} // namespace platform::settings
