#pragma once

#include <QByteArray>
#include <QString>

namespace mainwindow {

// The program's own alarm sound: a two-tone siren, 16-bit mono PCM at 8000 Hz, as WAV bytes.
QByteArray defaultAlarmSound();

// Writes "alarm.wav" into the program folder unless one is there; failures are silent (the
// alarm then plays nothing, as for any missing sound file).
void ensureDefaultAlarmSound(const QString& appFolder);

} // namespace mainwindow
