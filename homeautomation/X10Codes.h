#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// X10 house and unit codes, and the X10 RF frame of the wireless interface.
namespace homeautomation {

// X10 function codes.
enum X10Function : std::int16_t {
    AllUnitsOff = 0,
    AllLightsOn = 1,
    FunctionOn = 2,
    FunctionOff = 3,
    FunctionDim = 4,
    FunctionBright = 5,
    AllLightsOff = 6,
    StatusOnCode = 13,
    StatusOffCode = 14,
    StatusRequest = 15,
};

// The X10 code of house or unit number 1-16; any other number counts as 1.
std::int16_t GetCode(std::int16_t inCode);
// The 0-based house index or unit number minus 1 of a code, as one hex digit; "FFFE" for a
// value that is no code.
QString CDevicecode(std::int16_t fc);

std::uint8_t HighNibble(char byte);
std::uint8_t LowNibble(char byte);

// The unit digit of a unit number (unit - 1 as hex) and back (hex + 1).
QString unitDigit(std::int16_t unit);
std::int16_t unitOfDigit(const QString& digit);

// House number 1-16 of a letter "A" to "P"; other texts give numbers outside 1-16.
std::int16_t houseNumberOf(const QString& letter);

// Header byte of a CM11A Dim or Bright function frame of so many steps: steps in the upper five
// bits, 0x06 below.
std::int16_t dimHeader(std::int16_t steps);

using RfFrame = std::array<std::uint8_t, 5>;

// D5 AA b1 b2 AD for house number 1-16, unit 1-16 and function On, Off, Dim or Bright.
RfFrame buildRfFrame(std::int16_t house, std::int16_t unit, std::int16_t function);

struct RfCommand {
    std::int16_t houseNumber = 0; // 1 (A) to 16 (P)
    QChar houseLetter;
    // 0x80 AllUnitsOff, 0x90 AllLightsOn, 0x88 Bright, 0x98 Dim; else On or Off of unit.
    std::uint8_t b2 = 0;
    bool off = false;
    std::int16_t unit = 0; // 1-16 for On and Off, 0 when b2 names no unit
};

RfCommand decodeRfPayload(std::uint8_t b1, std::uint8_t b2);

} // namespace homeautomation
