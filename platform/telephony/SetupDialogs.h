#pragma once

// The service's own set-up dialogs: a modem's configuration and the dialing locations. Each is
// modal and owned by the window the caller names.

#include "platform/telephony/DialingLocations.h"

#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

namespace platform::telephony {

// The widget of a window handle a caller passed; null when it names none of the program's.
QWidget* ownerWidget(std::uintptr_t window);

struct ModemSetup {
    QString device; // the serial device, /dev/ttyACM0
    QString name;
};

// True when the user chose OK; setup then holds what was entered.
bool editModemSetup(QWidget* owner, ModemSetup& setup);

// The list of locations with one of them current; True when the user chose OK. New locations
// get identifiers above every other.
bool editDialingLocations(QWidget* owner, std::vector<DialingLocation>& list,
                          std::uint32_t& currentID);

} // namespace platform::telephony
