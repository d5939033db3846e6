/*
 * Checks how the control turns telephony messages into flags, requests to the line and events for
 * the host. The table tests call LINECALLBACK directly with a made-up call, so that each state
 * meets exactly the flags its case sets; later tests run whole calls through the sim's offer,
 * ring, digit and hang-up functions. Requests and flags change inside the callback and can be
 * checked at once. Events are delivered on a later turn, so the tests call settle before they read
 * them, and take to discard those of an earlier step.
 */
#include "DeckFixture.h"

#include "voicemodem/TelephonyCallbacks.h"

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

// The sim never offered this call, so it counts the requests made on it but cannot carry all of
// them out.
constexpr std::uint32_t FakeCall = 0x7777;

// All flags start as false, so a case names only those that are set. The stream operator makes a
// failed comparison print the three by name.
struct Flags {
    bool connected = false, ours = false, placing = false;
    bool operator==(const Flags&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Flags& f) {
        return os << "connected " << f.connected << " ours " << f.ours << " placing " << f.placing;
    }
};

// One row of the table: the flags before a state arrives, the requests it must cause, and the
// flags and events after it. What a row leaves out is expected not to happen.
struct StateCase {
    const char* name;
    std::uint32_t callState;
    Flags before;
    bool drops = false;
    bool releases = false;
    bool watchesDigits = false;
    Flags after;
    QStringList events = {};
    // GoogleTest finds this by name and prints the case's name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class CallStateLogic : public DeckTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        addVoiceModem();
        deck().OpenModem(0, false, true);
        // Opening the modem made requests of its own; clearing them lets each case count from
        // zero.
        sim().clearRequests();
    }
    void callState(std::uint32_t callState) {
        // The new state travels as the first of the message's three parameters, after the message
        // and the instance.
        state.callbacks->LINECALLBACK(FakeCall, tel::LINE_CALLSTATE, 0, callState, 0, 0);
    }
    Flags flags() const { return {state.CallConnected, state.CallOurs, state.CallPlacing}; }
};

TEST_P(CallStateLogic, StateAndFlagsDecideWhatIsDone) {
    const StateCase& c = GetParam();
    // The flags are written straight into the state, so a case can start from combinations that
    // are hard to reach through calls.
    state.CallConnected = c.before.connected;
    state.CallOurs = c.before.ours;
    state.CallPlacing = c.before.placing;

    callState(c.callState);
    EXPECT_EQ(sim().count(SimFunction::lineDrop), c.drops ? 1 : 0);
    EXPECT_EQ(sim().count(SimFunction::lineDeallocateCall), c.releases ? 1 : 0);
    EXPECT_EQ(sim().count(SimFunction::lineMonitorDigits), c.watchesDigits ? 1 : 0);
    EXPECT_EQ(flags(), c.after);
    // Any state but idle makes the reported call the current one, even a call not seen before;
    // idle forgets it.
    EXPECT_EQ(state.currentCall, c.callState == tel::LINECALLSTATE_IDLE ? 0u : FakeCall);
    // The requests above are checked before this turn on purpose: dropping, releasing and watching
    // must not wait for the event queue.
    settle();
    EXPECT_EQ(events.take(), c.events);
}

// In these rows a drop needs a call that is ours, and dial tone or busy drops it only once it was
// connected. Ours outlives a disconnect and is cleared by idle, which is also the state that
// reports Disconnected(); the disconnected state itself reports nothing.
const StateCase stateCases[] = {
    {.name = "DialToneOnOurConnectedCallDrops",
     .callState = tel::LINECALLSTATE_DIALTONE,
     .before = {.connected = true, .ours = true},
     .drops = true,
     .after = {.connected = true, .ours = true}},
    {.name = "DialToneOnAForeignCallKeepsIt",
     .callState = tel::LINECALLSTATE_DIALTONE,
     .before = {.connected = true},
     .after = {.connected = true}},
    {.name = "BusyBeforeConnectingKeepsIt",
     .callState = tel::LINECALLSTATE_BUSY,
     .before = {.ours = true, .placing = true},
     .after = {.ours = true, .placing = true}},
    {.name = "BusyOnOurConnectedCallDrops",
     .callState = tel::LINECALLSTATE_BUSY,
     .before = {.connected = true, .ours = true},
     .drops = true,
     .after = {.connected = true, .ours = true}},
    {.name = "OfferingClearsConnectedAndPlacing",
     .callState = tel::LINECALLSTATE_OFFERING,
     .before = {.connected = true, .ours = true, .placing = true},
     .after = {.ours = true},
     .events = {"IncomingCall(0)"}},
    {.name = "ConnectedWatchesDigits",
     .callState = tel::LINECALLSTATE_CONNECTED,
     .before = {.ours = true, .placing = true},
     .watchesDigits = true,
     .after = {.connected = true, .ours = true},
     .events = {"Connected(100,200)"}},
    // The fake call cannot be released: Error 10 comes at once, Disconnected still follows.
    {.name = "IdleReleasesAndClearsAll",
     .callState = tel::LINECALLSTATE_IDLE,
     .before = {.connected = true, .ours = true, .placing = true},
     .releases = true,
     .after = {},
     .events = {"Error(10,Failed To De-Allocate Call)", "Disconnected()"}},
    {.name = "DisconnectedOfOurCallDrops",
     .callState = tel::LINECALLSTATE_DISCONNECTED,
     .before = {.connected = true, .ours = true, .placing = true},
     .drops = true,
     .after = {.ours = true}},
    {.name = "DisconnectedOfAForeignCallOnlyClears",
     .callState = tel::LINECALLSTATE_DISCONNECTED,
     .before = {.connected = true, .placing = true},
     .after = {}},
    {.name = "ProceedingDoesNothing",
     .callState = tel::LINECALLSTATE_PROCEEDING,
     .before = {.ours = true, .placing = true},
     .after = {.ours = true, .placing = true}},
};

// The case names become parts of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CallStateLogic, ::testing::ValuesIn(stateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line may repeat a state; the second message must neither ask for the digit watch again nor
// report a second connect.
TEST_F(CallStateLogic, TheSameStateTwiceIsHandledOnce) {
    callState(tel::LINECALLSTATE_CONNECTED);
    callState(tel::LINECALLSTATE_CONNECTED);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineMonitorDigits), 1);
    EXPECT_EQ(events.take(), QStringList({"Connected(100,200)"}));
}

TEST_F(CallStateLogic, CallInfoWithMoreThanTheCallerIsNotRead) {
    // The caller bit comes together with another one here, and such a mixed message is passed over
    // without reading the call's record.
    state.callbacks->LINECALLBACK(FakeCall, tel::LINE_CALLINFO, 0,
                                  tel::LINECALLINFOSTATE_CALLERID | tel::LINECALLINFOSTATE_CALLEDID,
                                  0, 0);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineGetCallInfo), 0);
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(CallStateLogic, EventsWaitForALaterTurnAndKeepTheirOrder) {
    // An offer and its first ring, a connect and two digits, all before delivery.
    callState(tel::LINECALLSTATE_OFFERING);
    // A ring is a message about the line, not about the call, and carries the ring's number as its
    // last argument.
    state.callbacks->LINECALLBACK(1, tel::LINE_LINEDEVSTATE, 0, tel::LINEDEVSTATE_RINGING, 0, 1);
    callState(tel::LINECALLSTATE_CONNECTED);
    state.callbacks->LINECALLBACK(FakeCall, tel::LINE_MONITORDIGITS, 0, '4', 2, 0);
    state.callbacks->LINECALLBACK(FakeCall, tel::LINE_MONITORDIGITS, 0, '#', 2, 0);
    // Nothing may reach the host from inside the callback, however many messages have come in.
    EXPECT_TRUE(events.log.isEmpty());
    settle();
    EXPECT_EQ(events.take(),
              QStringList({"IncomingCall(0)", "IncomingCall(1)", "Connected(100,200)",
                           "DigitReceived(4)", "DigitReceived(#)"}));
}

// ---- whole calls over the sim's far end ----

TEST_F(DeckTest, IncomingCallFromOfferToDisconnect) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    // The flags 0x2C must come through unchanged, as 44 in the CallerID event.
    ASSERT_TRUE(sim().offerCall(0, QStringLiteral("5551234"), QStringLiteral("Alice"), 0x2C));
    sim().ring(0, 1);
    settle();
    deck().Answer();
    settle();
    sim().sendDigit(0, '1');
    sim().sendDigit(0, '2');
    settle();
    sim().remoteHangup(0);
    settle();
    EXPECT_EQ(events.take(),
              QStringList({"IncomingCall(0)", "CallerID(5551234,Alice,44)", "IncomingCall(1)",
                           "Connected(100,200)", "DigitReceived(1)", "DigitReceived(2)",
                           "Disconnected()"}));
    EXPECT_EQ(state.currentCall, 0u);
    EXPECT_FALSE(state.CallOurs || state.CallConnected || state.CallPlacing);
    EXPECT_EQ(sim().callState(0), 0u) << "the call was released";
}

TEST_F(DeckTest, ConnectedReportsNoWaveDevicesWhenTheFormatIsRefused) {
    tel::SimLineConfig line;
    // Only the output formats are emptied, yet the control is expected to report -1 for both wave
    // devices.
    line.waveOutFormats.clear();
    addVoiceModem(line);
    deck().OpenModem(0, false, true);
    sim().offerCall(0, {}, {});
    settle();
    deck().Answer();
    settle();
    EXPECT_EQ(events.take(), QStringList({"IncomingCall(0)", "Connected(-1,-1)"}));
}

TEST_F(DeckTest, WithoutDigitWatchNoDigitsArrive) {
    tel::SimLineConfig line;
    // With no digit modes on the line the watch is not even requested, and the call still connects
    // without an error.
    line.monitorDigitModes = 0;
    addVoiceModem(line);
    deck().OpenModem(0, false, true);
    sim().offerCall(0, {}, {});
    settle();
    deck().Answer();
    settle();
    sim().sendDigit(0, '5');
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineMonitorDigits), 0);
    EXPECT_EQ(events.take(), QStringList({"IncomingCall(0)", "Connected(100,200)"}));
}

TEST_F(DeckTest, IdleAfterDisconnectOfAForeignCallOnlyDisconnects) {
    addVoiceModem();
    deck().OpenModem(0, false, false); // monitor only: the offered call is not ours
    sim().offerCall(0, {}, {});
    settle();
    sim().remoteHangup(0);
    // Idle is set by hand because the control does not drop a call that is not ours, so nothing
    // else would bring the line there.
    sim().setCallState(0, tel::LINECALLSTATE_IDLE);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineDrop), 0);
    EXPECT_EQ(events.take(), QStringList({"IncomingCall(0)", "Disconnected()"}));
}

// A caller who gives up before the answer, seen once as the call's owner and once as a mere
// monitor, together with what the next dial must run into.
struct HangupBeforeAnswerCase {
    const char* name;
    bool ownIncoming;
    QStringList events = {};     // after the offer
    bool dropped = false;        // the control let the line go idle itself
    QStringList nextErrors = {}; // of the next MakeCall
    friend void PrintTo(const HangupBeforeAnswerCase& c, std::ostream* os) { *os << c.name; }
};

class HangupBeforeAnswer : public DeckTest,
                           public ::testing::WithParamInterface<HangupBeforeAnswerCase> {};

TEST_P(HangupBeforeAnswer, LeavesNoDeadCallBehind) {
    const HangupBeforeAnswerCase& c = GetParam();
    addVoiceModem();
    // The third argument decides whether incoming calls are ours, and with that whether the
    // control may drop them.
    deck().OpenModem(0, false, c.ownIncoming);
    ASSERT_TRUE(sim().offerCall(0, {}, {}));
    sim().ring(0, 1);
    settle();
    events.take();
    ASSERT_TRUE(sim().remoteHangup(0));
    settle();
    EXPECT_EQ(events.take(), c.events);
    EXPECT_EQ(sim().count(SimFunction::lineDrop), c.dropped ? 1 : 0);
    // For an owned call the drop leads to idle and the release, so the sim has no call left and
    // tells 0. A monitored one stays disconnected on the line.
    EXPECT_EQ(sim().callState(0), c.dropped ? 0u : tel::LINECALLSTATE_DISCONNECTED);

    // The next number is dialled, never sent as tones into the dead call.
    deck().MakeCall("", "", "987", false);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineGenerateDigits), 0);
    // Expected in both cases: the dial is attempted even when the line then refuses it as in use.
    EXPECT_EQ(sim().count(SimFunction::lineMakeCall), 1);
    EXPECT_EQ(events.errors(), c.nextErrors);
}

const HangupBeforeAnswerCase hangupCases[] = {
    {.name = "OwnedCallIsDroppedAndReleased",
     .ownIncoming = true,
     .events = {"Disconnected()"},
     .dropped = true},
    // A monitor cannot drop the call; the line stays busy until its owner does.
    {.name = "MonitoredCallWaitsForItsOwner",
     .ownIncoming = false,
     .nextErrors = {"Error(13,Modem In Use)"}},
};

INSTANTIATE_TEST_SUITE_P(Calls, HangupBeforeAnswer, ::testing::ValuesIn(hangupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallStateLogic, OnlyTouchTonesAreDigits) {
    callState(tel::LINECALLSTATE_CONNECTED);
    settle();
    events.take();
    // Touch tones are the digits, A to D, * and #. The list mixes three of them with a small x,
    // the letter E just past the range, a zero, a control character and a code above ASCII.
    for (const std::uint32_t code :
         {std::uint32_t{'5'}, std::uint32_t{'x'}, std::uint32_t{'D'}, std::uint32_t{'E'},
          std::uint32_t{0}, std::uint32_t{'\r'}, std::uint32_t{'*'}, std::uint32_t{0xE9}})
        state.callbacks->LINECALLBACK(FakeCall, tel::LINE_MONITORDIGITS, 0, code,
                                      tel::LINEDIGITMODE_DTMF, 0);
    settle();
    EXPECT_EQ(events.take(),
              QStringList({"DigitReceived(5)", "DigitReceived(D)", "DigitReceived(*)"}));
    // Codes that are no touch tones are dropped quietly, without a message box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(CallStateLogic, AFailedDialReplyLeavesAnotherCallAlone) {
    deck().MakeCall("", "", "987", false);
    // The reply is matched to the dial by this request number; zero means that no dial is pending.
    const std::uint32_t request = state.pendingDialRequest;
    ASSERT_NE(request, 0u);
    // Before the dial's reply, the line reports a different call.
    callState(tel::LINECALLSTATE_OFFERING);
    // The dial fails after another call took its place as the current one. The failure must still
    // be reported, but clearing the current call here would lose the one being offered.
    state.callbacks->LINECALLBACK(0, tel::LINE_REPLY, 0, request,
                                  static_cast<std::uint32_t>(tel::LINEERR_OPERATIONFAILED), 0);
    EXPECT_EQ(state.currentCall, FakeCall);
    settle();
    EXPECT_EQ(events.errors(), QStringList({"Error(12,Failed To Make Call)"}));
}

TEST_F(DeckTest, ALostModemEndsTheCallAndCanBeOpenedAgain) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    sim().offerCall(0, {}, {});
    settle();
    deck().Answer();
    settle();
    events.take();
    // The line vanishes under a connected call: the host hears only that the call ended, and the
    // open line is forgotten so that the same control can open it again.
    sim().loseLine(0);
    settle();
    EXPECT_EQ(events.take(), QStringList({"Disconnected()"}));
    EXPECT_EQ(state.openLine, 0u);
    deck().OpenModem(0, false, true);
    EXPECT_TRUE(events.errors().isEmpty());
    // One rather than two, so the lost opening was not left behind beside the new one.
    EXPECT_EQ(sim().openLineCount(0), 1);
}

// The caller's texts as the line gives them and as the host must see them. When expectFlags is
// false the event carries 0 instead of the 44 given with the call.
struct CallerCase {
    const char* name;
    QString number, nameText;
    bool readFails = false;
    QString expectNumber, expectName;
    bool expectFlags = true;
    friend void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }
};

class CallerIdentity : public DeckTest, public ::testing::WithParamInterface<CallerCase> {};

TEST_P(CallerIdentity, FallsBackAndCleansTheTexts) {
    const CallerCase& c = GetParam();
    addVoiceModem();
    deck().OpenModem(0, false, true);
    sim().offerCall(0, c.number, c.nameText, 0x2C);
    settle();
    // Discards what the offer itself reported, so that only the answer to the change below is
    // compared.
    events.take();
    // The failure is armed only now, because it hits the next read: set before the offer, it could
    // be used up by the offer's own read.
    if (c.readFails)
        sim().failNext(SimFunction::lineGetCallInfo, tel::LINEERR_OPERATIONFAILED);
    sim().callInfoChanged(0, tel::LINECALLINFOSTATE_CALLERID);
    settle();
    EXPECT_EQ(events.take(), QStringList({"CallerID(" + c.expectNumber + "," + c.expectName + "," +
                                          (c.expectFlags ? "44" : "0") + ")"}));
}

// An empty number or name is replaced by a fixed text, while a failed read gives an empty number
// and its own name text. Control characters are taken out, not replaced: 555, CR, LF, 1234 becomes
// 5551234. Both texts are cut at 64 characters, so 70 nines become 64 and 200 letters become 64,
// while 50 stay as they are.
const CallerCase callerCases[] = {
    {.name = "NumberAndName",
     .number = "5551234",
     .nameText = "Alice",
     .expectNumber = "5551234",
     .expectName = "Alice"},
    {.name = "NameOnly",
     .number = "",
     .nameText = "Alice",
     .expectNumber = "Caller Unknown",
     .expectName = "Alice"},
    {.name = "NumberOnly",
     .number = "5551234",
     .nameText = "",
     .expectNumber = "5551234",
     .expectName = "Name Unknown"},
    {.name = "Nothing",
     .number = "",
     .nameText = "",
     .expectNumber = "Caller Unknown",
     .expectName = "Name Unknown"},
    {.name = "ReadFails",
     .number = "5551234",
     .nameText = "Alice",
     .readFails = true,
     .expectNumber = "",
     .expectName = "No CallerID",
     .expectFlags = false},
    {.name = "ControlCharactersRemoved",
     .number = "555\r\n1234",
     .nameText = "Al\x07ice\t",
     .expectNumber = "5551234",
     .expectName = "Alice"},
    {.name = "LongNumberCut",
     .number = QString(70, QLatin1Char('9')),
     .nameText = QString(50, QLatin1Char('N')),
     .expectNumber = QString(64, QLatin1Char('9')),
     .expectName = QString(50, QLatin1Char('N'))},
    // More than the record's text space: the record is grown and read again.
    {.name = "NameLongerThanTheRecord",
     .number = "5551234",
     .nameText = QString(200, QLatin1Char('N')),
     .expectNumber = "5551234",
     .expectName = QString(64, QLatin1Char('N'))},
};

INSTANTIATE_TEST_SUITE_P(Fallbacks, CallerIdentity, ::testing::ValuesIn(callerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace voicemodem::test
