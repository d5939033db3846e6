#include "callsviewing/LinkPacket.h"
#include "callsviewing/TCPClientSocket.h"

#include "common/RuntimeError.h"
#include "platform/net/testing/FakeStreamSocket.h"

#include <gtest/gtest.h>

using namespace callsviewing;
using platform::net::FakeStreamSocket;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// Builds the header by hand instead of calling encodeLinkPacket, so the link is checked against
// independent bytes. Command and length go low byte first: 256 becomes 0x00, 0x01.
QByteArray packet(int command, const QByteArray& payload, int declaredLength = -1) {
    const int length = declaredLength < 0 ? static_cast<int>(payload.size()) : declaredLength;
    return bytes(
               {command & 0xFF, (command >> 8) & 0xFF, 6, 0, length & 0xFF, (length >> 8) & 0xFF}) +
           payload;
}

TEST(LinkPacketTest, TextPacketHasItsExactBytes) {
    // The length is 4 for three letters, because the closing zero is part of the payload.
    EXPECT_EQ(encodeLinkPacket(CmdPassword, textPayload(QStringLiteral("xyz"))),
              bytes({0x16, 0x00, 0x06, 0x00, 0x04, 0x00, 0x78, 0x79, 0x7A, 0x00}));
    EXPECT_EQ(textPayload(QString()), bytes({0}));
    // Decoding keeps the closing zero as a character, so "ab" comes back with a length of three.
    EXPECT_EQ(payloadText(bytes({'a', 'b', 0})), QStringLiteral("ab") + QChar(0));
    // The euro sign is outside Latin-1 and has to be refused, not replaced by some other
    // character.
    EXPECT_THROW(textPayload(QStringLiteral("\u20ac")), common::RuntimeError);
}

TEST(LinkPacketTest, PayloadThatDoesNotFitTheLengthIsRefused) {
    // The length field has 16 bits, so 0xFFFF is the largest payload; one byte more would wrap to
    // 0.
    EXPECT_NO_THROW(encodeLinkPacket(CmdChunkBase, QByteArray(0xFFFF, 'x')));
    EXPECT_THROW(encodeLinkPacket(CmdChunkBase, QByteArray(0x10000, 'x')), common::RuntimeError);
}

// The flag tells which handler received the packet, so one list keeps the order across both.
struct Arrival {
    bool frame;
    int command;
    QByteArray payload;
    bool operator==(const Arrival&) const = default;
};

class TCPClientSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetControl(control);
        link.events.MessageArrival = [this](std::int16_t c, const QByteArray& p) {
            arrivals.push_back({false, c, p});
        };
        link.events.FrameArrival = [this](std::int16_t c, const QByteArray& p) {
            arrivals.push_back({true, c, p});
        };
        link.events.TCPError = [this](std::int16_t c, const QString& d) {
            errors.push_back({c, d});
        };
        link.events.TCPClose = [this](std::int16_t reason) { closes.push_back(reason); };
        link.events.MessageSended = [this](std::int16_t c, const QByteArray&) {
            sent.push_back(c);
        };
        link.events.MessageNotSended = [this](std::int16_t c) { notSent.push_back(c); };
        link.events.TCPConnectRequest = [this](platform::net::SocketId id) {
            requests.push_back(id);
        };
        // The tests start with connection 7 already linked.
        link.AcceptConnect(7);
    }

    // Declared before the link that is attached to it, so it is destroyed after the link.
    FakeStreamSocket control;
    TCPClientSocket link;
    std::vector<Arrival> arrivals;
    std::vector<std::pair<int, QString>> errors;
    std::vector<int> closes;
    std::vector<int> sent;
    std::vector<int> notSent;
    std::vector<int> requests;
};

TEST_F(TCPClientSocketTest, DecodesByCommandAndLength) {
    struct Case {
        int command;
        int payloadSize;
        bool frame;
        const char* error;
    };
    const Case cases[] = {
        {.command = 255, .payloadSize = 3, .frame = false, .error = nullptr},
        {.command = 256, .payloadSize = 3, .frame = true, .error = nullptr},
        {.command = 32767, .payloadSize = 3, .frame = true, .error = nullptr},
        {.command = 40000, .payloadSize = 3, .frame = false, .error = "Incoming unknown error"},
        {.command = 9, .payloadSize = 0, .frame = false, .error = "Incoming unknown error"},
        {.command = 9, .payloadSize = 250, .frame = false, .error = nullptr},
        {.command = 9, .payloadSize = 251, .frame = false, .error = "Incoming very long message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " size " << c.payloadSize);
        FakeStreamSocket socket;
        TCPClientSocket fresh;
        fresh.SetControl(socket);
        fresh.events = link.events;
        arrivals.clear();
        errors.clear();
        const QByteArray payload(c.payloadSize, 'p');
        socket.arrive(packet(c.command, payload));
        if (c.error) {
            EXPECT_TRUE(arrivals.empty());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], std::make_pair(99, QString::fromLatin1(c.error)));
            EXPECT_TRUE(socket.inputShut);
            // Nothing more is taken on this link.
            socket.inputShut = false;
            socket.arrive(packet(1, "x"));
            EXPECT_TRUE(arrivals.empty());
        } else {
            EXPECT_TRUE(errors.empty());
            ASSERT_EQ(arrivals.size(), 1u);
            EXPECT_EQ(arrivals[0],
                      (Arrival{c.frame, static_cast<std::int16_t>(c.command), payload}));
        }
    }
}

TEST_F(TCPClientSocketTest, SplitAndMergedPacketsArriveWholeAndInOrder) {
    const QByteArray first = packet(24, "101");
    const QByteArray second = packet(22, "key,70,4096");
    const QByteArray third = packet(9, "0");
    const QByteArray stream = first + second + third;

    // Byte by byte, then all merged into one read.
    for (int i = 0; i < stream.size(); ++i)
        control.arrive(stream.mid(i, 1));
    // The single bytes ended exactly on a packet boundary, so this copy starts with nothing left
    // over and must give the same three packets again.
    control.arrive(stream);
    const std::vector<Arrival> once = {
        {false, 24, "101"}, {false, 22, "key,70,4096"}, {false, 9, "0"}};
    std::vector<Arrival> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(arrivals, twice);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TCPClientSocketTest, HandlerThatClosesTheLinkStopsDelivery) {
    // The second packet is already in the same read when the handler closes the link, so the link
    // has to check its state again before it delivers the next one.
    link.events.MessageArrival = [this](std::int16_t c, const QByteArray& p) {
        arrivals.push_back({false, c, p});
        link.CloseConnect(false);
    };
    control.arrive(packet(24, "101") + packet(0, "x"));
    EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(TCPClientSocketTest, MoreThanOneLongestPacketWaitingIsRefusedUnread) {
    // Eight-byte packets: 32 of them are exactly the longest packet's worth.
    const QByteArray one = packet(6, "60");
    struct Case {
        int packets;
        int extraBytes;
        size_t delivered;
    };
    const Case cases[] = {
        {.packets = 32, .extraBytes = 0, .delivered = 32},
        {.packets = 32, .extraBytes = 1, .delivered = 0},
        {.packets = 100000, .extraBytes = 0, .delivered = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packets << " packets and " << c.extraBytes);
        FakeStreamSocket socket;
        TCPClientSocket fresh;
        fresh.SetControl(socket);
        fresh.events = link.events;
        fresh.AcceptConnect(1);
        arrivals.clear();
        errors.clear();
        socket.arrive(one.repeated(c.packets) + QByteArray(c.extraBytes, '\6'));
        EXPECT_EQ(arrivals.size(), c.delivered);
        if (c.delivered == 0) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], std::make_pair(99, QStringLiteral("Incoming very long message")));
            EXPECT_TRUE(socket.inputShut);
        }
    }
    // The unfinished packet kept from the last read counts with the new bytes.
    arrivals.clear();
    errors.clear();
    control.arrive(one.left(5));
    control.arrive(one.mid(5) + one.repeated(31) + QByteArray(1, '\6'));
    EXPECT_TRUE(arrivals.empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TCPClientSocketTest, SendDataWritesOnePacketAndReportsIt) {
    control.connected = true;
    link.SendData(CmdAlarm, textPayload(QStringLiteral("101")));
    EXPECT_EQ(control.written, packet(12, bytes({'1', '0', '1', 0})));
    EXPECT_EQ(sent, std::vector<int>{CmdAlarm});
    EXPECT_EQ(link.ReturnLastCommand(), CmdAlarm);
    EXPECT_GE(control.flushes, 1);

    // A socket that cannot take data leads to MessageNotSended, and the last command stays that of
    // the packet that did go out.
    control.writable = false;
    link.SendData(CmdFrameReady, textPayload(QStringLiteral("1")));
    EXPECT_EQ(notSent, std::vector<int>{CmdFrameReady});
    EXPECT_EQ(link.ReturnLastCommand(), CmdAlarm);

    control.writable = true;
    // A failed write is reported with the command as its code and does not count as sent.
    control.failWrites = true;
    link.SendData(CmdAudio, QByteArray(520, 'a'));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::make_pair(int{CmdAudio}, QStringLiteral("send message error")));
    EXPECT_EQ(sent.size(), 1u);

    control.failWrites = false;
    // The oversized payload becomes an error event instead of an exception. Nothing of it is
    // written, so the output still has the 10 bytes of the first packet.
    link.SendData(CmdChunkBase, QByteArray(0x10000, 'j'));
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(control.written.size(), 10);
}

TEST_F(TCPClientSocketTest, ControlErrorShutsTheLinkAndNamesTheLastCommand) {
    control.connected = true;
    link.SendData(CmdFrameReady, textPayload(QStringLiteral("4999")));
    // The event's code is the last command sent; the socket's own code, 7, moves into the text.
    control.raiseError(7, QStringLiteral("Connection reset"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::make_pair(int{CmdFrameReady}, QStringLiteral("7:Connection reset")));
    EXPECT_TRUE(control.inputShut);
    EXPECT_TRUE(control.outputShut);
}

TEST_F(TCPClientSocketTest, CloseReasonFollowsTheLink) {
    // The far end closing a live link gives reason 2. Our own close gives 1, and so does a close
    // by the far end after it.
    control.connected = true;
    control.peerCloses();
    link.CloseConnect(true);
    control.peerCloses();
    EXPECT_EQ(closes, (std::vector<int>{2, 1, 1}));
}

TEST_F(TCPClientSocketTest, AcceptWhileLinkedLeavesTheRequestPending) {
    control.requestAccept(8);
    EXPECT_EQ(requests, std::vector<int>{8});
    // Connection 7 is still linked, so this accept must not reach the socket. The same request
    // succeeds once the link is closed.
    link.AcceptConnect(8);
    EXPECT_EQ(control.accepted, QList<platform::net::SocketId>{7});
    link.CloseConnect(false);
    link.AcceptConnect(8);
    EXPECT_EQ(control.accepted, (QList<platform::net::SocketId>{7, 8}));
}

} // namespace
