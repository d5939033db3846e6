// The dialing-location functions of the telephony service.

#include "platform/telephony/ConfigFile.h"
#include "platform/telephony/FunctionSupport.h"
#include "platform/telephony/RecordImage.h"
#include "platform/telephony/SetupDialogs.h"

#include <QSettings>
#include <QStringList>

namespace platform::telephony {

namespace {

// The result points into the service's list and is good only until that list is changed. It is
// null when currentID matches no entry; if ids repeat, the first entry wins.
const DialingLocation* currentLocation() {
    for (const DialingLocation& l : svc().dialing().list)
        if (l.permanentLocationID == svc().dialing().currentID)
            return &l;
    return nullptr;
}

// Configured codes are raw bytes, so the text is cut at its first zero byte and then trimmed: "
// 49" followed by a zero and more bytes gives "49".
QByteArray cleanCode(const QByteArray& raw) {
    QByteArray code = raw;
    const qsizetype zero = code.indexOf('\0');
    if (zero >= 0)
        code.truncate(zero);
    return code.trimmed();
}

// An empty code or one that is not a number, such as "abc", gives 0, the same result as a code of
// "0".
std::uint32_t codeNumber(const QByteArray& raw) {
    bool ok = false;
    const std::uint32_t value = cleanCode(raw).toUInt(&ok);
    return ok ? value : 0;
}

// With outside access "9," and country "1", "+1 (425) 555-0100" is dialled as "9,4255550100"; from
// country "49" it is "9,14255550100". The displayable form stays as typed.
std::optional<AddressTranslation> defaultTranslation(const QString& address) {
    AddressTranslation out;
    out.displayable = address.toLatin1();
    const DialingLocation* here = currentLocation();
    const QByteArray outside = here ? here->outsideAccess : QByteArray();
    // An address without a leading plus is taken as already dialable: it keeps its punctuation and
    // gains only the outside access, so "555-0100" becomes "9,555-0100".
    if (!address.startsWith(u'+')) {
        out.dialable = outside + address.toLatin1();
        return out;
    }
    QString country;
    qsizetype i = 1;
    // The country is the unbroken run of digits after the plus, so the separator matters:
    // "+14255550100" is read as one long country with nothing left over. No digit there at all
    // makes the address invalid.
    while (i < address.size() && address[i].isDigit())
        country += address[i++];
    if (country.isEmpty())
        return std::nullopt;
    QString rest;
    for (; i < address.size(); ++i)
        if (address[i].isDigit())
            rest += address[i];
    // The codes are compared as text, so "01" and "1" count as different countries. Without a
    // current location the country is kept.
    const bool sameCountry = here && QString::fromLatin1(cleanCode(here->countryCode)) == country;
    out.dialable = outside + (sameCountry ? rest : country + rest).toLatin1();
    return out;
}

} // namespace

std::int32_t lineGetTranslateCaps(HLineApp lineApp, std::uint32_t apiVersion,
                                  Record& translateCaps) {
    return svc().run(ServiceFunction::lineGetTranslateCaps, 0, {}, apiVersion, [&] {
        // Handle 0 is accepted, so the locations can be asked for without an initialised
        // application; any other value must be registered.
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!versionOk(apiVersion, TAPI_VERSION_1_3, TAPI_VERSION_1_4))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        using T = LineTranslateCapsLayout;
        using E = LineLocationEntryLayout;
        const std::vector<DialingLocation>& locations = svc().dialing().list;
        RecordImage image(T::FixedSize);
        image.setWord(T::NumLocations, static_cast<std::uint32_t>(locations.size()));
        image.setWord(T::CurrentLocationID, svc().dialing().currentID);
        // The list begins right behind the fixed part. It is reserved as zero bytes first, so that
        // the strings appended in the loop land behind the last entry and entry i is found at
        // listOffset + i * E::Size.
        const std::size_t listOffset = image.size();
        const std::size_t listSize = locations.size() * E::Size;
        image.setWord(T::LocationListSize, static_cast<std::uint32_t>(listSize));
        image.setWord(T::LocationListOffset, static_cast<std::uint32_t>(listOffset));
        image.append(QByteArray(static_cast<qsizetype>(listSize), '\0'));
        for (std::size_t i = 0; i < locations.size(); ++i) {
            const DialingLocation& l = locations[i];
            const std::size_t entry = listOffset + i * E::Size;
            image.setWord(entry + E::PermanentLocationID, l.permanentLocationID);
            image.setWord(entry + E::CountryCode, codeNumber(l.countryCode));
            image.setWord(entry + E::CountryID, codeNumber(l.countryCode));
            QByteArray name = l.name;
            if (l.nameTerminated)
                name.append('\0');
            // The size counts the terminating zero when there is one: "Home" gives 5, or 4 without
            // it. The offset is taken before append, while the image's size is still the place the
            // name will go, and counts from the start of the record.
            image.setWord(entry + E::LocationNameSize, static_cast<std::uint32_t>(name.size()));
            image.setWord(entry + E::LocationNameOffset, static_cast<std::uint32_t>(image.size()));
            image.append(name);
            // The city code is terminated in any case, so an empty one is stored with size 1.
            const QByteArray city = cleanCode(l.cityCode) + '\0';
            image.setWord(entry + E::CityCodeSize, static_cast<std::uint32_t>(city.size()));
            image.setWord(entry + E::CityCodeOffset, static_cast<std::uint32_t>(image.size()));
            image.append(city);
        }
        // The list is one field: a block too small for it gets the fixed part only.
        const std::size_t capacity =
            std::min<std::size_t>(translateCaps.totalSize(), translateCaps.size());
        // A block that cannot hold even the fixed part skips this branch and is refused by the
        // copyInto at the end.
        if (capacity >= T::FixedSize && capacity < image.size()) {
            RecordImage fixed(T::FixedSize);
            // A count of 0 keeps the caller from looking for entries that were not delivered.
            fixed.setWord(T::NumLocations, 0);
            fixed.setWord(T::CurrentLocationID, svc().dialing().currentID);
            const std::int32_t r = fixed.copyInto(translateCaps, LINEERR_STRUCTURETOOSMALL);
            // The word at offset 4 is the needed size. It is set after the copy so that it tells
            // the size of the full image, not of the short one, and the caller can retry with a
            // large enough block.
            translateCaps.setWord(4, static_cast<std::uint32_t>(image.size()));
            return r;
        }
        return image.copyInto(translateCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineSetCurrentLocation(HLineApp lineApp, std::uint32_t location) {
    return svc().run(ServiceFunction::lineSetCurrentLocation, 0, {}, location, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        for (const DialingLocation& l : svc().dialing().list) {
            if (l.permanentLocationID == location) {
                // Only the service's memory changes here; the configuration file is not written.
                // An unknown id leaves the current location as it was.
                svc().dialing().currentID = location;
                return 0;
            }
        }
        return LINEERR_INVALLOCATION;
    });
}

std::int32_t lineTranslateAddress(HLineApp lineApp, std::uint32_t deviceID,
                                  std::uint32_t apiVersion, const QString& addressIn,
                                  std::uint32_t card, std::uint32_t translateOptions,
                                  Record& translateOutput) {
    return svc().run(ServiceFunction::lineTranslateAddress, deviceID, addressIn, card, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        if (!versionOk(apiVersion, TAPI_VERSION_1_3, TAPI_VERSION_1_4))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        if (card != 0)
            return LINEERR_INVALCARD;
        // Unlike lineMakeCall, this refuses an empty address explicitly, because dialable accepts
        // one.
        if (addressIn.isEmpty() || !dialable(addressIn, DialExtras))
            return LINEERR_INVALADDRESS;
        // A current location is required even with a custom translator, since its country is
        // reported in the output.
        const DialingLocation* here = currentLocation();
        if (!here)
            return LINEERR_INVALLOCATION;
        // A custom translator replaces the default rules entirely, the outside access included.
        // From either, an empty result means the address cannot be translated.
        const std::optional<AddressTranslation> translated =
            svc().dialing().translator ? svc().dialing().translator(addressIn, deviceID)
                                       : defaultTranslation(addressIn);
        if (!translated)
            return LINEERR_INVALADDRESS;
        using O = LineTranslateOutputLayout;
        RecordImage image(O::FixedSize);
        image.addField(O::DialableStringSize, O::DialableStringOffset, translated->dialable);
        image.addField(O::DisplayableStringSize, O::DisplayableStringOffset,
                       translated->displayable);
        image.setWord(O::CurrentCountry, codeNumber(here->countryCode));
        image.setWord(O::DestCountry, codeNumber(here->countryCode));
        return image.copyInto(translateOutput, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t tapiGetLocationInfo(std::array<char, 8>& countryCode, std::array<char, 8>& cityCode) {
    return svc().run(ServiceFunction::tapiGetLocationInfo, 0, {}, 0, [&] {
        const DialingLocation* here = currentLocation();
        if (!here)
            return LINEERR_INVALLOCATION;
        // The codes are copied raw, without cleanCode. At most 7 of the 8 bytes are filled, so the
        // last stays zero and ends the text: "12345678" becomes "1234567".
        const auto fill = [](std::array<char, 8>& out, const QByteArray& raw) {
            out.fill('\0');
            const qsizetype n = std::min<qsizetype>(raw.size(), 7);
            std::copy(raw.begin(), raw.begin() + n, out.begin());
        };
        fill(countryCode, here->countryCode);
        fill(cityCode, here->cityCode);
        return 0;
    });
}

std::int32_t lineTranslateDialog(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                                 std::uintptr_t ownerWindow, const QString& addressIn) {
    return svc().run(ServiceFunction::lineTranslateDialog, deviceID, addressIn, 0, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        // The action runs whether or not a dialog is shown, and before the provider is asked.
        if (svc().dialogAction)
            svc().dialogAction(ServiceFunction::lineTranslateDialog, deviceID);
        if (!svc().provider().showsServiceDialogs())
            return 0;
        // The dialog works on a copy, so cancelling it changes nothing and still returns 0.
        DialingLocations edited = svc().dialing();
        if (!editDialingLocations(ownerWidget(ownerWindow), edited.list, edited.currentID))
            return 0;
        // The file is written before the service's own state is replaced: if writing fails, both
        // keep the old locations.
        if (!updateConfigFile(svc().configPath,
                              [&](QSettings& s) { saveDialingLocations(s, edited); }))
            return LINEERR_OPERATIONFAILED;
        svc().dialing() = std::move(edited);
        return 0;
    });
}

void loadDialingLocations(QSettings& s, DialingLocations& locations) {
    QStringList groups;
    // Groups are numbered without gaps: with location0 and location2 present, only location0 is
    // read.
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("location") + QString::number(i);
        if (!s.childGroups().contains(name))
            break;
        groups << name;
    }
    // Returning before the clear keeps the existing locations, so the list does not become empty
    // here.
    if (groups.isEmpty())
        return;
    locations.list.clear();
    for (const QString& group : groups) {
        s.beginGroup(group);
        DialingLocation l;
        l.permanentLocationID = configNumber(s, QStringLiteral("id")).value_or(0);
        l.name = s.value(QStringLiteral("name")).toString().toLatin1();
        // A missing country code keeps the default "1" of DialingLocation, while a missing city
        // code or outside access becomes empty and a missing id becomes 0.
        if (s.contains(QStringLiteral("countryCode")))
            l.countryCode = s.value(QStringLiteral("countryCode")).toString().toLatin1();
        l.cityCode = s.value(QStringLiteral("cityCode")).toString().toLatin1();
        l.outsideAccess = s.value(QStringLiteral("outsideAccess")).toString().toLatin1();
        s.endGroup();
        locations.list.push_back(l);
    }
    // This key is read after the last endGroup, at the top level. Without it the first location is
    // current; front() has an element because groups was not empty. The id is not matched against
    // the list.
    locations.currentID = configNumber(s, QStringLiteral("currentLocation"))
                              .value_or(locations.list.front().permanentLocationID);
}

void saveDialingLocations(QSettings& s, const DialingLocations& locations) {
    // Removal starts at the first index the list no longer uses: with two locations and location0
    // to location3 in the file, location2 and location3 go. Left in place, they would be loaded
    // again next time.
    for (int i = static_cast<int>(locations.list.size());; ++i) {
        const QString stale = QStringLiteral("location") + QString::number(i);
        if (!s.childGroups().contains(stale))
            break;
        s.remove(stale);
    }
    for (std::size_t i = 0; i < locations.list.size(); ++i) {
        const DialingLocation& l = locations.list[i];
        s.beginGroup(QStringLiteral("location") + QString::number(i));
        s.setValue(QStringLiteral("id"), l.permanentLocationID);
        s.setValue(QStringLiteral("name"), QString::fromLatin1(l.name));
        s.setValue(QStringLiteral("countryCode"), QString::fromLatin1(l.countryCode));
        s.setValue(QStringLiteral("cityCode"), QString::fromLatin1(l.cityCode));
        s.setValue(QStringLiteral("outsideAccess"), QString::fromLatin1(l.outsideAccess));
        s.endGroup();
    }
    s.setValue(QStringLiteral("currentLocation"), locations.currentID);
}

} // namespace platform::telephony
