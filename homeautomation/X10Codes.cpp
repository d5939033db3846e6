/*
 * Translates house and unit numbers 1-16 to and from X10 codes, and builds and reads the RF frame,
 * by position in small tables and without any state. Texts carry a unit as one hex digit, the unit
 * minus 1, so the result of CDevicecode can go straight to unitOfDigit. The tables work in pairs:
 * a change for one direction needs the matching change for the other.
 */
#include "homeautomation/X10Codes.h"

#include "homeautomation/HexText.h"

#include "common/Conversions.h"

namespace homeautomation {

namespace {

// Codes of house and unit numbers 1-16, in X10 order.
constexpr char CodeOrder[] = "6E2A195D7F3B084C";
constexpr std::uint8_t RfHouseNibble[16] = {0x6, 0x7, 0x4, 0x5, 0x8, 0x9, 0xA, 0xB,
                                            0xE, 0xF, 0xC, 0xD, 0x0, 0x1, 0x2, 0x3};
constexpr std::uint8_t RfUnitBits[8] = {0x00, 0x10, 0x08, 0x18, 0x40, 0x50, 0x48, 0x58};
// By the high nibble of b1: house number - 1 as a hex digit, and the house letter.
constexpr char RfHouseByNibble[] = "CDEF23014567AB89";
constexpr char RfLetterByNibble[] = "MNOPCDABEFGHKLIJ";
// The bit of b2 that makes a unit's frame an Off.
constexpr std::uint8_t RfOffBit = 0x20;

int digitValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

} // namespace

std::int16_t GetCode(std::int16_t inCode) {
    if (inCode < 1 || inCode > 16)
        inCode = 1;
    return static_cast<std::int16_t>(digitValue(CodeOrder[inCode - 1]));
}

QString CDevicecode(std::int16_t fc) {
    for (int i = 0; i < 16; ++i) {
        if (digitValue(CodeOrder[i]) == fc)
            return common::Hex(i);
    }
    return common::Hex16(-2);
}

// The cast comes first because char may be signed: 0x9A would otherwise divide as a negative
// number.
std::uint8_t HighNibble(char byte) {
    return static_cast<std::uint8_t>(byte) / 16;
}

std::uint8_t LowNibble(char byte) {
    return static_cast<std::uint8_t>(byte) & 15;
}

QString unitDigit(std::int16_t unit) {
    return common::Hex16(static_cast<std::int16_t>(unit - 1));
}

std::int16_t unitOfDigit(const QString& digit) {
    return static_cast<std::int16_t>(hexTextValue(digit) + 1);
}

std::int16_t houseNumberOf(const QString& letter) {
    return letter.isEmpty() ? std::int16_t(-64)
                            : static_cast<std::int16_t>(letter.at(0).unicode() - 64);
}

std::int16_t dimHeader(std::int16_t steps) {
    // Three places to the left is times 8: 11 steps give 88 | 6 = 94, or 0x5E.
    return static_cast<std::int16_t>(hexTextValue(ShiftHex(ValueToHex(steps, 1), 3, true)) | 6);
}

RfFrame buildRfFrame(std::int16_t house, std::int16_t unit, std::int16_t function) {
    std::uint8_t b1 = house >= 1 && house <= 16 ? RfHouseNibble[house - 1] << 4 : 0;
    std::uint8_t b2 = 0;
    // Units 9-16 reuse the bits of units 1-8 with 0x04 set in b1. Off for house 1, unit 10 gives
    // b1 0x60 | 0x04 = 0x64 and b2 0x10 | 0x20 = 0x30.
    if (unit >= 9 && unit <= 16) {
        b1 |= 0x04;
        unit = static_cast<std::int16_t>(unit - 8);
    }
    if (unit >= 1 && unit <= 8)
        b2 = RfUnitBits[unit - 1];
    const X10FunctionInfo* info = x10Function(function);
    if (function == FunctionOff) {
        b2 |= RfOffBit;
    } else if (info && info->rfSent) {
        // Dim and Bright name no unit, so the high-unit bit set above goes and the function's byte
        // replaces the unit bits.
        b1 &= 0xF0;
        b2 = info->rfByte;
    } // else On, and anything else sent like On
    return {0xD5, 0xAA, b1, b2, 0xAD};
}

RfCommand decodeRfPayload(std::uint8_t b1, std::uint8_t b2) {
    RfCommand command;
    const int h = b1 >> 4;
    command.houseNumber = static_cast<std::int16_t>(digitValue(RfHouseByNibble[h]) + 1);
    command.houseLetter = QLatin1Char(RfLetterByNibble[h]);
    command.b2 = b2;
    command.off = (b2 & RfOffBit) != 0;
    // Without the Off bit one table serves On and Off: 0x30 leaves 0x10, unit 2. A group byte such
    // as 0x98 matches no row and leaves unit 0.
    const std::uint8_t unitBits = b2 & ~RfOffBit;
    for (int i = 0; i < 8; ++i) {
        if (RfUnitBits[i] == unitBits)
            command.unit = static_cast<std::int16_t>(i + 1);
    }
    // The high-unit bit counts only with unit bits that name a unit.
    if ((b1 & 0x04) && command.unit != 0)
        command.unit = static_cast<std::int16_t>(command.unit + 8);
    return command;
}

} // namespace homeautomation
