/*
 * Covers placing, answering and ending calls: what text is dialled, what MakeCall returns, and
 * when errors show up. A refused dial is not reported inside MakeCall but posted, so tests look at
 * the log once before settle() and again after it. With a connected call, MakeCall sends the
 * number as tones instead of dialling. The tests follow currentCall and the Call flags in the
 * shared state, because a stale call left there would turn the next dial into tones.
 */
#include "DeckFixture.h"

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;
using tel::SimFunction;

class MakeCallTest : public DeckTest {
protected:
    // The translator is set before any call is made, and the events from opening the modem are
    // thrown away so that tests start with an empty log.
    void SetUp() override {
        DeckTest::SetUp();
        addVoiceModem();
        // Dialable: "9" and the digits; displayable: the address as given, marked.
        sim().setTranslator([](const QString& address, std::uint32_t) {
            // For "+33 (1) 987" this gives "9331987" to dial and "shown +33 (1) 987" to display,
            // so a test can tell which of the two was used.
            QByteArray digits = "9";
            for (const QChar c : address)
                if (c.isDigit())
                    digits += c.toLatin1();
            return std::optional<tel::SimTranslation>(
                tel::SimTranslation{digits, "shown " + address.toLatin1()});
        });
        deck().OpenModem(0, false, true);
        events.take();
    }
    // The texts sent to lineMakeCall, in order; an empty list means that no dial request was made,
    // not that an empty number was dialled.
    QStringList dialled() const {
        QStringList out;
        for (const auto& r : sim().requestsOf(SimFunction::lineMakeCall))
            out << r.text;
        return out;
    }
    // The first settle() delivers the offer, without which there is nothing to answer; the second
    // lets the connection come through. Requests are cleared at the end, so later counts cover
    // just what the test itself does.
    void incomingCallConnected() {
        sim().offerCall(0, {}, {});
        settle();
        deck().Answer();
        settle();
        events.take();
        sim().clearRequests();
    }
};

struct DialCase {
    const char* name;
    QString country, area, number;
    bool translate;
    QStringList translated; // what went to the translation
    QStringList dialled;
    // The displayable form of a translated number, or the joined text when no translation was
    // asked for.
    QString result;
    friend void PrintTo(const DialCase& c, std::ostream* os) { *os << c.name; }
};

class DialStrings : public MakeCallTest, public ::testing::WithParamInterface<DialCase> {};

TEST_P(DialStrings, BuildsTheDialStringAndTheResult) {
    const DialCase& c = GetParam();
    EXPECT_EQ(deck().MakeCall(c.country, c.area, c.number, c.translate), c.result);
    QStringList translated;
    for (const auto& r : sim().requestsOf(SimFunction::lineTranslateAddress))
        translated << r.text;
    EXPECT_EQ(translated, c.translated);
    EXPECT_EQ(dialled(), c.dialled);
    // CallPlacing is expected for each row, also for NothingToDial, where no request was sent.
    EXPECT_TRUE(state.CallPlacing);
    settle();
    EXPECT_TRUE(events.errors().isEmpty()) << events.log.join(QLatin1Char(' ')).toStdString();
}

// The country code brings a plus sign and the area code brings brackets with blanks around them,
// so an area without a country keeps a leading blank: " (30) 555". A number alone is translated as
// it is. Without translation the three parts are simply joined, 33, 1 and 987 giving 331987. When
// all parts are empty the translation is not called either.
const DialCase dialCases[] = {
    {"CanonicalWithBothCodes",
     "33",
     "1",
     "987",
     true,
     {"+33 (1) 987"},
     {"9331987"},
     "shown +33 (1) 987"},
    {"CanonicalNumberAlone", "", "", "987", true, {"987"}, {"9987"}, "shown 987"},
    {"CanonicalAreaWithoutCountry",
     "",
     "30",
     "555",
     true,
     {" (30) 555"},
     {"930555"},
     "shown  (30) 555"},
    {"NothingToDial", "", "", "", true, {}, {}, ""},
    {"UntranslatedJoinsTheTexts", "33", "1", "987", false, {}, {"331987"}, "331987"},
    {"UntranslatedNumberAlone", "", "", "987", false, {}, {"987"}, "987"},
};

INSTANTIATE_TEST_SUITE_P(MakeCall, DialStrings, ::testing::ValuesIn(dialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeCallTest, FailedTranslationDialsTheCanonicalNumberAndReportsLater) {
    // The failure costs the return value but not the call: the untranslated text is dialled with
    // its plus sign and brackets.
    sim().failNext(SimFunction::lineTranslateAddress, tel::LINEERR_INVALADDRESS);
    EXPECT_EQ(deck().MakeCall("33", "1", "987", true), QString());
    EXPECT_TRUE(events.log.isEmpty()) << "errors come after MakeCall returned";
    EXPECT_EQ(dialled(), QStringList({"+33 (1) 987"}));
    settle();
    EXPECT_EQ(events.errors(), QStringList({"Error(14,Failed To Translate Tel-Number)"}));
}

struct DialOutcome {
    const char* name;
    // Runs after the modem is open and just before MakeCall, so an injected failure hits the call
    // under test.
    std::function<void()> inject;
    // Number of lineMakeCall requests; 0 means MakeCall gave up before asking the service.
    int dials;
    QStringList errors;
    // CallOurs as it stands straight after MakeCall, before queued events are delivered.
    bool ours;
    friend void PrintTo(const DialOutcome& c, std::ostream* os) { *os << c.name; }
};

class DialOutcomes : public MakeCallTest, public ::testing::WithParamInterface<DialOutcome> {};

// The return value is the same whether or not the call was accepted, so a caller learns of a
// refusal from the later event alone.
TEST_P(DialOutcomes, RefusalsArePostedAfterMakeCallReturns) {
    GetParam().inject();
    EXPECT_EQ(deck().MakeCall("", "", "987", false), QStringLiteral("987"));
    EXPECT_TRUE(events.log.isEmpty());
    EXPECT_EQ(sim().count(SimFunction::lineMakeCall), GetParam().dials);
    EXPECT_EQ(state.CallOurs, GetParam().ours);
    settle();
    EXPECT_EQ(events.errors(), GetParam().errors);
}

// The country code of the current location is needed even for an untranslated number: when it is
// empty or cannot be read, error 11 follows and nothing is dialled. LINEERR_INUSE and
// LINEERR_CALLUNAVAIL both become error 13, while the other refusal tried here becomes error 12.
const DialOutcome dialOutcomes[] = {
    {"Accepted", [] {}, 1, {}, true},
    {"NoCountryCode",
     [] { sim().locations()[0].countryCode.clear(); },
     0,
     {"Error(11,Failed To Get Country Code)"},
     false},
    {"LocationUnreadable",
     [] { sim().failNext(SimFunction::tapiGetLocationInfo, tel::LINEERR_INVALLOCATION); },
     0,
     {"Error(11,Failed To Get Country Code)"},
     false},
    {"InUse",
     [] { sim().failNext(SimFunction::lineMakeCall, tel::LINEERR_INUSE); },
     1,
     {"Error(13,Modem In Use)"},
     false},
    {"CallUnavailable",
     [] { sim().failNext(SimFunction::lineMakeCall, tel::LINEERR_CALLUNAVAIL); },
     1,
     {"Error(13,Modem In Use)"},
     false},
    {"OtherRefusal",
     [] { sim().failNext(SimFunction::lineMakeCall, tel::LINEERR_OPERATIONFAILED); },
     1,
     {"Error(12,Failed To Make Call)"},
     false},
};

INSTANTIATE_TEST_SUITE_P(MakeCall, DialOutcomes, ::testing::ValuesIn(dialOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeCallTest, CountryCodeThatIsNoNumberShowsTheFailureBoxAndDialsNothing) {
    // Unlike an empty code, which raises error 11, text that does not convert to a number ends in
    // the failure box.
    sim().locations()[0].countryCode = "4x";
    deck().MakeCall("", "", "987", false);
    EXPECT_EQ(sim().count(SimFunction::lineMakeCall), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].first, QStringLiteral("Line Deck OCX"));
    EXPECT_TRUE(
        dialogs.boxes[0].second.startsWith("Unexpected Error in rlineMakeCall, Please Email "));
}

TEST_F(MakeCallTest, ANumberLongerThanTheTranslationRecordIsTranslatedWhole) {
    // The translated text is 1501 characters, the 9 and 1500 fives; comparing whole strings shows
    // that neither the dialled nor the displayed form is cut.
    const QString number(1500, QLatin1Char('5'));
    EXPECT_EQ(deck().MakeCall("", "", number, true), QStringLiteral("shown ") + number);
    EXPECT_EQ(dialled(), QStringList({QStringLiteral("9") + number}));
    settle();
    EXPECT_TRUE(events.errors().isEmpty());
}

TEST_F(MakeCallTest, AcceptedDialWhoseReplyFailsIsReportedAndForgotten) {
    // The request itself succeeds and the failure comes with the later reply, so the call counts
    // as ours until settle() delivers it.
    sim().failNextReply(SimFunction::lineMakeCall, tel::LINEERR_OPERATIONFAILED);
    deck().MakeCall("", "", "987", false);
    EXPECT_TRUE(state.CallOurs);
    settle();
    EXPECT_EQ(events.errors(), QStringList({"Error(12,Failed To Make Call)"}));
    EXPECT_FALSE(state.CallPlacing);
    EXPECT_FALSE(state.CallOurs);
    // Clearing the handle matters for the second MakeCall, which would otherwise take the failed
    // call for a live one.
    EXPECT_EQ(state.currentCall, 0u);

    // The next number is dialled, not sent as digits into the dead call.
    deck().MakeCall("", "", "555", false);
    EXPECT_EQ(dialled(), QStringList({"987", "555"}));
    EXPECT_EQ(sim().count(SimFunction::lineGenerateDigits), 0);
}

TEST_F(MakeCallTest, OnAConnectedCallTheNumberGoesAsTones) {
    incomingCallConnected();
    EXPECT_EQ(deck().MakeCall("", "", "12#", false), QStringLiteral("12#"));
    EXPECT_EQ(sim().count(SimFunction::lineMakeCall), 0);
    const auto tones = sim().requestsOf(SimFunction::lineGenerateDigits);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].text, QStringLiteral("12#"));
    EXPECT_EQ(tones[0].value, tel::LINEDIGITMODE_DTMF);

    // A failed tone request has the same number 12 as a failed dial and differs in its text; it
    // too arrives after MakeCall has returned.
    sim().failNext(SimFunction::lineGenerateDigits, tel::LINEERR_OPERATIONFAILED);
    deck().MakeCall("", "", "3", false);
    EXPECT_TRUE(events.errors().isEmpty());
    settle();
    EXPECT_EQ(events.errors(), QStringList({"Error(12,Failed To Transfer Call)"}));
}

TEST_F(MakeCallTest, ReopeningTheModemForgetsTheCall) {
    incomingCallConnected();
    // Opening the same modem again closes its line first, and the connected call goes with it.
    deck().OpenModem(0, false, true);
    EXPECT_EQ(state.currentCall, 0u);
    EXPECT_FALSE(state.CallConnected);
    deck().MakeCall("", "", "987", false);
    EXPECT_EQ(sim().count(SimFunction::lineGenerateDigits), 0);
    EXPECT_EQ(dialled(), QStringList({"987"}));
}

TEST_F(MakeCallTest, AMessageOfTheClosedLineDoesNotBringItsCallBack) {
    incomingCallConnected();
    // The far end hangs up, and the line closes before that news is delivered.
    sim().remoteHangup(0);
    // No settle() comes before this, so the hangup message is still queued when the line closes.
    // It is delivered by the settle() below and has to be ignored.
    deck().OpenModem(0, false, true);
    settle();
    EXPECT_EQ(state.currentCall, 0u);
    deck().MakeCall("", "", "987", false);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineGenerateDigits), 0);
    EXPECT_EQ(dialled(), QStringList({"987"}));
    EXPECT_TRUE(events.errors().isEmpty()) << events.errors().join(u' ').toStdString();
}

TEST_F(MakeCallTest, HangupDropsOnlyAConnectedOrPlacedCall) {
    deck().Hangup();
    EXPECT_EQ(sim().count(SimFunction::lineDrop), 0);

    deck().MakeCall("", "", "987", false);
    // The call has been placed but its reply has not been delivered yet; Hangup drops it all the
    // same.
    deck().Hangup();
    EXPECT_EQ(sim().count(SimFunction::lineDrop), 1);
    settle();
    EXPECT_EQ(events.take(), QStringList({"Disconnected()"}));
    // After the disconnect there is no call left, so the drop count stays at 1.
    deck().Hangup();
    EXPECT_EQ(sim().count(SimFunction::lineDrop), 1);
}

TEST_F(MakeCallTest, OutgoingCallConnectsAndBusyAfterwardsDropsIt) {
    deck().MakeCall("", "", "987", false);
    settle();
    sim().connect(0);
    settle();
    EXPECT_EQ(events.take(), QStringList({"Connected(100,200)"}));
    // Busy on a connected call makes the control send the drop itself, with no Hangup from the
    // user, and the handle is cleared once the disconnect is in.
    sim().busy(0);
    settle();
    EXPECT_EQ(sim().count(SimFunction::lineDrop), 1);
    EXPECT_EQ(events.take(), QStringList({"Disconnected()"}));
    EXPECT_EQ(state.currentCall, 0u);
}

TEST_F(MakeCallTest, AnsweringMarksTheCallOurs) {
    sim().offerCall(0, {}, {});
    settle();
    // An offered call belongs to the control only from Answer on, and the flag is set without
    // waiting for settle().
    EXPECT_FALSE(state.CallOurs);
    deck().Answer();
    EXPECT_TRUE(state.CallOurs);
    const auto answers = sim().requestsOf(SimFunction::lineAnswer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, QStringLiteral("01")) << "one byte of user-user information";
}

} // namespace
} // namespace voicemodem::test
