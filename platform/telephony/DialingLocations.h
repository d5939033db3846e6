#pragma once

// The user's dialing locations, kept by the service for every provider.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QSettings;

namespace platform::telephony {

struct DialingLocation {
    std::uint32_t permanentLocationID = 0;
    QByteArray name;
    // Raw bytes of the country and city code texts (at most 7 are reported).
    QByteArray countryCode = "1";
    QByteArray cityCode;
    // False writes the name without its terminating zero byte.
    bool nameTerminated = true;
    // Dialled before every number to reach an outside line ("9,").
    QByteArray outsideAccess;
};

struct AddressTranslation {
    QByteArray dialable;
    QByteArray displayable;
};

using AddressTranslator =
    std::function<std::optional<AddressTranslation>(const QString& address, std::uint32_t line)>;

struct DialingLocations {
    std::vector<DialingLocation> list{DialingLocation{0, "Default Location", "1", {}, true, {}}};
    std::uint32_t currentID = 0;
    // Null: the address is kept for display and its digits dialled, with a leading "+country" of
    // the current location dropped.
    AddressTranslator translator;
};

// Groups "location0", "location1", ... (keys id, name, countryCode, cityCode) and the top-level
// key currentLocation; without such groups the locations stay as they are.
void loadDialingLocations(QSettings& settings, DialingLocations& locations);
// Writes them back in the same form; groups of locations no longer listed go.
void saveDialingLocations(QSettings& settings, const DialingLocations& locations);

} // namespace platform::telephony
