// Arbitrary viewer traffic through a connection's command handling, its timer and its audio
// link, over fake sockets and fake windows.
//
// Input: byte 0 sets the frame size (its value × 300 bytes, so frames over the 16-bit length
// occur) and the camera count (low two bits + 1). Then operations: a byte op and, for arrivals,
// a length byte and that many bytes. op % 8: 0-3 bytes arrive on the video link, 4 one second
// passes, 5 an audio link is asked for (from the viewer's address when op bit 3 is clear), 6 an
// alarm, 7 the peer or the window ends the connection (op bit 3).
#include "ConnectionFakes.h"
#include "callsviewing/frmVOIP.h"
#include "platform/net/testing/FakeStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstddef>
#include <cstdint>

using namespace callsviewing;
using platform::net::FakeStreamSocket;

namespace {

struct Cameras : FakeCameras {
    QByteArray capture_and_send(int camIndex, std::int16_t quality) override {
        if (camIndex < 0 || camIndex >= count || quality < 1 || quality > 100)
            __builtin_trap();
        return frame;
    }
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_viewer_commands";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    application();
    platform::runtime::FakeRuntime runtime;
    FakeHost host;
    Cameras cameras;
    FakeAppliances appliances;
    appliances.items = {{QStringLiteral("Lamp"), QStringLiteral("5")},
                        {QStringLiteral("Fan"), QStringLiteral("7")}};
    FakeLog log;
    FakeWaveIn waveIn;
    cameras.frame = QByteArray(data[0] * 300 + 2, 'j');
    cameras.count = static_cast<std::int16_t>((data[0] & 3) + 1);

    auto videoSocket = std::make_unique<FakeStreamSocket>();
    auto audioSocket = std::make_unique<FakeStreamSocket>();
    FakeStreamSocket* video = videoSocket.get();
    FakeStreamSocket* audio = audioSocket.get();
    QPointer<frmVOIP> form = new frmVOIP({runtime, host, cameras, appliances, log, &waveIn},
                                         std::move(videoSocket), std::move(audioSocket));
    host.count = 1;
    form->OpenAudioPort(6001);
    form->AcceptConnect(1);

    platform::net::SocketId nextId = 2;
    std::size_t at = 1;
    while (at < size && form && !form->isUnloaded()) {
        const std::uint8_t op = data[at++];
        switch (op % 8) {
        case 4:
            runtime.advance(1000);
            break;
        case 5:
            audio->pendingPeers[nextId] =
                op & 8 ? QStringLiteral("10.0.0.9") : video->peerAddress();
            audio->requestAccept(nextId++);
            break;
        case 6:
            form->AlertRemote(static_cast<std::int16_t>(op >> 4));
            break;
        case 7:
            if (op & 8)
                form->HangupNetwork();
            else
                video->peerCloses();
            break;
        default: {
            const std::size_t count =
                at < size ? std::min<std::size_t>(data[at], size - at - 1) : 0;
            ++at;
            video->arrive(QByteArray(reinterpret_cast<const char*>(data + at),
                                     static_cast<qsizetype>(count)));
            at += count;
            break;
        }
        }
        runtime.pumpEvents();
        // What the program wrote is whole packets, each as long as its length field says.
        qsizetype packetBytes = 0;
        for (const auto& packet : packetsIn(video->written))
            packetBytes += LinkHeaderSize + packet.payload.size();
        if (packetBytes != video->written.size())
            __builtin_trap();
        video->written.clear();
        if (host.count < 0 || host.count > 1)
            __builtin_trap();
    }
    for (int i = 0; i < 40 && form && !form->isUnloaded(); ++i)
        runtime.advance(1000);
    // Every connection ends within its time limits unless it logged in.
    if (form && !form->isUnloaded() && form->VoipState() != frmVOIP::VoipConnected)
        __builtin_trap();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete form.data();
    return 0;
}
