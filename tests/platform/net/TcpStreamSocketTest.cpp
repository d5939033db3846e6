#include "platform/net/TcpStreamSocket.h"

#include "common/RuntimeError.h"
#include "tests/support/PumpUntil.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using platform::net::SocketId;
using platform::net::StreamSocket;
using platform::net::StreamSocketEvents;
using platform::net::TcpStreamSocket;

namespace {

struct RecordedEvents : StreamSocketEvents {
    QList<SocketId> requests;
    QList<int> errors;
    QList<qint64> reads;
    int closes = 0;
    std::function<void()> onReadAction;

    void onAcceptRequest(SocketId id) override { requests.append(id); }
    void onError(int code, const QString&) override { errors.append(code); }
    void onRead(qint64 waiting) override {
        reads.append(waiting);
        if (onReadAction)
            onReadAction();
    }
    void onClose() override { ++closes; }
};

const QHostAddress loopback(QHostAddress::LocalHost);

class TcpStreamSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener.setEvents(&listenerEvents);
        // Port 0 lets the system pick a free port; the real number is read from localPort() after
        // listen().
        listener.setLocalPort(0);
        listener.listen();
        link.setEvents(&linkEvents);
    }

    // Connects a peer and lets `link` accept it.
    void connectPeer() {
        peer.connectToHost(loopback, static_cast<quint16>(listener.localPort()));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !listenerEvents.requests.isEmpty(); }));
        link.accept(listenerEvents.requests.takeFirst());
        ASSERT_TRUE(link.isConnected());
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return peer.state() == QAbstractSocket::ConnectedState; }));
    }

    TcpStreamSocket listener{loopback};
    TcpStreamSocket link{loopback};
    RecordedEvents listenerEvents;
    RecordedEvents linkEvents;
    QTcpSocket peer;
};

TEST_F(TcpStreamSocketTest, AcceptedRequestCarriesBytesBothWays) {
    connectPeer();
    EXPECT_TRUE(link.isWritable());
    EXPECT_EQ(link.peerAddress(), QStringLiteral("127.0.0.1"));

    peer.write("hello");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return link.bytesAvailable() == 5; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !linkEvents.reads.isEmpty(); }));
    EXPECT_EQ(link.read(3), QByteArray("hel"));
    EXPECT_EQ(link.read(10), QByteArray("lo"));

    link.write(QByteArray("\x00\x01\xff", 3));
    link.flush();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return peer.bytesAvailable() == 3; }));
    EXPECT_EQ(peer.readAll(), QByteArray("\x00\x01\xff", 3));
}

// Several packets written and flushed in a row, then a shutdown or a disconnect: all of them
// reach the peer, in order.
TEST_F(TcpStreamSocketTest, FlushedOutputReachesThePeerThroughShutdownAndDisconnect) {
    for (const bool disconnecting : {false, true}) {
        SCOPED_TRACE(disconnecting ? "disconnect" : "shutdown");
        connectPeer();
        QByteArray expected;
        for (int part = 0; part < 5; ++part) {
            const QByteArray bytes = QByteArray(1000 + part, char('a' + part));
            link.write(bytes);
            link.flush();
            expected += bytes;
        }
        if (disconnecting)
            link.disconnect();
        else
            link.shutdown(StreamSocket::Shutdown::Both);
        QByteArray received;
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            received += peer.readAll();
            return received.size() >= expected.size();
        }));
        EXPECT_EQ(received, expected);
        peer.abort();
        link.disconnect();
    }
}

// More than the kernel takes at once, then a short write: the rest waits in the socket and
// everything reaches the peer whole and in order.
TEST_F(TcpStreamSocketTest, WritesBeyondWhatTheKernelTakesArriveInOrder) {
    connectPeer();
    QByteArray large(8 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 4096);
    link.write(large);
    link.write("tail");
    const QByteArray expected = large + "tail";
    QByteArray received;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        received += peer.readAll();
        return received.size() >= expected.size();
    }));
    EXPECT_TRUE(received == expected);
}

TEST_F(TcpStreamSocketTest, BytesSentBeforeTheAcceptAreReported) {
    peer.connectToHost(loopback, static_cast<quint16>(listener.localPort()));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !listenerEvents.requests.isEmpty(); }));
    peer.write("early");
    peer.flush();
    QDeadlineTimer settle(200);
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    link.accept(listenerEvents.requests.takeFirst());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !linkEvents.reads.isEmpty(); }));
    EXPECT_EQ(link.read(100), QByteArray("early"));
}

TEST_F(TcpStreamSocketTest, SuccessiveArrivalsAreEachReported) {
    connectPeer();
    link.write("reply");
    for (int i = 1; i <= 3; ++i) {
        peer.write("abc");
        peer.flush();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return linkEvents.reads.size() == i; })) << i;
        EXPECT_EQ(link.read(100), QByteArray("abc"));
    }
}

TEST_F(TcpStreamSocketTest, PeerCloseIsACloseNotAnError) {
    connectPeer();
    peer.disconnectFromHost();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return linkEvents.closes == 1; }));
    EXPECT_TRUE(linkEvents.errors.isEmpty());
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(link.isWritable());
}

TEST_F(TcpStreamSocketTest, OwnDisconnectRaisesNoEventAndEndsThePeer) {
    connectPeer();
    link.write("bye");
    link.disconnect();
    EXPECT_FALSE(link.isConnected());
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(peer.readAll(), QByteArray("bye"));
    QDeadlineTimer settle(100);
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(linkEvents.closes, 0);
    EXPECT_TRUE(linkEvents.errors.isEmpty());
}

TEST_F(TcpStreamSocketTest, EventsOfAClosedConnectionAreDropped) {
    connectPeer();
    // The peer's bytes and its close come together; ending the link on the bytes drops the close.
    linkEvents.onReadAction = [&] { link.disconnect(); };
    peer.write("late");
    peer.disconnectFromHost();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !linkEvents.reads.isEmpty(); }));
    QDeadlineTimer settle(100);
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(linkEvents.closes, 0);
}

TEST_F(TcpStreamSocketTest, OwnerMayEndTheSocketWhileHandlingAnArrival) {
    auto* owned = new TcpStreamSocket{loopback};
    RecordedEvents ownedEvents;
    owned->setEvents(&ownedEvents);
    ownedEvents.onReadAction = [&] {
        delete owned;
        owned = nullptr;
    };
    peer.connectToHost(loopback, static_cast<quint16>(listener.localPort()));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !listenerEvents.requests.isEmpty(); }));
    owned->accept(listenerEvents.requests.takeFirst());
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return peer.state() == QAbstractSocket::ConnectedState; }));
    peer.write("last words");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return owned == nullptr; }));
    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(TcpStreamSocketTest, ReceiveShutdownStopsInput) {
    connectPeer();
    link.shutdown(StreamSocket::Shutdown::Receive);
    peer.write("ignored");
    QDeadlineTimer settle(200);
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    EXPECT_TRUE(linkEvents.reads.isEmpty());
    EXPECT_EQ(link.bytesAvailable(), 0);
    EXPECT_TRUE(link.isWritable());
}

TEST_F(TcpStreamSocketTest, ShutdownOfBothDirectionsEndsTheLink) {
    connectPeer();
    link.shutdown(StreamSocket::Shutdown::Both);
    EXPECT_FALSE(link.isWritable());
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(TcpStreamSocketTest, RejectedRequestIsClosedAndCannotBeAccepted) {
    peer.connectToHost(loopback, static_cast<quint16>(listener.localPort()));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !listenerEvents.requests.isEmpty(); }));
    const SocketId id = listenerEvents.requests.takeFirst();
    EXPECT_EQ(listener.pendingPeerAddress(id), QStringLiteral("127.0.0.1"));
    listener.rejectPending(id);
    EXPECT_EQ(listener.pendingPeerAddress(id), QString());
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_THROW(link.accept(id), common::RuntimeError);
}

TEST_F(TcpStreamSocketTest, ListeningSocketTakesItsOwnRequestAndStopsListening) {
    const int port = listener.localPort();
    peer.connectToHost(loopback, static_cast<quint16>(port));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !listenerEvents.requests.isEmpty(); }));
    listener.accept(listenerEvents.requests.takeFirst());
    EXPECT_TRUE(listener.isConnected());

    QTcpSocket second;
    second.connectToHost(loopback, static_cast<quint16>(port));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return second.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(listenerEvents.requests.isEmpty());
}

TEST_F(TcpStreamSocketTest, ListenOnAPortInUseFails) {
    TcpStreamSocket other{loopback};
    // The fixture's listener already holds this port on the same address.
    other.setLocalPort(listener.localPort());
    EXPECT_THROW(other.listen(), common::RuntimeError);
}

TEST_F(TcpStreamSocketTest, WriteWithoutConnectionFails) {
    EXPECT_FALSE(link.isWritable());
    EXPECT_THROW(link.write("x"), common::RuntimeError);
}

} // namespace
