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

// How the CM11A upload decoder takes a received function.
enum class X10Received : std::uint8_t {
    Unsupported, // logged as "Unsupport function <code>"
    Addressed,   // acts on the addresses before it only
    OrLast,      // with no address before it, acts on the last appliance addressed
};

// Everything the program knows of one X10 function.
struct X10FunctionInfo {
    X10Function code;
    // The word of a received function in "Signal <word> from ...".
    const char* name;
    X10Received received;
    // The send's log line: text before the entry's list text, or the whole line when the send
    // looks up no entry (unlistedText null).
    const char* sendText;
    // Before house letter and unit when no entry has the unit; empty: no line.
    const char* unlistedText;
    // The icon the function gives its entry, sent or received: on (else off).
    bool marksOn;
    // The X10 window's menu caption; null when the menu has none.
    const char* caption;
    // The RF b2 of a function that names no unit (0 for On and Off), and whether the RF sender
    // uses it (any function it does not is sent like On).
    std::uint8_t rfByte;
    bool rfSent;
};

inline constexpr std::array<X10FunctionInfo, 10> X10Functions = {{
    {AllUnitsOff, "AllUnitsOff", X10Received::Unsupported, "All Units Off", nullptr, false,
     "All Unit Off", 0x80, false},
    {AllLightsOn, "AllLightsOn", X10Received::Unsupported, "All Lights On", nullptr, false,
     "All Light On", 0x90, false},
    {FunctionOn, "On", X10Received::Addressed, "Turn on ", "Turn on ", true, "Turn On", 0, false},
    {FunctionOff, "Off", X10Received::Addressed, "Turn off ", "Turn off ", false, "Turn Off", 0,
     false},
    {FunctionDim, "Dim", X10Received::OrLast, "Turn Dim ", "Turn dim ", true, nullptr, 0x98, true},
    {FunctionBright, "Bright", X10Received::OrLast, "Turn Bright ", "Turn Bright ", true, nullptr,
     0x88, true},
    {AllLightsOff, "AllLightsOff", X10Received::Unsupported, "", nullptr, false, "All Light Off", 0,
     false},
    {StatusOnCode, "StatusOn", X10Received::OrLast, "", nullptr, true, nullptr, 0, false},
    {StatusOffCode, "StatusOn", X10Received::OrLast, "", nullptr, false, nullptr, 0, false},
    {StatusRequest, "StatusRequest", X10Received::Unsupported, "Status Request ", "", false,
     "Status Report", 0, false},
}};

// The entry of a function code; null for a code that names no function.
constexpr const X10FunctionInfo* x10Function(std::int16_t code) {
    for (const X10FunctionInfo& info : X10Functions) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

// The function an RF b2 names without a unit; null for an On or Off of a unit.
constexpr const X10FunctionInfo* x10FunctionOfRfByte(std::uint8_t b2) {
    for (const X10FunctionInfo& info : X10Functions) {
        if (info.rfByte != 0 && info.rfByte == b2)
            return &info;
    }
    return nullptr;
}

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
