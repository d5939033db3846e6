#pragma once

#include "callsviewing/RemoteViewerLinks.h"
#include "callsviewing/TCPClientSocket.h"
#include "common/Ticks.h"
#include "platform/audio/SoundInput.h"
#include "platform/net/StreamSocket.h"
#include "platform/runtime/Runtime.h"

#include <QByteArray>
#include <QObject>
#include <deque>
#include <memory>
#include <vector>

namespace callsviewing {

// One remote viewer's connection: its handshake, frames in parts, queued alarm messages,
// appliance commands and the audio link. It has nothing to show; it deletes itself on the first
// timer tick after its connection has ended.
class frmVOIP : public QObject {
    Q_OBJECT
public:
    enum State : std::int32_t {
        VoipIdle = 0,
        VoipRequest = 3,
        VoipConnected = 5,
        VoipRefused = 10,
    };

    struct Dependencies {
        platform::runtime::Runtime& runtime;
        ViewerMainWindowLink& host;
        ViewerCamerasLink& cameras;
        ViewerAppliancesLink& appliances;
        ViewerLogLink& log;
        WaveInLink* waveIn = nullptr; // none when the program has no sound input
    };

    // socket1 carries the video/command link, socket2 the audio link.
    frmVOIP(Dependencies dependencies, std::unique_ptr<platform::net::StreamSocket> socket1,
            std::unique_ptr<platform::net::StreamSocket> socket2, QObject* parent = nullptr);
    ~frmVOIP() override;

    std::int32_t VoipState() const { return VoipState_; }
    void setVoipState(std::int32_t state);
    void AcceptConnect(platform::net::SocketId SocketId);
    QString UnitString();
    void ConnectNow();
    void AlertRemote(std::int16_t camnum);
    void ShowMess(const QString& text);
    void WaveInDone(platform::audio::SoundInput& device, int buffer);
    void HangupNetwork();
    // A connection that was never accepted: its sockets close and the form goes without being
    // counted out.
    void discard();
    bool OpenAudioPort(double PortNum);

    // Set by the listener from the "Password" box; the link's access check is the run key.
    QString VoipPW;

    // For tests and the listener.
    bool AudioPortOpen() const { return AudioPortOpen_; }
    std::int16_t FrameQuality() const { return FrameQuality_; }
    std::int32_t ChunkSize() const { return ChunkSize_; }
    int CamIndex() const { return CamIndex_; }
    bool isUnloaded() const { return unloaded_; }

    // Ticks a viewer has from its acceptance to a taken key.
    static constexpr std::int16_t LoginTickLimit = 11;
    // How long after the connect reply the viewer may open its audio link.
    static constexpr common::Tick AudioLinkWindowMs = 5000;

private:
    struct CMessage {
        std::int32_t msg;
        QString Vdata;
    };

    void SendText(std::int16_t command, const QString& text);
    void ResetRingCount() { RingCount_ = 0; }
    void SendFrameChunk(std::int16_t n, std::int32_t size);
    void LogRemoteEvent(const QString& category, const QString& message);
    void runClosingStep();
    void unload();
    void queueFrameCapture();
    void takeAudioLink(platform::net::SocketId id);

    void RingTimer_Timer();
    void FrameOut_Click();
    void videoMessageArrival(std::int16_t command, const QByteArray& payload);
    void handleCommand(std::int16_t command, const QString& text);
    void linkFailed();

    Dependencies deps_;
    std::unique_ptr<platform::net::StreamSocket> Socket1_;
    std::unique_ptr<platform::net::StreamSocket> Socket2_;
    std::unique_ptr<platform::runtime::Timer> RingTimer_;
    TCPClientSocket ObjVideoSock_;
    TCPClientSocket ObjAudioSock_;

    std::int32_t VoipState_ = VoipIdle;
    std::int16_t RingLimit_ = 10;
    std::int16_t RingCount_ = 0;
    int CamIndex_ = 0;
    int PendingCam_ = -1;
    std::int16_t FrameQuality_ = 81;
    std::int32_t ChunkSize_ = 0;
    QByteArray FrameBytes_;
    std::int32_t FrameLast_ = 0;
    std::vector<std::int16_t> UnitCodes_;
    bool AudioPortOpen_ = false;
    std::deque<CMessage> MessageQueue_;
    QByteArray AudioBuffer_;
    std::int32_t AudioFill_ = 0;

    bool closingDone_ = false;
    bool unloaded_ = false;
    // At most one frame capture waits on the loop for this connection.
    bool frameCapturePending_ = false;
    // Ticks since the acceptance while the key has not been taken; the connection is closed at
    // LoginTickLimit whatever the viewer sends.
    bool loggedIn_ = false;
    std::int16_t loginTicks_ = 0;
    // The audio link is taken once, only from the video peer, soon after the connect reply.
    bool audioLinkTaken_ = false;
    bool connectReplied_ = false;
    common::Tick connectReplyTick_ = 0;
};

} // namespace callsviewing
