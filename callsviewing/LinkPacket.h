#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The packets of the remote-viewer link: a 6-byte header (command, header length 6, payload
// length; little-endian 16-bit numbers) followed by the payload.
namespace callsviewing {

inline constexpr int LinkHeaderSize = 6;
// Longest packet the program takes from a viewer, header included.
inline constexpr int LongestIncomingPacket = 256;
inline constexpr int LongestPayload = 0xFFFF;

enum LinkCommand : std::int16_t {
    CmdDisconnect = 0,
    CmdHello = 1,
    CmdConnectReply = 3,
    CmdFrameReady = 6,
    CmdRefused = 7,
    CmdGetChunk = 9,
    CmdSelectCamera = 11,
    CmdAlarm = 12,
    CmdX10 = 13,
    CmdAudio = 14,
    CmdPassword = 22,
    CmdConnect = 24,
    CmdChunkBase = 256,
};

// Header and payload; throws common::RuntimeError when the payload does not fit the length field.
QByteArray encodeLinkPacket(std::int16_t command, const QByteArray& payload);

struct LinkHeader {
    int command = 0; // unsigned 16-bit as sent
    int length = 0;  // payload bytes
};
// The first LinkHeaderSize bytes of `bytes`, which must hold them.
LinkHeader decodeLinkHeader(const QByteArray& bytes);

// A text as one byte per character followed by a NUL; throws common::RuntimeError for a
// character without a one-byte code.
QByteArray textPayload(const QString& text);
// Every payload byte as one character, a terminating NUL included.
QString payloadText(const QByteArray& payload);

} // namespace callsviewing
