#include "callsviewing/LinkPacket.h"

#include "common/RuntimeError.h"

namespace callsviewing {

namespace {
using common::ErrInvalidCall;

// Low byte first: 300 is stored as 0x2C, 0x01. The array must already reach at + 1.
void putWord(QByteArray& bytes, int at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

int wordAt(const QByteArray& bytes, int at) {
    // The unsigned casts stop bytes above 0x7F from turning negative; 0xC8 reads as 200, not -56.
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}
} // namespace

QByteArray encodeLinkPacket(std::int16_t command, const QByteArray& payload) {
    if (payload.size() > LongestPayload)
        throw common::RuntimeError(ErrInvalidCall, QStringLiteral("Payload too long"));
    QByteArray packet;
    packet.reserve(LinkHeaderSize + payload.size());
    packet.resize(LinkHeaderSize);
    putWord(packet, 0, static_cast<std::uint16_t>(command));
    putWord(packet, 2, LinkHeaderSize);
    putWord(packet, 4, static_cast<int>(payload.size()));
    packet.append(payload);
    return packet;
}

LinkHeader decodeLinkHeader(const QByteArray& bytes) {
    return {wordAt(bytes, 0), wordAt(bytes, 4)};
}

QByteArray textPayload(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() + 1);
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            throw common::RuntimeError(ErrInvalidCall,
                                       QStringLiteral("Character without a one-byte code"));
        bytes.append(static_cast<char>(c.unicode()));
    }
    // The NUL counts towards the payload length, so "AB" takes 3 bytes and the longest text that
    // fits a packet has 65534 characters.
    bytes.append('\0');
    return bytes;
}

QString payloadText(const QByteArray& payload) {
    return QString::fromLatin1(payload);
}

} // namespace callsviewing
