/*
 * Plays a voice modem on the master side of a pseudo terminal: a socket notifier hands over what
 * the program wrote, one byte at a time, to a small state machine. Bytes build a command line up
 * to a carriage return or, after AT+VTX, are voice data up to DLE ETX. A command is recorded
 * before it is judged, so refused ones can be counted too. Answers go through reply, which silence
 * suppresses, while lines the test injects are still sent. The program's bytes are taken in only
 * while the Qt event loop runs.
 */
#include "VoiceModemEmulator.h"

#include <QSocketNotifier>

namespace {
constexpr char DLE = '\x10';
constexpr char ETX = '\x03';
} // namespace

VoiceModemEmulator::VoiceModemEmulator() {
    notifier_ = std::make_unique<QSocketNotifier>(pty_.master(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readable(); });
}

VoiceModemEmulator::~VoiceModemEmulator() {
    // The notifier watches the pty's descriptor, so it must go before that descriptor is closed.
    notifier_.reset();
}

void VoiceModemEmulator::ring() {
    sendLine("RING");
}

void VoiceModemEmulator::callerId(const QByteArray& number, const QByteArray& name) {
    sendLine("DATE = 1219");
    sendLine("TIME = 0840");
    sendLine("NMBR = " + number);
    if (!name.isEmpty())
        sendLine("NAME = " + name);
}

void VoiceModemEmulator::shielded(char code) {
    send(QByteArray(1, DLE) + code);
}

void VoiceModemEmulator::sendLine(const QByteArray& line) {
    send("\r\n" + line + "\r\n");
}

int VoiceModemEmulator::count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : commands_)
        n += c.startsWith(prefix);
    return n;
}

void VoiceModemEmulator::readable() {
    for (const char c : pty_.readAvailable())
        take(c);
}

void VoiceModemEmulator::take(char c) {
    if (receivingVoice_) {
        if (dlePending_) {
            dlePending_ = false;
            // DLE DLE is one data byte 0x10 and DLE ETX ends the data; any other pair is dropped
            // whole.
            if (c == DLE) {
                voice_.append(DLE);
            } else if (c == ETX) {
                receivingVoice_ = false;
                reply("OK");
            }
            return;
        }
        if (c == DLE)
            dlePending_ = true;
        else
            voice_.append(c);
        return;
    }
    if (c == '\r') {
        // The buffer is emptied before the command runs, so the next line starts clean.
        const QByteArray line = std::exchange(line_, {}).trimmed();
        if (echo_ && !silent_)
            send(line + "\r");
        if (!line.isEmpty())
            command(line);
        return;
    }
    if (c != '\n')
        line_.append(c);
}

void VoiceModemEmulator::command(const QByteArray& line) {
    commands_ << QString::fromLatin1(line);
    const QByteArray upper = line.toUpper();
    if (!upper.startsWith("AT") || refused_.contains(QString::fromLatin1(upper))) {
        reply("ERROR");
        return;
    }
    const QByteArray body = upper.mid(2);
    if (body == "Z") {
        echo_ = true;
        offHook_ = false;
        reply("OK");
    } else if (body == "E0" || body == "E1") {
        reply("OK");
        echo_ = body == "E1";
    } else if (body == "+FCLASS=8" || body.startsWith("+VSM=") || body == "+VCID=1" ||
               body.isEmpty()) {
        reply("OK");
    } else if (body.startsWith("D")) {
        offHook_ = true;
        if (!dialResult_.isEmpty())
            reply(dialResult_);
        // An empty result also ends on hook, though nothing was answered.
        if (dialResult_ != "VCON")
            offHook_ = false;
    } else if (body == "A") {
        offHook_ = true;
        reply("VCON");
    } else if (body == "H" || body == "H0") {
        offHook_ = false;
        reply("OK");
    } else if (body.startsWith("+VTS=")) {
        // Tones are the single characters between commas; a bracketed tone is a pause.
        for (const QByteArray& tone : body.mid(5).split(','))
            if (tone.size() == 1)
                tones_.append(tone);
        reply("OK");
    } else if (body == "+VTX" && offHook_) {
        // From here on every byte is voice, even one written before CONNECT is read: a command
        // sent now lands in voice_, not in commands_.
        receivingVoice_ = true;
        reply("CONNECT");
    } else {
        reply("ERROR");
    }
}

void VoiceModemEmulator::reply(const QByteArray& text) {
    if (!silent_)
        sendLine(text);
}

void VoiceModemEmulator::send(const QByteArray& bytes) {
    pty_.write(bytes);
}
