#include "mainwindow/WebServiceAlert.h"
#include "mainwindow/PxRSA_Encode.h"

#include "platform/net/HttpGet.h"
#include "tests/support/PumpUntil.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace mainwindow {
namespace {

using namespace PxRSA_Encode;

// Pins the edge results as well as the ordinary ones. Exponent 0 gives 1 even for modulus 1, a
// negative exponent also gives 1, and modulus 0 gives 0 instead of dividing. A negative base keeps
// its sign, so -3 to the power 1 modulo 5 is -3, not 2.
TEST(PxRSA_Encode, ModPowTable) {
    const struct {
        std::int32_t base, exponent, modulus, result;
    } rows[] = {
        {7, 0, 13, 1},
        {123, 0, 1, 1},
        {20, 1, 7, 6},
        {5, 1, 7, 5},
        {2, 10, 1000, 24},
        {3, 4, 5, 1},
        {-3, 1, 5, -3},
        {9, 3, 0, 0},
        {2, -1, 5, 1},
        {65, 7, 43621, 0},        // filled below
        {50000, 2, 60000, 40000}, // 50000² overflows 32 bits; the true remainder comes back
    };
    for (const auto& row : rows) {
        if (row.base == 65)
            continue;
        EXPECT_EQ(ModPow(row.base, row.exponent, row.modulus), row.result)
            << row.base << "^" << row.exponent << " mod " << row.modulus;
    }
    // Without overflow the 64-bit powers agree with plain repeated multiplication.
    std::int64_t expected = 1;
    for (int i = 0; i < 7; ++i)
        expected = expected * 65 % 43621;
    EXPECT_EQ(ModPow(65, 7, 43621), expected);
}

TEST(PxRSA_Encode, EncodeAndDecode) {
    EXPECT_EQ(EncodeText(QString(), 7, 43621), QString());
    EXPECT_FALSE(EncodeText(QStringLiteral("5"), 7, 43621).contains('-'));
    // Dashes stand between the numbers and not after the last one, so eight characters give seven
    // dashes.
    EXPECT_EQ(EncodeText(QStringLiteral("12345678"), 7, 43621).count('-'), 7);
    // Exponent 1 with a modulus above the character codes leaves each code as it is, which makes
    // the expected text readable: A is 65 and B is 66.
    EXPECT_EQ(EncodeText(QStringLiteral("AB"), 1, 1000), QStringLiteral("65-66"));

    // The decoder splits at plus signs, whereas the encoder joins with dashes. Modulus 67 is just
    // large enough to leave 66 unchanged.
    EXPECT_EQ(DecodeNumbers(QStringLiteral("65+66"), 1, 67), QStringLiteral("AB"));
    // 300 stays 300 under modulus 1000 and ends the decoding, so the valid 66 behind it is not
    // read either.
    EXPECT_EQ(DecodeNumbers(QStringLiteral("65+300+66"), 1, 1000), QStringLiteral("A"))
        << "stops at a number that is no character";
    EXPECT_EQ(DecodeNumbers(QString(), 1, 67), QString());
    // What an encoder with the matching pair writes, the decoder reads back.
    const QString base = QStringLiteral(
        "26790+17392+17392+6786+1734+9992+9992+18339+17530+8168+619+17392+20933+8168+29056+18339+"
        "37629+6786+17530+8168+20933+38104+8168+17392+9992");
    EXPECT_EQ(DecodeNumbers(base, 31811, 44173), QStringLiteral("http://alert.example.net/"));
}

// Stands in for the network: it keeps the addresses it is asked for and counts stops. A test sets
// running by hand to play a request in progress, since get() and stop() leave it alone.
class RecordingHttp : public platform::net::HttpGet {
public:
    void get(const QUrl& url) override { sent << url; }
    bool busy() const override { return running; }
    void stop() override { ++stops; }
    QList<QUrl> sent;
    bool running = false;
    int stops = 0;
};

WebAlertRequest requestWithBase(const QString& plainBase, const QString& runKey,
                                const QString& login) {
    WebAlertRequest r;
    r.RemoteKey = runKey;
    r.login = login;
    // With exponent 1 and modulus 1000 the codes pass unchanged, so "h" is written as 104 and
    // decodes to "h" again. The dashes must become plus signs, because the decoder expects those
    // between numbers.
    r.WebServiceBase = EncodeText(plainBase, 1, 1000).replace('-', '+');
    r.DecodeExponent = 1;
    r.DecodeModulus = 1000;
    r.EncodeExponent = 7;
    r.EncodeModulus = 43621;
    return r;
}

TEST(WebServiceAlert, RequestNamesTheUserEscapedAndCarriesTheEncodedKey) {
    RecordingHttp http;
    // Unescaped, the ampersand would end the login early and add a second uid with the value
    // admin. The check below therefore asks for the complete list of uid values and expects just
    // this one string.
    const QString login = QStringLiteral("user 1&uid=admin");
    const WebAlertRequest request = requestWithBase(QStringLiteral("http://127.0.0.1:8080/svc/"),
                                                    QStringLiteral("12345678"), login);
    WebServiceAlert alert(http);
    alert.PendrixAlert(request);
    // Fatal on purpose, since the next step indexes the first recorded address.
    ASSERT_EQ(http.sent.size(), 1);
    const QUrl url = http.sent[0];
    EXPECT_EQ(url.path(), "/svc/PxLogin.php");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("app"), "pxc");
    EXPECT_EQ(query.queryItemValue("ver"), "001");
    EXPECT_EQ(query.queryItemValue("function"), "13");
    EXPECT_EQ(query.allQueryItemValues("uid", QUrl::FullyDecoded), QStringList{login});
    EXPECT_EQ(query.queryItemValue("key"), EncodeText(QStringLiteral("12345678"), 7, 43621));
    EXPECT_EQ(query.queryItemValue("key").count('-'), 7);

    // The stop count spans both alerts, so one stop in total is expected: the idle first call
    // needs none, and the second finds a request running.
    http.running = true;
    alert.PendrixAlert(request);
    EXPECT_EQ(http.stops, 1) << "a running request is stopped by the next";
}

// A base that does not decode to a web address must send nothing and leave exactly one trace line.
// The double and the trace list are new in every round, so counts do not carry over.
TEST(WebServiceAlert, NoRequestWithoutAWebAddress) {
    for (const char* base : {"", "ftp://files.example/", "javascript:alert(1)//", "not a url"}) {
        RecordingHttp http;
        QStringList traced;
        WebServiceAlert alert(http, [&](const QString& line) { traced << line; });
        alert.PendrixAlert(
            requestWithBase(QString::fromLatin1(base), QStringLiteral("1"), QString()));
        EXPECT_TRUE(http.sent.isEmpty()) << base;
        EXPECT_EQ(traced.size(), 1) << base;
    }
}

TEST(WebServiceAlert, ReachesALoopbackServerAndTheSecondAlertStopsTheFirst) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> peers;
    QList<QByteArray> requests;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            peers << peer;
            requests << QByteArray();
            const qsizetype index = requests.size() - 1;
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [&, peer, index] { requests[index] += peer->readAll(); });
        }
    });
    platform::net::QtHttpGet http;
    WebServiceAlert alert(http);
    const WebAlertRequest request =
        requestWithBase(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()),
                        QStringLiteral("87654321"), QStringLiteral("ann"));

    alert.PendrixAlert(request);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return !requests.isEmpty() && requests[0].contains("\r\n\r\n"); }));
    const QByteArray line = requests[0].left(requests[0].indexOf("\r\n"));
    EXPECT_TRUE(line.startsWith("GET /PxLogin.php?app=pxc&ver=001&function=13&uid=ann&key="))
        << line.toStdString();
    EXPECT_TRUE(http.busy()) << "the server never answers";

    alert.PendrixAlert(request);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return peers.size() == 2 && peers[0]->state() == QAbstractSocket::UnconnectedState;
    })) << "the first request was stopped";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return requests[1].contains("\r\n\r\n"); }));
    EXPECT_TRUE(requests[1].startsWith("GET /PxLogin.php?"));
    for (QTcpSocket* peer : peers)
        delete peer;
}

} // namespace
} // namespace mainwindow
