#pragma once

// What the program and the voice-modem control agree on: the control's class and registry name,
// the dispatch ids of its members and events, and the capability bits GetModemCaps reports.

#include "platform/com/Com.h"

#include <QString>
#include <cstdint>

namespace platform::com::linedeck {

inline ClassId classId() {
    return ClassId(QStringLiteral("{91ba97da-fe9a-49fa-8eae-f2756d4ab920}"));
}
inline constexpr char ProgId[] = "TelvaroS.LineDeck";

// Members.
inline constexpr DispId NumberOfModems = 0x68030029;
inline constexpr DispId OpenModem = 0x60030035;
inline constexpr DispId OpenPhone = 0x60030036;
inline constexpr DispId ModemID = 0x68030028;
inline constexpr DispId Answer = 0x60030037;
inline constexpr DispId Hangup = 0x60030038;
inline constexpr DispId CountryCode = 0x68030027;
inline constexpr DispId AreaCode = 0x68030026;
inline constexpr DispId MakeCall = 0x60030039;
inline constexpr DispId LocalPhone = 0x68030025;
inline constexpr DispId SpeakerPhone = 0x68030024;
inline constexpr DispId SpeakerVolume = 0x68030023;
inline constexpr DispId MicGain = 0x68030022;
inline constexpr DispId NumberOfLocations = 0x68030021;
inline constexpr DispId CurrentLocationID = 0x68030020;
inline constexpr DispId GetLocationName = 0x6003003A;
inline constexpr DispId ShowLocationDialog = 0x6003003B;
inline constexpr DispId ShowModemDialog = 0x6003003C;
inline constexpr DispId ShowPhoneDialog = 0x6003003D;
inline constexpr DispId About = DispIdAboutBox;
inline constexpr DispId GetModemCaps = 0x6003003E;
inline constexpr DispId GetModemName = 0x6003003F;

// Events.
inline constexpr DispId HookSwich = 1;
inline constexpr DispId Disconnected = 2;
inline constexpr DispId DigitReceived = 3;
inline constexpr DispId CallerID = 4;
inline constexpr DispId IncomingCall = 5;
inline constexpr DispId Error = 6;
inline constexpr DispId Connected = 7;

// Capability bits of a modem as GetModemCaps reports them.
namespace caps {
inline constexpr std::int32_t Voice = 1;
inline constexpr std::int32_t WaveFormat = 2;
inline constexpr std::int32_t Handset = 4;
inline constexpr std::int32_t Speaker = 8;
inline constexpr std::int32_t VolumeGain = 16;
inline constexpr std::int32_t HookEvents = 32;
inline constexpr std::int32_t DTMF = 64;
inline constexpr std::int32_t CallerID = 128;
} // namespace caps

} // namespace platform::com::linedeck
