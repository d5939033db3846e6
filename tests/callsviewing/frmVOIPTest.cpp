#include "callsviewing/frmVOIP.h"

#include "ConnectionFakes.h"
#include "ScriptedSoundInput.h"
#include "callsviewing/LinkPacket.h"
#include "platform/net/testing/FakeStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace callsviewing;
using platform::net::FakeStreamSocket;

namespace {

// Texts travel with a closing NUL, and a QString keeps it as an ordinary character. Adding this to
// an expected text makes the comparison fail if the form leaves the terminator out.
const QString Nul(QChar(0));

// TearDown deletes the form while the fakes handed to it are still members, so it never outlives
// them. The sockets are the exception: their ownership moves to the form and the fixture keeps
// plain pointers.
class frmVOIPTest : public ::testing::Test {
public:
    void SetUp() override { load(); }

    // Replaces the form and both socket pointers but does not delete an earlier form. A caller
    // that already has one must delete it first, because QPointer does not own it. Between that
    // delete and this call, video and audio must not be used.
    void load(bool withSoundInput = true) {
        auto videoSocket = std::make_unique<FakeStreamSocket>();
        auto audioSocket = std::make_unique<FakeStreamSocket>();
        // Taken before the std::move below, which leaves both unique_ptrs empty.
        video = videoSocket.get();
        audio = audioSocket.get();
        // The audio tests compare incoming links with this address: a link from the same one may
        // be taken, others are turned away.
        video->peer = QStringLiteral("127.0.0.7");
        form = new frmVOIP(
            {runtime, host, cameras, appliances, log, withSoundInput ? &waveIn : nullptr},
            std::move(videoSocket), std::move(audioSocket));
        // Stands for this one open session. A close must bring it to 0, and setting it on each
        // load keeps one case from affecting the next.
        host.count = 1;
        form->AcceptConnect(5);
    }

    void TearDown() override {
        // An unloaded form waits for its deferred delete. Running that first sets the QPointer to
        // null, so the delete below does nothing; a form that never unloaded is still there and is
        // deleted here. Without this order the same form could be deleted twice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form.data();
    }

    // A viewer text as viewers send it, with its NUL.
    void send(int command, const QString& text) { sendRaw(command, textPayload(text)); }
    // Sends the payload byte for byte with no NUL added, which matters where the exact ending
    // counts. Events are pumped before returning, so work the form has posted is handled before
    // the test looks at the result.
    void sendRaw(int command, const QByteArray& payload) {
        video->arrive(encodeLinkPacket(static_cast<std::int16_t>(command), payload));
        runtime.pumpEvents();
    }

    // Empties the buffer as it reads, so each call gives only what was sent on the video link
    // since the call before. Tests also call it just to discard answers they do not check. Audio
    // packets are read from audio->written instead.
    std::vector<WrittenPacket> replies() {
        auto packets = packetsIn(video->written);
        video->written.clear();
        return packets;
    }

    // The order matters, since a key is taken only after a connect request. The key text holds the
    // key, the frame quality and the part size, here 70 and 4096. The answers stay in the buffer
    // until replies() takes them.
    void logIn() {
        send(CmdConnect, QStringLiteral("101"));
        send(CmdPassword, host.key + QStringLiteral(",70,4096"));
    }

    // Counts over the whole log, which outlives the form, so looping tests clear log.lines before
    // each case.
    int hangUps() const { return log.lines.filter(QStringLiteral(" HangUp|")).size(); }

    platform::runtime::FakeRuntime runtime;
    FakeHost host;
    FakeCameras cameras;
    FakeAppliances appliances;
    FakeLog log;
    FakeWaveIn waveIn;
    FakeStreamSocket* video = nullptr;
    FakeStreamSocket* audio = nullptr;
    // Turns null when the form is destroyed, including by its own deferred delete, so tests can
    // see that it is gone.
    QPointer<frmVOIP> form;
};

TEST_F(frmVOIPTest, ConnectRequestIsAnsweredWithSizeAudioFlagAndAppliances) {
    struct Case {
        QString request;
        QList<ViewerAppliancesLink::Appliance> items = {};
        bool audioPort = false;
        QString reply; // empty: no answer
    };
    const Case cases[] = {
        {.request = QStringLiteral("101"),
         .items = {{QStringLiteral(" Lamp "), QStringLiteral("05")},
                   {QStringLiteral("Fan"), QStringLiteral("7")}},
         .reply = QStringLiteral("140Lamp,Fan,")},
        {.request = QStringLiteral("101"), .reply = QStringLiteral("140---")},
        {.request = QStringLiteral("105"), .audioPort = true, .reply = QStringLiteral("141---")},
        {.request = QStringLiteral("099xyz"), .reply = QStringLiteral("140---")},
        {.request = QStringLiteral("1x1"), .reply = QString()},
        // The test of the first three characters stops at the viewer's NUL.
        {.request = QStringLiteral("10"), .reply = QStringLiteral("140---")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        delete form.data();
        load();
        appliances.items = c.items;
        if (c.audioPort) {
            ASSERT_TRUE(form->OpenAudioPort(6001));
        }
        send(CmdConnect, c.request);
        const auto packets = replies();
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(packets.empty());
            EXPECT_EQ(form->VoipState(), frmVOIP::VoipIdle);
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].command, CmdConnectReply);
        EXPECT_EQ(payloadText(packets[0].payload), c.reply + Nul);
        EXPECT_EQ(form->VoipState(), frmVOIP::VoipRequest);
        EXPECT_EQ(form->CamIndex(), 0);
    }
}

// The announcement carries the frame's last index, not its length: 5000 bytes give "4999". The key
// is sent in lower case because its comparison ignores case. A single capture at quality 70 shows
// that the login's own quality is used for the first frame.
TEST_F(frmVOIPTest, RightKeyConnectsAndAnnouncesTheFirstFrame) {
    cameras.frame = QByteArray(5000, 'j');
    send(CmdConnect, QStringLiteral("101"));
    // Drops the connect answer, so that the packet counted further down can only be the frame
    // announcement.
    replies();
    send(CmdPassword, host.key.toLower() + QStringLiteral(",70,4096"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipConnected);
    EXPECT_EQ(form->FrameQuality(), 70);
    EXPECT_EQ(form->ChunkSize(), 4096);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Remote|127.0.0.7 Connected|Sentiv")));
    const auto packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command, CmdFrameReady);
    EXPECT_EQ(payloadText(packets[0].payload), QStringLiteral("4999") + Nul);
    EXPECT_EQ(cameras.qualities, std::vector<int>{70});
    // Neither key reaches a trace.
    for (const QString& line : log.traces)
        EXPECT_FALSE(line.contains(host.key, Qt::CaseInsensitive)) << line.toStdString();
}

// A refused viewer gets no answer. Two ticks of 1000 ms leave the session refused and counted, the
// third closes it, and the fourth unloads the form. Closing and unloading are checked apart
// because the count must fall at the close already.
TEST_F(frmVOIPTest, WrongKeyClosesOnTheThirdTickAndUnloadsOnTheNext) {
    send(CmdConnect, QStringLiteral("101"));
    replies();
    send(CmdPassword, QStringLiteral("guess,70,4096"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRefused);
    EXPECT_TRUE(replies().empty());
    runtime.advance(2000);
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRefused);
    EXPECT_EQ(host.count, 1);
    runtime.advance(1000);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Remote|WRONG PASSWORD|Sentiv")));
    EXPECT_EQ(hangUps(), 1);
    EXPECT_EQ(host.count, 0);
    EXPECT_EQ(video->disconnects, 1);
    EXPECT_TRUE(replies().empty());
    EXPECT_FALSE(form->isUnloaded());
    runtime.advance(1000);
    EXPECT_TRUE(form->isUnloaded());
    // The unloaded form still exists up to here, which is why isUnloaded() could be called on it.
    // Running the deferred deletes destroys it and clears the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// The key itself is right, but "high" is no number, so the whole message is dropped and the state
// stays at the request. Eleven ticks pass without effect and the twelfth closes the link, the same
// limit as when no key is sent at all.
TEST_F(frmVOIPTest, KeyWithABadNumberLeavesTheRequestToTimeOut) {
    send(CmdConnect, QStringLiteral("101"));
    send(CmdPassword, host.key + QStringLiteral(",high"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRequest);
    // The longer limit the key set does not count: the key was not taken.
    runtime.advance(11000);
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRequest);
    runtime.advance(1000);
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Remote|Timeout Disconnect from Remote|Sentiv")));
    EXPECT_EQ(host.count, 0);
}

// Each case ends the session in its own way, and some ways overlap, such as a link error followed
// by the peer's close. Whatever the path, the log must show one hang-up and the count must go from
// 1 to 0; a second lowering would give -1.
TEST_F(frmVOIPTest, EveryClosePathLowersTheCountOnce) {
    struct Case {
        const char* name;
        std::function<void(frmVOIPTest&)> close;
    };
    const Case cases[] = {
        {"first tick idle", [](frmVOIPTest& t) { t.runtime.advance(1000); }},
        {"request time-out",
         [](frmVOIPTest& t) {
             t.send(CmdConnect, QStringLiteral("101"));
             t.runtime.advance(12000);
         }},
        {"wrong key",
         [](frmVOIPTest& t) {
             t.send(CmdConnect, QStringLiteral("101"));
             t.send(CmdPassword, QStringLiteral("nope"));
             t.runtime.advance(3000);
         }},
        {"disconnect command",
         [](frmVOIPTest& t) {
             t.logIn();
             t.send(CmdDisconnect, QStringLiteral("bye "));
             EXPECT_TRUE(t.host.status.contains(QStringLiteral("bye ") + Nul +
                                                QStringLiteral("request disconnect")));
         }},
        {"peer close",
         [](frmVOIPTest& t) {
             t.logIn();
             t.video->peerCloses();
         }},
        {"audio peer close",
         [](frmVOIPTest& t) {
             // In a lambda an ASSERT leaves only the lambda. The checks after the close still run
             // for this case.
             ASSERT_TRUE(t.form->OpenAudioPort(6001));
             t.logIn();
             // The audio link goes first and the video link after it, so two closes arrive for one
             // session.
             t.audio->pendingPeers[4] = t.video->peer;
             t.audio->requestAccept(4);
             ASSERT_EQ(t.audio->accepted.size(), 1);
             t.audio->peerCloses();
             t.video->peerCloses();
         }},
        {"link error",
         [](frmVOIPTest& t) {
             t.logIn();
             t.video->raiseError(10054, QStringLiteral("reset"));
             t.video->peerCloses();
             EXPECT_TRUE(t.host.status.contains(QStringLiteral("Network Error !!")));
         }},
        {"hang-up twice",
         [](frmVOIPTest& t) {
             t.logIn();
             t.form->HangupNetwork();
             t.form->HangupNetwork();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete form.data();
        log.lines.clear();
        load();
        c.close(*this);
        // Leaves room for the tick after the close, on which the form unloads.
        runtime.advance(2000);
        EXPECT_EQ(host.count, 0);
        EXPECT_EQ(hangUps(), 1);
        EXPECT_TRUE(form->isUnloaded());
    }
}

// Part n starts at n times the part size and goes out as command 256 + n. With 4096, part 1 holds
// the remaining 904 of 5000 bytes, and part 2 would start at 8192, past the end, so nothing is
// sent. A frame smaller than the part size goes out whole under whichever part number was asked
// for, as with part 3 of 8000. Part 32600 would need command 32856, more than a 16-bit command can
// hold.
TEST_F(frmVOIPTest, PartsAreCutWithinTheFrame) {
    // The frame ends in zero bytes so that a cut that treats them as a text end and drops them
    // would be noticed.
    cameras.frame = QByteArray(4996, 'j') + QByteArray(4, '\0');
    struct Case {
        QString part;
        int size;
        int command; // 0: nothing sent
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("0"), 4096, 256, cameras.frame.left(4096)},
        {QStringLiteral("1"), 4096, 257, cameras.frame.mid(4096)},
        {QStringLiteral("2"), 4096, 0, {}},
        {QStringLiteral("-1"), 4096, 0, {}},
        {QStringLiteral("0"), 8000, 256, cameras.frame},
        {QStringLiteral("3"), 8000, 259, cameras.frame},
        {QStringLiteral("32600"), 8000, 0, {}},
        {QStringLiteral("1"), 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part.toStdString() << " of " << c.size);
        delete form.data();
        load();
        send(CmdConnect, QStringLiteral("101"));
        send(CmdPassword, host.key + QStringLiteral(",70,") + QString::number(c.size));
        replies();
        send(CmdGetChunk, c.part);
        const auto packets = replies();
        if (c.command == 0) {
            EXPECT_TRUE(packets.empty());
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].command, c.command);
        EXPECT_EQ(packets[0].payload, c.bytes);
    }
}

// Both a one-byte result and an empty one count as a failed capture and are logged. The frame held
// from the login is replaced only by a good one, so part 0 still returns the 300 bytes. The
// qualities show that the camera was asked each time.
TEST_F(frmVOIPTest, FailedCaptureKeepsThePreviousFrame) {
    cameras.frame = QByteArray(300, 'j');
    logIn();
    replies();
    cameras.frame = QByteArray(1, '\0');
    send(CmdFrameReady, QStringLiteral("50"));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Video|Error when Compress JPEG|Sentiv")));
    cameras.frame.clear(); // detection stopped
    send(CmdFrameReady, QStringLiteral("50"));
    EXPECT_EQ(log.lines.filter(QStringLiteral("Error when Compress JPEG")).size(), 2);
    EXPECT_EQ(cameras.qualities, (std::vector<int>{70, 50, 50}));
    send(CmdGetChunk, QStringLiteral("0"));
    const auto packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, QByteArray(300, 'j'));
}

// With the socket not writable the announcement is kept, and the next tick sends it. The 100-byte
// frame is announced as "99".
TEST_F(frmVOIPTest, FrameAnnouncementIsQueuedWhileTheLinkIsBusy) {
    cameras.frame = QByteArray(100, 'j');
    logIn();
    replies();
    video->writable = false;
    send(CmdFrameReady, QStringLiteral("60"));
    EXPECT_TRUE(video->written.isEmpty());
    video->writable = true;
    runtime.advance(1000);
    const auto packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(payloadText(packets[0].payload), QStringLiteral("99") + Nul);
}

// The text is a letter, a two-digit position in the appliance list and an ending. "A01on" picks
// the second item, whose unit is 9, and "B00on" the first, where "05" becomes 5. Exactly "on"
// gives 2; "On", or "on" with a NUL behind it, gives 3. Position 07 has no item, and -1 and "xy"
// are no positions, so seven messages leave four commands.
TEST_F(frmVOIPTest, ApplianceCommandsNameTheUnitAndTheEnding) {
    appliances.items = {{QStringLiteral("Lamp"), QStringLiteral("05")},
                        {QStringLiteral("Fan"), QStringLiteral("9")}};
    logIn();
    sendRaw(CmdX10, "A01on");
    sendRaw(CmdX10, "A01On");
    // The explicit length keeps the NUL in the payload; without it the array would end at "on" and
    // repeat the first message.
    sendRaw(CmdX10, QByteArray("A01on\0", 6));
    sendRaw(CmdX10, "B00on");
    sendRaw(CmdX10, "A07on");
    sendRaw(CmdX10, "A-1on");
    sendRaw(CmdX10, "Axyon");
    using C = FakeAppliances::Command;
    EXPECT_EQ(appliances.commands,
              (std::vector<C>{{"A", 9, 2}, {"A", 9, 3}, {"A", 9, 3}, {"B", 5, 2}}));
}

// Until the key is accepted the form passes nothing on to the appliances or cameras. Even a
// disconnect command is ignored, so the state stays at the request.
TEST_F(frmVOIPTest, RequestsBeforeTheKeyAreIgnored) {
    cameras.frame = QByteArray(100, 'j');
    appliances.items = {{QStringLiteral("Lamp"), QStringLiteral("05")}};
    send(CmdConnect, QStringLiteral("101"));
    replies();
    sendRaw(CmdX10, "A00on");
    send(CmdFrameReady, QStringLiteral("60"));
    send(CmdGetChunk, QStringLiteral("0"));
    send(CmdDisconnect, QStringLiteral("x"));
    EXPECT_TRUE(appliances.commands.empty());
    EXPECT_TRUE(cameras.qualities.empty());
    EXPECT_TRUE(replies().empty());
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRequest);
}

// Alarms raised before the key wait in a queue and leave one per tick, in the order they were
// raised. The code is 101 plus the index: AlertRemote(0) gives "101" and AlertRemote(1) gives
// "102". The third tick finds the queue empty.
TEST_F(frmVOIPTest, AlarmQueuedBeforeTheKeyArrivesAfterItOnePerTick) {
    cameras.frame = QByteArray(100, 'j');
    send(CmdConnect, QStringLiteral("101"));
    form->AlertRemote(0);
    form->AlertRemote(1);
    replies();
    send(CmdPassword, host.key + QStringLiteral(",70,4096"));
    replies(); // the first frame
    runtime.advance(1000);
    auto packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command, CmdAlarm);
    EXPECT_EQ(payloadText(packets[0].payload), QStringLiteral("101") + Nul);
    runtime.advance(1000);
    packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(payloadText(packets[0].payload), QStringLiteral("102") + Nul);
    runtime.advance(1000);
    EXPECT_TRUE(replies().empty());
}

// A connect request during a running session turns it to refused, and the right key sent
// afterwards does not bring it back. The close then follows within three ticks, as after a wrong
// key.
TEST_F(frmVOIPTest, SecondConnectOrKeyWhileConnectedRefuses) {
    logIn();
    send(CmdConnect, QStringLiteral("101"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRefused);
    send(CmdPassword, host.key + QStringLiteral(",70,4096"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipRefused);
    runtime.advance(3000);
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipIdle);
    EXPECT_EQ(host.count, 0);
}

// A port above 65535 is turned down and leaves the port closed. Of two incoming links, only the
// one from the video link's address is accepted.
TEST_F(frmVOIPTest, AudioPortTakesOnlyTheVideoPeer) {
    EXPECT_FALSE(form->OpenAudioPort(65536));
    EXPECT_FALSE(form->AudioPortOpen());
    EXPECT_TRUE(form->OpenAudioPort(6000.5)); // halves go to the even port
    EXPECT_EQ(audio->localPort(), 6000);
    EXPECT_TRUE(audio->listening);
    // Needed before the links below, because audio links are rejected until the viewer has sent
    // its connect request.
    send(CmdConnect, QStringLiteral("101"));
    audio->pendingPeers[3] = QStringLiteral("10.0.0.9");
    audio->requestAccept(3);
    EXPECT_EQ(audio->rejected, std::set<platform::net::SocketId>{3});
    audio->pendingPeers[4] = QStringLiteral("127.0.0.7");
    audio->requestAccept(4);
    EXPECT_EQ(audio->accepted, QList<platform::net::SocketId>{4});

    // When opening again fails, the port counts as closed, although it was open and linked before.
    audio->failListen = true;
    EXPECT_FALSE(form->OpenAudioPort(6001));
    EXPECT_FALSE(form->AudioPortOpen());
}

// Without an open audio port the command starts nothing. With one it starts the sound input once,
// and the hang-up stops it once.
TEST_F(frmVOIPTest, AudioStartsOnRequestAndStopsAtTheClose) {
    send(CmdAudio, QStringLiteral("x"));
    EXPECT_EQ(waveIn.starts, 0); // no audio port
    ASSERT_TRUE(form->OpenAudioPort(6001));
    send(CmdAudio, QStringLiteral("x"));
    EXPECT_EQ(waveIn.starts, 1);
    form->HangupNetwork();
    EXPECT_EQ(waveIn.stops, 1);
}

// Eight blocks of 65 bytes are joined into one packet of 520. Every buffer must be handed back to
// the device whether its sound is sent or not, or recording would run out of buffers.
TEST_F(frmVOIPTest, EightConnectedBlocksMakeOneAudioPacket) {
    ScriptedSoundInput device;
    ASSERT_TRUE(device.open());
    device.setFilledHandler([&](int buffer) { form->WaveInDone(device, buffer); });
    ASSERT_TRUE(form->OpenAudioPort(6001));

    // Before the key: handed back, nothing sent.
    send(CmdConnect, QStringLiteral("101"));
    audio->pendingPeers[4] = QStringLiteral("127.0.0.7");
    audio->requestAccept(4);
    // Thirty fills are more than the 25 buffers in the queue, so the loop only gets through if the
    // form returns each one.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(device.fill('r'));
    EXPECT_TRUE(audio->written.isEmpty());
    EXPECT_TRUE(device.out.empty());

    send(CmdPassword, host.key + QStringLiteral(",70,4096"));
    // Seven blocks make 455 bytes, which is still short of a packet, so nothing may be written
    // yet.
    for (int i = 0; i < 7; ++i)
        device.fill(static_cast<char>('a' + i));
    EXPECT_TRUE(audio->written.isEmpty());
    device.fill('h');
    auto packets = packetsIn(audio->written);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command, CmdAudio);
    ASSERT_EQ(packets[0].payload.size(), 520);
    EXPECT_EQ(packets[0].payload.mid(0, 65), QByteArray(65, 'a'));
    // Block i starts at 65 times i, so the eighth begins at 455.
    EXPECT_EQ(packets[0].payload.mid(455, 65), QByteArray(65, 'h'));
    EXPECT_TRUE(device.out.empty());
    EXPECT_EQ(device.queue.size(), 25u);

    // A packet with nobody to take it is dropped and filling starts again.
    audio->writable = false;
    for (int i = 0; i < 8; ++i)
        device.fill('x');
    audio->writable = true;
    for (int i = 0; i < 8; ++i)
        device.fill('y');
    packets = packetsIn(audio->written);
    // audio->written was not cleared, so the first packet is still in front. The second holds
    // nothing but 'y', which shows that no 'x' block was left over from the dropped packet.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].payload, QByteArray(520, 'y'));
}

// The code is 101 plus the camera's index. With three cameras, 104 and 100 would mean index 3 and
// -1, and both leave camera 0 selected. The selection takes no picture by itself: the records hold
// one capture from the login, made with camera 0, and one from the request after it.
TEST_F(frmVOIPTest, ViewerSelectsAnExistingCameraForTheNextFrame) {
    struct Case {
        QString code;
        int camera; // of the frame after the selection
    };
    const Case cases[] = {
        {QStringLiteral("102"), 1}, {QStringLiteral("103"), 2},
        {QStringLiteral("101"), 0}, {QStringLiteral("104"), 0}, // no such camera
        {QStringLiteral("100"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        delete form.data();
        load();
        cameras.frame = QByteArray(100, 'j');
        cameras.count = 3;
        // The cameras fake is shared by all cases, so its record must start empty for each.
        cameras.capturedCameras.clear();
        logIn();
        send(CmdSelectCamera, c.code);
        send(CmdFrameReady, QStringLiteral("60"));
        EXPECT_EQ(cameras.capturedCameras, (std::vector<int>{0, c.camera}));
        EXPECT_EQ(form->CamIndex(), c.camera);
    }
}

// Values outside the range are moved to the nearer end instead of being refused: at the login "-5"
// becomes 1 and "150" becomes 100. The same holds for the quality sent with a frame request, tried
// up to both ends of the 16-bit range.
TEST_F(frmVOIPTest, QualityIsHeldTo1Through100) {
    struct Case {
        const char* atLogin;
        const char* perFrame;
        int loginQuality;
        int frameQuality;
    };
    const Case cases[] = {
        {"70", "50", 70, 50},      {"0", "101", 1, 100}, {"-5", "32767", 1, 100},
        {"150", "-32768", 100, 1}, {"1", "100", 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atLogin);
        delete form.data();
        load();
        cameras.frame = QByteArray(100, 'j');
        cameras.qualities.clear();
        send(CmdConnect, QStringLiteral("101"));
        send(CmdPassword,
             host.key + QLatin1Char(',') + QLatin1String(c.atLogin) + QStringLiteral(",4096"));
        EXPECT_EQ(form->FrameQuality(), c.loginQuality);
        send(CmdFrameReady, QLatin1String(c.perFrame));
        EXPECT_EQ(cameras.qualities, (std::vector<int>{c.loginQuality, c.frameQuality}));
    }
}

// A part never exceeds 65535 bytes, whatever size the viewer asked for. With 100000 requested,
// 70000 bytes go as 65535 and 4465. Later parts must start at multiples of the reduced size, or
// bytes would be missing from the joined frame.
TEST_F(frmVOIPTest, LargeFrameGoesInPartsThatFitThePacket) {
    struct Case {
        int frameBytes;
        int partSize;
        std::vector<int> parts; // the bytes of parts 0, 1, ...; then one that sends nothing
    };
    const Case cases[] = {
        {70000, 100000, {65535, 4465}},
        {70000, 65535, {65535, 4465}},
        {65536, 70000, {65535, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameBytes << " in " << c.partSize);
        delete form.data();
        load();
        host.status.clear();
        cameras.frame = QByteArray(c.frameBytes, 'j');
        send(CmdConnect, QStringLiteral("101"));
        send(CmdPassword, host.key + QStringLiteral(",70,") + QString::number(c.partSize));
        replies();
        QByteArray joined;
        // Goes one part beyond the last, which must bring no packet.
        for (size_t n = 0; n <= c.parts.size(); ++n) {
            send(CmdGetChunk, QString::number(n));
            const auto packets = replies();
            if (n == c.parts.size()) {
                EXPECT_TRUE(packets.empty());
                break;
            }
            ASSERT_EQ(packets.size(), 1u);
            EXPECT_EQ(packets[0].command, CmdChunkBase + static_cast<int>(n));
            EXPECT_EQ(packets[0].payload.size(), c.parts[n]);
            joined += packets[0].payload;
        }
        EXPECT_EQ(joined, cameras.frame);
        EXPECT_EQ(form->VoipState(), frmVOIP::VoipConnected);
        EXPECT_TRUE(host.status.isEmpty());
    }
}

// Requests that arrive before the form gets to run share one capture. Announcements that cannot be
// sent replace one another instead of piling up.
TEST_F(frmVOIPTest, FrameRequestsShareOnePendingFrame) {
    cameras.frame = QByteArray(100, 'j');
    logIn();
    replies();
    cameras.qualities.clear();
    // Many requests in one read: one capture, one announcement.
    QByteArray burst;
    for (int i = 0; i < 20; ++i)
        burst += encodeLinkPacket(CmdFrameReady, textPayload(QStringLiteral("60")));
    // Keeps the burst within the longest incoming packet, so that the size of the read does not
    // affect the result.
    ASSERT_LE(burst.size(), LongestIncomingPacket);
    video->arrive(burst);
    runtime.pumpEvents();
    EXPECT_EQ(cameras.qualities.size(), 1u);
    EXPECT_EQ(replies().size(), 1u);

    // While the link is busy only the newest announcement waits.
    video->writable = false;
    // Each send pumps events, so these are five separate requests, unlike the burst above. Five
    // ticks later there is still just one announcement to send.
    for (int i = 0; i < 5; ++i)
        send(CmdFrameReady, QStringLiteral("60"));
    video->writable = true;
    runtime.advance(5000);
    const auto packets = replies();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command, CmdFrameReady);
}

// Sending the wrong key again does not restart the wait: a first refusal at 500 ms still closes at
// 3000 and unloads by 4000. A wrong key does not lengthen the request's own limit either. Sent at
// 10500, it would allow three more ticks, yet the link closes at 12000 and the form is unloaded by
// 13000.
TEST_F(frmVOIPTest, ViewerWithoutTheKeyIsClosedAtItsTimeLimitWhateverItSends) {
    struct Case {
        const char* name;
        int firstKeyAtMs; // after the connect request
        int resendEveryMs;
        int unloadedByMs; // closed on the tick before
    };
    const Case cases[] = {
        {"wrong key resent every two seconds", 500, 2000, 4000},
        {"wrong key resent every second", 500, 1000, 4000},
        {"wrong key just before the limit", 10500, 0, 13000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete form.data();
        log.lines.clear();
        load();
        send(CmdConnect, QStringLiteral("101"));
        int ms = 0;
        int nextKey = c.firstKeyAtMs;
        // The upper bound ends the loop if the form never unloads, and the time check at the end
        // then fails.
        while (!form->isUnloaded() && ms < 60000) {
            if (ms == nextKey) {
                send(CmdPassword, QStringLiteral("guess"));
                // A resend time of 0 means the key is sent once; ms never reaches -1.
                nextKey = c.resendEveryMs ? nextKey + c.resendEveryMs : -1;
            }
            runtime.advance(500);
            ms += 500;
        }
        EXPECT_EQ(hangUps(), 1);
        EXPECT_EQ(host.count, 0);
        EXPECT_LE(ms, c.unloadedByMs);
    }
}

// The port must be free as soon as the session closes, with or without a linked viewer. The last
// check shows that the form is not unloaded yet, so freeing the port does not depend on that.
TEST_F(frmVOIPTest, AudioPortIsFreedAtTheClose) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        delete form.data();
        load();
        ASSERT_TRUE(form->OpenAudioPort(6001));
        logIn();
        if (linked) {
            audio->pendingPeers[4] = video->peer;
            audio->requestAccept(4);
        }
        form->HangupNetwork();
        EXPECT_FALSE(audio->listening);
        EXPECT_FALSE(audio->connected);
        EXPECT_FALSE(form->isUnloaded());
    }
}

TEST_F(frmVOIPTest, AudioLinkIsTakenOnceFromTheVideoPeerSoonAfterTheReply) {
    struct Case {
        const char* name;
        bool connectFirst;
        bool logIn;
        int afterReplyMs;
        QString from;
        bool taken;
    };
    const Case cases[] = {
        {.name = "before the connect request",
         .connectFirst = false,
         .logIn = false,
         .afterReplyMs = 0,
         .from = QStringLiteral("127.0.0.7"),
         .taken = false},
        {.name = "right after the reply",
         .connectFirst = true,
         .logIn = true,
         .afterReplyMs = 0,
         .from = QStringLiteral("127.0.0.7"),
         .taken = true},
        {.name = "within the window",
         .connectFirst = true,
         .logIn = false,
         .afterReplyMs = 4000,
         .from = QStringLiteral("127.0.0.7"),
         .taken = true},
        {.name = "after the window without the key",
         .connectFirst = true,
         .logIn = false,
         .afterReplyMs = 6000,
         .from = QStringLiteral("127.0.0.7"),
         .taken = false},
        {.name = "late while logged in",
         .connectFirst = true,
         .logIn = true,
         .afterReplyMs = 60000,
         .from = QStringLiteral("127.0.0.7"),
         .taken = true},
        {.name = "late from another address",
         .connectFirst = true,
         .logIn = true,
         .afterReplyMs = 60000,
         .from = QStringLiteral("127.0.0.8"),
         .taken = false},
        {.name = "from another address",
         .connectFirst = true,
         .logIn = true,
         .afterReplyMs = 0,
         .from = QStringLiteral("127.0.0.8"),
         .taken = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete form.data();
        load();
        ASSERT_TRUE(form->OpenAudioPort(6001));
        if (c.connectFirst)
            send(CmdConnect, QStringLiteral("101"));
        if (c.logIn)
            send(CmdPassword, host.key + QStringLiteral(",70,4096"));
        // A logged-in viewer stays, asking for frames; the time jumps without ticks.
        runtime.setTick(runtime.tickCount() + c.afterReplyMs);
        audio->pendingPeers[4] = c.from;
        audio->requestAccept(4);
        EXPECT_EQ(audio->accepted.size(), c.taken ? 1 : 0);
        EXPECT_EQ(audio->rejected.count(4), c.taken ? 0u : 1u);
        // A second link is never taken.
        audio->pendingPeers[5] = QStringLiteral("127.0.0.7");
        audio->requestAccept(5);
        if (c.taken) {
            EXPECT_EQ(audio->rejected.count(5), 1u);
        }
    }
}

// After the hang-up the wrong key must not lead to refused, nor the connect request to a new
// session. The state stays idle, the next tick unloads the form and the count is not lowered
// again.
TEST_F(frmVOIPTest, CommandsAfterTheCloseAreIgnored) {
    logIn();
    form->HangupNetwork();
    video->connected = true; // bytes still on their way when the link went
    send(CmdPassword, QStringLiteral("guess"));
    send(CmdConnect, QStringLiteral("101"));
    EXPECT_EQ(form->VoipState(), frmVOIP::VoipIdle);
    runtime.advance(1000);
    EXPECT_TRUE(form->isUnloaded());
    EXPECT_EQ(host.count, 0);
}

} // namespace
