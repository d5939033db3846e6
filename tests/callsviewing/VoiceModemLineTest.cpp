// The call controller, its host form and the modem list over the built voice-modem library,
// registered into a temporary registry, and the sim telephony provider.

#include "LineFixture.h"

#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/ClsTAPI.h"
#include "callsviewing/LineWaveOut.h"
#include "callsviewing/frmVoiceModem.h"
#include "common/RuntimeError.h"
#include "platform/audio/Speech.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/telephony/SimProvider.h"
#include "tests/support/TelvaroRegistry.h"

#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace callsviewing::test {
namespace {

namespace tel = platform::telephony;

tel::SimProvider& sim() {
    return tel::simProvider();
}

// Line n plays into wave-out 100 + n.
std::uint32_t addLine(tel::SimLineConfig line = {}) {
    // Taken before the line is added, so it is the new line's index. The first line gets 100 for
    // playing and 200 for recording, the second 101 and 201; an ID the caller has set is kept.
    const std::uint32_t n = sim().lineCount();
    if (!line.waveOutID)
        line.waveOutID = 100 + n;
    if (!line.waveInID)
        line.waveInID = 200 + n;
    return sim().addLine(line);
}

// Turns each event into one line of text with its arguments, so a test can look for
// "PhoneConnected 100 200" instead of keeping separate fields.
class RecordingModemEvents : public VoiceModemEvents {
public:
    void CallerID(const QString& number, const QString& name, std::int32_t flags) override {
        log << QStringLiteral("CallerID %1 %2 %3").arg(number, name).arg(flags);
    }
    void PhoneConnected(std::int32_t play, std::int32_t record) override {
        log << QStringLiteral("PhoneConnected %1 %2").arg(play).arg(record);
    }
    void DigitReceived(const QString& digit) override { log << "DigitReceived " + digit; }
    void Disconnected() override { log << "Disconnected"; }
    void Error(std::int32_t number, const QString& text) override {
        log << QStringLiteral("Error %1 %2").arg(number).arg(text);
    }
    void IncomingCall(std::int32_t ring) override {
        log << QStringLiteral("IncomingCall %1").arg(ring);
    }
    QStringList log;
};

class VoiceModemLineTest : public testsupport::TelvaroRegistryTest {
protected:
    void SetUp() override {
        sim().reset();
        sim().recordRequests();
        sim().recordPlayed();
    }
    void TearDown() override { sim().reset(); }

    // Lets the control's events and the speech run for that many milliseconds of fake time.
    void run(int ms) {
        // Time goes in steps of 10 ms so that timers started in one step can fire in a later one.
        // The length is rounded up: 105 would run 110 ms.
        for (int step = 0; step < ms; step += 10)
            runtime.advance(10);
    }

    platform::runtime::FakeRuntime runtime;
};

TEST_F(VoiceModemLineTest, HostFormOpensOnlyVoiceModemsAndDialsOnlyAnOpenOne) {
    addLine();
    tel::SimLineConfig data;
    data.name = "Sim Data Modem";
    data.mediaModes = tel::LINEMEDIAMODE_DATAMODEM;
    addLine(data);

    frmVoiceModem form(runtime, registryPath());
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.MakeCall(QStringLiteral("5550100"), false), NoModemOpenText);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_EQ(form.GetNumberOfModems(), 2);
    EXPECT_EQ(form.GetModemName(1), QStringLiteral("Sim Data Modem"));

    EXPECT_EQ(form.InitModem(1, false), NotVoiceCapableText);
    EXPECT_EQ(sim().count(tel::SimFunction::lineOpen), 0);
    EXPECT_EQ(form.MakeCall(QStringLiteral("5550100"), false), NoModemOpenText);
    EXPECT_EQ(sim().count(tel::SimFunction::lineMakeCall), 0);

    EXPECT_EQ(form.InitModem(0, false), VoiceModemText);
    EXPECT_EQ(form.MakeCall(QStringLiteral("5550100"), false), QStringLiteral("5550100"));
    run(100);
    const auto dials = sim().requestsOf(tel::SimFunction::lineMakeCall);
    ASSERT_EQ(dials.size(), 1u);
    EXPECT_EQ(dials[0].text, QStringLiteral("5550100"));

    form.KillMySelf();
    form.KillMySelf();
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(VoiceModemLineTest, HostFormPassesTheControlsEventsOn) {
    const std::uint32_t line = addLine();
    frmVoiceModem form(runtime, registryPath());
    RecordingModemEvents events;
    form.setEvents(&events);
    ASSERT_EQ(form.InitModem(0, true), VoiceModemText);
    run(100);
    events.log.clear();

    ASSERT_TRUE(sim().offerCall(line, QStringLiteral("5550199"), QStringLiteral("Front Door")));
    run(100);
    ASSERT_TRUE(sim().ring(line, 1));
    run(100);
    form.Answer();
    run(100);
    ASSERT_TRUE(sim().sendDigit(line, '7'));
    run(100);
    ASSERT_TRUE(sim().remoteHangup(line));
    run(100);

    EXPECT_TRUE(events.log.contains(QStringLiteral("IncomingCall 1")))
        << events.log.join(" | ").toStdString();
    EXPECT_TRUE(events.log.contains(QStringLiteral("PhoneConnected 100 200")))
        << events.log.join(" | ").toStdString();
    EXPECT_TRUE(events.log.contains(QStringLiteral("DigitReceived 7")))
        << events.log.join(" | ").toStdString();
    EXPECT_TRUE(events.log.contains(QStringLiteral("Disconnected")))
        << events.log.join(" | ").toStdString();
    const bool callerShown =
        std::any_of(events.log.begin(), events.log.end(), [](const QString& e) {
            return e.startsWith(QLatin1String("CallerID 5550199 Front Door"));
        });
    EXPECT_TRUE(callerShown) << events.log.join(" | ").toStdString();
}

TEST_F(VoiceModemLineTest, AnUnregisteredLibraryIsAClearFailure) {
    addLine();
    QTemporaryDir empty;
    frmVoiceModem form(runtime, empty.filePath(QStringLiteral("components.ini")));
    try {
        form.InitModem(0, false);
        // Reached only if InitModem returns normally, so a missing exception fails the test too.
        FAIL() << "opened a modem without its control library";
    } catch (const common::RuntimeError& e) {
        EXPECT_EQ(e.number(), 429);
        EXPECT_FALSE(e.text().isEmpty());
    }
    // The failed start must not leave a half-loaded form behind.
    EXPECT_FALSE(form.isLoaded());
}

// The RMS level of 16-bit little-endian PCM.
double rms(const QByteArray& pcm) {
    double sum = 0;
    const qsizetype samples = pcm.size() / 2;
    for (qsizetype i = 0; i < samples; ++i) {
        // The low byte comes first: 0x34, 0x12 gives 0x1234, or 4660. The unsigned casts keep a
        // byte of 0x80 or above from spreading its sign into the other half, while the outer cast
        // restores the sample's sign, so 0x00, 0x80 gives -32768.
        const auto sample =
            static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                      (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
        // Summed as double because a few loud samples, squared, would overflow a 32-bit integer.
        sum += double(sample) * sample;
    }
    // Empty input gives 0 instead of a division by zero.
    return samples ? std::sqrt(sum / double(samples)) : 0;
}

TEST_F(VoiceModemLineTest, AVoiceCallSpeaksItsMessageIntoTheLine) {
    const std::uint32_t line = addLine();
    ClsPhoneControl phone(lineServices(runtime, registryPath()));
    CallLog events;
    phone.setEvents(&events);
    ASSERT_EQ(phone.InitModem(0, false), VoiceModemText);
    phone.setPhoneNum(QStringLiteral("5550100"));
    phone.setRepeatVoiceTime(1);
    ASSERT_TRUE(phone.Make_callnow(true));
    const QString message = QStringLiteral("Motion detected at the front door");
    phone.setVoiceMessage(message);
    run(200);
    ASSERT_EQ(sim().requestsOf(tel::SimFunction::lineMakeCall).size(), 1u);
    EXPECT_EQ(sim().requestsOf(tel::SimFunction::lineMakeCall)[0].text, QStringLiteral("5550100"));

    ASSERT_TRUE(sim().connect(line));
    // Spoken once, then the call is dropped by us.
    for (int second = 0; second < 30 && sim().callState(line) == tel::LINECALLSTATE_CONNECTED;
         ++second)
        run(1000);
    EXPECT_NE(sim().callState(line), tel::LINECALLSTATE_CONNECTED)
        << events.log.join(" | ").toStdString();

    const QByteArray played = sim().played(100);
    // 8 kHz 16-bit mono: 16000 bytes a second; the sentence takes one to six seconds.
    EXPECT_GT(played.size(), 16000);
    EXPECT_LT(played.size(), 6 * 16000);
    EXPECT_EQ(played.size() % 2, 0);
    EXPECT_GT(rms(played), 300.0);
    EXPECT_TRUE(events.log.contains(QStringLiteral("Connected..")));
}

TEST_F(VoiceModemLineTest, ModemListSkipsLinesWithoutAVersionAndCarriesDeviceNumbers) {
    tel::SimLineConfig first;
    first.name = "First Modem";
    addLine(first);
    tel::SimLineConfig old;
    old.name = "Unversioned Modem";
    // A line with this version range fails version negotiation with the list's reader, so it is
    // counted in the total but left out of the list.
    old.apiLowVersion = 0x30000;
    old.apiHighVersion = 0x30000;
    addLine(old);
    tel::SimLineConfig third;
    // Twelve bytes: eleven characters and a closing zero. The explicit length keeps the zero,
    // which must not show up in the listed name.
    third.name = QByteArray("Third Modem\0", 12);
    addLine(third);

    std::int32_t lines = -1;
    const QList<ModemEntry> modems = listModems(runtime, QStringLiteral("Tavix"), &lines);
    EXPECT_EQ(lines, 3);
    // The third line keeps device number 2 although it is second in the list, because a modem is
    // opened by device number and not by position.
    EXPECT_EQ(modems, (QList<ModemEntry>{{QStringLiteral("First Modem"), 0},
                                         {QStringLiteral("Third Modem"), 2}}));
}

TEST_F(VoiceModemLineTest, ModemListWithoutLinesIsEmpty) {
    // Starts at -1 so that the 0 below proves the function wrote it.
    std::int32_t lines = -1;
    EXPECT_TRUE(listModems(runtime, QStringLiteral("Tavix"), &lines).isEmpty());
    EXPECT_EQ(lines, 0);
}

TEST_F(VoiceModemLineTest, ALineWhoseCapabilitiesCannotBeReadIsNotListedUnderAnotherName) {
    tel::SimLineConfig first;
    first.name = "First Modem";
    addLine(first);
    tel::SimLineConfig second;
    second.name = "Second Modem";
    addLine(second);

    ClsTAPI tapi(runtime, QStringLiteral("Tavix"));
    ASSERT_EQ(tapi.ModemCount(), 2);
    tapi.setCurrentLineID(0);
    EXPECT_EQ(tapi.ModemName(), QStringLiteral("First Modem"));
    sim().failNext(tel::SimFunction::lineGetDevCaps, tel::LINEERR_OPERATIONFAILED);
    tapi.setCurrentLineID(1);
    EXPECT_FALSE(tapi.capsRead());
    tapi.setCurrentLineID(1);
    EXPECT_TRUE(tapi.capsRead());
    EXPECT_EQ(tapi.ModemName(), QStringLiteral("Second Modem"));
}

} // namespace
} // namespace callsviewing::test
