/*
 * Checks how the list of dialling locations is parsed from raw bytes and how the control's
 * location members use that list. The parse tests build byte records by hand and pass them
 * straight to the parser, collecting failure reports through a callback. The member tests instead
 * put locations into the simulated telephony service and go through deck(). Both rely on a table
 * that holds one empty spare entry after the real ones, and on the current location being an index
 * rather than the service's identifier.
 */
#include "DeckFixture.h"

#include "common/RuntimeError.h"
#include "voicemodem/Locations.h"

#include <QtEndian>

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

// A translate-capabilities record as the service lays it out.
struct EntrySpec {
    std::uint32_t id;
    QByteArray name;
    // When false, the stored size covers the letters alone, so a reader that looks for a closing
    // zero within that size finds none.
    bool terminated = true;
};

// Lays out a 44-byte header, then 68 bytes for each entry, then the names back to back. For Home
// and Office the names start at 44 + 2 * 68 = 180: Home takes 5 bytes with its zero, Office starts
// at 185 and takes 7, and the record ends at 192. The two optional arguments make the header or
// the name offsets disagree with the real contents.
QByteArray translateCaps(const std::vector<EntrySpec>& entries, std::uint32_t currentID,
                         std::optional<std::uint32_t> declaredCount = std::nullopt,
                         std::optional<std::uint32_t> nameOffsetOverride = std::nullopt) {
    constexpr int Fixed = 44;
    constexpr int Entry = 68;
    QByteArray bytes(Fixed + Entry * static_cast<int>(entries.size()), '\0');
    // Asks for bytes.data() on each write, because appending a name can move the buffer and a
    // pointer kept from before would dangle.
    const auto put = [&bytes](int offset, std::uint32_t value) {
        qToLittleEndian(value, bytes.data() + offset);
    };
    put(12, declaredCount.value_or(static_cast<std::uint32_t>(entries.size())));
    put(16, Entry * static_cast<std::uint32_t>(entries.size()));
    put(20, Fixed);
    put(24, currentID);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int at = Fixed + Entry * static_cast<int>(i);
        QByteArray name = entries[i].name;
        if (entries[i].terminated)
            name.append('\0');
        put(at, entries[i].id);
        put(at + 4, static_cast<std::uint32_t>(name.size()));
        // The size before the append is the offset at which this name will start, so this write
        // has to come before bytes.append.
        put(at + 8, nameOffsetOverride.value_or(static_cast<std::uint32_t>(bytes.size())));
        bytes.append(name);
    }
    // The totals are written last, since the names appended in the loop have made the record
    // longer.
    put(0, static_cast<std::uint32_t>(bytes.size()));
    put(8, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

struct ParseCase {
    const char* name;
    QByteArray bytes;
    std::int32_t count;
    QStringList names; // count + 1 entries
    // Index into the list, not an identifier; empty when no entry carries the current identifier.
    std::optional<std::int32_t> current;
    // Procedure names passed to the failure callback, in order.
    QStringList failures;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class LocationParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LocationParse, ReadsNamesIdsAndTheCurrentEntry) {
    QStringList failures;
    const LocationTable table = parseTranslateCaps(
        GetParam().bytes, [&failures](const QString& procedure) { failures << procedure; });
    EXPECT_EQ(table.count, GetParam().count);
    QStringList names;
    for (const LocationInfo& info : table.list)
        names << info.Name;
    EXPECT_EQ(names, GetParam().names);
    // back() needs a list that is not empty; the spare entry provides that even with no locations.
    EXPECT_EQ(table.list.back().PermanentLocationID, 0u) << "the spare entry stays empty";
    EXPECT_EQ(table.currentIndex, GetParam().current);
    EXPECT_EQ(failures, GetParam().failures);
}

// A missing terminating zero gives an empty name without a failure report, while an offset of
// 0x7FFF0000 gives an empty name and reports ConvertToString; in both cases the entry itself still
// counts. A declared count of 1000000 over one real entry is cut to 1. In the 64 zero bytes the
// count field reads 0, so just the spare entry remains.
const ParseCase parseCases[] = {
    {"TwoLocationsSecondCurrent",
     translateCaps({{5, "Home"}, {6, "Office"}}, 6),
     2,
     {"Home", "Office", ""},
     1,
     {}},
    {"CurrentIdAbsent",
     translateCaps({{5, "Home"}, {6, "Office"}}, 9),
     2,
     {"Home", "Office", ""},
     std::nullopt,
     {}},
    {"NameWithoutTerminatingZero",
     translateCaps({{5, "Home", false}, {6, "Office"}}, 5),
     2,
     {"", "Office", ""},
     0,
     {}},
    {"EmptyName", translateCaps({{5, ""}}, 5), 1, {"", ""}, 0, {}},
    {"NoLocations", translateCaps({}, 0), 0, {""}, std::nullopt, {}},
    {"CountBeyondTheRecordIsCut", translateCaps({{5, "Home"}}, 5, 1000000), 1, {"Home", ""}, 0, {}},
    {"NameOutsideTheRecord",
     translateCaps({{5, "Home"}}, 5, std::nullopt, 0x7FFF0000),
     1,
     {"", ""},
     0,
     {"ConvertToString"}},
    {"FailedSecondReadReadsAsNoLocations", QByteArray(64, '\0'), 0, {""}, std::nullopt, {}},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(TranslateCaps, LocationParse, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocationBytes, ConvertHelpersReadLittleEndianAndReportOutsideReads) {
    QStringList failures;
    const FailureReport report = [&failures](const QString& p) { failures << p; };
    // The explicit length 7 keeps the final zero: four number bytes, then 'a', 'b' and the zero at
    // offsets 4 to 6.
    const QByteArray bytes("\x01\x02\x03\x04"
                           "ab\0",
                           7);
    EXPECT_EQ(ConvertToLong(bytes, 0, report), 0x04030201u);
    EXPECT_EQ(ConvertToString(bytes, 4, 3, report), QStringLiteral("ab"));
    // A size of 1 covers just the 'a', so no zero is found and the text is empty, but the read
    // lies inside the array and is not reported.
    EXPECT_EQ(ConvertToString(bytes, 4, 1, report), QString());
    // Four bytes from offset 4 would end at 8, past the 7 available; the result is 0 and a report.
    // The string read below fails the same way, as 5 + 3 is also 8.
    EXPECT_EQ(ConvertToLong(bytes, 4, report), 0u);
    EXPECT_EQ(ConvertToString(bytes, 5, 3, report), QString());
    EXPECT_EQ(failures, QStringList({"ConvertToLong", "ConvertToString"}));
}

class LocationMembers : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        sim().locations() = {location(5, "Home", "44", "20"), location(6, "Office", "33", "1")};
        sim().setCurrentLocationID(6);
        addVoiceModem();
    }
    static tel::SimLocation location(std::uint32_t id, const char* name, const char* country,
                                     const char* city) {
        tel::SimLocation l;
        l.permanentLocationID = id;
        l.name = name;
        l.countryCode = country;
        l.cityCode = city;
        return l;
    }
};

TEST_F(LocationMembers, TheListIsLoadedAtStart) {
    EXPECT_EQ(deck().NumberOfLocations(), 2);
    // Identifier 6 belongs to the second location, hence index 1.
    EXPECT_EQ(deck().CurrentLocationID(), 1);
    EXPECT_EQ(deck().GetLocationName(0), QStringLiteral("Home"));
    // Index 2 is the spare entry of a two-location list: it gives a placeholder text, whereas a
    // negative index throws error 9.
    EXPECT_EQ(deck().GetLocationName(2), QStringLiteral("Location Not Available"));
    EXPECT_EQ(deck().CountryCode(), QStringLiteral("33"));
    EXPECT_EQ(deck().AreaCode(), QStringLiteral("1"));
    try {
        deck().GetLocationName(-1);
        ADD_FAILURE() << "no error";
    } catch (const common::RuntimeError& error) {
        EXPECT_EQ(error.number(), 9);
    }
}

TEST_F(LocationMembers, CodesLoseZerosAndBlanks) {
    // Entry 1 is the current location. The length 7 carries the embedded zeros into the array, and
    // the change is seen although the list is not reloaded, so the code is read from the service
    // on each call.
    sim().locations()[1].countryCode = QByteArray(" 44\0 \0 ", 7);
    EXPECT_EQ(deck().CountryCode(), QStringLiteral("44"));
    // An unreadable location gives an empty code and raises no event.
    sim().failNext(SimFunction::tapiGetLocationInfo, tel::LINEERR_INVALLOCATION);
    EXPECT_EQ(deck().AreaCode(), QString());
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(LocationMembers, SettingTheCurrentLocation) {
    deck().setCurrentLocationID(0);
    EXPECT_EQ(sim().currentLocationID(), 5u);
    EXPECT_EQ(deck().CurrentLocationID(), 0);
    EXPECT_TRUE(events.log.isEmpty());

    // The spare entry passes identifier 0, which no location has.
    deck().setCurrentLocationID(2);
    EXPECT_EQ(sim().requestsOf(SimFunction::lineSetCurrentLocation).back().value, 0u);
    // Both bad indexes raise error 24 and leave the current location alone, yet just one failure
    // box appears for the two.
    deck().setCurrentLocationID(-1);
    EXPECT_EQ(events.take(), QStringList({"Error(24,Failed To Set Location)",
                                          "Error(24,Failed To Set Location)"}));
    EXPECT_EQ(deck().CurrentLocationID(), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].second.contains("rlineSetCurrentLocation"));
}

TEST_F(LocationMembers, LocationDialogReloadsTheList) {
    // The new location is added while the dialog is up, so it can be seen afterwards only if the
    // list is read again once the dialog returns.
    sim().setDialogAction([](SimFunction dialog, std::uint32_t) {
        if (dialog == SimFunction::lineTranslateDialog)
            sim().locations().push_back(location(7, "Cottage", "33", "2"));
    });
    deck().ShowLocationDialog(1234);
    EXPECT_EQ(deck().NumberOfLocations(), 3);
    EXPECT_EQ(deck().GetLocationName(2), QStringLiteral("Cottage"));
}

TEST_F(LocationMembers, FailedFirstReadKeepsTheList) {
    // Loads the list while both locations still exist. Without this call the removal below would
    // come first, and Office could not be kept.
    deck();
    sim().locations().pop_back();
    sim().failNext(SimFunction::lineGetTranslateCaps, tel::LINEERR_OPERATIONFAILED);
    // The reload after the dialog is refused, so the old two entries stay although the service now
    // holds one.
    deck().ShowLocationDialog(0);
    EXPECT_EQ(deck().NumberOfLocations(), 2);
    EXPECT_EQ(deck().GetLocationName(1), QStringLiteral("Office"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(LocationMembers, DeviceDialogsFollowTheCurrentModem) {
    tel::SimPhoneConfig speakerOnly;
    speakerOnly.hookSwitchDevs = tel::PHONEHOOKSWITCHDEV_SPEAKER;
    addVoiceModem({}, speakerOnly);
    deck().ShowModemDialog(0);
    auto configs = sim().requestsOf(SimFunction::lineConfigDialog);
    ASSERT_EQ(configs.size(), 1u);
    // The modem index is -1 until a modem is opened, which as an unsigned device number is
    // 0xFFFFFFFF.
    EXPECT_EQ(configs[0].device, 0xFFFFFFFFu) << "no modem yet";

    deck().OpenModem(1, false, true);
    deck().ShowModemDialog(0);
    deck().ShowPhoneDialog(0);
    // The earlier result is a copy, so the requests have to be fetched again.
    configs = sim().requestsOf(SimFunction::lineConfigDialog);
    EXPECT_EQ(configs.back().device, 1u);
    EXPECT_EQ(configs.back().text, QStringLiteral("comm"));
    EXPECT_EQ(sim().count(SimFunction::phoneConfigDialog), 0) << "no handset, no phone dialog";

    // Modem 0 has the default phone with a handset, so the same call now reaches the service.
    deck().OpenModem(0, false, true);
    deck().ShowPhoneDialog(0);
    EXPECT_EQ(sim().count(SimFunction::phoneConfigDialog), 1);
}

} // namespace
} // namespace voicemodem::test
