/*
 * Encodes and decodes text one character at a time by raising its number to a power under a
 * modulus. Both directions share ModPow and differ in key pair, separator and handling of bad
 * input.
 */
#include "mainwindow/PxRSA_Encode.h"

#include "common/Conversions.h"
#include "common/RuntimeError.h"

#include <QStringList>

namespace mainwindow::PxRSA_Encode {

std::int32_t ModPow(std::int32_t base, std::int32_t exponent, std::int32_t modulus) {
    if (modulus == 0)
        return 0;
    std::int64_t a = base;
    std::int64_t n = exponent;
    std::int64_t r = 1;
    while (n > 0) {
        // Squaring while the exponent is even keeps the steps few. For 3^5 mod 7: r = 3, n = 4; a
        // = 2, n = 2; a = 4, n = 1; r = 12 % 7 = 5. A zero or negative exponent skips the loop and
        // gives 1.
        while (n % 2 == 0) {
            a = (a * a) % modulus;
            n /= 2;
        }
        r = (r * a) % modulus;
        n -= 1;
    }
    return static_cast<std::int32_t>(r);
}

namespace {
// A character's number in the one-byte code page; what it cannot hold reads as "?".
std::int32_t codePageNumber(QChar c) {
    return c.unicode() < 256 ? c.unicode() : '?';
}
} // namespace

QString EncodeText(const QString& text, std::int32_t exponent, std::int32_t modulus) {
    QStringList numbers;
    for (QChar c : text)
        numbers << QString::number(ModPow(codePageNumber(c), exponent, modulus));
    return numbers.join(QLatin1Char('-'));
}

QString DecodeNumbers(const QString& text, std::int32_t exponent, std::int32_t modulus) {
    QString result;
    qsizetype p = 0;
    while (p < text.size()) {
        const qsizetype plus = text.indexOf(QLatin1Char('+'), p);
        try {
            const std::int32_t number = common::toInt32(common::Val(text.mid(p)));
            const std::int32_t code = ModPow(number, exponent, modulus);
            // A result outside one byte, like a conversion error below, ends the decoding but
            // keeps the characters already gathered.
            if (code < 0 || code > 255)
                break;
            result += QChar(static_cast<char16_t>(code));
        } catch (const common::RuntimeError&) {
            break;
        }
        if (plus < 0)
            break;
        p = plus + 1;
    }
    return result;
}

} // namespace mainwindow::PxRSA_Encode
