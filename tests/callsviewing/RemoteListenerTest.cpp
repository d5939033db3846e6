#include "callsviewing/RemoteListener.h"

#include "ConnectionFakes.h"
#include "ScriptedSoundInput.h"
#include "callsviewing/SoundRecorder.h"
#include "common/RuntimeError.h"
#include "platform/net/testing/FakeStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace callsviewing;
using platform::net::FakeStreamSocket;

namespace {

class RemoteListenerTest : public ::testing::Test {
protected:
    RemoteListenerTest() {
        panel.port = QStringLiteral("6000");
        panel.password = QStringLiteral("  pw  ");
        auto service = std::make_unique<FakeStreamSocket>();
        serviceSocket = service.get();
        listener = std::make_unique<RemoteListener>(
            frmVOIP::Dependencies{runtime, host, cameras, appliances, log, &recorder}, panel,
            std::move(service),
            [this] {
                auto socket = std::make_unique<FakeStreamSocket>();
                made.push_back(socket.get());
                return socket;
            },
            &recorder);
        runtime.setTick(5'000'000);
    }

    // Asks to connect; true when a connection form took the request.
    bool viewerArrives(platform::net::SocketId id) {
        // An accepted viewer makes the factory run, so an unchanged count means the request was
        // refused.
        const auto before = made.size();
        serviceSocket->requestAccept(id);
        if (made.size() == before)
            return false;
        EXPECT_EQ(made[before]->accepted, QList<platform::net::SocketId>{id});
        return true;
    }

    void endConnection() {
        listener->HangupNetwork();
        // The hang-up is completed by a timer second, and the deferred deletes must run after it,
        // before a test looks at the loaded forms or lets the next viewer in.
        runtime.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    platform::runtime::FakeRuntime runtime;
    FakeHost host;
    FakeCameras cameras;
    FakeAppliances appliances;
    FakeLog log;
    FakePanel panel;
    ScriptedSoundInput device;
    SoundRecorder recorder{device};
    FakeStreamSocket* serviceSocket = nullptr;
    std::vector<FakeStreamSocket*> made;
    std::unique_ptr<RemoteListener> listener;
};

TEST_F(RemoteListenerTest, ListensOnTheVideoPort) {
    struct Case {
        QString text;
        bool listens;
        int port;
    };
    const Case cases[] = {
        {.text = QStringLiteral("6000"), .listens = true, .port = 6000},
        {.text = QStringLiteral("7000x"), .listens = true, .port = 7000},
        {.text = QStringLiteral("6000.5"), .listens = true, .port = 6000},
        {.text = QStringLiteral("70000"), .listens = false, .port = 0},
        {.text = QStringLiteral("-1"), .listens = false, .port = 0},
        {.text = QStringLiteral("99999999999"), .listens = false, .port = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        serviceSocket->listening = false;
        serviceSocket->setLocalPort(0);
        panel.port = c.text;
        EXPECT_EQ(listener->StartRemoteListener(), c.listens);
        EXPECT_EQ(serviceSocket->listening, c.listens);
        EXPECT_EQ(serviceSocket->localPort(), c.port);
    }
    serviceSocket->failListen = true;
    panel.port = QStringLiteral("6000");
    EXPECT_FALSE(listener->StartRemoteListener());
}

TEST_F(RemoteListenerTest, AcceptsOneViewerAtATimeSpacedBy1500Ms) {
    runtime.setTick(200); // just after start-up
    EXPECT_TRUE(viewerArrives(1));
    EXPECT_EQ(host.count, 1);
    EXPECT_EQ(listener->loadedForms().size(), 1);
    EXPECT_EQ(listener->loadedForms()[0]->VoipPW, QStringLiteral("pw"));

    // 4800 ms after the acceptance the spacing is over, so this refusal comes from the open
    // connection alone.
    runtime.setTick(5000);
    EXPECT_FALSE(viewerArrives(2)); // busy
    EXPECT_EQ(serviceSocket->rejected, std::set<platform::net::SocketId>{2});

    endConnection();
    EXPECT_EQ(host.count, 0);
    EXPECT_TRUE(listener->loadedForms().isEmpty());
    // The spacing runs from the acceptance at 20000, so 21499 is one millisecond short and 21500
    // is enough. The refusals in between must not restart it, or the last viewer would be turned
    // away.
    runtime.setTick(20000);
    EXPECT_TRUE(viewerArrives(3));
    endConnection();
    runtime.setTick(21000);
    EXPECT_FALSE(viewerArrives(4)); // 1 s after the last acceptance, that viewer gone
    runtime.setTick(21499);
    EXPECT_FALSE(viewerArrives(5));
    runtime.setTick(21500);
    EXPECT_TRUE(viewerArrives(6));
    EXPECT_EQ(host.count, 1);
}

TEST_F(RemoteListenerTest, AViewerWhoseAcceptFailsLocksNobodyOut) {
    // The pending socket has gone by the time it is accepted.
    struct GoneSocket : FakeStreamSocket {
        void accept(platform::net::SocketId) override {
            throw common::RuntimeError(10053, QStringLiteral("Connection aborted"));
        }
    };
    bool failNext = true;
    auto service = std::make_unique<FakeStreamSocket>();
    serviceSocket = service.get();
    listener = std::make_unique<RemoteListener>(
        frmVOIP::Dependencies{runtime, host, cameras, appliances, log, &recorder}, panel,
        std::move(service),
        [&]() -> std::unique_ptr<platform::net::StreamSocket> {
            std::unique_ptr<FakeStreamSocket> socket;
            if (failNext)
                socket = std::make_unique<GoneSocket>();
            else
                socket = std::make_unique<FakeStreamSocket>();
            failNext = false;
            made.push_back(socket.get());
            return socket;
        },
        &recorder);
    serviceSocket->requestAccept(1);
    EXPECT_EQ(host.count, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(listener->loadedForms().isEmpty());
    // The next viewer is taken at once, not held off as if one had been accepted.
    EXPECT_TRUE(viewerArrives(2));
    EXPECT_EQ(host.count, 1);
    endConnection();
    EXPECT_EQ(host.count, 0);
}

TEST_F(RemoteListenerTest, SpacingHoldsAcrossTheTickWraps) {
    // Both starts lie 1024 ms before a boundary: the first before bit 31 is set, the second before
    // the counter returns to 0. At +1000 the boundary is still 24 ms ahead; at +1500 it is 476 ms
    // behind, so the difference has to come out right across it.
    for (common::Tick last : {common::Tick{0x7FFFFC00}, common::Tick{0xFFFFFC00}}) {
        SCOPED_TRACE(last);
        runtime.setTick(last);
        ASSERT_TRUE(viewerArrives(1));
        endConnection();
        runtime.setTick(last + 1000);
        EXPECT_FALSE(viewerArrives(2));
        runtime.setTick(last + 1500);
        EXPECT_TRUE(viewerArrives(3));
        endConnection();
        runtime.setTick(last + 100000);
    }
}

TEST_F(RemoteListenerTest, ViewerLongAfterTheLastIsAccepted) {
    // More than 2^31 ms (about 25 days) between two viewers, across the wrap too.
    for (common::Tick last : {common::Tick{1000}, common::Tick{0xC0000000}}) {
        SCOPED_TRACE(last);
        runtime.setTick(last);
        ASSERT_TRUE(viewerArrives(1));
        endConnection();
        // The elapsed time is above 2^31, which would read as negative in a signed 32-bit
        // difference and look shorter than the spacing. From 0xC0000000 the sum also wraps, to
        // 0x400003E8.
        runtime.setTick(last + 0x80000000u + 1000u);
        EXPECT_TRUE(viewerArrives(2));
        endConnection();
    }
}

TEST_F(RemoteListenerTest, AudioPortOnlyWithSoundInput) {
    struct Case {
        bool audio;
        bool soundOpen;
        bool opened;
    };
    const Case cases[] = {
        {.audio = true, .soundOpen = true, .opened = true},
        {.audio = true, .soundOpen = false, .opened = false},
        {.audio = false, .soundOpen = true, .opened = false},
    };
    common::Tick tick = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.audio << c.soundOpen);
        panel.audio = c.audio;
        panel.soundOpen = c.soundOpen;
        panel.port = QStringLiteral("7000");
        runtime.setTick(tick += 10000);
        ASSERT_TRUE(viewerArrives(1));
        FakeStreamSocket* audioSocket = made.back();
        EXPECT_EQ(listener->loadedForms()[0]->AudioPortOpen(), c.opened);
        EXPECT_EQ(audioSocket->listening, c.opened);
        if (c.opened) {
            EXPECT_EQ(audioSocket->localPort(), 7001);
        }
        endConnection();
    }
}

TEST_F(RemoteListenerTest, BlocksGoToTheNewestConnectionAndAllBuffersKeepCirculating) {
    ASSERT_TRUE(device.open());
    panel.audio = panel.soundOpen = true;
    for (int viewer = 0; viewer < 3; ++viewer) {
        SCOPED_TRACE(viewer);
        runtime.setTick(1'000'000 + viewer * 10000);
        ASSERT_TRUE(viewerArrives(1));
        FakeStreamSocket* video = made[made.size() - 2];
        FakeStreamSocket* audio = made.back();
        auto send = [&](int command, const QString& text) {
            video->arrive(encodeLinkPacket(static_cast<std::int16_t>(command), textPayload(text)));
            runtime.pumpEvents();
        };
        send(CmdConnect, QStringLiteral("101"));
        // The audio link is given the video link's peer address, which the listener's side
        // requires before it takes the link.
        audio->pendingPeers[9] = video->peer;
        audio->requestAccept(9);
        send(CmdAudio, QStringLiteral("go"));
        send(CmdPassword, host.key + QStringLiteral(",70,4096"));
        EXPECT_TRUE(recorder.isRecording());
        // Twelve blocks: one packet, four blocks waiting when the viewer leaves.
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(device.fill('s'));
        EXPECT_EQ(packetsIn(audio->written).size(), 1u);
        endConnection();
        EXPECT_FALSE(recorder.isRecording());
        // All 25 buffers are back, the four waiting blocks' included. A buffer lost with each
        // viewer would drain the device over the rounds.
        EXPECT_EQ(device.queue.size(), 25u);
        // Between viewers the device's blocks go straight back.
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(device.fill('q'));
        EXPECT_EQ(device.queue.size(), 25u);
    }
}

} // namespace
