#include "DeckFixture.h"

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

struct OpenCase {
    const char* name;
    std::function<void(tel::SimLineConfig&, tel::SimPhoneConfig&)> configure = nullptr;
    // Runs after the modem was probed and, with openFirst, opened once.
    std::function<void()> inject = nullptr;
    bool openFirst = false;
    bool openPhone = true;
    QStringList errors = {};
    std::int32_t modemID = 0;
    int openLines;
    int openPhones;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class OpenModemOutcome : public DeckTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenModemOutcome, ReportsAndStopsAsTheStepsSay) {
    const OpenCase& c = GetParam();
    tel::SimLineConfig line;
    tel::SimPhoneConfig phone;
    if (c.configure)
        c.configure(line, phone);
    addVoiceModem(line, phone);
    // Probes the modem now. The probe opens the line as well, so otherwise a failure armed for
    // lineOpen would hit the probe and not the open under test.
    deck().GetModemName(0);
    if (c.openFirst)
        deck().OpenModem(0, true, true);
    // Drops what the probe and the first open reported, leaving the errors of the second part
    // alone.
    events.take();
    if (c.inject)
        c.inject();

    deck().OpenModem(0, c.openPhone, true);
    EXPECT_EQ(events.take(), c.errors);
    EXPECT_EQ(deck().ModemID(), c.modemID);
    EXPECT_EQ(sim().openLineCount(0), c.openLines);
    EXPECT_EQ(sim().openPhoneCount(0), c.openPhones);
}

const OpenCase openCases[] = {
    {.name = "VoiceModemWithPhone", .openLines = 1, .openPhones = 1},
    {.name = "WithoutPhone", .openPhone = false, .openLines = 1, .openPhones = 0},
    {.name = "OpenedAgainReopensBoth", .openFirst = true, .openLines = 1, .openPhones = 1},
    {.name = "NotVoice",
     .configure = [](tel::SimLineConfig& l, auto&) { l.mediaModes = tel::LINEMEDIAMODE_DATAMODEM; },
     .errors = {"Error(6,Not a Voice Modem)"},
     .openLines = 0,
     .openPhones = 0},
    {.name = "LineOpenFails",
     .inject = [] { sim().failNext(SimFunction::lineOpen, tel::LINEERR_RESOURCEUNAVAIL); },
     .errors = {"Error(5,Failed to Open Modem)"},
     .modemID = -1,
     .openLines = 0,
     .openPhones = 0},
    {.name = "StatusMessagesRefused",
     .inject =
         [] { sim().failNext(SimFunction::lineSetStatusMessages, tel::LINEERR_INVALLINESTATE); },
     .errors = {"Error(9,Failed to Set Status Messages)"},
     .openLines = 1,
     .openPhones = 1},
    {.name = "PhoneOpenFailsThenHookEventsFail",
     .inject = [] { sim().failNext(SimFunction::phoneOpen, tel::PHONEERR_INUSE); },
     .errors = {"Error(7,Failed to Open Phone)", "Error(15,Hook Switch Not Available)"},
     .openLines = 1,
     .openPhones = 0},
    {.name = "HookEventsWithoutSpeaker",
     .configure =
         [](auto&, tel::SimPhoneConfig& p) { p.hookSwitchDevs = tel::PHONEHOOKSWITCHDEV_HANDSET; },
     .errors = {"Error(15,Hook Switch Not Available)"},
     .openLines = 1,
     .openPhones = 0},
    // A refused close leaves the old device open in the service; the control forgets it.
    {.name = "LineCloseFailsStops",
     .inject = [] { sim().failNext(SimFunction::lineClose, tel::LINEERR_OPERATIONFAILED); },
     .openFirst = true,
     .errors = {"Error(4,Failed to Close Modem)"},
     .openLines = 1,
     .openPhones = 1},
    {.name = "PhoneCloseFailsGoesOn",
     .inject = [] { sim().failNext(SimFunction::phoneClose, tel::PHONEERR_OPERATIONFAILED); },
     .openFirst = true,
     .errors = {"Error(8,Failed to Close Phone)"},
     .openLines = 1,
     .openPhones = 2},
};

INSTANTIATE_TEST_SUITE_P(Steps, OpenModemOutcome, ::testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeckTest, OpenModemBeyondTheTableChangesNothing) {
    addVoiceModem();
    deck().OpenModem(0, false, false);
    // There is one modem, so index 1 is past the end: the call returns before closing anything,
    // and modem 0 stays current with its line open.
    deck().OpenModem(1, true, true);
    EXPECT_EQ(deck().ModemID(), 0);
    EXPECT_EQ(sim().openLineCount(0), 1);
}

TEST_F(DeckTest, OwnershipOfOfferedCallsIsAskedForOnlyWhenWanted) {
    addVoiceModem();
    deck().OpenModem(0, false, false);
    // The last argument is what adds the owner privilege; without it the line is opened to monitor
    // calls.
    deck().OpenModem(0, false, true);
    const auto opens = sim().requestsOf(SimFunction::lineOpen);
    ASSERT_EQ(opens.size(), 3u); // the probe, then the two opens
    EXPECT_EQ(opens[1].value, tel::LINECALLPRIVILEGE_MONITOR);
    EXPECT_EQ(opens[2].value, tel::LINECALLPRIVILEGE_MONITOR | tel::LINECALLPRIVILEGE_OWNER);
}

TEST_F(DeckTest, OpenPhoneReopensOnlyWithALineOpen) {
    addVoiceModem();
    // With no line open this does nothing and raises no error.
    deck().OpenPhone();
    EXPECT_EQ(sim().count(SimFunction::phoneOpen), 0);
    deck().OpenModem(0, false, true);
    deck().OpenPhone();
    EXPECT_EQ(sim().openPhoneCount(0), 1);
    // The open phone is closed before it is opened again, so the service still counts one and sees
    // a single close.
    deck().OpenPhone();
    EXPECT_EQ(sim().openPhoneCount(0), 1);
    EXPECT_EQ(sim().count(SimFunction::phoneClose), 1);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(DeckTest, HookSwitchValuesMapToModesBothWays) {
    // Taken before the modem is added, the count equals the index the new phone will get.
    const std::uint32_t phone = sim().phoneCount();
    addVoiceModem();
    deck().OpenModem(0, true, true);
    // Values 0 to 3 map one to one; 7 and -1 lie outside that range and put the speaker on hook,
    // as 0 does.
    const struct {
        std::int32_t set;
        std::uint32_t mode;
        rDevState read;
    } table[] = {
        {0, tel::PHONEHOOKSWITCHMODE_ONHOOK, rDevState::Off},
        {1, tel::PHONEHOOKSWITCHMODE_MIC, rDevState::Mic},
        {2, tel::PHONEHOOKSWITCHMODE_SPEAKER, rDevState::Speaker},
        {3, tel::PHONEHOOKSWITCHMODE_MICSPEAKER, rDevState::MicSpeaker},
        {7, tel::PHONEHOOKSWITCHMODE_ONHOOK, rDevState::Off},
        {-1, tel::PHONEHOOKSWITCHMODE_ONHOOK, rDevState::Off},
    };
    for (const auto& row : table) {
        // Moves the switch to a different mode first, so that the write under test is a real
        // change: for the row with set 1 it goes on hook, for the others to the microphone.
        // Otherwise a row such as 7 could pass just because the switch was on hook already.
        deck().setSpeakerPhone(tel::PHONEHOOKSWITCHMODE_MIC == row.mode ? 0 : 1);
        settle();
        deck().setSpeakerPhone(row.set);
        // The write is completed later, so the mode is read back only after queued work has run.
        settle();
        EXPECT_EQ(sim().hookSwitchMode(phone, tel::PHONEHOOKSWITCHDEV_SPEAKER), row.mode)
            << "set " << row.set;
        EXPECT_EQ(deck().SpeakerPhone(), row.read) << "set " << row.set;
    }
    // The handset: 7 puts it on hook, and on hook reads Off.
    deck().setLocalPhone(7);
    settle();
    EXPECT_EQ(sim().hookSwitchMode(phone, tel::PHONEHOOKSWITCHDEV_HANDSET),
              tel::PHONEHOOKSWITCHMODE_ONHOOK);
    EXPECT_EQ(deck().LocalPhone(), rDevState::Off);
    EXPECT_TRUE(events.errors().isEmpty()) << events.log.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DeckTest, PhoneReadsAndWritesWithoutAPhoneRaiseTheirErrors) {
    addVoiceModem();
    // The phone is left closed on purpose. Reads then return Off or 0 and raise an error as well,
    // so a caller cannot tell a real 0 from a failure by the value alone.
    deck().OpenModem(0, false, true);
    EXPECT_EQ(deck().LocalPhone(), rDevState::Off);
    EXPECT_EQ(deck().SpeakerPhone(), rDevState::Off);
    EXPECT_EQ(deck().SpeakerVolume(), 0);
    EXPECT_EQ(deck().MicGain(), 0);
    deck().setLocalPhone(1);
    deck().setSpeakerPhone(1);
    deck().setSpeakerVolume(5);
    deck().setMicGain(5);
    EXPECT_EQ(events.take(), QStringList({
                                 "Error(19,Failed to Get Local Phone Status)",
                                 "Error(18,Failed to Get Speaker Phone Status)",
                                 "Error(23,Failed to Get Speaker Volume)",
                                 "Error(21,Failed to Get MicGain)",
                                 "Error(16,Failed to Set LocalPhone State)",
                                 "Error(17,Failed to Set SpeakerPhone State)",
                                 "Error(22,Failed to Set Speaker Volume)",
                                 "Error(20,Failed to Set MicGain)",
                             }));
}

TEST_F(DeckTest, VolumeAndGainPassUnchanged) {
    const std::uint32_t phone = sim().phoneCount();
    addVoiceModem();
    deck().OpenModem(0, true, true);
    // Two different values, so a mix-up of volume and gain would show; neither is scaled on the
    // way in or out.
    deck().setSpeakerVolume(12345);
    deck().setMicGain(54321);
    settle();
    EXPECT_EQ(sim().volume(phone), 12345u);
    EXPECT_EQ(sim().gain(phone), 54321u);
    EXPECT_EQ(deck().SpeakerVolume(), 12345);
    EXPECT_EQ(deck().MicGain(), 54321);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(DeckTest, HandsetHookChangesArriveAsEvents) {
    const std::uint32_t phone = sim().phoneCount();
    addVoiceModem();
    deck().OpenModem(0, true, true);
    // Off hook arrives as False and on hook as True, so the argument tells whether the handset
    // rests. Both changes are made before settle(), which has to deliver them in the order they
    // happened and not just the last state.
    sim().setHook(phone, tel::PHONEHOOKSWITCHDEV_HANDSET, tel::PHONEHOOKSWITCHMODE_MICSPEAKER);
    sim().setHook(phone, tel::PHONEHOOKSWITCHDEV_HANDSET, tel::PHONEHOOKSWITCHMODE_ONHOOK);
    EXPECT_TRUE(events.log.isEmpty()) << "never inside the call that caused them";
    settle();
    EXPECT_EQ(events.take(), QStringList({"HookSwich(False)", "HookSwich(True)"}));
}

} // namespace
} // namespace voicemodem::test
