// An incoming call over an emulated AT voice modem, in real time, through the call controller,
// its host form, the registered voice-modem library and the atmodem provider.

#include "LineFixture.h"
#include "PumpUntil.h"
#include "VoiceModemEmulator.h"

#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/LineWaveOut.h"
#include "callsviewing/frmVoiceModem.h"
#include "platform/audio/Speech.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/telephony/AtModemProvider.h"
#include "platform/telephony/Service.h"
#include "platform/telephony/SimProvider.h"
#include "tests/support/EmulatedModemProvider.h"
#include "tests/support/TelvaroRegistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace callsviewing::test {
namespace {

namespace tel = platform::telephony;

class AtModemLineTest : public testsupport::TelvaroRegistryTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings file(dir.filePath(QStringLiteral("telephony.ini")), QSettings::IniFormat);
        ASSERT_TRUE(testsupport::useEmulatedModem(file, modem.devicePath(),
                                                  QStringLiteral("Emulated Voice Modem")));
    }
    void TearDown() override {
        phone.reset();
        tel::svc().useProvider(tel::simProvider());
    }

    bool logged(const QString& entry, int timeoutMs = 10000) {
        return testsupport::pumpUntil([&] { return events.log.contains(entry); }, timeoutMs);
    }
    // Waits until the modem has taken this much more voice data and has it all.
    bool spoken(qsizetype from, qsizetype atLeast) {
        return testsupport::pumpUntil(
            [&] { return modem.voice().size() >= from + atLeast && !modem.receivingVoice(); },
            10000);
    }

    QTemporaryDir dir;
    VoiceModemEmulator modem;
    platform::runtime::QtRuntime runtime;
    CallLog events;
    std::unique_ptr<ClsPhoneControl> phone =
        std::make_unique<ClsPhoneControl>(lineServices(runtime, registryPath()));
};

TEST_F(AtModemLineTest, ACallerEntersTheCodeUsesTheMenuAndHashSaysGoodByeThenHangsUp) {
    // What the main window answers.
    events.onKey = [&](const QString& key) {
        if (key == QLatin1String("#")) {
            phone->setCallstatus(CallController::CallClosing);
            phone->SpeechNow(1, QStringLiteral("GoodBye"));
        } else {
            phone->SpeechNow(1, QStringLiteral("enable alarm sound"));
        }
    };
    phone->setEvents(&events);
    phone->setPPassword(QStringLiteral("6091"));
    ASSERT_EQ(phone->InitModem(0, true), VoiceModemText);

    for (int ring = 0; ring < 3; ++ring)
        modem.ring();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return modem.offHook(); })) << events.text();
    EXPECT_EQ(modem.count(QStringLiteral("ATA")), 1);
    // A second of sound at 8000 samples a second is far less than any of the texts.
    constexpr qsizetype Some = 2000;
    ASSERT_TRUE(spoken(0, Some)) << "the access prompt";

    for (const char digit : {'6', '0', '9', '1', '#'})
        modem.shielded(digit);
    ASSERT_TRUE(logged(QStringLiteral("Password Received : "))) << events.text();
    ASSERT_EQ(phone->Callstatus(), CallController::CallAccepted);
    qsizetype heard = modem.voice().size();
    ASSERT_TRUE(spoken(heard, Some)) << "Accept password";

    modem.shielded('1');
    ASSERT_TRUE(logged(QStringLiteral("KeyPress 1"))) << events.text();
    heard = modem.voice().size();
    ASSERT_TRUE(spoken(heard, Some)) << "the menu's answer";

    modem.shielded('#');
    ASSERT_TRUE(logged(QStringLiteral("KeyPress #"))) << events.text();
    heard = modem.voice().size();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected.."))) << events.text();
    EXPECT_GE(modem.voice().size(), heard + Some) << "GoodBye was heard before the hang-up";
    EXPECT_FALSE(modem.offHook());
    EXPECT_FALSE(modem.receivingVoice());
    EXPECT_FALSE(modem.voice().contains("AT")) << "a command went into the voice data";
    EXPECT_FALSE(events.log.contains(QStringLiteral("Phone Busy Disconnected"))) << events.text();
    EXPECT_EQ(modem.commands().filter(QStringLiteral("ATH")).size(), 1)
        << modem.commands().join(' ').toStdString();
}

} // namespace
} // namespace callsviewing::test
