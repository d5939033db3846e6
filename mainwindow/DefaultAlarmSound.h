#pragma once

#include <QByteArray>
#include <QString>

namespace mainwindow {

// The program's own alarm sound: a two-tone siren, 16-bit mono PCM at 8000 Hz, as WAV bytes.
QByteArray defaultAlarmSound();

// Writes "alarm.wav" into the program folder unless one is there. False when the folder has no
// such file afterwards: alarms then play nothing, and the user is to be told (the text below).
bool ensureDefaultAlarmSound(const QString& appFolder);
QString alarmSoundMissingText(const QString& appFolder);

} // namespace mainwindow
