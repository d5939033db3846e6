#include "mainwindow/PhoneEvents.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/testing/AbsentParts.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

// Stands for the call controller and overrides just the three functions these tests observe. It
// starts in CallCommand, the state in which the menu keys are tried.
class RecordingVoice : public AbsentCallController {
public:
    std::int32_t Callstatus() const override { return status; }
    void setCallstatus(std::int32_t value) override { status = value; }
    // Count and text are joined, so "1 GoodBye" checks both in one comparison.
    void SpeechNow(std::int16_t count, const QString& text) override {
        spoken << QStringLiteral("%1 %2").arg(count).arg(text);
    }
    std::int32_t status = CallCommand;
    QStringList spoken;
};

class Boxes : public AlarmBoxesLink {
public:
    int alarmBox(AlarmBox box) const override { return values.value(box); }
    void setAlarmBox(AlarmBox box, int value) override { values[box] = value; }
    QMap<AlarmBox, int> values;
};

class RecordingWindow : public PhoneWindowLink {
public:
    void setPhoneStatusText(const QString& text) override { bar << text; }
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override {
        logged << category + "|" + message + "|" + logName;
    }
    AlarmBoxesLink* menuCamera() override { return camera; }
    QStringList bar;
    QStringList logged;
    Boxes boxes;
    AlarmBoxesLink* camera = &boxes;
};

class PhoneEventsTest : public ::testing::Test {
protected:
    RecordingVoice voice;
    RecordingWindow window;
    // Declared after the two doubles because members are constructed in this order and phone is
    // built from both. It is also destroyed before them.
    PhoneEvents phone{voice, window};
};

// A box at 1 goes to 0 and is announced as disabled. A box at 0 or 2 goes to 1 and is announced as
// enabled.
TEST_F(PhoneEventsTest, MenuDigitsSwitchCameraBoxesAndSayWhatTheyDid) {
    struct Case {
        const char* digit;
        AlarmBox box;
        int before;
        int after;
        const char* answer;
    };
    const Case cases[] = {
        {"1", AlarmBox::AlarmSound, 1, 0, "disable alarm sound"},
        {"1", AlarmBox::AlarmSound, 0, 1, "enable alarm sound"},
        {"1", AlarmBox::AlarmSound, 2, 1, "enable alarm sound"},
        {"2", AlarmBox::PhoneCall, 1, 0, "disable phone call"},
        {"2", AlarmBox::PhoneCall, 0, 1, "enable phone call"},
        {"2", AlarmBox::PhoneCall, 2, 1, "enable phone call"},
        {"3", AlarmBox::Appliance, 1, 0, "disable appliance"},
        {"3", AlarmBox::Appliance, 0, 1, "enable appliance"},
        {"3", AlarmBox::Appliance, 2, 1, "enable appliance"},
        {"4", AlarmBox::WebAlert, 1, 0, "disable alert tellmark"},
        {"4", AlarmBox::WebAlert, 0, 1, "enable alert tellmark"},
        {"4", AlarmBox::WebAlert, 2, 1, "enable alert tellmark"},
    };
    for (const Case& c : cases) {
        // All boxes start at 2, a value that no key produces, so a key that switched a wrong box
        // would be noticed. The box under test then gets its own starting value.
        window.boxes.values = {{AlarmBox::AlarmSound, 2},
                               {AlarmBox::PhoneCall, 2},
                               {AlarmBox::Appliance, 2},
                               {AlarmBox::WebAlert, 2}};
        window.boxes.values[c.box] = c.before;
        // Copies the map without the box under test. The copies from before and after the key must
        // be equal.
        const auto others = [&] {
            auto rest = window.boxes.values;
            rest.remove(c.box);
            return rest;
        };
        const auto untouched = others();
        voice.spoken.clear();
        phone.KeyPress(QString::fromLatin1(c.digit));
        const QString label = QStringLiteral("%1 on %2").arg(c.digit).arg(c.before);
        EXPECT_EQ(window.boxes.values.value(c.box), c.after) << label.toStdString();
        EXPECT_EQ(others(), untouched) << label.toStdString();
        // The whole list is compared, so the key may cause one announcement and no more.
        EXPECT_EQ(voice.spoken, QStringList{QStringLiteral("1 ") + c.answer})
            << label.toStdString();
        EXPECT_EQ(voice.status, RecordingVoice::CallCommand);
    }
}

// The second key works on what the first one wrote: 1 becomes 0, then 0 becomes 1.
TEST_F(PhoneEventsTest, TheSameDigitTwiceSwitchesOffAndOnAgain) {
    window.boxes.values[AlarmBox::PhoneCall] = 1;
    phone.KeyPress("2");
    phone.KeyPress("2");
    EXPECT_EQ(voice.spoken, (QStringList{"1 disable phone call", "1 enable phone call"}));
    EXPECT_EQ(window.boxes.values[AlarmBox::PhoneCall], 1);
}

TEST_F(PhoneEventsTest, HashClosesTheCallBeforeSayingGoodbyeAndOtherKeysAnswerADot) {
    phone.KeyPress("#");
    EXPECT_EQ(voice.status, RecordingVoice::CallClosing);
    EXPECT_EQ(voice.spoken, QStringList{"1 GoodBye"});

    // Keys without a menu entry are answered by a single dot and change neither a box nor the
    // call. The status is set back on each pass because the hash key above left it at CallClosing.
    for (const char* key : {"0", "5", "9", "*"}) {
        voice.status = RecordingVoice::CallCommand;
        voice.spoken.clear();
        window.boxes.values.clear();
        phone.KeyPress(QString::fromLatin1(key));
        EXPECT_EQ(voice.spoken, QStringList{"1 ."}) << key;
        EXPECT_TRUE(window.boxes.values.isEmpty()) << key;
        EXPECT_EQ(voice.status, RecordingVoice::CallCommand) << key;
    }
}

TEST_F(PhoneEventsTest, DigitsGoToTheActivityLogAndProgressToThePhoneLog) {
    phone.KeyPress("3");
    phone.Logging("Dialing : 5550100");
    // A key is logged to "Sentiv" with a prefix added to the digit, while a line given to Logging
    // goes to "Logfile" unchanged.
    EXPECT_EQ(window.logged,
              (QStringList{"Phone|Digit Received : 3|Sentiv", "Phone|Dialing : 5550100|Logfile"}));
    phone.ShowMess("The Phone Has Ring 1 times.");
    EXPECT_EQ(window.bar, QStringList{"The Phone Has Ring 1 times."});
}

TEST_F(PhoneEventsTest, CounterShowsSecondsOfAVoiceCallAndReadyAfterTheRebuild) {
    struct Case {
        std::int32_t state;
        std::int16_t current;
        std::int16_t end;
        const char* shown; // nullptr: nothing
    };
    // A voice call shows current and end as "12/120". After a rebuild, "Ready" appears only once
    // the count is complete: 2 of 2 shows it, 1 of 2 shows nothing. An idle call stays silent even
    // at 10 of 10, so the status decides as well as the count.
    const Case cases[] = {
        {RecordingVoice::CallVoice, 12, 120, "12/120"}, {RecordingVoice::CallVoice, 1, 90, "1/90"},
        {RecordingVoice::CallReinit, 2, 2, "Ready"},    {RecordingVoice::CallReinit, 1, 2, nullptr},
        {RecordingVoice::CallPassword, 5, 40, nullptr}, {RecordingVoice::CallPager, 3, 8, nullptr},
        {RecordingVoice::CallIdle, 10, 10, nullptr},
    };
    for (const Case& c : cases) {
        window.bar.clear();
        voice.status = c.state;
        phone.Counter(c.current, c.end);
        EXPECT_EQ(window.bar, c.shown ? QStringList{c.shown} : QStringList{})
            << c.state << " " << c.current << "/" << c.end;
    }
}

// Without a form there is no box to switch, so "1" gets the same dot as an unknown key.
TEST_F(PhoneEventsTest, MenuWithoutACameraFormChangesNothing) {
    window.camera = nullptr;
    phone.KeyPress("1");
    EXPECT_EQ(voice.spoken, QStringList{"1 ."});
}

} // namespace
