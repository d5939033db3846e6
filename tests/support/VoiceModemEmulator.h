#pragma once

#include "PseudoTerminal.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

// A Hayes voice modem on the master side of a pty: the program opens devicePath(). It answers
// the AT+V voice command set (ATZ, ATE, AT+FCLASS=8, AT+VSM, AT+VCID, ATD, ATA, ATH, AT+VTS,
// AT+VTX with DLE-shielded voice data ended by DLE ETX), and the test makes the line ring with
// a caller's identity, the far end press keys, go busy or hang up, and the modem fall silent.
// It keeps every command, the tones asked for and the voice data received (DLE unshielded).
class VoiceModemEmulator : public QObject {
public:
    VoiceModemEmulator();
    ~VoiceModemEmulator() override;

    QString devicePath() const { return pty_.devicePath(); }

    // What the next dial ends with: "VCON" (answered), "BUSY", "NO DIALTONE", "NO CARRIER",
    // or empty for no result at all (the dial hangs).
    void setDialResult(const QByteArray& result) { dialResult_ = result; }
    // Answers ERROR to this command from now on, as a modem without that feature does
    // ("AT+VCID=1").
    void refuse(const QByteArray& command) { refused_ << QString::fromLatin1(command.toUpper()); }
    // Answers nothing from now on; voice data and commands are still recorded.
    void setSilent(bool silent) { silent_ = silent; }

    // The line rings; the first ring may carry the caller's identity after it.
    void ring();
    void callerId(const QByteArray& number, const QByteArray& name);
    // Events of the far end, DLE-shielded: a touch tone, busy (b), dial tone (d), silence (s),
    // loop current break (l).
    void shielded(char code);
    void farEndHangup() { shielded('l'); }
    // A text line straight to the program ("NO CARRIER").
    void sendLine(const QByteArray& line);

    const QStringList& commands() const { return commands_; }
    int count(const QString& prefix) const;
    const QByteArray& voice() const { return voice_; }
    void clearVoice() { voice_.clear(); }
    // The tones of every AT+VTS, one after another ("5551234#").
    const QByteArray& tones() const { return tones_; }
    bool offHook() const { return offHook_; }
    bool receivingVoice() const { return receivingVoice_; }

private:
    void readable();
    void take(char c);
    void command(const QByteArray& line);
    void reply(const QByteArray& text);
    void send(const QByteArray& bytes);

    PseudoTerminal pty_;
    std::unique_ptr<QSocketNotifier> notifier_;

    QByteArray dialResult_ = "VCON";
    bool silent_ = false;
    bool echo_ = true;
    bool offHook_ = false;
    bool receivingVoice_ = false;
    bool dlePending_ = false;
    QByteArray line_;
    QStringList commands_;
    QStringList refused_;
    QByteArray voice_;
    QByteArray tones_;
};
