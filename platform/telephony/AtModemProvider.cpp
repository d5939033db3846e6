#include "platform/telephony/AtModemProvider.h"

#include "common/RuntimeError.h"
#include "common/Ticks.h"
#include "platform/runtime/Runtime.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/serial/SerialPort.h"
#include "platform/telephony/ConfigFile.h"
#include "platform/telephony/SetupDialogs.h"

#include <QSettings>
#include <algorithm>
#include <deque>
#include <utility>

namespace platform::telephony {

namespace {

// The modem is set to 8000 samples a second, one byte each, so a number of milliseconds times 8 is
// also a number of bytes.
constexpr int SamplesPerMs = 8;
constexpr int MaxLineLength = 256;

const QByteArray Ok = QByteArrayLiteral("OK");
const QByteArray Connect = QByteArrayLiteral("CONNECT");
const QByteArray VoiceConnect = QByteArrayLiteral("VCON");
// Passed to a command's done by timedOut, and also by next when the port throws while the command
// is written.
const QByteArray NoAnswer; // a command the modem never answered
// Ends the voice data. Samples cannot form it by chance, because shielded doubles each DLE among
// them.
const QByteArray EndOfVoice = QByteArray(1, DLE) + ETX;

// The whole line must match. Other lines that arrive while a command waits, such as echo, do not
// end the wait.
bool isFinalResult(const QByteArray& line) {
    static const QByteArray finals[] = {
        "OK",          "ERROR",        "CONNECT",    "VCON",      "BUSY",
        "NO DIALTONE", "NO DIAL TONE", "NO CARRIER", "NO ANSWER",
    };
    return std::find(std::begin(finals), std::end(finals), line) != std::end(finals);
}

// Upper case only: after a DLE the modem's lower-case letters are line events, so 'd' is a dial
// tone and 'D' a digit.
bool isTouchTone(char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D');
}

// Turns 16-bit samples, low byte first, into unsigned 8-bit ones centred on 128. The bytes 00 40
// give 16384, whose high byte 64 becomes 192; silence becomes 128 and the lowest value 0. An odd
// byte at the end is dropped.
QByteArray samplesFromPcm(const QByteArray& pcm) {
    QByteArray samples(pcm.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<std::uint8_t>(pcm[2 * i]);
        const auto high = static_cast<std::uint8_t>(pcm[2 * i + 1]);
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
        samples[i] = static_cast<char>((sample >> 8) + 128);
    }
    return samples;
}

QByteArray shielded(const QByteArray& samples) {
    QByteArray out;
    // Room for some doubled bytes; the array still grows if there are more.
    out.reserve(samples.size() + samples.size() / 64 + 1);
    for (const char c : samples) {
        out.append(c);
        if (c == DLE)
            out.append(DLE);
    }
    return out;
}

} // namespace

QByteArray voiceDataFromPcm(const QByteArray& pcm) {
    return shielded(samplesFromPcm(pcm));
}

// Spaces, hyphens and brackets are left out, so "0 (12) 34-5" gives "012345". Any other character
// outside the accepted set empties the whole result, and AtModemProvider::dial reports that as an
// invalid address.
QByteArray modemDialString(const QString& address) {
    QByteArray out;
    for (const QChar ch : address) {
        const char16_t c = ch.unicode();
        if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u',' || c == u'+')
            out.append(static_cast<char>(c));
        else if (c != u' ' && c != u'-' && c != u'(' && c != u')')
            return {};
    }
    return out;
}

// One modem: its serial device, the command it waits on and those queued behind it, the call
// on its line and the voice data it streams.
class AtModem : public std::enable_shared_from_this<AtModem> {
public:
    AtModem(AtModemProvider& owner, std::uint32_t id, QString group, QString device,
            const QByteArray& name)
        : owner_(owner), id_(id), group_(std::move(group)), device_(std::move(device)) {
        line.name = name;
        line.providerInfo = "atmodem";
        line.permanentLineID = id + 1;
        line.phoneID = id;
        line.waveOutID = id;
        phone.name = name;
        phone.providerInfo = "atmodem";
        // The modem has no handset or speaker of its own to switch.
        phone.phoneStates = 0;
        phone.hookSwitchDevs = 0;
        phone.handsetHookSwitchModes = 0;
        phone.speakerHookSwitchModes = 0;
        phone.volumeFlags = 0;
        phone.gainFlags = 0;
    }

    LineDeviceCaps line;
    PhoneDeviceCaps phone;

    const QString& group() const { return group_; }
    const QString& device() const { return device_; }
    // A new device takes effect at the next open.
    void setSetup(const QString& device, const QByteArray& name) {
        device_ = device;
        line.name = phone.name = name;
    }

    std::int32_t open(runtime::Runtime& runtime) {
        if (opens_++ > 0)
            return 0;
        if (closing_) {
            // Still putting the modem on hook after the last close: the port stays.
            closing_ = false;
            queueInitialisation();
            return 0;
        }
        try {
            port_ = owner_.ports_(device_);
            port_->setSettings(QStringLiteral("115200,n,8,1"));
            port_->open();
        } catch (const common::RuntimeError&) {
            port_.reset();
            opens_ = 0;
            return LINEERR_RESOURCEUNAVAIL;
        }
        runtime_ = &runtime;
        replyTimer_ = runtime.createTimer();
        replyTimer_->setHandler([this] { timedOut(); });
        ringGapTimer_ = runtime.createTimer();
        ringGapTimer_->setHandler([this] { ringsStopped(); });
        paceTimer_ = runtime.createTimer();
        paceTimer_->setHandler([this] { pace(); });
        paceTimer_->setInterval(20);
        port_->setReceiveHandler([this] {
            const QByteArray byte = port_->input();
            if (!byte.isEmpty())
                take(byte[0]);
        });
        queueInitialisation();
        return 0;
    }

    void close() {
        if (opens_ == 0 || --opens_ > 0)
            return;
        voice_.clear();
        played_ = nullptr;
        const bool inCall = phase_ != Phase::None && phase_ != Phase::Offering;
        if (!port_ || !(inCall || streaming_ || vtxQueued_ || endingStream_)) {
            finishClose();
            return;
        }
        // Leave the modem on hook and in command state for whoever opens it next: voice data
        // ends and the hang-up is answered before the port closes.
        closing_ = true;
        phase_ = Phase::None;
        queue_.clear();
        vtxQueued_ = outstanding_ && outstanding_->bytes == "AT+VTX";
        cancelDialOrAnswer();
        if (streaming_)
            endStream();
        queue(QByteArrayLiteral("ATH"), owner_.timeouts_.replyMs, [this](const QByteArray&) {
            if (!closing_)
                return;
            // Not from inside the reply timer's own handler.
            runtime_->post([weak = weak_from_this()] {
                if (const auto modem = weak.lock(); modem && modem->closing_)
                    modem->finishClose();
            });
        });
    }

    // Success means only that the dial was accepted here. How the call fares is told later through
    // dialed and the reported states.
    std::int32_t dial(const QByteArray& number) {
        if (!port_)
            return LINEERR_OPERATIONFAILED;
        phase_ = Phase::Dialing;
        report(LINECALLSTATE_DIALING, 0);
        // After a failed initialisation or a timeout the modem is set up again first. The dial
        // then waits behind those commands, and if one of them fails, next gives the dial "ERROR"
        // without sending it.
        if (!ready_ && !initialising_)
            queueInitialisation();
        queue(
            QByteArrayLiteral("ATDT") + number, owner_.timeouts_.dialMs,
            [this](const QByteArray& result) { dialed(result); }, true);
        report(LINECALLSTATE_PROCEEDING, 0);
        return 0;
    }

    std::int32_t answer() {
        if (!port_ || phase_ != Phase::Offering)
            return LINEERR_INVALCALLSTATE;
        // Once the call is being answered, a lack of further rings no longer means that the caller
        // gave up.
        ringGapTimer_->setEnabled(false);
        phase_ = Phase::Answering;
        queue(QByteArrayLiteral("ATA"), owner_.timeouts_.replyMs, [this](const QByteArray& result) {
            // The call may have been hung up while ATA waited; its result then says nothing about
            // the line.
            if (phase_ != Phase::Answering)
                return;
            if (result == VoiceConnect || result == Ok || result == Connect) {
                phase_ = Phase::Connected;
                report(LINECALLSTATE_CONNECTED, 0);
            } else {
                disconnected(LINEDISCONNECTMODE_UNAVAIL);
            }
        });
        return 0;
    }

    std::int32_t drop() {
        hangUp(true);
        return 0;
    }

    void endCall() { hangUp(false); }

    // Builds one AT+VTS list with an item for each digit. "1,2" becomes "1,[0,0,200],2" and adds
    // 200 + 2000 + 200 = 2400 ms to the reply timeout, since the modem may answer only after the
    // tones have been played.
    std::int32_t generateDigits(const QString& digits) {
        if (!port_ || (phase_ != Phase::Connected && phase_ != Phase::Dialing))
            return LINEERR_INVALCALLSTATE;
        QByteArray tones;
        int length = 0;
        for (const QChar ch : digits) {
            const char c = static_cast<char>(ch.toUpper().unicode());
            if (!tones.isEmpty())
                tones.append(',');
            if (isTouchTone(c)) {
                tones.append(c);
                length += 200;
            } else if (c == ',') {
                // A pause: two seconds without tone.
                tones.append("[0,0,200]");
                length += 2000;
            } else {
                // Nothing has been queued yet, so a list with one bad character sends no tones at
                // all.
                return LINEERR_INVALDIGITLIST;
            }
        }
        if (tones.isEmpty())
            return 0;
        queue(QByteArrayLiteral("AT+VTS=") + tones, owner_.timeouts_.replyMs + length,
              [](const QByteArray&) {});
        return 0;
    }

    void monitorDigits(std::uint32_t modes) { digitModes_ = modes; }

    // ---- voice data ----

    void play(const QByteArray& pcm) {
        if (phase_ != Phase::Connected || !port_)
            return; // nothing on the line to play into
        voice_.append(samplesFromPcm(pcm));
        // While a stream runs or its AT+VTX waits, appending is enough: pace sends from voice_.
        if (!streaming_ && !vtxQueued_)
            startStream();
    }

    // One callback is kept, and a new one replaces it. It is fired through firePlayed as soon as
    // nothing is buffered, streaming, about to stream or ending.
    void whenPlayed(std::function<void()> done) {
        played_ = std::move(done);
        if (voice_.isEmpty() && !streaming_ && !vtxQueued_ && !endingStream_)
            firePlayed();
    }

    // Does not stop a running stream itself. With voice_ empty, pace ends it once the samples
    // already sent have had time to play.
    void waveClosed() {
        voice_.clear();
        played_ = nullptr;
    }

private:
    // None means no call. Ending means the disconnect was reported but the call not yet dropped:
    // hangUp still sends ATH from it and returns to None, and a RING in that phase is not offered
    // as a new call.
    enum class Phase { None, Offering, Answering, Dialing, Connected, Ending };
    // needsReady fails the command with "ERROR" when the modem is not initialised, and raw sends
    // the bytes without the closing carriage return. Once the command is taken from the queue,
    // done gets the final result or NoAnswer, unless hangUp or close discards it.
    struct Command {
        QByteArray bytes;
        int timeoutMs = 0;
        std::function<void(const QByteArray& result)> done;
        bool needsReady = false;
        bool raw = false;
    };

    ProviderEvents* events() const { return owner_.events_; }

    void report(std::uint32_t state, std::uint32_t mode) {
        if (events())
            events()->callStateChanged(id_, state, mode);
    }

    void disconnected(std::uint32_t mode) {
        phase_ = Phase::Ending;
        report(LINECALLSTATE_DISCONNECTED, mode);
    }

    void finishClose() {
        closing_ = false;
        if (port_) {
            port_->setReceiveHandler(nullptr);
            port_->close();
            port_.reset();
        }
        queue_.clear();
        outstanding_.reset();
        replyTimer_.reset();
        ringGapTimer_.reset();
        paceTimer_.reset();
        runtime_ = nullptr;
        phase_ = Phase::None;
        streaming_ = vtxQueued_ = endingStream_ = false;
        voice_.clear();
        played_ = nullptr;
        ready_ = false;
    }

    // A dial or answer still waiting is over.
    void cancelDialOrAnswer() {
        if (!outstanding_ ||
            !(outstanding_->bytes.startsWith("ATD") || outstanding_->bytes == "ATA"))
            return;
        replyTimer_->setEnabled(false);
        outstanding_.reset();
        try {
            port_->output(QByteArrayLiteral("\r"));
        } catch (const common::RuntimeError&) {
        }
    }

    // ---- commands ----

    void queueInitialisation() {
        initialising_ = true;
        initOk_ = true;
        const QByteArray commands[] = {"ATZ", "ATE0", "AT+FCLASS=8", "AT+VSM=1,8000"};
        for (const QByteArray& command : commands)
            queue(command, owner_.timeouts_.replyMs,
                  [this](const QByteArray& result) { initOk_ = initOk_ && result == Ok; });
        // Caller id is a capability of its own: a modem without it still calls and answers.
        queue("AT+VCID=1", owner_.timeouts_.replyMs, [this](const QByteArray& result) {
            initialising_ = false;
            ready_ = initOk_ && result != NoAnswer;
            if (result == Ok)
                line.callerIDFlags |= LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME;
            else
                line.callerIDFlags &= ~(LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME);
        });
    }

    // May write the command before it returns, and if that fails, done runs inside this call.
    // Callers must set the state that done looks at beforehand.
    void queue(const QByteArray& bytes, int timeoutMs, std::function<void(const QByteArray&)> done,
               bool needsReady = false) {
        queue_.push_back(Command{bytes, timeoutMs, std::move(done), needsReady, false});
        next();
    }

    void next() {
        // One command waits at a time, as replies do not say which command they belong to. Nothing
        // is sent while streaming, when the modem would take it for sound. port_ is tested on each
        // turn because a done handler may lead to a close.
        while (!outstanding_ && !streaming_ && !queue_.empty() && port_) {
            Command command = std::move(queue_.front());
            queue_.pop_front();
            if (command.needsReady && !ready_) {
                command.done(QByteArrayLiteral("ERROR"));
                continue;
            }
            try {
                port_->output(command.raw ? command.bytes : command.bytes + '\r');
            } catch (const common::RuntimeError&) {
                command.done(NoAnswer);
                continue;
            }
            replyTimer_->setInterval(std::max(command.timeoutMs, 1));
            replyTimer_->setEnabled(true);
            outstanding_ = std::move(command);
        }
    }

    void complete(const QByteArray& result) {
        replyTimer_->setEnabled(false);
        // Moved out and cleared before done runs, so that done can queue a follow-up command and
        // have it sent straight away.
        Command done = std::move(*outstanding_);
        outstanding_.reset();
        done.done(result);
        next();
    }

    // The modem stopped answering: everything waiting on it fails now, and a call on its line
    // is over.
    void timedOut() {
        if (!outstanding_)
            return;
        replyTimer_->setEnabled(false);
        // Gathered in a list of their own, so that a command queued by one of the done handlers
        // goes into the fresh queue and is not failed along with the old ones.
        std::deque<Command> failing;
        failing.push_back(std::move(*outstanding_));
        outstanding_.reset();
        std::move(queue_.begin(), queue_.end(), std::back_inserter(failing));
        queue_.clear();
        ready_ = false;
        for (Command& command : failing)
            command.done(NoAnswer);
        // A failed dial or answer has by now moved to Ending through its own done handler, so it
        // is not reported twice. This catches the connected call whose command went unanswered.
        if (phase_ == Phase::Dialing || phase_ == Phase::Connected || phase_ == Phase::Answering)
            disconnected(LINEDISCONNECTMODE_UNAVAIL);
        next();
    }

    // ---- what the modem sends ----

    void take(char c) {
        // A DLE makes the next character an event, wherever it falls in a line of text. The flag
        // is a member because the two characters arrive in separate calls.
        if (dlePending_) {
            dlePending_ = false;
            shieldedEvent(c);
            return;
        }
        if (c == DLE) {
            dlePending_ = true;
            return;
        }
        if (c == '\r' || c == '\n') {
            // Both '\r' and '\n' end a line and empty lines are skipped, so "\r\nOK\r\n" gives a
            // single "OK".
            if (!text_.isEmpty())
                lineReceived(std::exchange(text_, {}).trimmed());
            return;
        }
        // The rest of an overlong line is dropped up to its end, which keeps text_ bounded when
        // the modem sends noise.
        if (text_.size() < MaxLineLength)
            text_.append(c);
    }

    void shieldedEvent(char c) {
        if (isTouchTone(c)) {
            // Tones outside a connected call, or when DTMF is not monitored, are swallowed.
            if (phase_ == Phase::Connected && (digitModes_ & LINEDIGITMODE_DTMF) && events())
                events()->digitDetected(id_, c, LINEDIGITMODE_DTMF);
            return;
        }
        switch (c) {
        case 'b': // busy tone
            // During a dial the tone stands in for a BUSY line: it completes the waiting command,
            // and for the dial that leads to dialed.
            if (phase_ == Phase::Dialing && outstanding_)
                complete(QByteArrayLiteral("BUSY"));
            else if (phase_ == Phase::Connected)
                report(LINECALLSTATE_BUSY, LINEBUSYMODE_UNKNOWN);
            break;
        case 'd': // dial tone: on a connected line, the far end has gone
            if (phase_ == Phase::Connected)
                report(LINECALLSTATE_DIALTONE, LINEDIALTONEMODE_UNKNOWN);
            break;
        case 's': // silence, the presumed hang-up
        case 'l': // loop current break: the far end hung up
            if (phase_ == Phase::Connected)
                disconnected(LINEDISCONNECTMODE_NORMAL);
            break;
        default:
            break;
        }
    }

    // Rings and caller identity are sorted out first, as the modem sends them unasked and they
    // must not be taken for the reply to a waiting command.
    void lineReceived(const QByteArray& text) {
        if (text == "RING") {
            ring();
            return;
        }
        const qsizetype equals = text.indexOf('=');
        // "NMBR = 12345" gives the key "NMBR" and the value "12345"; the spaces around '=' are
        // optional.
        if (equals > 0) {
            const QByteArray key = text.left(equals).trimmed();
            const QByteArray value = text.mid(equals + 1).trimmed();
            if (key == "NMBR" || key == "NAME") {
                callerLine(key, value);
                return;
            }
        }
        if (outstanding_ && isFinalResult(text)) {
            complete(text);
            return;
        }
        if (text == "NO CARRIER" && phase_ == Phase::Connected)
            disconnected(LINEDISCONNECTMODE_NORMAL);
        else if (text == "BUSY" && phase_ == Phase::Connected)
            report(LINECALLSTATE_BUSY, LINEBUSYMODE_UNKNOWN);
        // Anything else (echo, dates, information texts) says nothing of the line.
    }

    void ring() {
        ringGapTimer_->setInterval(owner_.timeouts_.ringGapMs);
        // Started for ignored rings as well, because ringsStopped is also what clears
        // ignoringRings_.
        ringGapTimer_->setEnabled(true);
        if (ignoringRings_)
            return;
        if (phase_ == Phase::None) {
            // A new call starts with an unknown caller, so nothing from the previous one is passed
            // on.
            caller_ = CallerIdentity{{}, {}, LINECALLPARTYID_UNKNOWN};
            callerChanged_ = false;
            rings_ = 0;
            if (!events() || !events()->callOffered(id_, caller_)) {
                // Nobody has the line open for calls: this one rings out unanswered.
                ignoringRings_ = true;
                return;
            }
            phase_ = Phase::Offering;
        }
        if (phase_ != Phase::Offering)
            return;
        // Told before the ring it comes with: an identity that arrives after the first ring is
        // reported just ahead of ringing number 2.
        tellCaller();
        if (events())
            events()->ringing(id_, ++rings_);
    }

    void callerLine(const QByteArray& key, const QByteArray& value) {
        if (phase_ != Phase::Offering)
            return;
        caller_.flags &= ~LINECALLPARTYID_UNKNOWN;
        callerChanged_ = true;
        // For the number and the name alike, "O" says out of the area and "P" withheld.
        if (value == "O") {
            caller_.flags |= LINECALLPARTYID_OUTOFAREA;
        } else if (value == "P") {
            caller_.flags |= LINECALLPARTYID_BLOCKED;
        } else if (key == "NMBR") {
            caller_.number = QString::fromLatin1(value);
            caller_.flags |= LINECALLPARTYID_ADDRESS;
        } else {
            caller_.name = QString::fromLatin1(value);
            caller_.flags |= LINECALLPARTYID_NAME;
        }
    }

    // The caller's identity comes between the first rings; it is told once complete, at the next.
    void tellCaller() {
        if (!callerChanged_ || !events())
            return;
        callerChanged_ = false;
        events()->callInfoChanged(id_, LINECALLINFOSTATE_CALLERID, caller_);
    }

    void ringsStopped() {
        // Disabled by hand so that it fires once for each run of rings; the next RING starts it
        // again.
        ringGapTimer_->setEnabled(false);
        // The ignored call is over, so the next RING counts as a new one and is offered.
        ignoringRings_ = false;
        if (phase_ == Phase::Offering)
            disconnected(LINEDISCONNECTMODE_NORMAL); // the caller gave up
    }

    void dialed(const QByteArray& result) {
        // The call may have been dropped before its result came.
        if (phase_ != Phase::Dialing)
            return;
        if (result == VoiceConnect || result == Ok || result == Connect) {
            phase_ = Phase::Connected;
            report(LINECALLSTATE_CONNECTED, 0);
            return;
        }
        if (result == "BUSY") {
            // The busy state is reported first, then the disconnect that gives busy as its reason.
            report(LINECALLSTATE_BUSY, LINEBUSYMODE_UNKNOWN);
            disconnected(LINEDISCONNECTMODE_BUSY);
        } else if (result == "NO DIALTONE" || result == "NO DIAL TONE") {
            disconnected(LINEDISCONNECTMODE_NODIALTONE);
        } else if (result == "NO CARRIER" || result == "NO ANSWER") {
            disconnected(LINEDISCONNECTMODE_NOANSWER);
        } else {
            if (result == NoAnswer && port_) {
                // Any character ends a dial the modem may still be working on.
                try {
                    port_->output(QByteArrayLiteral("\r"));
                } catch (const common::RuntimeError&) {
                }
            }
            disconnected(LINEDISCONNECTMODE_UNAVAIL);
        }
    }

    void hangUp(bool tell) {
        voice_.clear();
        played_ = nullptr;
        const Phase was = std::exchange(phase_, Phase::None);
        if (was == Phase::Offering || was == Phase::None || !port_) {
            if (was == Phase::Offering)
                ignoringRings_ = true; // until the caller gives up ringing
            if (tell)
                report(LINECALLSTATE_IDLE, 0);
            return;
        }
        if (streaming_)
            endStream();
        cancelDialOrAnswer();
        std::erase_if(queue_, [](const Command& c) { return c.bytes.startsWith("AT+VTX"); });
        // One already sent still turns the modem to voice transmit; its answer ends that first.
        vtxQueued_ = outstanding_ && outstanding_->bytes == "AT+VTX";
        queue(QByteArrayLiteral("ATH"), owner_.timeouts_.replyMs, [this, tell](const QByteArray&) {
            // On hook whatever the modem said, or if it said nothing.
            if (tell && phase_ == Phase::None)
                report(LINECALLSTATE_IDLE, 0);
        });
    }

    // ---- streaming ----

    void startStream() {
        vtxQueued_ = true;
        queue(QByteArrayLiteral("AT+VTX"), owner_.timeouts_.replyMs,
              [this](const QByteArray& result) {
                  vtxQueued_ = false;
                  if (result == Connect)
                      streaming_ = true;
                  if (result != Connect || phase_ != Phase::Connected) {
                      voice_.clear();
                      // The modem takes voice data now: end it before any other command.
                      if (streaming_)
                          endStream();
                      else if (result != NoAnswer)
                          firePlayed();
                      return;
                  }
                  streamStart_ = runtime_->clock().tickCount();
                  streamed_ = 0;
                  paceTimer_->setEnabled(true);
                  pace();
              });
    }

    // Keeps the modem's buffer a little ahead of its playing, as no handshake guards it.
    void pace() {
        if (!streaming_)
            return;
        const std::int64_t elapsed =
            std::max(0, common::tickDiff(runtime_->clock().tickCount(), streamStart_));
        // How many more samples may go out now. With a lead of 200 ms, 200 * 8 = 1600 may go at
        // the start; 100 ms later the total is 300 * 8 = 2400, so 800 more.
        const std::int64_t allowed =
            (elapsed + owner_.timeouts_.playLeadMs) * SamplesPerMs - streamed_;
        if (allowed > 0 && !voice_.isEmpty()) {
            const qsizetype n = std::min<qsizetype>(voice_.size(), allowed);
            try {
                port_->output(shielded(voice_.left(n)));
            } catch (const common::RuntimeError&) {
            }
            // Removed even if the write failed, so the stream keeps to its time and still comes to
            // an end.
            voice_.remove(0, n);
            // Counts samples, not bytes on the wire: a doubled DLE is played as one sample.
            streamed_ += n;
        }
        // Everything sent must also have had time to play: 1600 samples need 200 ms.
        if (voice_.isEmpty() && elapsed * SamplesPerMs >= streamed_)
            endStream();
    }

    void endStream() {
        // Cleared first, or next would hold back the end mark queued below.
        streaming_ = false;
        endingStream_ = true;
        paceTimer_->setEnabled(false);
        // Put at the front because commands queued during the stream, such as tones, can be
        // understood only after the voice data has ended.
        queue_.push_front(Command{EndOfVoice, owner_.timeouts_.replyMs,
                                  [this](const QByteArray& result) {
                                      endingStream_ = false;
                                      // The callback fires only when the modem confirms the end
                                      // with OK.
                                      if (result != Ok)
                                          return;
                                      if (!voice_.isEmpty() && phase_ == Phase::Connected)
                                          startStream();
                                      else
                                          firePlayed();
                                  },
                                  false, true});
        next();
    }

    void firePlayed() {
        if (!played_ || !runtime_)
            return;
        // Posted, so done does not run in the middle of the modem's own handling, and it is
        // skipped if the modem is gone by then. Taking it out of played_ makes it fire once.
        // weak_from_this works because configure creates modems with make_shared.
        runtime_->post([weak = weak_from_this(), done = std::exchange(played_, nullptr)] {
            if (!weak.expired())
                done();
        });
    }

    AtModemProvider& owner_;
    std::uint32_t id_;
    QString group_;
    QString device_;
    int opens_ = 0;
    std::unique_ptr<serial::SerialPort> port_;
    // Set while the modem is open, null otherwise.
    runtime::Runtime* runtime_ = nullptr;
    std::unique_ptr<runtime::Timer> replyTimer_;
    std::unique_ptr<runtime::Timer> ringGapTimer_;
    std::unique_ptr<runtime::Timer> paceTimer_;

    std::deque<Command> queue_;
    // The command already sent and awaiting its result; those in queue_ have not been written yet.
    std::optional<Command> outstanding_;
    // True after an initialisation in which each command got OK. A timeout clears it, so the next
    // dial initialises again.
    bool ready_ = false;
    bool initialising_ = false;
    bool initOk_ = false;

    QByteArray text_;
    bool dlePending_ = false;

    Phase phase_ = Phase::None;
    std::uint32_t digitModes_ = 0;
    std::uint32_t rings_ = 0;
    bool ignoringRings_ = false;
    CallerIdentity caller_;
    bool callerChanged_ = false;

    QByteArray voice_; // samples not yet sent
    bool streaming_ = false;
    bool vtxQueued_ = false;
    bool endingStream_ = false;
    // Closed by its user, the port stays open until the modem is back on hook.
    bool closing_ = false;
    common::Tick streamStart_ = 0;
    // Samples sent since streamStart_; pace compares it with the elapsed time.
    std::int64_t streamed_ = 0;
    std::function<void()> played_;
};

// ---- wave-out device ----

class AtWaveOut final : public WaveOut {
public:
    // Holds the modem weakly, since configure may drop it while a device is still open. Calls then
    // do nothing, and a callback given to whenPlayed is not run.
    AtWaveOut(std::weak_ptr<AtModem> modem, const WaveFormat& format)
        : modem_(std::move(modem)), format_(format) {}
    ~AtWaveOut() override {
        // Discards the sound not yet sent and the pending callback.
        if (const auto modem = modem_.lock())
            modem->waveClosed();
    }
    const WaveFormat& format() const override { return format_; }
    void write(const QByteArray& pcm) override {
        if (const auto modem = modem_.lock())
            modem->play(pcm);
    }
    void whenPlayed(std::function<void()> done) override {
        if (const auto modem = modem_.lock())
            modem->whenPlayed(std::move(done));
    }

private:
    std::weak_ptr<AtModem> modem_;
    WaveFormat format_;
};

// ---- provider ----

AtModemProvider::AtModemProvider(PortFactory ports) : ports_(std::move(ports)) {}

AtModemProvider::~AtModemProvider() = default;

bool AtModemProvider::configure(QSettings& settings) {
    modems_.clear();
    configPath_ = settings.fileName();
    for (int i = 0;; ++i) {
        const QString group = QStringLiteral("modem%1").arg(i);
        if (!settings.childGroups().contains(group))
            break;
        settings.beginGroup(group);
        const QString device = settings.value(QStringLiteral("device")).toString().trimmed();
        QString name = settings.value(QStringLiteral("name")).toString().trimmed();
        settings.endGroup();
        if (device.isEmpty())
            continue;
        if (name.isEmpty())
            name = device;
        const auto id = static_cast<std::uint32_t>(modems_.size());
        modems_.push_back(std::make_shared<AtModem>(*this, id, group, device, name.toLatin1()));
    }
    return !modems_.empty();
}

// The pointer is borrowed and null for an ID out of range; callers turn null into their own error
// code.
AtModem* AtModemProvider::modem(std::uint32_t id) const {
    return id < modems_.size() ? modems_[id].get() : nullptr;
}

std::uint32_t AtModemProvider::lineCount() const {
    return static_cast<std::uint32_t>(modems_.size());
}

const LineDeviceCaps* AtModemProvider::lineCaps(std::uint32_t line) const {
    const AtModem* m = modem(line);
    return m ? &m->line : nullptr;
}

const PhoneDeviceCaps* AtModemProvider::phoneCaps(std::uint32_t phone) const {
    const AtModem* m = modem(phone);
    return m ? &m->phone : nullptr;
}

std::int32_t AtModemProvider::openLine(std::uint32_t line, platform::runtime::Runtime& runtime) {
    AtModem* m = modem(line);
    return m ? m->open(runtime) : LINEERR_BADDEVICEID;
}

void AtModemProvider::closeLine(std::uint32_t line) {
    if (AtModem* m = modem(line))
        m->close();
}

// Checks the ID and opens nothing: the serial port belongs to the line.
std::int32_t AtModemProvider::openPhone(std::uint32_t phone, platform::runtime::Runtime&) {
    return modem(phone) ? 0 : PHONEERR_BADDEVICEID;
}

void AtModemProvider::closePhone(std::uint32_t) {}

std::int32_t AtModemProvider::dial(std::uint32_t line, const QString& address, std::uint32_t) {
    AtModem* m = modem(line);
    if (!m)
        return LINEERR_BADDEVICEID;
    const QByteArray number = modemDialString(address);
    // Also true for an address of nothing but spaces and punctuation.
    if (number.isEmpty())
        return LINEERR_INVALADDRESS;
    return m->dial(number);
}

std::int32_t AtModemProvider::answer(std::uint32_t line) {
    AtModem* m = modem(line);
    return m ? m->answer() : LINEERR_BADDEVICEID;
}

std::int32_t AtModemProvider::drop(std::uint32_t line) {
    AtModem* m = modem(line);
    return m ? m->drop() : LINEERR_BADDEVICEID;
}

void AtModemProvider::endCall(std::uint32_t line) {
    if (AtModem* m = modem(line))
        m->endCall();
}

std::int32_t AtModemProvider::generateDigits(std::uint32_t line, const QString& digits,
                                             std::uint32_t digitMode, std::uint32_t) {
    AtModem* m = modem(line);
    if (!m)
        return LINEERR_BADDEVICEID;
    if (digitMode != LINEDIGITMODE_DTMF)
        return LINEERR_INVALDIGITMODE;
    return m->generateDigits(digits);
}

std::int32_t AtModemProvider::monitorDigits(std::uint32_t line, std::uint32_t digitModes) {
    AtModem* m = modem(line);
    if (!m)
        return LINEERR_BADDEVICEID;
    m->monitorDigits(digitModes);
    return 0;
}

PhoneState AtModemProvider::phoneState(std::uint32_t) const {
    return PhoneState{};
}

std::int32_t AtModemProvider::setHookSwitch(std::uint32_t, std::uint32_t, std::uint32_t) {
    return PHONEERR_INVALHOOKSWITCHDEV;
}

std::int32_t AtModemProvider::setLevel(std::uint32_t, PhoneLevel, std::uint32_t) {
    return PHONEERR_OPERATIONUNAVAIL;
}

std::int32_t AtModemProvider::queryWaveOut(std::uint32_t waveOutID, const WaveFormat& format) {
    if (!modem(waveOutID))
        return MMSYSERR_BADDEVICEID;
    // Only the default format is taken, as the samples are passed on without any change of rate.
    return format == WaveFormat{} ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
}

std::unique_ptr<WaveOut> AtModemProvider::openWaveOut(std::uint32_t waveOutID,
                                                      const WaveFormat& format,
                                                      platform::runtime::Runtime&,
                                                      std::int32_t& result) {
    result = queryWaveOut(waveOutID, format);
    if (result != 0)
        return nullptr;
    // The index is in range, because queryWaveOut has just checked it.
    return std::make_unique<AtWaveOut>(modems_[waveOutID], format);
}

std::unique_ptr<WaveIn> AtModemProvider::openWaveIn(std::uint32_t, const WaveFormat&,
                                                    platform::runtime::Runtime&,
                                                    std::int32_t& result) {
    result = MMSYSERR_BADDEVICEID; // the line has no recording device
    return nullptr;
}

std::int32_t AtModemProvider::configDialog(bool phone, std::uint32_t device,
                                           std::uintptr_t ownerWindow) {
    if (phone)
        return PHONEERR_OPERATIONUNAVAIL; // no handset or speaker to set up
    AtModem* m = modem(device);
    if (!m)
        return LINEERR_BADDEVICEID;
    ModemSetup setup{m->device(), QString::fromLatin1(m->line.name)};
    if (!editModemSetup(ownerWidget(ownerWindow), setup))
        return 0;
    const bool written = configPath_.isEmpty() || updateConfigFile(configPath_, [&](QSettings& s) {
                             s.setValue(m->group() + QStringLiteral("/device"), setup.device);
                             s.setValue(m->group() + QStringLiteral("/name"), setup.name);
                         });
    if (!written)
        return LINEERR_OPERATIONFAILED;
    m->setSetup(setup.device, setup.name.toLatin1());
    return 0;
}

AtModemProvider& atModemProvider() {
    // Built on the first call and shared by later ones. The factory makes a port object each time
    // a modem is opened, not when it is configured.
    static AtModemProvider provider([](const QString& device) {
        return std::unique_ptr<serial::SerialPort>(std::make_unique<serial::QtSerialPort>(device));
    });
    return provider;
}

namespace {
// Runs while the program's static objects are set up. The provider itself is not built until the
// registered function is called.
const bool registered =
    registerProvider(QStringLiteral("atmodem"), [] { return &atModemProvider(); });
}

} // namespace platform::telephony
