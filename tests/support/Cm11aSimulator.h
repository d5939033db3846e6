#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>

class QSocketNotifier;

// A CM11A power-line interface on the master side of a pty: the program opens devicePath().
// It answers each two-byte frame with its checksum and the acknowledge 0x00 with the ready byte
// 0x55; it polls with 0x5A and serves an upload after 0xC3; it signals a power failure with 0xA5
// and expects 0x9B. Everything that passes is kept in a transcript.
class Cm11aSimulator : public QObject {
public:
    Cm11aSimulator();
    ~Cm11aSimulator() override;

    QString devicePath() const { return pty_.devicePath(); }
    // The line's speed in baud as the program set it; 0 when it is none of the usual ones.
    // (A pty keeps 8 bits without parity whatever is set.)
    int baudRate() const;

    // The next n frames get a wrong checksum (the right one + 1).
    void answerWrongChecksum(int n) { wrongChecksums_ = n; }
    // The next n frames get a bare poll byte instead of their checksum; skip frames first.
    void answerPollInsteadOfChecksum(int n, int skip = 0) {
        pollInstead_ = n;
        framesBeforePoll_ = skip;
    }
    // The next n acknowledges get a bare poll byte instead of the ready byte; skip first.
    void answerPollInsteadOfReady(int n, int skip = 0) {
        pollInsteadOfReady_ = n;
        readiesBeforePoll_ = skip;
    }
    // Answers nothing at all.
    void setSilent(bool silent) { silent_ = silent; }

    // Polls; the upload (size byte, mask, data) goes out after the program's 0xC3.
    void poll(const QByteArray& upload);
    void powerFail();
    // The interface is pulled from the port: the program's side hangs up.
    void unplug();
    // Bytes straight to the program, outside the protocol.
    void sendRaw(const QByteArray& bytes);

    // "> 04 E2 < E6 ...": ">" what the program sent, "<" what the interface sent.
    QString transcript() const { return transcript_.trimmed(); }
    void clearTranscript() {
        transcript_.clear();
        lastDirection_ = 0;
    }
    int bytesFromProgram() const { return static_cast<int>(fromProgram_.size()); }
    const QByteArray& fromProgram() const { return fromProgram_; }
    int uploadsServed() const { return uploadsServed_; }
    int powerFailsAnswered() const { return powerFailsAnswered_; }

private:
    void readable();
    void take(std::uint8_t byte);
    void send(const QByteArray& bytes);
    void note(char direction, const QByteArray& bytes);

    PseudoTerminal pty_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QString transcript_;
    char lastDirection_ = 0;
    QByteArray fromProgram_;

    enum class State { Idle, FrameSecond, AwaitAck, AwaitC3, AwaitPowerFailAnswer };
    State state_ = State::Idle;
    std::uint8_t header_ = 0;
    std::deque<QByteArray> uploads_;
    int readiesBeforePoll_ = 0;
    int framesBeforePoll_ = 0;
    int wrongChecksums_ = 0;
    int pollInstead_ = 0;
    int pollInsteadOfReady_ = 0;
    bool silent_ = false;
    int uploadsServed_ = 0;
    int powerFailsAnswered_ = 0;
};
