#include "callsviewing/frmVOIP.h"

#include "callsviewing/LinkPacket.h"
#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "common/RuntimeError.h"
#include "homeautomation/X10Codes.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace callsviewing {

namespace {

const QString RemoteCategory = QStringLiteral("Remote");
// One audio packet holds eight recorded blocks; AudioBuffer_ keeps exactly this size.
constexpr int AudioPacketBytes = 8 * platform::audio::GsmBlockBytes;

// Number conversions of a viewer's text stop at its terminating NUL.
QString beforeNul(const QString& text) {
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

bool isNumberText(const QString& text) {
    return common::IsNumeric(beforeNul(text));
}

// The encoder takes qualities 1-100 only; anything else would spoil every frame.
std::int16_t clampQuality(std::int16_t quality) {
    return std::clamp<std::int16_t>(quality, 1, 100);
}

// An index past the last field gives an empty string: in "key,50,8000" index 2 gives "8000" and
// index 3 gives nothing.
QString GetField(const QString& text, int index, const QString& delimiter) {
    if (text.isEmpty())
        return {};
    const QStringList fields =
        text.split(delimiter.isEmpty() ? QStringLiteral(",") : delimiter, Qt::KeepEmptyParts);
    return index < fields.size() ? fields[index] : QString();
}

} // namespace

frmVOIP::frmVOIP(Dependencies dependencies, std::unique_ptr<platform::net::StreamSocket> socket1,
                 std::unique_ptr<platform::net::StreamSocket> socket2, QObject* parent)
    : QObject(parent), deps_(dependencies), Socket1_(std::move(socket1)),
      Socket2_(std::move(socket2)), AudioBuffer_(AudioPacketBytes, '\0') {

    RingTimer_ = deps_.runtime.createTimer();
    RingTimer_->setInterval(1000);
    RingTimer_->setEnabled(false);
    RingTimer_->setHandler([this] {
        try {
            RingTimer_Timer();
        } catch (const std::exception&) {
        }
    });

    ObjVideoSock_.SetControl(*Socket1_);
    ObjAudioSock_.SetControl(*Socket2_);

    auto& video = ObjVideoSock_.events;
    video.MessageArrival = [this](std::int16_t c, const QByteArray& p) {
        videoMessageArrival(c, p);
    };
    video.MessageSended = [this](std::int16_t c, const QByteArray&) {
        common::skipOnError(
            [&] { deps_.log.TraceLine(QStringLiteral("sended=>") + QString::number(c)); });
    };
    video.TCPClose = [this](std::int16_t reason) {
        // Reason 1 comes from this side's own CloseConnect, so only a close from outside starts
        // the closing step.
        if (reason == 2)
            common::skipOnError([&] { setVoipState(VoipIdle); });
    };
    video.TCPError = [this](std::int16_t, const QString&) { linkFailed(); };

    auto& audio = ObjAudioSock_.events;
    audio.TCPConnectRequest = [this](platform::net::SocketId id) {
        common::skipOnError([&] { takeAudioLink(id); });
    };
    audio.TCPClose = [this](std::int16_t reason) {
        if (reason == 2)
            common::skipOnError([&] { setVoipState(VoipIdle); });
    };
    audio.TCPError = [this](std::int16_t, const QString&) { linkFailed(); };
}

frmVOIP::~frmVOIP() = default;

void frmVOIP::takeAudioLink(platform::net::SocketId id) {
    const bool inWindow =
        connectReplied_ &&
        deps_.runtime.clock().tickCount() - connectReplyTick_ <= AudioLinkWindowMs;
    const bool handshaking = VoipState_ == VoipRequest || VoipState_ == VoipConnected;
    // A viewer that opens its audio link late still gets it while it is logged in.
    const bool loggedInNow = loggedIn_ && VoipState_ == VoipConnected;
    if (audioLinkTaken_ || !((inWindow && handshaking) || loggedInNow) ||
        Socket2_->pendingPeerAddress(id) != ObjVideoSock_.RemoteIP()) {
        Socket2_->rejectPending(id);
        return;
    }
    audioLinkTaken_ = true;
    ObjAudioSock_.AcceptConnect(id);
}

void frmVOIP::linkFailed() {
    common::skipOnError([&] {
        ShowMess(QStringLiteral("Network Error !!"));
        setVoipState(VoipIdle);
    });
}

void frmVOIP::LogRemoteEvent(const QString& category, const QString& message) {
    deps_.log.WriteActivityLog(category, message, QStringLiteral("Sentiv"));
}

void frmVOIP::ShowMess(const QString& text) {
    deps_.host.ShowMess(text);
}

void frmVOIP::setVoipState(std::int32_t state) {
    switch (state) {
    case VoipRequest:
        LogRemoteEvent(RemoteCategory,
                       ObjVideoSock_.RemoteIP() + QStringLiteral(" Request Connect"));
        VoipState_ = state;
        break;
    case VoipConnected:
        // This only posts the first capture; it runs on a later turn of the loop, after the state
        // below has been set.
        ConnectNow();
        LogRemoteEvent(RemoteCategory, ObjVideoSock_.RemoteIP() + QStringLiteral(" Connected"));
        VoipState_ = state;
        break;
    case VoipIdle:
        // Idle may be requested again by a second link failure or by the timer; the closing work
        // is not repeated.
        if (!closingDone_)
            runClosingStep();
        VoipState_ = VoipIdle;
        break;
    default:
        VoipState_ = state;
        break;
    }
}

// Runs once per connection, whatever fails inside it, so the viewer count drops exactly once.
void frmVOIP::runClosingStep() {
    // Set first, because an error event raised while the links close leads back to setVoipState.
    // Each step below has its own guard, so one failure does not keep the later ones from running.
    closingDone_ = true;
    if (AudioPortOpen_ && deps_.waveIn)
        common::skipOnError([&] { deps_.waveIn->StopWaveIn(); });
    common::skipOnError([&] { ObjVideoSock_.CloseConnect(true); });
    common::skipOnError([&] { ObjAudioSock_.CloseConnect(true); });
    // The audio port is free for the next viewer at once, whether or not a link came.
    common::skipOnError([&] { Socket2_->disconnect(); });
    common::skipOnError([&] {
        deps_.host.setNumOfRemoteConnect(
            static_cast<std::int16_t>(deps_.host.NumOfRemoteConnect() - 1));
    });
    common::skipOnError([&] {
        LogRemoteEvent(RemoteCategory, ObjVideoSock_.RemoteIP() + QStringLiteral(" HangUp"));
    });
    VoipState_ = VoipIdle;
}

void frmVOIP::AcceptConnect(platform::net::SocketId SocketId) {
    ObjVideoSock_.AcceptConnect(SocketId);
    RingLimit_ = 11;
    RingTimer_->setEnabled(true);
}

QString frmVOIP::UnitString() {
    const QList<ViewerAppliancesLink::Appliance> items = deps_.appliances.appliances();
    if (items.isEmpty())
        return QStringLiteral("---");
    std::vector<std::int16_t> codes;
    QString names;
    for (const auto& item : items) {
        codes.push_back(common::toInt16(item.unit));
        names += item.text.trimmed() + QLatin1Char(',');
    }
    UnitCodes_ = std::move(codes);
    return names;
}

void frmVOIP::queueFrameCapture() {
    // The frame is cut on a later turn of the loop, and only while the connection still exists;
    // requests made meanwhile share that one capture.
    if (frameCapturePending_)
        return;
    frameCapturePending_ = true;
    QPointer<frmVOIP> self = this;
    deps_.runtime.post([self] {
        if (!self)
            return;
        // Cleared before the capture, so a failed frame cannot block later requests.
        self->frameCapturePending_ = false;
        try {
            self->FrameOut_Click();
        } catch (const std::exception&) {
            // A frame that fails is not announced; the viewer asks again.
        }
    });
}

void frmVOIP::ConnectNow() {
    queueFrameCapture();
}

void frmVOIP::AlertRemote(std::int16_t camnum) {
    // Camera 0 is reported as 101, the same offset that CmdSelectCamera takes off again. The timer
    // sends the queue while the state is connected.
    MessageQueue_.push_back({CmdAlarm, QString::number(camnum + 101)});
}

void frmVOIP::HangupNetwork() {
    common::skipOnError([&] { setVoipState(VoipIdle); });
}

void frmVOIP::discard() {
    closingDone_ = true;
    VoipState_ = VoipIdle;
    unload();
}

void frmVOIP::SendText(std::int16_t command, const QString& text) {
    if (!ObjVideoSock_.isWriteable())
        return;
    ObjVideoSock_.SendData(command, textPayload(text));
}

void frmVOIP::unload() {
    unloaded_ = true;
    RingTimer_->setEnabled(false);
    // The links go with the form: the audio port is free for the next viewer at once.
    common::skipOnError([&] { Socket1_->disconnect(); });
    common::skipOnError([&] { Socket2_->disconnect(); });
    // Deletion is deferred because this runs inside the handler of the form's own timer.
    deleteLater();
}

void frmVOIP::RingTimer_Timer() {
    // The count stops at its maximum instead of wrapping to a negative value, which would pass
    // every limit test.
    if (RingCount_ < INT16_MAX)
        ++RingCount_;
    // Ticks before login are counted apart from RingCount_, which gives the login a limit of its
    // own.
    if (!loggedIn_ && loginTicks_ < INT16_MAX)
        ++loginTicks_;
    switch (VoipState_) {
    // Idle at a tick ends the form, with the closing step run here if nothing ran it earlier.
    // Since a connect command is also taken in this state, it has to arrive before a tick finds
    // the form idle.
    case VoipIdle:
        RingTimer_->setEnabled(false);
        RingCount_ = 0;
        if (!closingDone_)
            common::skipOnError([&] { runClosingStep(); });
        unload();
        break;
    case VoipConnected:
        // One message goes out per tick. It is removed even when sending fails, so a bad one
        // cannot hold up the queue.
        if (ObjVideoSock_.isWriteable() && !MessageQueue_.empty()) {
            const CMessage message = MessageQueue_.front();
            common::skipOnError(
                [&] { SendText(static_cast<std::int16_t>(message.msg), message.Vdata); });
            MessageQueue_.pop_front();
        }
        break;
    case VoipRefused:
        // With RingLimit_ at 2, the tick that raises RingCount_ to 3 closes the connection.
        if (RingCount_ > RingLimit_ || (!loggedIn_ && loginTicks_ > LoginTickLimit)) {
            common::skipOnError(
                [&] { LogRemoteEvent(RemoteCategory, QStringLiteral("WRONG PASSWORD")); });
            common::skipOnError([&] { setVoipState(VoipIdle); });
            RingLimit_ = 11;
            common::skipOnError([&] { SendText(CmdRefused, QStringLiteral("This Port")); });
        }
        break;
    case VoipRequest:
        if (RingCount_ > RingLimit_ || loginTicks_ > LoginTickLimit) {
            common::skipOnError([&] {
                LogRemoteEvent(RemoteCategory, QStringLiteral("Timeout Disconnect from Remote"));
            });
            common::skipOnError([&] { setVoipState(VoipIdle); });
        }
        break;
    default:
        break;
    }
}

void frmVOIP::FrameOut_Click() {
    if (VoipState_ == VoipIdle)
        return;
    const QByteArray frame = deps_.cameras.capture_and_send(CamIndex_, FrameQuality_);
    // An encoding failure yields one byte and stopped detection none, so only a longer result is a
    // frame.
    if (frame.size() > 1) {
        // A failed capture keeps the previous frame for the parts still asked for.
        FrameBytes_ = frame;
        // The index of the last byte, trailing zeros included: 5000 bytes give 4999, and that is
        // the number announced to the viewer.
        FrameLast_ = static_cast<std::int32_t>(frame.size() - 1);
        const QString last = QString::number(FrameLast_);
        if (ObjVideoSock_.isWriteable()) {
            SendText(CmdFrameReady, last);
        } else {
            // Only the newest frame is worth announcing.
            std::erase_if(MessageQueue_,
                          [](const CMessage& queued) { return queued.msg == CmdFrameReady; });
            MessageQueue_.push_back({CmdFrameReady, last});
        }
    } else {
        LogRemoteEvent(QStringLiteral("Video"), QStringLiteral("Error when Compress JPEG"));
    }
}

void frmVOIP::SendFrameChunk(std::int16_t n, std::int32_t askedSize) {
    if (n < 0 || askedSize < 1 || CmdChunkBase + n > INT16_MAX || FrameBytes_.isEmpty())
        return;
    // A part must fit the packet's 16-bit length; a larger frame goes in more parts.
    const std::int32_t size = std::min<std::int32_t>(askedSize, LongestPayload);
    const auto command = static_cast<std::int16_t>(CmdChunkBase + n);
    if (size > FrameLast_) {
        if (ObjVideoSock_.isWriteable())
            ObjVideoSock_.SendData(command, FrameBytes_);
        return;
    }
    const std::int64_t first = std::int64_t{n} * size;
    const std::int64_t last = std::min<std::int64_t>((std::int64_t{n} + 1) * size - 1, FrameLast_);
    if (first > FrameLast_)
        return;
    // The part is a view into the frame, which outlives the write.
    if (ObjVideoSock_.isWriteable())
        ObjVideoSock_.SendData(
            command, QByteArray::fromRawData(FrameBytes_.constData() + first, last - first + 1));
}

void frmVOIP::videoMessageArrival(std::int16_t command, const QByteArray& payload) {
    // A closed connection takes no more commands, so nothing can bring it back to life.
    if (closingDone_)
        return;
    try {
        const QString text = payloadText(payload);
        const QString trace = QStringLiteral("In=>") + QString::number(command) + QLatin1Char(',');
        // The key never reaches the trace.
        deps_.log.TraceLine(command == CmdPassword ? trace : trace + text);
        handleCommand(command, text);
    } catch (const std::exception&) {
        // The rest of this packet's handling is skipped.
    }
}

void frmVOIP::handleCommand(std::int16_t command, const QString& text) {
    switch (command) {
    case CmdConnect: {
        const QString code = text.left(3);
        if (!isNumberText(code))
            return;
        // The request always starts on camera 0: higher codes are clamped and no camera has a
        // negative index.
        CamIndex_ = 0;
        if (VoipState_ == VoipConnected) {
            ResetRingCount();
            RingLimit_ = 2;
            setVoipState(VoipRefused);
        } else if (VoipState_ == VoipIdle) {
            RingLimit_ = 11;
            RingTimer_->setEnabled(true);
            setVoipState(VoipRequest);
            const QString reply =
                QStringLiteral("1") + QString::number(deps_.cameras.VideoSizeN(CamIndex_)) +
                (AudioPortOpen_ ? QStringLiteral("1") : QStringLiteral("0")) + UnitString();
            connectReplied_ = true;
            connectReplyTick_ = deps_.runtime.clock().tickCount();
            SendText(CmdConnectReply, reply);
        }
        break;
    }
    case CmdPassword: {
        const QString key = GetField(text, 0, QStringLiteral(","));
        if (VoipState_ == VoipRequest &&
            key.compare(deps_.host.RemoteKey(), Qt::CaseInsensitive) == 0) {
            ResetRingCount();
            RingLimit_ = 30;
            FrameQuality_ =
                clampQuality(common::toInt16(beforeNul(GetField(text, 1, QStringLiteral(",")))));
            ChunkSize_ = common::toInt32(beforeNul(GetField(text, 2, QStringLiteral(","))));
            loggedIn_ = true;
            setVoipState(VoipConnected);
        } else {
            deps_.log.TraceLine(QStringLiteral("Incorrect PW=> "));
            // Keys resent while refused do not put the close off.
            if (VoipState_ != VoipRefused) {
                ResetRingCount();
                RingLimit_ = 2;
                setVoipState(VoipRefused);
            }
        }
        break;
    }
    case CmdAudio:
        if (AudioPortOpen_ && deps_.waveIn)
            deps_.waveIn->StartWaveIn();
        break;
    case CmdFrameReady:
        if (VoipState_ == VoipConnected && isNumberText(text)) {
            ResetRingCount();
            if (PendingCam_ != -1) {
                if (PendingCam_ >= 0 && PendingCam_ < deps_.cameras.cameraCount())
                    CamIndex_ = PendingCam_;
                PendingCam_ = -1;
            }
            FrameQuality_ = clampQuality(common::toInt16(beforeNul(text)));
            queueFrameCapture();
        }
        break;
    case CmdGetChunk:
        if (VoipState_ == VoipConnected && isNumberText(text)) {
            ResetRingCount();
            SendFrameChunk(common::toInt16(beforeNul(text)), ChunkSize_);
        }
        break;
    case CmdSelectCamera:
        if (VoipState_ == VoipConnected && isNumberText(text)) {
            const int index = common::toInt16(beforeNul(text)) - 101;
            if (index >= 0)
                PendingCam_ = index;
        }
        break;
    case CmdX10:
        if (VoipState_ == VoipConnected && common::IsNumeric(text.mid(1, 2))) {
            const int i = common::toInt16(text.mid(1, 2)) + 1;
            if (i >= 1 && i <= static_cast<int>(UnitCodes_.size()))
                deps_.appliances.RemoteX10command(text.left(1), UnitCodes_[i - 1],
                                                  text.right(2) == QStringLiteral("on")
                                                      ? homeautomation::FunctionOn
                                                      : homeautomation::FunctionOff);
        }
        break;
    case CmdDisconnect:
        if (VoipState_ == VoipConnected) {
            ShowMess(text + QStringLiteral("request disconnect"));
            setVoipState(VoipIdle);
        }
        break;
    default:
        break;
    }
}

// Returns false for a port outside 0 to 65535 or a failed listen. AudioPortOpen_ records the
// outcome, which decides the audio flag of the connect reply and whether audio requests start the
// recorder.
bool frmVOIP::OpenAudioPort(double PortNum) {
    try {
        const std::int32_t port = common::toInt32(PortNum);
        if (port < 0 || port > 65535) {
            AudioPortOpen_ = false;
            return false;
        }
        ObjAudioSock_.setLocalPort(port);
        ObjAudioSock_.ListenSocket();
        AudioPortOpen_ = true;
        return true;
    } catch (const std::exception&) {
        AudioPortOpen_ = false;
        return false;
    }
}

void frmVOIP::WaveInDone(platform::audio::SoundInput& device, int buffer) {
    try {
        // Outside the connected state the sound is discarded, but the buffer must still return to
        // the device.
        if (VoipState_ != VoipConnected) {
            device.handBack(buffer);
            return;
        }
        // The block is copied before its buffer goes back to the device that refills it.
        const QByteArray block = device.bufferData(buffer).left(platform::audio::GsmBlockBytes);
        device.handBack(buffer);
        // As many bytes are replaced as are inserted, so the packet keeps its size. The position
        // then moves by a full block even if this one was shorter, which keeps the blocks aligned.
        AudioBuffer_.replace(AudioFill_, block.size(), block);
        AudioFill_ += platform::audio::GsmBlockBytes;
        if (AudioFill_ >= AudioPacketBytes) {
            // Reset before sending, so a failed send cannot leave the next block writing past the
            // end. If the link is not writable, the eight blocks are dropped and filling starts
            // over.
            AudioFill_ = 0;
            if (ObjAudioSock_.isWriteable())
                ObjAudioSock_.SendData(CmdAudio, AudioBuffer_);
        }
    } catch (const std::exception&) {
        // The block is lost.
    }
}

} // namespace callsviewing
