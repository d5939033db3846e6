#include "ConnectionFakes.h"
#include "PumpUntil.h"
#include "ScriptedSoundInput.h"
#include "ViewerClient.h"
#include "callsviewing/RemoteListener.h"
#include "callsviewing/SoundRecorder.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace callsviewing;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// A video port whose neighbour, the audio port, is free as well.
quint16 freePortPair() {
    // Port 0 lets the system choose the video port, then the probe tries the number after it. Port
    // 65535 is passed over because 65535 + 1 becomes 0 in a quint16, which would ask for any free
    // port instead of the neighbour. Both probe sockets close on return, which frees the pair for
    // the listener.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer video;
        QTcpServer audio;
        if (video.listen(loopback, 0) && video.serverPort() < 65535 &&
            audio.listen(loopback, video.serverPort() + 1))
            return video.serverPort();
    }
    return 0;
}

// A camera whose frames are real JPEG pictures of its size, as the camera worker gives them.
struct JpegCamera : FakeCameras {
    QSize size{320, 240};
    int frames = 0;
    QByteArray capture_and_send(int, std::int16_t quality) override {
        QImage image(size, QImage::Format_RGB888);
        image.fill(Qt::darkGreen);
        // The temporary painter is destroyed at the end of this statement, so the drawing is
        // finished before the image is saved.
        QPainter(&image).drawText(20, 40, QString::number(++frames));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", quality);
        // Four zero bytes follow the picture, so the frame is longer than the JPEG itself; the
        // login test checks that they reach the viewer too.
        return jpeg + QByteArray(4, '\0');
    }
};

class LoopbackViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = freePortPair();
        ASSERT_NE(port, 0);
        panel.port = QString::number(port);
        panel.audio = true;
        panel.soundOpen = true;
        ASSERT_TRUE(device.open());
        listener = std::make_unique<RemoteListener>(
            frmVOIP::Dependencies{runtime, host, camera, appliances, log, &recorder}, panel,
            std::make_unique<platform::net::TcpStreamSocket>(loopback),
            [] { return std::make_unique<platform::net::TcpStreamSocket>(loopback); }, &recorder);
        runtime.setTick(1'000'000);
        ASSERT_TRUE(listener->StartRemoteListener());
    }

    void TearDown() override {
        // The listener goes first, while the runtime and fakes it refers to still exist; objects
        // left to deleteLater are then destroyed here rather than during a later test.
        listener.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One ring-timer second, with the sockets' events let through after it.
    void tick() {
        runtime.advance(1000);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    bool waitFor(const std::function<bool()>& condition) {
        return testsupport::pumpUntil([&] {
            runtime.pumpEvents();
            return condition();
        });
    }

    // The first part of the current frame: an answer the program always gives a logged-in
    // viewer, so whatever came before it came unasked.
    std::vector<int> commandsUpToTheFirstPart(ViewerClient& client) {
        // A result of just CmdChunkBase shows that nothing was waiting ahead of the answer. If the
        // packets run out first, the list lacks CmdChunkBase and the test's comparison fails.
        client.sendText(CmdGetChunk, QStringLiteral("0"));
        std::vector<int> commands;
        while (auto packet = client.nextPacket()) {
            commands.push_back(packet->command);
            if (packet->command == CmdChunkBase)
                break;
        }
        return commands;
    }

    int traces(const QString& start) const {
        return static_cast<int>(
            std::count_if(log.traces.begin(), log.traces.end(),
                          [&](const QString& line) { return line.startsWith(start); }));
    }

    platform::runtime::FakeRuntime runtime;
    FakeHost host;
    JpegCamera camera;
    FakeAppliances appliances;
    FakeLog log;
    FakePanel panel;
    ScriptedSoundInput device;
    SoundRecorder recorder{device};
    std::unique_ptr<RemoteListener> listener;
    quint16 port = 0;
    ViewerClient viewer{[this] { runtime.pumpEvents(); }};
};

TEST_F(LoopbackViewerTest, ViewerLogsInAndFetchesAFrameInParts) {
    appliances.items = {{QStringLiteral("Lamp"), QStringLiteral("05")},
                        {QStringLiteral("Fan"), QStringLiteral("06")}};
    for (QSize size : {QSize(320, 240), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        camera.size = size;
        camera.sizeCode = size.width() == 320 ? 4 : 5;
        ViewerClient client{[this] { runtime.pumpEvents(); }};
        ASSERT_TRUE(client.connectVideo(port));
        const auto reply = client.connectRequest();
        ASSERT_TRUE(reply.has_value());
        // For the 320-wide size the expected reply is "141Lamp,Fan,", for the 640-wide one
        // "151Lamp,Fan,": the size code sits between two ones, and each appliance name ends in a
        // comma.
        EXPECT_EQ(*reply, QStringLiteral("1") + QString::number(camera.sizeCode) +
                              QStringLiteral("1Lamp,Fan,"));
        const auto last = client.logIn(host.key, 60, 1000);
        ASSERT_TRUE(last.has_value());
        const auto frame = client.fetchFrame(*last, 1000);
        ASSERT_TRUE(frame.has_value());
        // The login answer gives the index of the last byte, not the length: a frame of 5000 bytes
        // comes with 4999.
        EXPECT_EQ(frame->size(), *last + 1);
        EXPECT_TRUE(frame->endsWith(QByteArray(4, '\0')));
        EXPECT_EQ(QImage::fromData(*frame, "JPG").size(), size);

        client.sendText(CmdX10, QStringLiteral("A01"));
        client.send(CmdX10, "A00on");
        ASSERT_TRUE(waitFor([&] { return appliances.commands.size() == 2; }));
        // The 5 is the Lamp's code "05": the 00 in "A00on" picks the first appliance by position,
        // not by code.
        EXPECT_EQ(appliances.commands[1], (FakeAppliances::Command{"A", 5, 2}));
        appliances.commands.clear();

        client.sendText(CmdDisconnect, QStringLiteral("viewer "));
        ASSERT_TRUE(client.waitClosed());
        EXPECT_EQ(host.count, 0);
        tick();
        tick();
        // The listener refuses a viewer within 1500 ms of the last acceptance, so the clock jumps
        // 2000 ms before the next size connects.
        runtime.setTick(runtime.tickCount() + 2000);
    }
}

TEST_F(LoopbackViewerTest, WrongKeyIsRefusedOnTheThirdTick) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    viewer.sendText(CmdPassword, QStringLiteral("wrong,60,1000"));
    ASSERT_TRUE(waitFor([&] { return traces(QStringLiteral("Incorrect PW")) == 1; }));
    // The wrong key does not end the link at once: it must outlive two ticks and close on the
    // third.
    tick();
    tick();
    EXPECT_EQ(viewer.video().state(), QAbstractSocket::ConnectedState);
    tick();
    EXPECT_TRUE(viewer.waitClosed());
    // Nothing answered the key: all the program sent came before the close.
    EXPECT_FALSE(viewer.nextPacket(0).has_value());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Remote|WRONG PASSWORD|Sentiv")));
    EXPECT_EQ(host.count, 0);
}

TEST_F(LoopbackViewerTest, SilentViewerIsClosedAtTheFirstTick) {
    ASSERT_TRUE(viewer.connectVideo(port));
    // Waits until the connection is counted, so that the tick reaches an existing one. This viewer
    // sends no connect request and gets one tick, where a wrong key after a request gets three.
    ASSERT_TRUE(waitFor([&] { return host.count == 1; }));
    tick();
    EXPECT_TRUE(viewer.waitClosed());
    EXPECT_EQ(host.count, 0);
}

TEST_F(LoopbackViewerTest, ViewerThatHangsUpLowersTheCount) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    ASSERT_TRUE(viewer.logIn(host.key, 60, 1000).has_value());
    viewer.video().disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return host.count == 0; }));
    // Exactly one line: closing the connection afterwards must not log the hang-up again.
    EXPECT_EQ(log.lines.filter(QStringLiteral(" HangUp|")).size(), 1);
}

TEST_F(LoopbackViewerTest, SecondViewerWhileConnectedIsClosed) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    // Well past the 1500 ms spacing, so what turns the second viewer away is the connection in
    // progress.
    runtime.setTick(runtime.tickCount() + 5000);
    ViewerClient second{[this] { runtime.pumpEvents(); }};
    ASSERT_TRUE(second.connectVideo(port));
    EXPECT_TRUE(second.waitClosed());
    EXPECT_EQ(host.count, 1);
}

TEST_F(LoopbackViewerTest, AlarmBeforeTheKeyArrivesAfterItOnePerTick) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    // Both alarms are raised before the key is given, so they must be held; straight after login
    // neither may have been sent.
    listener->AlertRemote(0);
    listener->AlertRemote(0);
    ASSERT_TRUE(viewer.logIn(host.key, 60, 1000).has_value());
    EXPECT_EQ(commandsUpToTheFirstPart(viewer), std::vector<int>{CmdChunkBase});
    for (int i = 0; i < 2; ++i) {
        tick();
        const auto alarm = viewer.nextPacket();
        ASSERT_TRUE(alarm.has_value());
        EXPECT_EQ(alarm->command, CmdAlarm);
        EXPECT_EQ(ViewerClient::text(alarm->payload), QStringLiteral("101"));
        // With nothing ahead of the answer, the second alarm is shown to wait for its own tick,
        // and after the second round none is left over.
        EXPECT_EQ(commandsUpToTheFirstPart(viewer), std::vector<int>{CmdChunkBase});
    }
}

TEST_F(LoopbackViewerTest, EightBlocksReachTheViewerAsOneAudioPacket) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    ASSERT_TRUE(viewer.connectAudio(port + 1));
    viewer.sendText(CmdAudio, QStringLiteral("1"));
    ASSERT_TRUE(viewer.logIn(host.key, 60, 1000).has_value());
    ASSERT_TRUE(waitFor([&] { return recorder.isRecording(); }));
    // Sixteen blocks: the first packet holds exactly the first eight, the second the rest.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(device.fill(static_cast<char>(i)));
    for (int first : {0, 8}) {
        const auto packet = viewer.nextAudioPacket();
        ASSERT_TRUE(packet.has_value());
        EXPECT_EQ(packet->command, CmdAudio);
        ASSERT_EQ(packet->payload.size(), 520);
        // 520 bytes are eight blocks of 65. In the second packet, block 3 starts at offset 195 and
        // must hold 65 bytes of value 11, so a lost or reordered block shows up.
        for (int block = 0; block < 8; ++block)
            EXPECT_EQ(packet->payload.mid(block * 65, 65),
                      QByteArray(65, static_cast<char>(first + block)));
    }
}

TEST_F(LoopbackViewerTest, AudioLinkFromAnotherAddressIsClosed) {
    ASSERT_TRUE(viewer.connectVideo(port));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    ViewerClient stranger;
    // Also a loopback address, so the connection gets through, but its source differs from that of
    // the viewer's video link.
    stranger.setSourceAddress(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(stranger.connectAudio(port + 1));
    EXPECT_TRUE(stranger.waitAudioClosed());
    ASSERT_TRUE(viewer.logIn(host.key, 60, 1000).has_value());
    // The viewer's own audio link is still taken afterwards.
    ASSERT_TRUE(viewer.connectAudio(port + 1));
    viewer.sendText(CmdAudio, QStringLiteral("1"));
    ASSERT_TRUE(waitFor([&] { return recorder.isRecording(); }));
    for (int i = 0; i < 8; ++i)
        device.fill('z');
    EXPECT_TRUE(viewer.nextAudioPacket().has_value());
}

// 100 000 frame requests, or wrong keys, written at once: the program takes no more than one
// longest packet's worth of them, captures at most one frame meanwhile and closes the link.
TEST_F(LoopbackViewerTest, FloodIsRefusedAfterBoundedWork) {
    struct Case {
        const char* name;
        bool logIn;
        int command;
        QString text;
        QString traceStart;
    };
    const Case cases[] = {
        {"logged in, frame requests", true, CmdFrameReady, QStringLiteral("60"),
         QStringLiteral("In=>6,")},
        {"without the key, keys", false, CmdPassword, QStringLiteral("wrong"),
         QStringLiteral("In=>22,")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.traces.clear();
        camera.frames = 0;
        host.status.clear();
        // Moves past the spacing since the previous case's viewer, which could otherwise get this
        // one refused.
        runtime.setTick(runtime.tickCount() + 2000);
        ViewerClient client{[this] { runtime.pumpEvents(); }};
        ASSERT_TRUE(client.connectVideo(port));
        ASSERT_TRUE(client.connectRequest().has_value());
        if (c.logIn) {
            ASSERT_TRUE(client.logIn(host.key, 60, 1000).has_value());
        }
        // Logging in may itself capture a frame, so the limit of one counts from here.
        const int framesBefore = camera.frames;
        const QByteArray one = ViewerClient::encode(c.command, c.text.toLatin1() + '\0');
        client.video().write(one.repeated(100000));
        ASSERT_TRUE(client.waitClosed(20000));
        ASSERT_TRUE(waitFor([&] { return host.count == 0; }));
        EXPECT_TRUE(host.status.contains(QStringLiteral("Network Error !!")));
        const int taken = traces(c.traceStart);
        // The bound is the number of whole packets that fit in one longest packet; the trace
        // prefix counts those the program took.
        EXPECT_LE(taken, LongestIncomingPacket / one.size());
        EXPECT_LE(camera.frames - framesBefore, 1);
        tick();
        tick();
    }
}

} // namespace
