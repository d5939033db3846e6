#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <optional>

// A small remote viewer of our own for tests and benchmarks: it speaks the link's packets on a
// video link and an audio link, with its own codec. Waits pump the Qt event loop and `pump`
// (posted work of a fake runtime, for instance).
class ViewerClient {
public:
    struct Packet {
        int command = 0;
        QByteArray payload;
    };

    explicit ViewerClient(std::function<void()> pump = {});

    // The address the viewer's links come from; any 127.x.y.z address stays on loopback.
    void setSourceAddress(const QHostAddress& address) { source_ = address; }

    bool connectVideo(quint16 port, int timeoutMs = 5000);
    bool connectAudio(quint16 port, int timeoutMs = 5000);

    void send(int command, const QByteArray& payload);
    // The text as one byte per character followed by a NUL, as viewers send texts.
    void sendText(int command, const QString& text);

    std::optional<Packet> nextPacket(int timeoutMs = 5000);
    std::optional<Packet> nextAudioPacket(int timeoutMs = 5000);
    // True when the program closed the video link within the time.
    bool waitClosed(int timeoutMs = 5000);
    // True when the program closed the audio link within the time.
    bool waitAudioClosed(int timeoutMs = 5000);
    // Waits the time out and tells whether any packet came on the video link.
    bool quietFor(int ms);

    // The connect request; the reply's text without its NUL, or nothing.
    std::optional<QString> connectRequest(int cameraCode = 101);
    // The key, quality and part size; the announced last byte index of the first frame.
    std::optional<int> logIn(const QString& key, int quality, int chunkSize);
    // Asks for parts 0, 1, ... until the frame's lastIndex + 1 bytes are in.
    std::optional<QByteArray> fetchFrame(int lastIndex, int chunkSize);
    // Asks for the next frame at `quality`; its announced last index.
    std::optional<int> requestFrame(int quality);

    static QByteArray encode(int command, const QByteArray& payload);
    static QString text(const QByteArray& payload);

    QTcpSocket& video() { return video_; }

private:
    bool connectLink(QTcpSocket& socket, quint16 port, int timeoutMs);
    std::optional<Packet> next(QTcpSocket& socket, QByteArray& buffer, int timeoutMs);
    static void receiveWaiting(QTcpSocket& socket, QByteArray& buffer);
    void pumpOnce();
    bool waitUnconnected(QTcpSocket& socket, int timeoutMs);

    std::function<void()> pump_;
    QHostAddress source_;
    QTcpSocket video_;
    QTcpSocket audio_;
    QByteArray videoBuffer_;
    QByteArray audioBuffer_;
};
