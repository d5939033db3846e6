/*
 * Checks how a LineDeck begins and ends, above all when it is released at awkward moments. The
 * decks work on a TelephonyState that outlives them, so a new deck must clear what it finds there
 * and a released one must detach its callbacks. Several tests release the deck from inside its own
 * event, or attach a second deck to the same state. Failures are armed with failNext after the
 * modem is open, so that they hit the closing steps.
 */
#include "DeckFixture.h"

#include "voicemodem/TelephonyCallbacks.h"

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

TEST_F(DeckTest, AFreshControlHasNoModemAndNoCall) {
    addVoiceModem();
    // Leftovers of an earlier control, set before deck() builds the new one. Construction has to
    // clear them all.
    state.ModemID = 3;
    state.currentCall = 42;
    state.CallOurs = state.CallConnected = state.CallPlacing = true;
    deck();
    EXPECT_EQ(deck().ModemID(), -1);
    EXPECT_EQ(deck().NumberOfModems(), 1);
    EXPECT_EQ(state.currentCall, 0u);
    EXPECT_FALSE(state.CallOurs || state.CallConnected || state.CallPlacing);
    const auto inits = sim().requestsOf(SimFunction::lineInitialize);
    // Initialisation happens once, at construction; the later deck() calls return the same object.
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].text, QStringLiteral("RUVEZARUZ OUT"));
    EXPECT_EQ(sim().requestsOf(SimFunction::phoneInitialize).at(0).text,
              QStringLiteral("RUVEZARUZ PHONE"));
}

TEST_F(DeckTest, TerminationAfterAFailedLineCloseStillReleasesTheRest) {
    addVoiceModem();
    deck().OpenModem(0, true, true);
    // release() runs the destructor, which makes the failing close. The error must not cut the
    // teardown short: the phone is still closed and both services are shut down.
    sim().failNext(SimFunction::lineClose, tel::LINEERR_OPERATIONFAILED);
    release();
    EXPECT_EQ(events.take(), QStringList({"Error(4,Failed to Close Modem)"}));
    EXPECT_EQ(sim().openPhoneCount(0), 0);
    EXPECT_EQ(sim().count(SimFunction::lineShutdown), 1);
    EXPECT_EQ(sim().count(SimFunction::phoneShutdown), 1);
    // Both pointers must be cleared, or a late callback would reach a destroyed deck.
    EXPECT_EQ(state.callbackForm, nullptr);
    EXPECT_EQ(state.callbacks, nullptr);

    // Nothing reaches the released control.
    sim().offerCall(0, QStringLiteral("1"), QStringLiteral("A"));
    settle();
    EXPECT_TRUE(events.log.isEmpty());
}

TEST_F(DeckTest, TerminationReportsAFailedPhoneCloseAndShutsDown) {
    addVoiceModem();
    deck().OpenModem(0, true, true);
    sim().failNext(SimFunction::phoneClose, tel::PHONEERR_OPERATIONFAILED);
    // The two failures are reported differently: the phone close raises an event, while the line
    // shutdown shows a message box.
    sim().failNext(SimFunction::lineShutdown, tel::LINEERR_OPERATIONFAILED);
    release();
    EXPECT_EQ(events.take(), QStringList({"Error(8,Failed to Close Phone)"}));
    EXPECT_EQ(sim().openLineCount(0), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0],
              std::make_pair(QStringLiteral("Tapi Voice"),
                             QStringLiteral("Tapi LINE DEVICE has not Closed Correctly")));
}

TEST_F(DeckTest, TheHostMayReleaseTheControlFromAnEventHandler) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    sim().offerCall(0, {}, {});
    sim().ring(0, 1);
    // Installed while the call and the ring are still pending. The first event destroys the deck,
    // and what was still waiting must be dropped rather than delivered.
    events.onEvent = [this](const QString&) { release(); };
    settle();
    EXPECT_EQ(events.take(), QStringList({"IncomingCall(0)"})) << "the rest went with it";
}

TEST_F(DeckTest, ReleaseInsideTheImmediateErrorOfAnIdleCall) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    // The handler runs inside LINECALLBACK, so the deck disappears while that function is still on
    // the stack. After the event it must not touch the deck again.
    events.onEvent = [this](const QString&) { release(); };
    // A call the service does not know cannot be released: Error 10 comes at once.
    state.callbacks->LINECALLBACK(0x7777, tel::LINE_CALLSTATE, 0, tel::LINECALLSTATE_IDLE, 0, 0);
    settle();
    EXPECT_EQ(events.take(), QStringList({"Error(10,Failed To De-Allocate Call)"}));
}

TEST_F(DeckTest, ReplacingTheControlInsideTheImmediateErrorOfAnIdleCall) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    RecordingEvents newerEvents;
    std::unique_ptr<LineDeck> newer;
    // The handler captures locals by reference. That holds because deck_ is empty once it has run,
    // so TearDown raises no event through it.
    events.onEvent = [&](const QString&) {
        // The old deck is released before the new one is built, so its teardown cannot undo what
        // the new one sets up in the shared state.
        release();
        newer = std::make_unique<LineDeck>(state, runtime, dialogs, newerEvents);
    };
    state.callbacks->LINECALLBACK(0x7777, tel::LINE_CALLSTATE, 0, tel::LINECALLSTATE_IDLE, 0, 0);
    settle();
    EXPECT_EQ(events.take(), QStringList({"Error(10,Failed To De-Allocate Call)"}));
    // The released control's Disconnected goes nowhere, the new control's flags stay clear.
    EXPECT_TRUE(newerEvents.log.isEmpty()) << newerEvents.log.join(u' ').toStdString();
    newer.reset();
}

TEST_F(DeckTest, ReleasingAnOlderInstanceLeavesTheNewerOneWorking) {
    addVoiceModem();
    deck();
    RecordingEvents newerEvents;
    // Both decks are alive on the same state from here, and the newer one opens the devices.
    auto newer = std::make_unique<LineDeck>(state, runtime, dialogs, newerEvents);
    newer->OpenModem(0, true, true);
    release();
    // The older deck's destructor must leave the line and phone alone, as they now belong to the
    // newer one.
    EXPECT_EQ(sim().openLineCount(0), 1);
    EXPECT_EQ(sim().openPhoneCount(0), 1);
    sim().offerCall(0, {}, {});
    settle();
    EXPECT_EQ(newerEvents.take(), QStringList({"IncomingCall(0)"}));
    EXPECT_TRUE(events.log.isEmpty());
    newer.reset();
    EXPECT_EQ(sim().openLineCount(0), 0);
}

TEST_F(DeckTest, AboutShowsAFreshBoxEachTime) {
    deck().About();
    deck().About();
    ASSERT_EQ(dialogs.abouts.size(), 2u);
    EXPECT_TRUE(dialogs.abouts[0].version.endsWith(QStringLiteral("Ocx V 1.2.0")))
        << dialogs.abouts[0].version.toStdString();
    EXPECT_EQ(dialogs.abouts[0].version, QStringLiteral("Line Deck Ocx V 1.2.0"));
    EXPECT_EQ(dialogs.abouts[1].version, dialogs.abouts[0].version);
    EXPECT_FALSE(dialogs.abouts[0].legal.isEmpty());
}

TEST_F(DeckTest, AnUnexpectedErrorInACallbackShowsItsBoxAndSkipsTheMessage) {
    addVoiceModem();
    deck().OpenModem(0, false, true);
    // 0x1234 is passed where a digit is expected. The resulting error has to be caught inside the
    // callback: it becomes one box, and no DigitReceived is raised.
    state.callbacks->LINECALLBACK(1, tel::LINE_MONITORDIGITS, 0, 0x1234, 0, 0);
    settle();
    EXPECT_TRUE(events.log.isEmpty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, QStringLiteral("Line Deck OCX"));
    EXPECT_TRUE(dialogs.boxes[0].second.startsWith(
        QStringLiteral("Unexpected Error in LINECALLBACK, Please Email ")));
}

} // namespace
} // namespace voicemodem::test
