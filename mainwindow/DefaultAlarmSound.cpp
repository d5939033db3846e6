/*
 * Builds a siren as a WAV image in memory and stores it as alarm.wav when that name is free. The
 * header sizes are computed from the same sample count that drives the tone loop, so the two must
 * change together. A false result from the writing step is the case the message text describes.
 */
#include "mainwindow/DefaultAlarmSound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace mainwindow {
namespace {

constexpr int SampleRate = 8000;
constexpr int Seconds = 2;

void appendLe32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void appendLe16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray defaultAlarmSound() {
    constexpr int samples = SampleRate * Seconds;
    QByteArray wav;
    wav.reserve(44 + samples * 2);
    wav.append("RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and size field: 44 - 8 = 36, plus 32000
    // data bytes, gives 32036.
    appendLe32(wav, 36 + samples * 2);
    wav.append("WAVEfmt ");
    appendLe32(wav, 16);
    appendLe16(wav, 1); // PCM
    appendLe16(wav, 1); // mono
    appendLe32(wav, SampleRate);
    appendLe32(wav, SampleRate * 2);
    appendLe16(wav, 2);
    appendLe16(wav, 16);
    wav.append("data");
    appendLe32(wav, samples * 2);
    double phase = 0;
    for (int i = 0; i < samples; ++i) {
        // Alternating 960 Hz and 770 Hz every quarter second.
        const double frequency = (i / (SampleRate / 4)) % 2 == 0 ? 960.0 : 770.0;
        // Adding up the phase, rather than computing it from i, keeps the wave continuous where
        // the frequency changes, which avoids a click.
        phase += 2 * std::numbers::pi * frequency / SampleRate;
        appendLe16(wav, static_cast<quint16>(static_cast<qint16>(std::sin(phase) * 12000)));
    }
    return wav;
}

bool ensureDefaultAlarmSound(const QString& appFolder) {
    const QString path = appFolder + QStringLiteral("/alarm.wav");
    if (QFileInfo(path).isFile())
        return true;
    if (QFileInfo::exists(path))
        return false; // something else by that name: it is not replaced
    // QSaveFile puts the data under the final name only at commit, so a failed write leaves no
    // partial alarm.wav to be taken for a finished one next time.
    QSaveFile file(path);
    const QByteArray sound = defaultAlarmSound();
    return file.open(QIODevice::WriteOnly) && file.write(sound) == sound.size() && file.commit();
}

QString alarmSoundMissingText(const QString& appFolder) {
    return QStringLiteral("The alarm sound %1 could not be made, so alarms play no sound. Make "
                          "the folder writable, or put a sound file there by that name.")
        .arg(QDir::toNativeSeparators(appFolder + QStringLiteral("/alarm.wav")));
}

} // namespace mainwindow
