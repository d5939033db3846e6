// Arbitrary bytes from a viewer through the link's packet reassembly.
//
// Input: each byte b0 gives the size of the next read (b0 % 64 + 1 bytes, taken from what
// follows), so packets arrive split and merged in every way.
#include "callsviewing/LinkPacket.h"
#include "callsviewing/TCPClientSocket.h"
#include "platform/net/testing/FakeStreamSocket.h"

#include <cstddef>
#include <cstdint>

using namespace callsviewing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::net::FakeStreamSocket control;
    TCPClientSocket link;
    link.SetControl(control);
    bool refused = false;
    const auto arrival = [&](bool frame) {
        return [&, frame](std::int16_t command, const QByteArray& payload) {
            // Nothing is delivered after a refusal, and each packet is whole and in range.
            if (refused || command < 0 || (command >= CmdChunkBase) != frame || payload.isEmpty() ||
                LinkHeaderSize + payload.size() > LongestIncomingPacket)
                __builtin_trap();
        };
    };
    link.events.MessageArrival = arrival(false);
    link.events.FrameArrival = arrival(true);
    link.events.TCPError = [&](std::int16_t, const QString&) {
        if (refused)
            __builtin_trap();
        refused = true;
    };
    link.AcceptConnect(1);

    std::size_t at = 0;
    while (at < size) {
        const std::size_t count = std::min<std::size_t>(data[at] % 64 + 1, size - at - 1);
        ++at;
        control.arrive(
            QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(count)));
        at += count;
        if (count == 0)
            break;
    }
    return 0;
}
