/*
 * Checks the table of modems, whose records are filled by probing a device the first time
 * something asks about it. The probe reads the capabilities and, for voice modems, briefly opens
 * the line; the result is kept, failed or not, and later questions are answered from it. Tests
 * therefore configure the simulated device before the first deck() question and then count service
 * requests to see that none is repeated.
 */
#include "DeckFixture.h"

#include "common/RuntimeError.h"

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

struct CapsCase {
    const char* name;
    // The phone is passed as an optional so that a case can take the device away altogether.
    std::function<void(tel::SimLineConfig&, std::optional<tel::SimPhoneConfig>&)> configure;
    std::int32_t bits;
    friend void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.name; }
};

class CapabilityBits : public DeckTest, public ::testing::WithParamInterface<CapsCase> {};

// Caps are asked for before and after the name, so both orders of access run against one record
// and a second probe would show in the count.
TEST_P(CapabilityBits, ProbeReadsEachFieldIntoItsBit) {
    tel::SimLineConfig line;
    std::optional<tel::SimPhoneConfig> phone = tel::SimPhoneConfig{};
    GetParam().configure(line, phone);
    addVoiceModem(line, phone);

    EXPECT_EQ(deck().GetModemCaps(0), GetParam().bits);
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Sim Voice Modem"));
    EXPECT_EQ(deck().GetModemCaps(0), GetParam().bits);
    EXPECT_EQ(sim().count(SimFunction::lineGetDevCaps, 0), 1) << "the record is probed once";
    // The line opened for the probe has to be closed again, or it would stay open without a modem
    // being in use.
    EXPECT_EQ(sim().openLineCount(0), 0);
    EXPECT_TRUE(events.errors().isEmpty()) << events.log.join(QLatin1Char(' ')).toStdString();
}

// Eight bits make 255, and each row names what its change takes away. Without a phone 4, 8, 16 and
// 32 go, leaving 1 + 2 + 64 + 128 = 195; a phone whose text is not ASCII counts the same as none.
// Losing the handset also loses its hook events, so 255 - 4 - 32 = 219. A line that is not voice
// keeps just the 64 for digit watching.
const CapsCase capsCases[] = {
    {"FullVoiceModem", [](auto&, auto&) {}, 255},
    {"NotVoice", [](tel::SimLineConfig& l, auto&) { l.mediaModes = tel::LINEMEDIAMODE_DATAMODEM; },
     64},
    {"WaveFormatRefused", [](tel::SimLineConfig& l, auto&) { l.waveOutFormats.clear(); }, 255 - 2},
    {"NoPhoneDevice", [](auto&, std::optional<tel::SimPhoneConfig>& p) { p.reset(); },
     1 + 2 + 64 + 128},
    {"SpeakerWithoutHandset",
     [](auto&, std::optional<tel::SimPhoneConfig>& p) {
         p->hookSwitchDevs = tel::PHONEHOOKSWITCHDEV_SPEAKER;
     },
     255 - 4 - 32},
    {"HandsetWithoutHookEvents",
     [](auto&, std::optional<tel::SimPhoneConfig>& p) {
         p->phoneStates = tel::PHONESTATE_SPEAKERHOOKSWITCH;
     },
     255 - 32},
    {"VolumeWithoutGain", [](auto&, std::optional<tel::SimPhoneConfig>& p) { p->gainFlags = 0; },
     255 - 16},
    {"PhoneCapsNotAscii",
     [](auto&, std::optional<tel::SimPhoneConfig>& p) {
         p->stringFormat = tel::STRINGFORMAT_BINARY;
     },
     1 + 2 + 64 + 128},
    {"NoDigitWatch", [](tel::SimLineConfig& l, auto&) { l.monitorDigitModes = 0; }, 255 - 64},
    {"NoCallerNumber",
     [](tel::SimLineConfig& l, auto&) { l.callerIDFlags = tel::LINECALLPARTYID_NAME; }, 255 - 128},
};

INSTANTIATE_TEST_SUITE_P(Probe, CapabilityBits, ::testing::ValuesIn(capsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An index past the end gives neutral answers and no error, unlike a negative one.
TEST_F(DeckTest, WithoutModemsNothingIsProbedOrReported) {
    EXPECT_EQ(deck().NumberOfModems(), 0);
    EXPECT_EQ(deck().GetModemCaps(0), 0);
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Not Available"));
    deck().OpenModem(0, true, true);
    EXPECT_EQ(deck().ModemID(), -1);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(DeckTest, NegativeModemIndexFailsWithSubscriptError) {
    addVoiceModem();
    // The calls are wrapped in functions so that each gets its own try block; one throwing does
    // not keep the others from running.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { deck().GetModemCaps(-1); }, [&] { deck().GetModemName(-1); },
             [&] { deck().OpenModem(-1, false, false); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const common::RuntimeError& error) {
            EXPECT_EQ(error.number(), 9);
        }
    }
    EXPECT_EQ(deck().ModemID(), -1) << "OpenModem stores the index before failing";
}

TEST_F(DeckTest, ProbeOpensTheLineOnceAndOnlyForVoiceModems) {
    addVoiceModem();
    tel::SimLineConfig data;
    data.mediaModes = tel::LINEMEDIAMODE_DATAMODEM;
    addVoiceModem(data, std::nullopt);

    // The repeated question for modem 0 adds no second open, and the data modem is probed without
    // its line being opened.
    deck().GetModemName(0);
    deck().GetModemName(0);
    deck().GetModemName(1);
    EXPECT_EQ(sim().count(SimFunction::lineOpen, 0), 1);
    EXPECT_EQ(sim().count(SimFunction::lineClose), 1);
    EXPECT_EQ(sim().count(SimFunction::lineOpen, 1), 0);
    const auto opens = sim().requestsOf(SimFunction::lineOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].value, tel::LINECALLPRIVILEGE_MONITOR) << "the probe only monitors";
}

TEST_F(DeckTest, ProbeFailuresAreReportedAndTheRecordKeepsWhatWasRead) {
    addVoiceModem();
    // Both failures have to be armed before the first question, as that is when the probe runs.
    sim().failNext(SimFunction::lineGetAddressCaps, tel::LINEERR_OPERATIONFAILED);
    sim().failNext(SimFunction::lineOpen, tel::LINEERR_RESOURCEUNAVAIL);

    // The failed address read costs 128, and the failed open costs 2, 4, 8, 16 and 32; what was
    // read before, 1 + 64 = 65, stays. The first failure does not end the probe, so two errors
    // arrive in the order of the steps.
    EXPECT_EQ(deck().GetModemCaps(0), 1 + 64);
    EXPECT_EQ(events.take(), QStringList({"Error(25,Failed to Get CallerID Capabilities)",
                                          "Error(5,Failed to Open Modem)"}));
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Sim Voice Modem"));
    EXPECT_EQ(sim().count(SimFunction::lineGetDevCaps), 1) << "a failed probe is not repeated";
}

TEST_F(DeckTest, UnreadableCapabilitiesGiveNotAvailable) {
    tel::SimLineConfig line;
    // The text cannot be read in this format, so the name falls back to the placeholder.
    line.stringFormat = tel::STRINGFORMAT_BINARY;
    addVoiceModem(line);
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Not Available"));
}

TEST_F(DeckTest, ALineWithoutANameIsProbedOnceAndShowsNoBox) {
    tel::SimLineConfig line;
    line.name.clear();
    addVoiceModem(line);
    // An empty name shows the placeholder, but the record still counts as probed: the capabilities
    // are complete and the line is opened once in total.
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Not Available"));
    EXPECT_EQ(deck().GetModemCaps(0), 255);
    EXPECT_EQ(sim().count(SimFunction::lineOpen), 1);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DeckTest, GetModemCapsClosesTheOpenModem) {
    addVoiceModem();
    deck().OpenModem(0, true, true);
    ASSERT_EQ(sim().openLineCount(0), 1);
    ASSERT_EQ(sim().openPhoneCount(0), 1);

    // OpenModem has already had the record probed, so the closing comes from GetModemCaps itself
    // and not from a new probe. The handles in the state must be zeroed too, or later calls would
    // use closed devices.
    deck().GetModemCaps(0);
    EXPECT_EQ(sim().openLineCount(0), 0);
    EXPECT_EQ(sim().openPhoneCount(0), 0);
    EXPECT_EQ(state.openLine, 0u);
    EXPECT_EQ(state.openPhone, 0u);
}

} // namespace
} // namespace voicemodem::test
