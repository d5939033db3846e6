#pragma once

#include <QString>
#include <cstdint>

// Number and text conversions with the program's Basic semantics.
namespace common {

// Rounds half to even and checks the range; throws RuntimeError ErrOverflow outside it.
std::int32_t toInt32(double value);
std::int16_t toInt16(double value);

// A text as a number: blanks around it and a sign are allowed; throws ErrTypeMismatch when the
// text is not numeric and ErrOverflow when the value does not fit.
std::int32_t toInt32(const QString& text);
std::int16_t toInt16(const QString& text);

// The leading number of a text: blanks anywhere are skipped, reading stops at the first
// character that cannot continue the number, and no number at all gives 0. "&H" and "&O"
// prefixes read hexadecimal and octal.
double Val(const QString& text);

// Optional blanks and sign, then digits with at most one decimal point, then optional blanks.
bool IsNumeric(const QString& text);

// Booleans are -1 and 0 in memory.
constexpr std::int16_t toBasicBool(bool value) {
    return value ? -1 : 0;
}

// Stored Boolean texts: "True"/"False" (any case) or a number, non-zero meaning true.
// Anything else gives the fallback.
bool parseBool(const QString& text, bool fallback);

// "1"/"0", the form check boxes are stored in.
inline QString boolDigit(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
// "True"/"False", the form Boolean variables are stored in.
inline QString boolWord(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Upper-case hexadecimal without leading zeros; negative values show their two's complement in
// the type's width (8 digits for 32 bits, 4 for 16 bits).
QString Hex(std::int32_t value);
QString Hex16(std::int16_t value);

} // namespace common
