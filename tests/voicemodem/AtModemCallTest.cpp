// The control over the atmodem provider and a voice modem emulated on a pty, in real time.

#include "DeckFixture.h"
#include "PumpUntil.h"
#include "VoiceModemEmulator.h"

#include "platform/runtime/QtRuntime.h"
#include "platform/telephony/AtModemProvider.h"
#include "platform/telephony/Service.h"
#include "tests/support/EmulatedModemProvider.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

namespace voicemodem::test {
namespace {

namespace tel = platform::telephony;

tel::AtModemProvider& atmodem() {
    return tel::atModemProvider();
}

// PCM of n samples whose upper bytes walk through every value, DLE (0x10 as a voice sample)
// included.
QByteArray rampPcm(int samples) {
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    // Sample i has the upper byte (i % 256) - 128 and the lower byte 7. Sample 0 is -128 * 256 + 7
    // = -32761, and sample 16, with upper byte -112, becomes 0x10 once 128 is added for unsigned
    // 8-bit.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian(static_cast<std::int16_t>(((i % 256) - 128) * 256 + 7), pcm.data() + 2 * i);
    return pcm;
}

// Each test gets its own pty modem, a settings file that names it, and recorders for the events
// and dialogs. The control is built on the first call of deck(), which must come after SetUp has
// written the settings.
class AtModemCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings file(dir.filePath(QStringLiteral("telephony.ini")), QSettings::IniFormat);
        // Keys of no dialog's that a dialog's write-back must keep.
        file.setValue(QStringLiteral("modem0/note"), QStringLiteral("by the window"));
        file.setValue(QStringLiteral("extra/kept"), QStringLiteral("yes"));
        ASSERT_TRUE(testsupport::useEmulatedModem(file, modem.devicePath(),
                                                  QStringLiteral("Desk Voice Modem")));
        // These limits run in real time. Tests where the modem falls silent or the ringing stops
        // have to sit them out, so they must stay well below the 5000 and 10000 ms that the waits
        // allow.
        atmodem().setTimeouts(
            {.replyMs = 800, .dialMs = 2000, .ringGapMs = 1500, .playLeadMs = 100});
    }
    void TearDown() override {
        // The service, the provider and the sim are reached through global accessors and outlive
        // the fixture, so whatever a test changed in them is put back here. The deck goes before
        // the provider and the sim are reset.
        tel::svc().configPath = tel::configFilePath();
        deck_.reset();
        atmodem().setTimeouts({});
        sim().reset();
    }

    // Builds the control on demand, so a test that resets deck_ gets a fresh one at its next call,
    // working on the same state and recorders.
    LineDeck& deck() {
        if (!deck_)
            deck_ = std::make_unique<LineDeck>(state, runtime, dialogs, events);
        return *deck_;
    }
    // Looks for the whole entry anywhere in the log, so one from an earlier call counts too. A
    // test that waits for the same text twice must clear events.log in between.
    bool logged(const QString& entry, int timeoutMs = 5000) {
        return testsupport::pumpUntil([&] { return events.log.contains(entry); }, timeoutMs);
    }
    std::string log() const { return events.log.join(QLatin1Char(' ')).toStdString(); }

    // Dials out and waits for the far end to answer.
    void connectedCall(const QString& number = QStringLiteral("5551234")) {
        // The dial is requested straight after the open, without waiting for the modem's set-up.
        // ASSERT_TRUE needs a void function, and a failure there leaves this helper only.
        deck().OpenModem(0, false, true);
        deck().MakeCall({}, {}, number, false);
        ASSERT_TRUE(logged(QStringLiteral("Connected(0,-1)"))) << log();
    }
    std::unique_ptr<tel::WaveOut> openPlay() {
        // Starts at -1 so that an open that never sets the result fails the check. The returned
        // pointer may be null, which callers assert before they write.
        std::int32_t result = -1;
        auto out = tel::waveOutOpen(0, tel::WaveFormat{}, runtime, &result);
        EXPECT_EQ(result, 0);
        return out;
    }

    QTemporaryDir dir;
    VoiceModemEmulator modem;
    platform::runtime::QtRuntime runtime;
    TelephonyState state;
    RecordingDialogs dialogs;
    RecordingEvents events;
    // Declared last so that it is destroyed before the state, runtime, dialogs and events its
    // constructor was given.
    std::unique_ptr<LineDeck> deck_;
};

TEST_F(AtModemCallTest, TheModemIsNamedProbedAndInitialisedForVoice) {
    EXPECT_EQ(deck().NumberOfModems(), 1);
    EXPECT_EQ(deck().GetModemName(0), QStringLiteral("Desk Voice Modem"));
    // Voice, the 8 kHz 16-bit format, touch tones, caller id; no handset, speaker or levels.
    EXPECT_EQ(deck().GetModemCaps(0), 1 + 2 + 64 + 128);
    deck().OpenModem(0, false, true);
    // AT+VCID closes the set-up, so once it is seen the four commands before it are on record.
    // Only the last five are compared because the probe left commands of its own.
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return modem.count(QStringLiteral("AT+VCID")) == 1; }));
    // The probe's short open began it as well.
    EXPECT_EQ(modem.commands().mid(modem.commands().size() - 5),
              (QStringList{"ATZ", "ATE0", "AT+FCLASS=8", "AT+VSM=1,8000", "AT+VCID=1"}));
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

TEST_F(AtModemCallTest, AnAlarmCallDialsPlaysTheMessageAndHangsUp) {
    connectedCall();
    EXPECT_EQ(modem.count(QStringLiteral("ATDT5551234")), 1);
    const QByteArray message = rampPcm(4000); // half a second
    auto play = openPlay();
    ASSERT_TRUE(play);
    // The message goes out in two buffers of 1500 and 2500 samples, which must join without a lost
    // or repeated sample at the seam.
    play->write(message.left(3000));
    play->write(message.mid(3000));
    bool played = false;
    play->whenPlayed([&] { played = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return played; })) << log();
    // Every sample arrived, DLE doubling undone by the modem, as 8-bit unsigned linear.
    ASSERT_EQ(modem.voice().size(), 4000);
    // The lower byte is dropped and 128 added to the upper one, which turns ((i % 256) - 128) *
    // 256 + 7 back into i % 256. Sample 16 must therefore arrive as a single 0x10 although it
    // travels as two.
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(modem.voice()[i]), i % 256) << "sample " << i;
    // The emulator leaves voice mode only on DLE ETX, so this shows that the data was ended before
    // the hang-up is sent.
    EXPECT_FALSE(modem.receivingVoice());
    deck().Hangup();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
    EXPECT_FALSE(modem.offHook());
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

TEST_F(AtModemCallTest, APagerCallSendsTheCodeAsTones) {
    connectedCall(QStringLiteral("(555) 123-4"));
    // The brackets, the space and the dash of the number are gone by the time the modem sees it.
    EXPECT_EQ(modem.count(QStringLiteral("ATDT5551234")), 1);
    // With the call connected, a further MakeCall sends its number as AT+VTS tones instead of
    // dialling. The emulator keeps single-character tones only, so any bracketed pauses do not
    // show in the comparison.
    deck().MakeCall({}, {}, QStringLiteral("4711#"), false);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return modem.tones() == "4711#"; }))
        << modem.tones().toStdString();
    deck().Hangup();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

TEST_F(AtModemCallTest, ADialStringWithModemCommandsInItNeverReachesTheModem) {
    deck().OpenModem(0, false, true);
    // Waits for the end of the set-up, so that the dial is not merely held back by unanswered
    // commands when the count of ATD is taken.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return modem.count(QStringLiteral("AT+VCID")); }));
    deck().MakeCall({}, {}, QStringLiteral("555;AT"), false);
    ASSERT_TRUE(logged(QStringLiteral("Error(12,Failed To Make Call)"))) << log();
    // The prefix matches any dial, so not even the 555 in front of the semicolon may go out.
    EXPECT_EQ(modem.count(QStringLiteral("ATD")), 0);
}

TEST_F(AtModemCallTest, AnIncomingCallWithCallerIdIsAnsweredAtTheThirdRingAndHearsDigits) {
    // The answer is given from inside the event, as a host's handler would do it, so the control
    // must bear being called while it is reporting.
    events.onEvent = [&](const QString& entry) {
        if (entry == QLatin1String("IncomingCall(3)"))
            deck().Answer();
    };
    deck().OpenModem(0, false, true);
    modem.ring();
    ASSERT_TRUE(logged(QStringLiteral("IncomingCall(1)"))) << log();
    // The identity comes between the first and the second ring, and it must be in the log by the
    // time the second ring is reported.
    modem.callerId("5550199", "SMITH JOHN");
    modem.ring();
    ASSERT_TRUE(logged(QStringLiteral("IncomingCall(2)"))) << log();
    EXPECT_TRUE(events.log.contains(QStringLiteral("CallerID(5550199,SMITH JOHN,12)"))) << log();
    EXPECT_EQ(modem.count(QStringLiteral("ATA")), 0);
    modem.ring();
    ASSERT_TRUE(logged(QStringLiteral("Connected(0,-1)"))) << log();
    EXPECT_EQ(modem.count(QStringLiteral("ATA")), 1);
    for (const char digit : {'1', '2', '3', '4', '#'})
        modem.shielded(digit);
    // Waiting for the last key is enough to have the earlier ones too; the list below then proves
    // that none was lost, doubled or moved.
    ASSERT_TRUE(logged(QStringLiteral("DigitReceived(#)"))) << log();
    QStringList digits;
    // The prefix "DigitReceived(" is 14 characters long, so the digit stands at index 14.
    for (const QString& entry : events.log)
        if (entry.startsWith(QLatin1String("DigitReceived(")))
            digits << entry.mid(14, 1);
    EXPECT_EQ(digits, (QStringList{"1", "2", "3", "4", "#"}));
    modem.farEndHangup();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

// A P or an O in place of the text gives a reason for its absence, reported in the third argument
// as TAPI's party id bits: 1 for withheld and 2 for out of area. A name adds 4 and a number adds
// 8, so a number with an O name gives 8 + 2 = 10. The last case sends no NAME line at all and must
// read like the first.
TEST_F(AtModemCallTest, CallerIdMarkersForWithheldAndOutOfAreaAreNotNamesOrNumbers) {
    const struct {
        QByteArray number, name;
        const char* told;
    } cases[] = {
        {"P", "P", "CallerID(Caller Unknown,Name Unknown,1)"},
        {"O", "O", "CallerID(Caller Unknown,Name Unknown,2)"},
        {"5550199", "O", "CallerID(5550199,Name Unknown,10)"},
        {"P", "", "CallerID(Caller Unknown,Name Unknown,1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        // Without this the entries of the round before would satisfy the waits at once.
        events.log.clear();
        deck().OpenModem(0, false, true);
        modem.ring();
        ASSERT_TRUE(logged(QStringLiteral("IncomingCall(1)"))) << log();
        modem.callerId(c.number, c.name);
        modem.ring();
        ASSERT_TRUE(logged(QStringLiteral("IncomingCall(2)"))) << log();
        EXPECT_TRUE(events.log.contains(QLatin1String(c.told))) << log();
        ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log(); // the caller gave up
        // A new control in each round makes the modem be opened anew, and the next ring has to be
        // reported as number 1 again.
        deck_.reset();
    }
}

TEST_F(AtModemCallTest, AModemWithoutCallerIdStillCallsAndAnswers) {
    // The modem answers ERROR to the last set-up command only; the set-up must go on as if caller
    // id were merely absent.
    modem.refuse("AT+VCID=1");
    connectedCall();
    EXPECT_EQ(modem.count(QStringLiteral("ATDT5551234")), 1);
    EXPECT_EQ(modem.count(QStringLiteral("ATZ")), 1) << "initialised once, not at every call";
    deck().Hangup();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();

    // The first call left Connected and Disconnected entries that the waits below would take for
    // the second call's. The modem is not opened again: the same open line takes the incoming
    // call.
    events.log.clear();
    events.onEvent = [&](const QString& entry) {
        if (entry == QLatin1String("IncomingCall(3)"))
            deck().Answer();
    };
    // Each ring is awaited before the next is sent, so the three cannot run together into fewer
    // reports.
    for (int ring = 1; ring <= 3; ++ring) {
        modem.ring();
        ASSERT_TRUE(logged(QStringLiteral("IncomingCall(%1)").arg(ring))) << log();
    }
    ASSERT_TRUE(logged(QStringLiteral("Connected(0,-1)"))) << log();
    EXPECT_EQ(modem.count(QStringLiteral("ATA")), 1);
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

TEST_F(AtModemCallTest, ACallerWhoStopsRingingLeavesTheLineIdle) {
    deck().OpenModem(0, false, true);
    modem.ring();
    ASSERT_TRUE(logged(QStringLiteral("IncomingCall(1)"))) << log();
    // Nothing tells the program that the caller gave up; the missing second ring alone has to end
    // the call.
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
    EXPECT_EQ(modem.count(QStringLiteral("ATA")), 0);
}

TEST_F(AtModemCallTest, DialsThatFailEndAsDisconnectedCallsWithoutConnecting) {
    // The first three are results of the line, while ERROR is the modem rejecting the dial command
    // itself. All four must look the same to the host: one lost call and no error event.
    for (const char* result : {"BUSY", "NO DIALTONE", "NO CARRIER", "ERROR"}) {
        SCOPED_TRACE(result);
        modem.setDialResult(result);
        events.log.clear();
        deck().OpenModem(0, false, true);
        deck().MakeCall({}, {}, QStringLiteral("5551234"), false);
        ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
        EXPECT_FALSE(events.log.contains(QStringLiteral("Connected(0,-1)"))) << log();
        EXPECT_FALSE(modem.offHook());
        EXPECT_TRUE(events.errors().isEmpty()) << log();
    }
}

TEST_F(AtModemCallTest, TheFarEndHangingUpMidMessageStopsThePlayingAndEndsTheCall) {
    connectedCall();
    auto play = openPlay();
    ASSERT_TRUE(play);
    play->write(rampPcm(40000)); // five seconds
    // At 8000 one-byte samples a second, 1000 bytes are an eighth of a second, so the far end
    // hangs up while most of the message is still to come.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return modem.voice().size() > 1000; }));
    modem.farEndHangup();
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"))) << log();
    EXPECT_LT(modem.voice().size(), 40000);
    EXPECT_FALSE(modem.receivingVoice());
    EXPECT_FALSE(modem.offHook());
    // ATH can be recorded as a command only if DLE ETX came before it; otherwise its letters would
    // have ended up in the voice data.
    EXPECT_EQ(modem.commands().last(), QStringLiteral("ATH"));
}

// Silence as 16-bit PCM: the modem receives 0x80 bytes, so a command inside them shows.
QByteArray silencePcm(int samples) {
    return QByteArray(samples * 2, '\0');
}

TEST_F(AtModemCallTest, AHangUpMidMessageEndsTheVoiceDataBeforeAnyCommand) {
    // The four cases cross two ways of ending the call with two moments: voice already flowing, or
    // AT+VTX perhaps still unanswered.
    const struct {
        const char* name;
        bool waitForVoice; // false: the modem has not yet answered AT+VTX
        bool closeModem;   // the host unloads instead of hanging up
    } cases[] = {
        {.name = "hang-up while voice flows", .waitForVoice = true, .closeModem = false},
        {.name = "hang-up before the modem turned to voice",
         .waitForVoice = false,
         .closeModem = false},
        {.name = "unload while voice flows", .waitForVoice = true, .closeModem = true},
        {.name = "unload before the modem turned to voice",
         .waitForVoice = false,
         .closeModem = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.log.clear();
        connectedCall();
        auto play = openPlay();
        ASSERT_TRUE(play);
        // The emulator keeps its commands over all rounds, so a new hang-up shows only as a rise
        // above this count.
        const int before = modem.count(QStringLiteral("ATH"));
        play->write(silencePcm(40000)); // five seconds
        if (c.waitForVoice) {
            ASSERT_TRUE(testsupport::pumpUntil([&] { return modem.voice().size() > 1000; }));
        }
        if (c.closeModem) {
            // The output is destroyed before the control, both in the middle of the message, and
            // the hang-up must still reach the modem.
            play.reset();
            deck_.reset();
        } else {
            deck().Hangup();
        }
        // A hang-up sent inside the voice data would never raise the count, and this wait would
        // run out.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            return modem.count(QStringLiteral("ATH")) > before && !modem.offHook();
        })) << modem.commands().join(' ').toStdString();
        EXPECT_FALSE(modem.receivingVoice());
        EXPECT_FALSE(modem.voice().contains("AT")) << "a command went into the voice data";
        play.reset();
        deck_.reset();
        // The condition is never true, so this just lets 100 ms pass. Late bytes then arrive
        // before clearVoice, and the next round's wait for 1000 bytes cannot be met by old data.
        testsupport::pumpUntil([] { return false; }, 100);
        modem.clearVoice();
    }
}

TEST_F(AtModemCallTest, AModemThatFallsSilentMidMessageEndsTheCallInBoundedTime) {
    connectedCall();
    auto play = openPlay();
    ASSERT_TRUE(play);
    // Silenced after the call is connected and before the first write, so the modem still takes in
    // what it is sent but confirms nothing.
    modem.setSilent(true);
    play->write(rampPcm(800));
    bool played = false;
    play->whenPlayed([&] { played = true; });
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"), 10000)) << log();
    // Samples that the modem never confirmed must not be reported as played.
    EXPECT_FALSE(played);
}

TEST_F(AtModemCallTest, ASilentModemFailsTheDialInBoundedTime) {
    // Silent before the open, so already the set-up commands get no reply and the dial behind them
    // must fail with them.
    modem.setSilent(true);
    deck().OpenModem(0, false, true);
    deck().MakeCall({}, {}, QStringLiteral("5551234"), false);
    ASSERT_TRUE(logged(QStringLiteral("Disconnected()"), 10000)) << log();
    EXPECT_FALSE(events.log.contains(QStringLiteral("Connected(0,-1)"))) << log();
    // Nothing went on the line while the modem was not answering its set-up.
    EXPECT_EQ(modem.count(QStringLiteral("ATD")), 0);
}

// Plays the user in the modal dialog once it is up: checks its owner, then acts and closes it.
void whenDialogShows(QWidget* owner, std::function<void(QDialog&)> act) {
    // Showing a modal dialog blocks the caller, so the user's part is queued beforehand and runs
    // inside the dialog's own event loop. The action must close the dialog, or the call that
    // showed it never returns. What the action captures by reference stays alive because the test
    // is blocked meanwhile.
    QTimer::singleShot(0, [owner, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no dialog shown";
        EXPECT_EQ(dialog->parentWidget(), owner);
        act(*dialog);
    });
}

// Fields are found by object name, so renaming one in a dialog breaks these tests.
void setField(QDialog& dialog, const char* name, const QString& text) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
}

QString field(QDialog& dialog, const char* name) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    // A function that returns a value cannot use ASSERT, so a missing field yields a text that
    // makes the caller's comparison fail.
    return edit ? edit->text() : QStringLiteral("<none>");
}

void press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    // Clicks the real button, so the dialog's own connections for Ok and Cancel are exercised too.
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

std::int32_t handleOf(QWidget& window) {
    // winId creates the native window if there is none yet, so a widget that was never shown can
    // still be the owner. The control takes its handle as 32 bits.
    return static_cast<std::int32_t>(window.winId());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(AtModemCallTest, TheModemDialogIsOwnedByTheCallersWindowAndWritesTheFileBack) {
    const QString path = dir.filePath(QStringLiteral("telephony.ini"));
    QWidget window;
    deck().OpenModem(0, false, true);
    // Read after the open, so that the comparison covers only what the dialog does.
    const QByteArray before = fileBytes(path);
    whenDialogShows(&window, [&](QDialog& dialog) {
        EXPECT_EQ(field(dialog, "device"), modem.devicePath());
        // A device named by id shows whole.
        auto* device = dialog.findChild<QLineEdit*>(QStringLiteral("device"));
        EXPECT_GE(device->width(), device->fontMetrics().horizontalAdvance(
                                       QStringLiteral("/dev/serial/by-id/usb-Voice_Modem-if00")));
        EXPECT_EQ(field(dialog, "name"), QStringLiteral("Desk Voice Modem"));
        // The field is changed before Cancel, so an unchanged file proves that the edit was thrown
        // away.
        setField(dialog, "name", QStringLiteral("Changed"));
        press(dialog, QDialogButtonBox::Cancel);
    });
    deck().ShowModemDialog(handleOf(window));
    EXPECT_EQ(fileBytes(path), before) << "a cancelled dialog changes nothing";

    whenDialogShows(&window, [&](QDialog& dialog) {
        setField(dialog, "device", QStringLiteral("/dev/ttyACM7"));
        setField(dialog, "name", QStringLiteral("Front Desk Modem"));
        press(dialog, QDialogButtonBox::Ok);
    });
    deck().ShowModemDialog(handleOf(window));
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("modem0/device").toString(), QStringLiteral("/dev/ttyACM7"));
    EXPECT_EQ(file.value("modem0/name").toString(), QStringLiteral("Front Desk Modem"));
    EXPECT_EQ(file.value("modem0/note").toString(), QStringLiteral("by the window"));
    EXPECT_EQ(file.value("extra/kept").toString(), QStringLiteral("yes"));
    EXPECT_EQ(file.value("provider").toString(), QStringLiteral("atmodem"));
    // The provider must give the new name at once, without the modem being opened again.
    EXPECT_EQ(QString::fromLatin1(atmodem().lineCaps(0)->name), QStringLiteral("Front Desk Modem"));
    EXPECT_TRUE(events.errors().isEmpty()) << log();
}

TEST_F(AtModemCallTest, TheLocationDialogEditsAndAddsLocationsAndTheDialFollowsThem) {
    const QString path = dir.filePath(QStringLiteral("telephony.ini"));
    // Points the shared service at this test's file, which is what the dialog must write; TearDown
    // restores the usual path.
    tel::svc().configPath = path;
    QWidget window;
    deck().OpenModem(0, false, true);
    ASSERT_EQ(deck().NumberOfLocations(), 1);
    whenDialogShows(&window, [&](QDialog& dialog) {
        EXPECT_EQ(field(dialog, "name"), QStringLiteral("Default Location"));
        setField(dialog, "countryCode", QStringLiteral("44"));
        setField(dialog, "areaCode", QStringLiteral("20"));
        dialog.findChild<QPushButton*>(QStringLiteral("newLocation"))->click();
        // The new location starts as a copy of the fields as they stand, unsaved edits included.
        // From here on the edits belong to the new location, while the first keeps area code 20,
        // as the file shows later.
        EXPECT_EQ(field(dialog, "countryCode"), QStringLiteral("44")) << "a new one starts here";
        setField(dialog, "name", QStringLiteral("Office"));
        setField(dialog, "areaCode", QStringLiteral("161"));
        setField(dialog, "outsideAccess", QStringLiteral("9,"));
        press(dialog, QDialogButtonBox::Ok);
    });
    deck().ShowLocationDialog(handleOf(window));

    EXPECT_EQ(deck().NumberOfLocations(), 2);
    EXPECT_EQ(deck().GetLocationName(1), QStringLiteral("Office"));
    // The location added last also becomes the current one, and the file says so by id rather than
    // by position.
    EXPECT_EQ(deck().CurrentLocationID(), 1);
    EXPECT_EQ(deck().AreaCode(), QStringLiteral("161"));
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("location0/name").toString(), QStringLiteral("Default Location"));
    EXPECT_EQ(file.value("location0/cityCode").toString(), QStringLiteral("20"));
    EXPECT_EQ(file.value("location1/name").toString(), QStringLiteral("Office"));
    EXPECT_EQ(file.value("location1/outsideAccess").toString(), QStringLiteral("9,"));
    EXPECT_EQ(file.value("currentLocation").toUInt(), file.value("location1/id").toUInt());
    EXPECT_EQ(file.value("modem0/device").toString(), modem.devicePath());
    EXPECT_EQ(file.value("extra/kept").toString(), QStringLiteral("yes"));

    // A translated dial goes out through the current location's outside line.
    deck().MakeCall({}, {}, QStringLiteral("5551234"), true);
    ASSERT_TRUE(logged(QStringLiteral("Connected(0,-1)"))) << log();
    // The last argument of MakeCall asked for translation, so "9," of the Office location is put
    // before 5551234. The default location has no such prefix set here, so the result also tells
    // which one was used.
    EXPECT_EQ(modem.count(QStringLiteral("ATDT9,5551234")), 1)
        << modem.commands().join(' ').toStdString();
}

} // namespace
} // namespace voicemodem::test
