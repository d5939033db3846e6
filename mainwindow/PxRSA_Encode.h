#pragma once

#include <QString>
#include <cstdint>

// PxRSA_Encode: the per-character modular-power codec of the web-service alert. Products are
// formed in 64 bits, so every number below 2^31 has its true power; a zero modulus gives 0.
namespace mainwindow::PxRSA_Encode {

std::int32_t ModPow(std::int32_t base, std::int32_t exponent, std::int32_t modulus);
// Each character's code page number raised and written in decimal, joined by "-".
QString EncodeText(const QString& text, std::int32_t exponent, std::int32_t modulus);
// Decimal numbers joined by "+" turned back into characters; stops at the first number whose
// power is no character code (0-255).
QString DecodeNumbers(const QString& text, std::int32_t exponent, std::int32_t modulus);

} // namespace mainwindow::PxRSA_Encode
