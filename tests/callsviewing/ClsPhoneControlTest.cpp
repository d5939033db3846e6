#include "callsviewing/ClsPhoneControl.h"

#include "PhoneFakes.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <functional>
#include <gtest/gtest.h>

namespace callsviewing::test {
namespace {

using C = ClsPhoneControl;

class RecordingEvents : public CallEvents {
public:
    void KeyPress(const QString& s) override {
        keys << s;
        if (onKey)
            onKey(s);
    }
    void Logging(const QString& s) override { logged << s; }
    void ShowMess(const QString& s) override { shown << s; }
    void Counter(std::int16_t current, std::int16_t end) override {
        counter = QStringLiteral("%1/%2").arg(current).arg(end);
    }
    QStringList keys, logged, shown;
    QString counter;
    // The main window's answer to a menu digit.
    std::function<void(const QString&)> onKey;
};

class PhoneControlTest : public testing::Test {
protected:
    // The body runs after all members are built, so events already exists here although it is
    // declared after phone. A test may override the number and the access code.
    PhoneControlTest() {
        phone.setEvents(&events);
        phone.setPhoneNum(QStringLiteral("555 0100"));
        phone.setPPassword(QStringLiteral("6091"));
    }

    // The pointer is read afresh on each use, because the controller builds a new modem form after
    // a call.
    VoiceModemEvents& modem() { return *modemRecord.events; }
    FakeSpeech& voice() { return *FakeSpeech::current; }
    // Seconds pass on the controller's one-second timer.
    void seconds(int n) { runtime.advance(n * 1000); }
    // Only exact matches count, so a purge, which is recorded as an utterance with empty text,
    // does not add to the number of a message.
    int spokenCount(const QString& text) const {
        int n = 0;
        for (const auto& s : speechRecord.spoken)
            n += s.text == text;
        return n;
    }
    // The record is not cleared between calls, so a test that makes several calls must compare
    // with a count taken earlier.
    int hangups() const { return static_cast<int>(modemRecord.calls.count("Hangup")); }

    // The runtime and the records stand before phone because its factories refer to them. Members
    // are destroyed in reverse order, so these outlive the controller.
    platform::runtime::FakeRuntime runtime;
    ModemFormRecord modemRecord;
    SpeechRecord speechRecord;
    std::vector<std::int32_t> openedWaveOuts;
    ClsPhoneControl phone{PhoneControlServices{
        runtime, [this] { return std::make_unique<FakeModemForm>(modemRecord); },
        [this] { return std::make_unique<FakeSpeech>(speechRecord, runtime); },
        [this](std::int32_t id) -> std::unique_ptr<platform::audio::PcmSink> {
            // Just the requested output device is noted; no sink is handed back.
            openedWaveOuts.push_back(id);
            return nullptr;
        }}};
    RecordingEvents events;
};

TEST_F(PhoneControlTest, VoiceMessageIsSpokenRepeatVoiceTimeTimesThenHungUp) {
    // The value is the total number of times spoken, not the number of extra repeats: 3 gives
    // three utterances, while 0 still gives one.
    const struct {
        std::int16_t repeat;
        int spoken;
    } rows[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.repeat);
        phone.setRepeatVoiceTime(row.repeat);
        ASSERT_TRUE(phone.Make_callnow(true));
        // The message is supplied after dialling has started and is spoken once the line is
        // connected.
        phone.setVoiceMessage(QStringLiteral("Motion at the door"));
        EXPECT_EQ(phone.Callstatus(), C::CallVoice);
        EXPECT_EQ(events.logged.last(), "Dialing : 555 0100");
        // Two different ids show which argument matters: the output device opened must be the
        // first, 3, and not 4.
        modem().PhoneConnected(3, 4);
        EXPECT_EQ(openedWaveOuts.back(), 3);
        const int before = hangups();
        for (int i = 0; i < row.spoken; ++i) {
            // The line has to stay up until the last utterance ends. With a repeat of 3, the first
            // two finishes must not hang up.
            EXPECT_EQ(hangups(), before);
            voice().finish();
        }
        EXPECT_EQ(spokenCount("Motion at the door"), row.spoken);
        EXPECT_EQ(hangups(), before + 1);
        modem().Disconnected();
        EXPECT_EQ(events.logged.last(), "Disconnected..");
        EXPECT_EQ(phone.Callstatus(), C::CallReinit);
        // The modem is set up again during these three seconds. The next row needs the idle state,
        // because a dial during a call is refused.
        seconds(3);
        EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
        // spokenCount searches the whole list, so without this the next row would also count the
        // utterances of this one.
        speechRecord.spoken.clear();
    }
    EXPECT_EQ(speechRecord.volume, 99);
    EXPECT_EQ(speechRecord.rate, 2);
}

TEST_F(PhoneControlTest, ALongMessageIsDroppedAt121Seconds) {
    phone.setRepeatVoiceTime(1000);
    ASSERT_TRUE(phone.Make_callnow(true));
    phone.setVoiceMessage(QStringLiteral("message"));
    modem().PhoneConnected(1, 1);
    voice().finish(); // repetitions run with the speaking flag clear
    // The limit holds however many of the 1000 repetitions remain: the line is still up at 120
    // seconds and dropped at 121.
    seconds(120);
    EXPECT_EQ(hangups(), 0);
    seconds(1);
    EXPECT_EQ(hangups(), 1) << "dropped at once while repeating";
    EXPECT_EQ(phone.Callstatus(), C::CallClosing);
}

TEST_F(PhoneControlTest, AFirstUtteranceStillPlayingAt121SecondsIsPurgedThenHungUp) {
    phone.setRepeatVoiceTime(3);
    ASSERT_TRUE(phone.Make_callnow(true));
    phone.setVoiceMessage(QStringLiteral("a very long message"));
    modem().PhoneConnected(1, 1);
    seconds(120);
    // No finish() has been raised, so the first utterance is still playing when the limit is
    // reached.
    ASSERT_EQ(speechRecord.spoken.size(), 1u);
    seconds(1);
    // The empty second utterance cuts off the first, and the hang-up follows within the same
    // second.
    ASSERT_EQ(speechRecord.spoken.size(), 2u);
    EXPECT_TRUE(speechRecord.spoken.back().text.isEmpty()) << "purged first";
    EXPECT_EQ(hangups(), 1) << "hung up at the end of the purged stream";
}

TEST_F(PhoneControlTest, PagerCodeGoesOutAsTonesAfterThePauseAndTheCallClosesElevenSecondsLater) {
    // False starts a pager call: a code is sent as tones and nothing is spoken.
    ASSERT_TRUE(phone.Make_callnow(false));
    phone.setPauseTime(5);
    phone.setPagerCode(QStringLiteral("1234#"));
    EXPECT_EQ(phone.Callstatus(), C::CallPager);
    modem().PhoneConnected(1, 1);
    // With a pause of 5 the code is still held back at second 5 and goes out at second 6. The
    // hang-up comes 11 seconds after that, not 10.
    seconds(5);
    EXPECT_FALSE(modemRecord.calls.contains("MakeCall 1234#"));
    seconds(1);
    // The tones leave through the same MakeCall command as the number, so the code shows up as a
    // second dial in the record.
    EXPECT_TRUE(modemRecord.calls.contains("MakeCall 1234#"));
    EXPECT_EQ(phone.Callstatus(), C::CallAccepted);
    seconds(10);
    EXPECT_EQ(hangups(), 0);
    seconds(1);
    EXPECT_EQ(hangups(), 1);
    EXPECT_TRUE(speechRecord.spoken.empty());
}

TEST_F(PhoneControlTest, AnUnansweredPagerCallIsClosedWithoutDiallingTheCode) {
    ASSERT_TRUE(phone.Make_callnow(false));
    phone.setPagerCode(QStringLiteral("1234"));
    // PhoneConnected is never raised, so the pause before the code does not begin and the call is
    // given up instead.
    seconds(91);
    EXPECT_EQ(modemRecord.calls.filter("MakeCall").size(), 1) << "only the number was dialled";
    EXPECT_EQ(hangups(), 1);
    EXPECT_EQ(phone.Callstatus(), C::CallClosing);
}

TEST_F(PhoneControlTest, MakeCallnowRefusals) {
    phone.setPhoneNum(QString());
    EXPECT_FALSE(phone.Make_callnow(true));
    phone.setPhoneNum(QStringLiteral("555;ATH"));
    EXPECT_FALSE(phone.Make_callnow(true));
    EXPECT_TRUE(modemRecord.calls.filter("MakeCall").isEmpty()) << "never reaches the modem";

    // Plus, space, brackets, hyphen, comma, # and * are accepted in a number. The successful dial
    // at the end uses this same number, so the two failures before it come from the modem.
    phone.setPhoneNum(QStringLiteral("+1 (555) 010-0,#*"));
    modemRecord.makeCallResult = NoModemOpenText;
    EXPECT_FALSE(phone.Make_callnow(true)) << "no modem open is a failed dial";
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);

    modemRecord.makeCallResult = QString();
    // The dial now returns no error text, but the error raised during it must be enough to make it
    // fail.
    modemRecord.raiseErrorOnMakeCall = true;
    EXPECT_FALSE(phone.Make_callnow(true));
    EXPECT_EQ(events.logged.last(), "in use, device is not available");
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
    // An unanswered call is closed within 91 seconds, so 100 seconds would bring out a timer left
    // running by the failed dial.
    seconds(100);
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle)
        << "no time-out left running";

    modemRecord.raiseErrorOnMakeCall = false;
    ASSERT_TRUE(phone.Make_callnow(true));
    EXPECT_FALSE(phone.Make_callnow(true)) << "a call is in progress";
}

// An incoming call answered at the third ring; the digits typed, then what the caller meets.
struct CodeRow {
    const char* name;
    QString password;
    QStringList digits;
    bool accepted;
    int wrong;
};

TEST_F(PhoneControlTest, IncomingCallAccessCodeTable) {
    const CodeRow rows[] = {
        {.name = "four digits and #",
         .password = "6091",
         .digits = {"6", "0", "9", "1", "#"},
         .accepted = true,
         .wrong = 0},
        {.name = "five digits without #",
         .password = "60912",
         .digits = {"6", "0", "9", "1", "2"},
         .accepted = true,
         .wrong = 0},
        {.name = "letters ignore case",
         .password = "12ab",
         .digits = {"1", "2", "A", "B", "#"},
         .accepted = true,
         .wrong = 0},
        {.name = "wrong five digits count once",
         .password = "6091",
         .digits = {"1", "2", "3", "4", "5"},
         .accepted = false,
         .wrong = 1},
        {.name = "empty code admits nobody",
         .password = "",
         .digits = {"#"},
         .accepted = false,
         .wrong = 1},
    };
    for (const CodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        phone.setPPassword(row.password);
        phone.InitModem(2, true);
        modem().IncomingCall(0);
        modem().IncomingCall(1);
        modem().IncomingCall(2);
        EXPECT_EQ(events.shown.last(), "The Phone Has Ring 2 times.");
        modem().IncomingCall(3);
        EXPECT_EQ(phone.Callstatus(), C::CallPassword);
        modem().PhoneConnected(1, 1);
        EXPECT_EQ(speechRecord.spoken.back().text, "Please Enter Password");
        for (const QString& d : row.digits)
            modem().DigitReceived(d);
        runtime.pumpEvents();
        EXPECT_EQ(phone.Callstatus(), row.accepted ? C::CallAccepted : C::CallPassword);
        EXPECT_EQ(speechRecord.spoken.back().text,
                  row.accepted ? "Accept password" : "Incorrect password, please reenter again");
        for (const QString& line : events.logged + events.shown) {
            for (const QString& d : row.digits) {
                if (d != "#") {
                    EXPECT_FALSE(line.contains("Received : " + d)) << "the code stays private";
                }
            }
        }
        EXPECT_TRUE(events.keys.isEmpty());
        modem().Disconnected();
        seconds(3);
        events = RecordingEvents();
    }
}

TEST_F(PhoneControlTest, ThirdWrongCodeHangsUpAndLaterDigitsAreIgnored) {
    phone.InitModem(0, true);
    // A first event that already carries ring number 3 is answered; the earlier rings need not
    // have been seen.
    modem().IncomingCall(3);
    modem().PhoneConnected(1, 1);
    // Each pass enters 111#, which is wrong, and the third refusal hangs up.
    for (int attempt = 0; attempt < 3; ++attempt)
        for (const char* d : {"1", "1", "1", "#"})
            modem().DigitReceived(d);
    EXPECT_EQ(hangups(), 1);
    // The correct code typed after the hang-up must neither open the menu nor cause a second
    // hang-up.
    for (const char* d : {"6", "0", "9", "1", "#"})
        modem().DigitReceived(d);
    EXPECT_EQ(phone.Callstatus(), C::CallPassword);
    EXPECT_EQ(hangups(), 1);
}

TEST_F(PhoneControlTest, DigitsOfAnEarlierCallDoNotPrefixTheNextCallersCode) {
    phone.InitModem(0, true);
    modem().IncomingCall(3);
    // The caller drops out after two digits. If they were kept, the next caller's 6091# would be
    // judged as 60609 at its third key and refused.
    modem().DigitReceived("6");
    modem().DigitReceived("0");
    modem().Disconnected();
    seconds(3);
    modem().IncomingCall(3);
    for (const char* d : {"6", "0", "9", "1", "#"})
        modem().DigitReceived(d);
    EXPECT_EQ(phone.Callstatus(), C::CallAccepted);
}

TEST_F(PhoneControlTest, TheAccessWindowRunsFromTheAnswer) {
    phone.InitModem(0, true);
    modem().IncomingCall(3);
    seconds(10);
    modem().PhoneConnected(1, 1);
    // Nobody types a code, so the call moves to CallClosing by itself, and a digit that comes
    // later must not reach the menu.
    seconds(31);
    EXPECT_EQ(phone.Callstatus(), C::CallClosing);
    modem().DigitReceived("6");
    EXPECT_TRUE(events.keys.isEmpty()) << "no menu after the window closed";
}

TEST_F(PhoneControlTest, MenuDigitsReachTheMainWindowOnlyWhenAllowed) {
    // Without the answer box, the call rings on unanswered.
    modem().IncomingCall(5);
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
    EXPECT_TRUE(modemRecord.calls.filter("Answer").isEmpty());
    modem().DigitReceived("1");
    EXPECT_TRUE(events.shown.filter("Digit").isEmpty()) << "ignored when idle";

    ASSERT_TRUE(phone.Make_callnow(true));
    modem().PhoneConnected(1, 1);
    // A call we dialled asks for no access code, so the first digit goes straight to the menu.
    modem().DigitReceived("2");
    EXPECT_EQ(events.keys, QStringList{"2"});
    EXPECT_EQ(events.shown.last(), "Digit Received : 2");
    EXPECT_EQ(phone.Callstatus(), C::CallCommand);
    phone.SpeechNow(1, QStringLiteral("disable phone call"));
    runtime.pumpEvents();
    voice().finish();
    // The wait for the next digit is measured from the end of the spoken reply: 10 seconds keep
    // the menu open and the 11th closes it.
    seconds(10);
    EXPECT_EQ(phone.Callstatus(), C::CallCommand);
    seconds(1);
    EXPECT_EQ(phone.Callstatus(), C::CallClosing) << "the digit window closed";

    modem().Disconnected();
    EXPECT_EQ(phone.Callstatus(), C::CallReinit);
    modem().DigitReceived("3");
    EXPECT_EQ(events.keys, QStringList{"2"}) << "digits after the call are ignored";
}

TEST_F(PhoneControlTest, HashSaysGoodByeAndOnlyTheEndOfGoodByeHangsUp) {
    events.onKey = [&](const QString& key) {
        if (key == "#") {
            phone.setCallstatus(C::CallClosing);
            phone.SpeechNow(1, QStringLiteral("GoodBye"));
        } else {
            phone.SpeechNow(1, QStringLiteral("enable alarm sound"));
        }
    };
    phone.InitModem(0, true);
    modem().IncomingCall(3);
    modem().PhoneConnected(1, 1);
    for (const char* d : {"6", "0", "9", "1", "#"})
        modem().DigitReceived(d);
    ASSERT_EQ(phone.Callstatus(), C::CallAccepted);
    runtime.pumpEvents();
    voice().finish();

    modem().DigitReceived("1");
    runtime.pumpEvents(); // the digit's purge ends
    EXPECT_FALSE(phone.isDonePlay()) << "the answer is still being spoken";
    voice().finish();
    EXPECT_TRUE(phone.isDonePlay());

    modem().DigitReceived("#");
    runtime.pumpEvents();
    EXPECT_EQ(spokenCount(QStringLiteral("GoodBye")), 1);
    EXPECT_EQ(hangups(), 0) << "the purge's end must not cut GoodBye off";
    EXPECT_EQ(phone.Callstatus(), C::CallClosing);
    voice().finish();
    EXPECT_EQ(hangups(), 1);
}

TEST_F(PhoneControlTest, FarEndHangUpThenTheModemIsRebuiltWithTheStoredChoice) {
    phone.InitModem(2, true);
    phone.setRepeatVoiceTime(3);
    ASSERT_TRUE(phone.Make_callnow(true));
    modem().PhoneConnected(1, 1);
    modem().Disconnected();
    // The line dropped before the message was finished, so the text differs from the
    // "Disconnected.." of a completed call.
    EXPECT_EQ(events.logged.last(), "Phone Busy Disconnected");
    EXPECT_EQ(phone.Callstatus(), C::CallReinit);
    EXPECT_TRUE(speechRecord.spoken.back().text.isEmpty()) << "speech purged";
    const int forms = modemRecord.formsCreated;
    // The new form appears on the third second, not the second.
    seconds(2);
    EXPECT_EQ(modemRecord.formsCreated, forms);
    seconds(1);
    EXPECT_EQ(modemRecord.formsCreated, forms + 1);
    // The last two commands fix the order: KillMySelf goes out before the new form gets InitModem
    // with the stored values 2 and true.
    EXPECT_EQ(modemRecord.calls.mid(modemRecord.calls.size() - 2),
              (QStringList{"KillMySelf", "InitModem 2 1"}));
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
    // The display stops at 2 of 2 because the callback comes on the tick after the last counted
    // one.
    EXPECT_EQ(events.counter, "2/2");
}

TEST_F(PhoneControlTest, AClosingCallWithoutDisconnectFindsItsWayBackToIdle) {
    ASSERT_TRUE(phone.Make_callnow(true));
    modem().PhoneConnected(1, 1);
    modem().Error(12, QStringLiteral("Failed To Make Call"));
    phone.setCallstatus(C::CallClosing); // the menu's "#"
    phone.SpeechNow(1, QStringLiteral("GoodBye"));
    runtime.pumpEvents();
    voice().finish();
    EXPECT_GE(hangups(), 1) << "a stored error never blocks our own hang-up";
    // The modem never reports Disconnected here, so only the closing guard can move the call on to
    // CallReinit.
    seconds(C::ClosingGuardSeconds + 1);
    EXPECT_EQ(phone.Callstatus(), C::CallReinit);
    seconds(3);
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
    EXPECT_TRUE(phone.Make_callnow(true));
}

TEST_F(PhoneControlTest, ADialThatFailsAfterMakeCallReturnedEndsTheAttemptAtOnce) {
    const struct {
        std::int32_t error;
        bool voice;
        bool ended;
    } rows[] = {
        // No country code: nothing dialled.
        {.error = 11, .voice = true, .ended = true},
        // The dial was refused.
        {.error = 12, .voice = false, .ended = true},
        // The modem is in use.
        {.error = 13, .voice = true, .ended = true},
        // A failed translation still dials the number as it stands.
        {.error = 14, .voice = true, .ended = false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        ASSERT_TRUE(phone.Make_callnow(row.voice));
        modem().Error(row.error, QStringLiteral("Failed"));
        EXPECT_EQ(phone.Callstatus() == engine::CallControllerLink::CallIdle, row.ended);
        if (row.ended) {
            EXPECT_TRUE(phone.Make_callnow(true)) << "the next alarm can call";
        }
        // Whatever runs ends before the next row.
        modem().Disconnected();
        seconds(3);
        ASSERT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
    }
    ASSERT_TRUE(phone.Make_callnow(true));
    modem().PhoneConnected(1, 1);
    modem().Error(12, QStringLiteral("Failed To Transfer Call"));
    EXPECT_EQ(phone.Callstatus(), C::CallVoice) << "a connected call goes on";
}

TEST_F(PhoneControlTest, EndOfStreamWhileIdleStartsNothing) {
    phone.SpeechNow(1, QStringLiteral("hello"));
    // End of stream normally drives a call forward by repeating or hanging up. With no call, it
    // must leave no timer that changes the state later.
    voice().finish();
    seconds(30);
    EXPECT_EQ(phone.Callstatus(), engine::CallControllerLink::CallIdle);
}

TEST_F(PhoneControlTest, CallerIdTexts) {
    // Number and name are the same in each row, so only the flags select the text. In the fourth
    // row the name is replaced by the Unknown text although 4 is set.
    const struct {
        std::int32_t flags;
        const char* logged;
    } rows[] = {
        {0, "Call from :  , N/A"},
        {4 | 8, "Call from : Ann , 5550100"},
        {1 | 16, "Call from : Blocked Caller ID , 5550100"},
        {2 | 4 | 32, "Call from : Unknown Caller ID , N/A"},
        {64 | 8, "Call from : UNAVAILABLE Caller ID , 5550100"},
    };
    for (const auto& row : rows) {
        modem().CallerID(QStringLiteral("5550100"), QStringLiteral("Ann"), row.flags);
        EXPECT_EQ(events.logged.last(), row.logged);
    }
}

TEST(FrmTimer, CountsThenCallsBackOnTheFollowingTick) {
    platform::runtime::FakeRuntime runtime;
    frmTimer timer(runtime);
    QList<int> counted;
    int calls = 0;
    timer.setCounterHandler([&](std::int16_t tick) { counted << tick; });
    // A value of 3 reports ticks 1, 2 and 3 and calls back at second 4.
    timer.setTimeOutValue(3);
    timer.StartTimer([&] { ++calls; });
    runtime.advance(3000);
    EXPECT_EQ(counted, (QList<int>{1, 2, 3}));
    EXPECT_EQ(calls, 0);
    runtime.advance(1000);
    EXPECT_EQ(calls, 1);
    runtime.advance(5000);
    EXPECT_EQ(calls, 1) << "stopped after calling back";

    counted.clear();
    // With 0 nothing is counted and the callback comes on the first tick.
    timer.setTimeOutValue(0);
    timer.StartTimer([&] { ++calls; });
    runtime.advance(1000);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(counted.isEmpty());

    timer.setTimeOutValue(2);
    int interrupted = 0;
    timer.StartTimer([&] { ++interrupted; });
    // The restart falls halfway through a second and begins a full new one. The callback is due 3
    // seconds after the restart; had the old ticks gone on, it would already have come at 2.5. The
    // interrupted callback is dropped.
    runtime.advance(1500);
    timer.StartTimer([&] { ++calls; });
    runtime.advance(2500);
    EXPECT_EQ(calls, 2);
    runtime.advance(500);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(interrupted, 0);
}

} // namespace
} // namespace callsviewing::test
