#pragma once

#include <QString>
#include <cstdint>

// Hex and binary texts of the X10 protocol work: upper-case hex digits, two per byte, the more
// significant digit first; binary texts of "0" and "1", most significant bit first. Non-hex
// input reads as 0 and is never an error; overflows and negative counts throw
// common::RuntimeError.
namespace homeautomation {

// A hex text as a number: digits from the left up to the first non-hex character; up to four
// digits give a 16-bit signed value (FFFF is -1), up to eight a 32-bit one.
std::int32_t hexTextValue(const QString& hex);

QString ShiftHex(const QString& hex, std::int16_t bits, bool left);
QString HexToBin(const QString& hex);
QString BinToHex(const QString& bin);
QString ByteHex(std::int32_t value);
// byteWidth 1, 2 or 4; 2 and 4 come little-endian. Any other width gives 2n zeros.
QString ValueToHex(double value, std::int16_t byteWidth);
// Each character's byte (Latin-1) as two digits.
QString TextToHex(const QString& text);
QString SwapHexBytes(const QString& hex);
QString FitHex(const QString& hex, std::int16_t bytes);
QString HexByteAt(const QString& hex, std::int16_t index);
QString HexBytes(const QString& hex, std::int16_t first, std::int16_t count, bool swap);
QString DropRight(const QString& text, double count);

} // namespace homeautomation
