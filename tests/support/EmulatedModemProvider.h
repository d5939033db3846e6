#pragma once

#include "platform/telephony/AtModemProvider.h"
#include "platform/telephony/Service.h"

#include <QSettings>
#include <QString>

namespace testsupport {

// Names one emulated voice modem as "modem0" in the telephony configuration `file` and makes the
// atmodem provider, configured from it, the service's; whether the provider took the file.
inline bool useEmulatedModem(QSettings& file, const QString& devicePath, const QString& name) {
    file.setValue(QStringLiteral("provider"), QStringLiteral("atmodem"));
    file.setValue(QStringLiteral("modem0/device"), devicePath);
    file.setValue(QStringLiteral("modem0/name"), name);
    file.sync();
    if (!platform::telephony::atModemProvider().configure(file))
        return false;
    platform::telephony::svc().useProvider(platform::telephony::atModemProvider());
    return true;
}

} // namespace testsupport
