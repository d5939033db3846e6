#pragma once

// The telephony configuration file "telephony.ini" and its dialogs' write-back.

#include <QString>
#include <functional>

class QSettings;

namespace platform::telephony {

// $XDG_CONFIG_HOME/Pendrix/telephony.ini (~/.config when the variable is unset or relative).
QString configFilePath();

// Applies change to a copy of the file and puts the copy in the file's place in one step: a
// reader sees the old file or the new one, and every key that change leaves alone stays. False
// when the file could not be written; it is then as it was.
bool updateConfigFile(const QString& path, const std::function<void(QSettings&)>& change);

} // namespace platform::telephony
