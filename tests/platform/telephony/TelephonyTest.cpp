/*
 * Drives the line, phone and wave functions against a simulated provider and checks the immediate
 * results as well as the messages that follow. A test adds devices to the provider, initialises an
 * application, opens handles and makes requests; an asynchronous request returns a positive number
 * that comes back later in a reply message. Callbacks run when the runtime is pumped, so a test
 * can look before and after delivery and compare the order. The provider also plays the far end of
 * a call and injects failures. It is one object shared by the tests of the process, so state left
 * in it would leak from one test into the next.
 */
#include "platform/telephony/Telephony.h"
#include "common/RuntimeError.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/telephony/SimProvider.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace platform::telephony;

namespace {

// One callback invocation, its six arguments in order. For call messages `device` is the call
// handle, for line state messages the line handle, and for replies 0. Equality over all six fields
// lets the matchers compare whole messages.
struct Message {
    std::uint32_t device, message, instance, p1, p2, p3;
    bool operator==(const Message&) const = default;
};

// Found by the test library when a comparison fails. The three parameters carry flags and error
// codes, hence hexadecimal; the base sticks to the stream, so it is set back to decimal at the
// end.
std::ostream& operator<<(std::ostream& os, const Message& m) {
    return os << "{dev " << m.device << " msg " << m.message << " inst " << m.instance << " "
              << std::hex << m.p1 << " " << m.p2 << " " << m.p3 << std::dec << "}";
}

// Holds one application for lines and one for phones, with the messages each received. Setup does
// not initialise them: tests first shape the devices and then call initialize() themselves.
class TelephonyTest : public ::testing::Test {
protected:
    // A reset also switches recording off, so the two record calls have to come after it. Without
    // them requestsOf(), count() and played() would find nothing.
    void SetUp() override {
        sim().reset();
        sim().recordRequests();
        sim().recordPlayed();
    }
    // Runs before the members are destroyed, so the provider is cleared while the runtime and the
    // vectors the callbacks write into still exist.
    void TearDown() override { sim().reset(); }

    static SimProvider& sim() { return simProvider(); }

    // A voice line 0 with phone 0 and wave devices 3 (out) and 4 (in).
    void addVoiceModem() {
        SimLineConfig line;
        line.name = "Sim Voice Modem";
        // Differs from the device index 0, so a test reading it back can tell the permanent ID
        // from the index.
        line.permanentLineID = 0x1234;
        // Refers to the phone by index; that phone is added at the end of this method.
        line.phoneID = 0;
        // The wave IDs differ from each other and from line and phone 0, so a mixed-up ID gives a
        // wrong number instead of passing by luck.
        line.waveOutID = 3;
        line.waveInID = 4;
        sim().addLine(line);
        sim().addPhone(SimPhoneConfig{});
    }

    // Call after the provider is configured. A failed assertion here returns from this helper
    // only; the calling test goes on and fails at its own checks.
    void initialize() {
        ASSERT_EQ(
            lineInitialize(lineApp, runtime, recorder(lineMessages), QStringLiteral("T"), numLines),
            0);
        ASSERT_EQ(phoneInitialize(phoneApp, runtime, recorder(phoneMessages), QStringLiteral("T"),
                                  numPhones),
                  0);
    }

    // The callback keeps a reference, so the vector has to outlive the application it is
    // registered for. Emptying the vector between steps is fine, as the object stays the same.
    LineCallback recorder(std::vector<Message>& into) {
        return [&into](std::uint32_t d, std::uint32_t m, std::uint32_t i, std::uint32_t a,
                       std::uint32_t b, std::uint32_t c) {
            into.push_back({d, m, i, a, b, c});
        };
    }

    HLine openLine(std::uint32_t privileges = LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                   std::uint32_t instance = 77) {
        HLine line = 0;
        EXPECT_EQ(lineOpen(lineApp, 0, line, TAPI_VERSION_1_4, 0, instance, privileges,
                           LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
                  0);
        return line;
    }

    // Delivers what is queued, then moves the line messages out and leaves the vector empty, so
    // each call yields just the messages since the previous one. Phone messages delivered by the
    // same pump stay in phoneMessages.
    std::vector<Message> takeLine() {
        runtime.pumpEvents();
        return std::exchange(lineMessages, {});
    }

    platform::runtime::FakeRuntime runtime;
    HLineApp lineApp = 0;
    HPhoneApp phoneApp = 0;
    // Start at 99 so that a count of 0 after initialize() is known to have been written.
    std::uint32_t numLines = 99, numPhones = 99;
    std::vector<Message> lineMessages, phoneMessages;
};

// Offsets and sizes in these blocks can come from the caller, so each read or write has to fit
// entirely or raise error 9. The cases sit one byte past the end or rely on arithmetic that wraps.
TEST(Record, EveryAccessIsBoundsChecked) {
    Record r(28);
    EXPECT_EQ(r.totalSize(), 28u);
    // The last word that fits: bytes 24 to 27 of 28. Stored low byte first as D4 C3 B2 A1, so byte
    // 24 reads 0xD4 and the half word at 26 reads 0xA1B2.
    r.setWord(24, 0xA1B2C3D4);
    EXPECT_EQ(r.byte(24), 0xD4);
    EXPECT_EQ(r.halfWord(26), 0xA1B2);
    // Turns a thrown RuntimeError into its number, and gives 0 when nothing was thrown. An
    // exception of another type passes through and fails the test.
    const auto error = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const common::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // 25 + 4 = 29, one byte beyond the block.
    EXPECT_EQ(error([&] { r.word(25); }), 9);
    // The largest offsets are the tricky ones: this one plus 4 wraps round to 2, so a check that
    // adds before comparing would let it through.
    EXPECT_EQ(error([&] { r.word(static_cast<std::size_t>(-2)); }), 9);
    // 20 + 9 = 29, again one too many; the write below it reaches the same end with 27 + 2.
    EXPECT_EQ(error([&] { r.bytes(20, 9); }), 9);
    EXPECT_EQ(error([&] { r.setBytes(27, QByteArray(2, 'x')); }), 9);
    // A field whose size and offset words point outside the block.
    r.setWord(12, 0xFFFFFFF0); // size
    r.setWord(16, 20);         // offset
    // In 32 bits 0xFFFFFFF0 + 20 wraps to 4, which looks inside the block. The bounds check must
    // not be fooled by that sum.
    EXPECT_EQ(error([&] { r.field(12, 16); }), 9);
    // The total size is itself a four-byte word at offset 0, so a block of two bytes cannot supply
    // it.
    EXPECT_EQ(error([&] { Record(2).totalSize(); }), 9);
}

// Having no devices is not an initialisation error: it succeeds with counts of 0, and using device
// 0 is what fails.
TEST_F(TelephonyTest, WithoutLinesTheServiceReportsNone) {
    initialize();
    EXPECT_EQ(numLines, 0u);
    EXPECT_EQ(numPhones, 0u);
    std::uint32_t version = 0;
    LineExtensionID ext;
    EXPECT_EQ(lineNegotiateAPIVersion(lineApp, 0, 0x10000, 0x10004, version, ext),
              LINEERR_BADDEVICEID);
}

TEST_F(TelephonyTest, NegotiationPicksTheHighestCommonVersion) {
    addVoiceModem();
    // Raises the line's lower bound, so that 0x10004 is the one version left in common with the
    // ranges below.
    sim().lineConfig(0).apiLowVersion = 0x10004;
    initialize();
    struct Case {
        std::uint32_t low, high;
        std::int32_t result;
        std::uint32_t version;
    };
    // 0x10002 to 0x20000 reaches past what the service offers and settles on 0x10004. 0x10000 to
    // 0x10003 ends just below the line's minimum. 0x10005 to 0x10004 is upside down and contains
    // no version, so it is refused although its upper end would match.
    for (const Case c : {Case{0x10000, 0x10004, 0, 0x10004}, Case{0x10002, 0x20000, 0, 0x10004},
                         Case{0x10000, 0x10003, LINEERR_INCOMPATIBLEAPIVERSION, 0},
                         Case{0x10005, 0x10004, LINEERR_INCOMPATIBLEAPIVERSION, 0}}) {
        std::uint32_t version = 0;
        LineExtensionID ext;
        EXPECT_EQ(lineNegotiateAPIVersion(lineApp, 0, c.low, c.high, version, ext), c.result)
            << std::hex << c.low << "-" << c.high;
        EXPECT_EQ(version, c.version);
    }
    std::uint32_t version = 0;
    LineExtensionID ext;
    // A handle that initialisation did not hand out is rejected even though the device and the
    // versions are good.
    EXPECT_EQ(lineNegotiateAPIVersion(lineApp + 1000, 0, 0x10000, 0x10004, version, ext),
              LINEERR_INVALAPPHANDLE);
}

// Covers the contract of the variable-size blocks: the caller supplies the room, the service fills
// in what fits and reports used and needed sizes. A block too small for the texts is a success; a
// block too small for the fixed part is an error.
TEST_F(TelephonyTest, DeviceCapabilitiesFillWhatFitsAndReportTheNeededSize) {
    addVoiceModem();
    sim().lineConfig(0).monitorDigitModes = LINEDIGITMODE_DTMF | LINEDIGITMODE_PULSE;
    initialize();
    using L = LineDevCapsLayout;

    Record caps(2288);
    ASSERT_EQ(lineGetDevCaps(lineApp, 0, TAPI_VERSION_1_4, 0, caps), 0);
    EXPECT_EQ(caps.totalSize(), 2288u);
    // Equal sizes mean nothing was left out.
    EXPECT_EQ(caps.usedSize(), caps.neededSize());
    EXPECT_GT(caps.usedSize(), L::FixedSize);
    EXPECT_EQ(caps.word(L::PermanentLineID), 0x1234u);
    EXPECT_EQ(caps.word(L::StringFormat), STRINGFORMAT_ASCII);
    EXPECT_EQ(caps.word(L::MediaModes) & LINEMEDIAMODE_AUTOMATEDVOICE,
              LINEMEDIAMODE_AUTOMATEDVOICE);
    EXPECT_EQ(caps.word(L::MonitorDigitModes), LINEDIGITMODE_DTMF | LINEDIGITMODE_PULSE);
    // The size counts the terminating zero: 15 characters and one more make 16. The explicit
    // length keeps that zero in the expected array.
    EXPECT_EQ(caps.field(L::LineNameSize, L::LineNameOffset), QByteArray("Sim Voice Modem\0", 16));

    // Room for the fixed part only: no texts, the needed size tells how much to allocate.
    Record small(L::FixedSize);
    // Succeeds without the texts. A caller relies on this to probe first, read the needed size and
    // call again with a larger block.
    ASSERT_EQ(lineGetDevCaps(lineApp, 0, TAPI_VERSION_1_4, 0, small), 0);
    EXPECT_EQ(small.usedSize(), L::FixedSize);
    EXPECT_EQ(small.neededSize(), caps.neededSize());
    // A text that was left out has size 0, so a reader does not follow an offset to nothing.
    EXPECT_EQ(small.word(L::LineNameSize), 0u);
    EXPECT_EQ(small.word(L::PermanentLineID), 0x1234u);

    // 100 bytes cannot hold even the fixed part, so there is no partial answer to give.
    Record tiny(100);
    EXPECT_EQ(lineGetDevCaps(lineApp, 0, TAPI_VERSION_1_4, 0, tiny), LINEERR_STRUCTURETOOSMALL);
    // A total size claiming more than the block holds never writes past the block.
    Record liar(L::FixedSize);
    liar.setWord(0, 5000);
    ASSERT_EQ(lineGetDevCaps(lineApp, 0, TAPI_VERSION_1_4, 0, liar), 0);
    EXPECT_EQ(liar.size(), L::FixedSize);
    // The used size follows the real block and not the claimed 5000.
    EXPECT_EQ(liar.usedSize(), L::FixedSize);

    // Devices are numbered from 0 and there is one line, so index 1 does not exist.
    EXPECT_EQ(lineGetDevCaps(lineApp, 1, TAPI_VERSION_1_4, 0, caps), LINEERR_BADDEVICEID);
    EXPECT_EQ(lineGetDevCaps(lineApp, 0, 0x20000, 0, caps), LINEERR_INCOMPATIBLEAPIVERSION);
}

TEST_F(TelephonyTest, AddressAndPhoneCapabilitiesCarryTheConfiguredFlags) {
    addVoiceModem();
    // The flags are changed before initialize() and have to come out unchanged in the capability
    // blocks.
    sim().lineConfig(0).callerIDFlags = LINECALLPARTYID_ADDRESS;
    sim().phoneConfig(0).hookSwitchDevs = PHONEHOOKSWITCHDEV_SPEAKER;
    // Clears the volume flags but leaves the gain flags alone, so the two can be told apart in the
    // result.
    sim().phoneConfig(0).volumeFlags = 0;
    initialize();

    Record address(2224);
    ASSERT_EQ(lineGetAddressCaps(lineApp, 0, 0, TAPI_VERSION_1_4, 0, address), 0);
    EXPECT_EQ(address.word(LineAddressCapsLayout::CallerIDFlags), LINECALLPARTYID_ADDRESS);
    EXPECT_EQ(lineGetAddressCaps(lineApp, 0, 1, TAPI_VERSION_1_4, 0, address),
              LINEERR_INVALADDRESSID);

    std::uint32_t version = 0;
    LineExtensionID ext;
    ASSERT_EQ(phoneNegotiateAPIVersion(phoneApp, 0, 0x10000, 0x10004, version, ext), 0);
    Record caps(2192);
    ASSERT_EQ(phoneGetDevCaps(phoneApp, 0, version, 0, caps), 0);
    using P = PhoneCapsLayout;
    EXPECT_EQ(caps.word(P::StringFormat), STRINGFORMAT_ASCII);
    EXPECT_EQ(caps.word(P::HookSwitchDevs), PHONEHOOKSWITCHDEV_SPEAKER);
    // Masks the one bit of interest; other phone states may be reported as well.
    EXPECT_EQ(caps.word(P::PhoneStates) & PHONESTATE_HANDSETHOOKSWITCH,
              PHONESTATE_HANDSETHOOKSWITCH);
    EXPECT_EQ(caps.word(P::VolumeFlags), 0u);
    // Gain was not configured here and comes out as the speaker alone, the one device this phone
    // has been given.
    EXPECT_EQ(caps.word(P::GainFlags), PHONEHOOKSWITCHDEV_SPEAKER);
}

TEST_F(TelephonyTest, LineIdsOfTheLinesDeviceClasses) {
    addVoiceModem();
    // Takes the recording device away from the line, so asking for "wave/in" has to fail although
    // playback still works.
    sim().lineConfig(0).waveInID.reset();
    initialize();
    const HLine line = openLine(LINECALLPRIVILEGE_MONITOR);
    struct Case {
        const char* cls;
        std::int32_t result;
        std::uint32_t id;
    };
    // Class names match regardless of case, as the two spellings of "wave/out" show. A class the
    // line lacks and one it does not know give the same error.
    for (const Case c : {Case{"tapi/phone", 0, 0}, Case{"wave/out", 0, 3}, Case{"WAVE/OUT", 0, 3},
                         Case{"wave/in", LINEERR_INVALDEVICECLASS, 0},
                         Case{"comm/datamodem", LINEERR_INVALDEVICECLASS, 0}}) {
        // Room for a 24-byte header and one 32-bit ID behind it, which is why the ID is read at
        // offset 24.
        Record id(28);
        EXPECT_EQ(lineGetID(line, 0, 0, LINECALLSELECT_LINE, id, QString::fromLatin1(c.cls)),
                  c.result)
            << c.cls;
        if (c.result == 0) {
            EXPECT_EQ(id.word(VarStringLayout::StringFormat), STRINGFORMAT_BINARY);
            EXPECT_EQ(id.word(24), c.id) << c.cls;
        }
    }
    Record id(28);
    EXPECT_EQ(lineGetID(0, 0, 0, LINECALLSELECT_LINE, id, QStringLiteral("wave/out")),
              LINEERR_INVALLINEHANDLE);
}

TEST_F(TelephonyTest, OpenChecksPrivilegesAndMediaModes) {
    addVoiceModem();
    // The line now offers data only, so a request for automated voice is acceptable or not
    // depending on the privilege asked for.
    sim().lineConfig(0).mediaModes = LINEMEDIAMODE_DATAMODEM;
    initialize();
    HLine line = 0;
    // Monitoring needs no media mode the line supports; owning does.
    EXPECT_EQ(lineOpen(lineApp, 0, line, TAPI_VERSION_1_4, 0, 0, LINECALLPRIVILEGE_MONITOR,
                       LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
              0);
    EXPECT_EQ(lineOpen(lineApp, 0, line, TAPI_VERSION_1_4, 0, 0,
                       LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                       LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
              LINEERR_INVALMEDIAMODE);
    // Uses a media mode the line does support, so the privilege value is the only thing that can
    // be refused.
    EXPECT_EQ(
        lineOpen(lineApp, 0, line, TAPI_VERSION_1_4, 0, 0, 0x10, LINEMEDIAMODE_DATAMODEM, nullptr),
        LINEERR_INVALPRIVSELECT);
    // Of the three attempts only the monitoring one opened the line.
    EXPECT_EQ(sim().openLineCount(0), 1);
    // Refused requests are recorded too; for an open the recorded value is the privilege argument.
    EXPECT_EQ(sim().requestsOf(SimFunction::lineOpen).back().value, 0x10u);
}

// Follows an outgoing call from dialing to release. Each asynchronous step returns a request
// number at once, and the reply with that number comes ahead of the call states it causes.
TEST_F(TelephonyTest, DialRepliesAndCallStatesArriveLaterAndInOrder) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    Record params(2160);
    // The media mode is the one parameter filled in; the rest stay as the record was created.
    params.setWord(LineCallParamsLayout::MediaMode, LINEMEDIAMODE_AUTOMATEDVOICE);
    HCall call = 0;
    const std::int32_t request = lineMakeCall(line, call, QStringLiteral("987"), 44, &params);
    ASSERT_GT(request, 0);
    // The call handle is usable before the reply arrives, but it becomes invalid if that reply
    // reports a failure.
    EXPECT_NE(call, 0u);
    EXPECT_TRUE(lineMessages.empty()); // nothing inside the call
    // A reply carries the request number in its first parameter and the result in its second, so
    // the signed return value is cast to compare with it.
    const auto r = static_cast<std::uint32_t>(request);
    // The first state message of a call also names the privilege the application holds on it; the
    // later ones carry 0 there.
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(
                                Message{0, LINE_REPLY, 0, r, 0, 0},
                                Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_DIALING, 0,
                                        LINECALLPRIVILEGE_OWNER},
                                Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_PROCEEDING, 0, 0}));
    const SimRequest dial = sim().requestsOf(SimFunction::lineMakeCall).at(0);
    EXPECT_EQ(dial.text, QStringLiteral("987"));
    EXPECT_EQ(dial.value, 44u);

    // A second dial on the busy line is refused at once.
    HCall second = 0;
    // Returns an error directly, so no reply will follow for this attempt.
    EXPECT_EQ(lineMakeCall(line, second, QStringLiteral("1"), 44, nullptr), LINEERR_CALLUNAVAIL);

    ASSERT_TRUE(sim().connect(0));
    ASSERT_TRUE(sim().busy(0));
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(
                                Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_CONNECTED, 0, 0},
                                Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_BUSY, 1, 0}));
    // Dropping goes idle; the handle lives until it is released, then it is dead.
    EXPECT_EQ(lineDeallocateCall(call), LINEERR_INVALCALLSTATE);
    // An owner cannot release a call in progress. It has to drop it first and may release the
    // handle once the call is idle.
    const std::int32_t drop = lineDrop(call, QByteArray(), 0);
    ASSERT_GT(drop, 0);
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(
                                Message{0, LINE_REPLY, 0, static_cast<std::uint32_t>(drop), 0, 0},
                                Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_IDLE, 0, 0}));
    // For the provider an idle call is already gone, although the application still holds its
    // handle.
    EXPECT_EQ(sim().callState(0), 0u);
    EXPECT_EQ(lineDeallocateCall(call), 0);
    EXPECT_EQ(lineGenerateDigits(call, LINEDIGITMODE_DTMF, QStringLiteral("1"), 0),
              LINEERR_INVALCALLHANDLE);
    EXPECT_EQ(lineDrop(call, QByteArray(), 0), LINEERR_INVALCALLHANDLE);
}

TEST_F(TelephonyTest, DialAcceptedNowCanFailInItsReply) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    // Fails the reply only. The request itself is accepted, unlike with failNext(), which makes
    // the call return the error.
    sim().failNextReply(SimFunction::lineMakeCall, LINEERR_OPERATIONFAILED);
    HCall call = 0;
    const std::int32_t request = lineMakeCall(line, call, QStringLiteral("987"), 1, nullptr);
    ASSERT_GT(request, 0);
    // The negative error code travels as an unsigned word in the second parameter. No call state
    // follows, since the call did not begin.
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(
                                Message{0, LINE_REPLY, 0, static_cast<std::uint32_t>(request),
                                        static_cast<std::uint32_t>(LINEERR_OPERATIONFAILED), 0}));
    EXPECT_EQ(lineGetCallInfo(call, *std::make_unique<Record>(424)), LINEERR_INVALCALLHANDLE);
    // The line is free again and the next dial succeeds.
    EXPECT_GT(lineMakeCall(line, call, QStringLiteral("987"), 1, nullptr), 0);
}

// Each of these errors is known before anything is sent to the line, so it is the return value and
// neither a handle nor a message results.
TEST_F(TelephonyTest, DialRefusalsAreImmediate) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    HCall call = 0;
    Record badMedia(2160);
    badMedia.setWord(LineCallParamsLayout::MediaMode, LINEMEDIAMODE_DATAMODEM);
    EXPECT_EQ(lineMakeCall(line, call, QStringLiteral("1"), 1, &badMedia), LINEERR_INVALMEDIAMODE);
    // Present but too short for the fixed part is an error; passing no parameters at all is
    // allowed.
    Record shortParams(16);
    EXPECT_EQ(lineMakeCall(line, call, QStringLiteral("1"), 1, &shortParams),
              LINEERR_STRUCTURETOOSMALL);
    // A line break cannot be part of a number to dial.
    EXPECT_EQ(lineMakeCall(line, call, QStringLiteral("1\n2"), 1, nullptr), LINEERR_INVALADDRESS);
    sim().failNext(SimFunction::lineMakeCall, LINEERR_INUSE);
    EXPECT_EQ(lineMakeCall(line, call, QStringLiteral("1"), 1, nullptr), LINEERR_INUSE);
    EXPECT_EQ(lineMakeCall(0, call, QStringLiteral("1"), 1, nullptr), LINEERR_INVALLINEHANDLE);
    // The handle variable still has its starting value after all the refusals.
    EXPECT_EQ(call, 0u);
    EXPECT_TRUE(takeLine().empty());
}

TEST_F(TelephonyTest, IncomingCallFromOfferToDigitsAndRemoteHangup) {
    addVoiceModem();
    initialize();
    EXPECT_FALSE(sim().offerCall(0, QStringLiteral("1"), QString())); // nobody listens
    const HLine line = openLine();
    // Line state messages such as ringing are sent only to those who asked for them, so this has
    // to precede the ring below.
    ASSERT_EQ(
        lineSetStatusMessages(
            line, LINEDEVSTATE_RINGING | LINEDEVSTATE_CONNECTED | LINEDEVSTATE_DISCONNECTED, 2),
        0);
    ASSERT_TRUE(sim().offerCall(0, QStringLiteral("5551234"), QStringLiteral("Ann")));
    EXPECT_FALSE(sim().offerCall(0, QStringLiteral("1"), QString())); // one call per line
    ASSERT_TRUE(sim().ring(0, 1));
    const auto offered = takeLine();
    ASSERT_EQ(offered.size(), 3u);
    // An incoming call has no request that could return its handle; the application learns it from
    // the first message.
    const HCall call = offered[0].device;
    // Receiving the owner privilege here is what allows the application to answer.
    EXPECT_EQ(offered[0], (Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_OFFERING, 0,
                                   LINECALLPRIVILEGE_OWNER}));
    EXPECT_EQ(offered[1], (Message{call, LINE_CALLINFO, 77, LINECALLINFOSTATE_CALLERID, 0, 0}));
    // Ringing belongs to the line, so it is addressed to the line handle and not to the call.
    EXPECT_EQ(offered[2], (Message{line, LINE_LINEDEVSTATE, 77, LINEDEVSTATE_RINGING, 1, 1}));

    Record info(424);
    ASSERT_EQ(lineGetCallInfo(call, info), 0);
    using I = LineCallInfoLayout;
    // One flag for each piece of identity that was delivered, here both number and name.
    EXPECT_EQ(info.word(I::CallerIDFlags), LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME);
    EXPECT_EQ(info.field(I::CallerIDSize, I::CallerIDOffset), QByteArray("5551234\0", 8));
    EXPECT_EQ(info.field(I::CallerIDNameSize, I::CallerIDNameOffset), QByteArray("Ann\0", 4));

    // Digits before the watch starts are not reported.
    const QByteArray uui(1, '\1');
    const std::int32_t answer = lineAnswer(call, uui, 1);
    ASSERT_GT(answer, 0);
    // Binary user data is recorded as hexadecimal text, so the single byte 1 reads "01".
    EXPECT_EQ(sim().requestsOf(SimFunction::lineAnswer).at(0).text, QStringLiteral("01"));
    sim().sendDigit(0, '5');
    // Takes effect at once and returns 0, not a request number, so no reply appears for it in the
    // list below.
    ASSERT_EQ(lineMonitorDigits(call, LINEDIGITMODE_DTMF), 0);
    sim().sendDigit(0, '#');
    sim().sendDigit(0, '7');
    ASSERT_TRUE(sim().remoteHangup(0));
    // Nothing was pumped since the answer, so all of this was queued and must come out in the
    // order it happened. The '5' is missing because the watch had not started.
    EXPECT_THAT(takeLine(),
                ::testing::ElementsAre(
                    Message{0, LINE_REPLY, 0, static_cast<std::uint32_t>(answer), 0, 0},
                    Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_CONNECTED, 0, 0},
                    Message{call, LINE_MONITORDIGITS, 77, '#', LINEDIGITMODE_DTMF, 0},
                    Message{call, LINE_MONITORDIGITS, 77, '7', LINEDIGITMODE_DTMF, 0},
                    Message{call, LINE_CALLSTATE, 77, LINECALLSTATE_DISCONNECTED, 1, 0}));
    // Pulse detection is refused here; the capabilities test turns it on through
    // monitorDigitModes.
    EXPECT_EQ(lineMonitorDigits(call, LINEDIGITMODE_PULSE), LINEERR_INVALDIGITMODE);
}

TEST_F(TelephonyTest, MonitorsSeeCallsButCannotAnswerThem) {
    addVoiceModem();
    initialize();
    // The same line without ownership: the application hears about calls and can read their
    // details, but cannot act on them.
    const HLine line = openLine(LINECALLPRIVILEGE_MONITOR);
    sim().ring(0, 1); // no ring messages were asked for
    sim().offerCall(0, QString(), QString());
    const auto offered = takeLine();
    ASSERT_EQ(offered.size(), 1u); // no caller identity to tell
    EXPECT_EQ(offered[0].p3, LINECALLPRIVILEGE_MONITOR);
    // The handle is valid, so the error names the missing ownership and not a bad handle.
    EXPECT_EQ(lineAnswer(offered[0].device, QByteArray(), 0), LINEERR_NOTOWNER);
    EXPECT_EQ(lineDrop(offered[0].device, QByteArray(), 0), LINEERR_NOTOWNER);
    Record info(424);
    ASSERT_EQ(lineGetCallInfo(offered[0].device, info), 0);
    // With neither number nor name the identity is marked unknown and its field is empty.
    EXPECT_EQ(info.word(LineCallInfoLayout::CallerIDFlags), LINECALLPARTYID_UNKNOWN);
    EXPECT_EQ(info.word(LineCallInfoLayout::CallerIDSize), 0u);
    // A monitor may release its handle while the call goes on.
    EXPECT_EQ(lineDeallocateCall(offered[0].device), 0);
    (void)line;
}

TEST_F(TelephonyTest, DigitsGeneratedIntoACallAreRecorded) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    HCall call = 0;
    // An empty number is accepted: the call is set up without dialing digits.
    ASSERT_GT(lineMakeCall(line, call, QString(), 1, nullptr), 0);
    sim().connect(0);
    // Throws away the reply and the states of the dial so that the next takeLine() shows the
    // effect of the digits alone.
    takeLine();
    // Returns 0 when accepted; the end of the tones is reported separately by a LINE_GENERATE
    // message.
    EXPECT_EQ(lineGenerateDigits(call, LINEDIGITMODE_DTMF, QStringLiteral("12#*"), 0), 0);
    // The digit list is not cleaned up: a plus sign, spaces and brackets make the whole list
    // invalid.
    EXPECT_EQ(lineGenerateDigits(call, LINEDIGITMODE_DTMF, QStringLiteral("+33 (1)"), 0),
              LINEERR_INVALDIGITLIST);
    EXPECT_EQ(lineGenerateDigits(call, LINEDIGITMODE_PULSE, QStringLiteral("1"), 0),
              LINEERR_INVALDIGITMODE);
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(
                                Message{call, LINE_GENERATE, 77, LINEGENERATETERM_DONE, 0, 0}));
    // Two of the three were refused, and they are recorded as well. They produced no LINE_GENERATE
    // message.
    const auto generated = sim().requestsOf(SimFunction::lineGenerateDigits);
    ASSERT_EQ(generated.size(), 3u);
    EXPECT_EQ(generated[0].text, QStringLiteral("12#*"));
    EXPECT_EQ(generated[0].result, 0);
}

TEST_F(TelephonyTest, ClosingTheLineEndsItsCallsAndShutdownDropsQueuedMessages) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    HCall call = 0;
    ASSERT_GT(lineMakeCall(line, call, QStringLiteral("1"), 1, nullptr), 0);
    // The dial's messages are still queued at this point. Closing ends the call immediately,
    // without waiting for them to be delivered.
    ASSERT_EQ(lineClose(line), 0);
    EXPECT_EQ(sim().callState(0), 0u);
    EXPECT_EQ(lineClose(line), LINEERR_INVALLINEHANDLE);
    // A call handle dies together with the line it belongs to.
    EXPECT_EQ(lineDrop(call, QByteArray(), 0), LINEERR_INVALCALLHANDLE);

    const HLine again = openLine();
    ASSERT_TRUE(sim().offerCall(0, QStringLiteral("1"), QString()));
    // Shutting down closes the lines even while closes asked for by the application fail.
    sim().setResult(SimFunction::lineClose, LINEERR_OPERATIONFAILED);
    // Shutdown does its own closing, so the failure injected for lineClose does not stop it.
    ASSERT_EQ(lineShutdown(lineApp), 0);
    EXPECT_EQ(sim().openLineCount(0), 0);
    EXPECT_TRUE(takeLine().empty()); // queued before the shutdown, never delivered
    // Removes the injected result first; otherwise the next close would return it instead of
    // showing that the handle is gone.
    sim().clearResults();
    EXPECT_EQ(lineClose(again), LINEERR_INVALLINEHANDLE);
}

TEST_F(TelephonyTest, NewsOfAClosedLineOrPhoneIsNotDelivered) {
    addVoiceModem();
    initialize();
    HLine line = openLine();
    HCall call = 0;
    const std::int32_t request = lineMakeCall(line, call, QStringLiteral("1"), 1, nullptr);
    ASSERT_GT(request, 0);
    ASSERT_EQ(lineClose(line), 0);
    // Only the reply is left: the dialing states named a handle that is gone.
    EXPECT_EQ(takeLine(), (std::vector<Message>{
                              {0, LINE_REPLY, 0, static_cast<std::uint32_t>(request), 0, 0}}));

    // The reply got through because it answers a request of the application and has no handle in
    // it. An offered call has no request behind it, so nothing at all is left after the next
    // close.
    line = openLine();
    ASSERT_TRUE(sim().offerCall(0, QStringLiteral("1"), QString()));
    ASSERT_TRUE(sim().ring(0, 1));
    ASSERT_EQ(lineClose(line), 0);
    EXPECT_TRUE(takeLine().empty());

    HPhone phone = 0;
    ASSERT_EQ(phoneOpen(phoneApp, 0, phone, TAPI_VERSION_1_4, 0, 0, PHONEPRIVILEGE_OWNER), 0);
    ASSERT_EQ(phoneSetStatusMessages(phone, PHONESTATE_HANDSETHOOKSWITCH, 0, 0), 0);
    // The change is queued while the phone is open, and the close that follows withdraws it.
    sim().setHook(0, PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHMODE_MIC);
    ASSERT_EQ(phoneClose(phone), 0);
    runtime.pumpEvents();
    EXPECT_TRUE(phoneMessages.empty());
}

TEST_F(TelephonyTest, ACallbackMayShutDownItsApplicationAndThrow) {
    addVoiceModem();
    int delivered = 0;
    // Captured by reference, because its value is only known when lineInitialize() returns while
    // the callback is built before that.
    HLineApp app = 0;
    std::uint32_t n = 0;
    ASSERT_EQ(lineInitialize(
                  app, runtime,
                  [&](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t) {
                      ++delivered;
                      // Ends the application from inside its own callback, with a second message
                      // still waiting.
                      lineShutdown(app);
                      // The exception must not escape through pumpEvents(), or the test would fail
                      // there.
                      throw std::runtime_error("handler failed");
                  },
                  QStringLiteral("T"), n),
              0);
    HLine line = 0;
    ASSERT_EQ(lineOpen(app, 0, line, TAPI_VERSION_1_4, 0, 0, LINECALLPRIVILEGE_OWNER,
                       LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
              0);
    sim().offerCall(0, QStringLiteral("1"), QStringLiteral("x")); // two messages queued
    runtime.pumpEvents();
    // The call offer arrived; the caller identity behind it was dropped with the application.
    EXPECT_EQ(delivered, 1);
}

TEST_F(TelephonyTest, PhoneHookVolumeAndGain) {
    addVoiceModem();
    initialize();
    HPhone phone = 0;
    // The instance 5 is the third field of the state messages below.
    ASSERT_EQ(phoneOpen(phoneApp, 0, phone, TAPI_VERSION_1_4, 0, 5, PHONEPRIVILEGE_OWNER), 0);
    ASSERT_EQ(phoneSetStatusMessages(phone, PHONESTATE_HANDSETHOOKSWITCH, 0, 0), 0);
    // An unknown state bit is refused, and the earlier selection stays in force: the hook messages
    // still arrive.
    EXPECT_EQ(phoneSetStatusMessages(phone, 0x80000000, 0, 0), PHONEERR_INVALPHONESTATE);

    // The user lifts the handset and puts it down.
    sim().setHook(0, PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHMODE_MICSPEAKER);
    sim().setHook(0, PHONEHOOKSWITCHDEV_SPEAKER, PHONEHOOKSWITCHMODE_SPEAKER); // not asked for
    // Puts the handset back on the hook, which the status check further down relies on.
    sim().setHook(0, PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHMODE_ONHOOK);
    runtime.pumpEvents();
    EXPECT_THAT(std::exchange(phoneMessages, {}),
                ::testing::ElementsAre(Message{phone, PHONE_STATE, 5, PHONESTATE_HANDSETHOOKSWITCH,
                                               PHONEHOOKSWITCHMODE_MICSPEAKER, 0},
                                       Message{phone, PHONE_STATE, 5, PHONESTATE_HANDSETHOOKSWITCH,
                                               PHONEHOOKSWITCHMODE_ONHOOK, 0}));

    // Asynchronous like a dial: the positive number is matched with its reply at the end of the
    // test.
    const std::int32_t hook =
        phoneSetHookSwitch(phone, PHONEHOOKSWITCHDEV_SPEAKER, PHONEHOOKSWITCHMODE_MIC);
    ASSERT_GT(hook, 0);
    EXPECT_EQ(phoneSetHookSwitch(phone, PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHMODE_MIC),
              PHONEERR_INVALHOOKSWITCHMODE); // the handset has no microphone-only mode
    // A mode has to be one of the single flags; 3 combines two of them.
    EXPECT_EQ(phoneSetHookSwitch(phone, PHONEHOOKSWITCHDEV_SPEAKER, 3),
              PHONEERR_INVALHOOKSWITCHMODE);
    // This phone has no headset, so the device is the error here and not the mode.
    EXPECT_EQ(phoneSetHookSwitch(phone, PHONEHOOKSWITCHDEV_HEADSET, 1),
              PHONEERR_INVALHOOKSWITCHDEV);
    Record status(100);
    ASSERT_EQ(phoneGetStatus(phone, status), 0);
    // The status already shows the new speaker mode although the reply has not been delivered. The
    // handset value comes from the simulated user, so both sources meet in one block.
    EXPECT_EQ(status.word(PhoneStatusLayout::SpeakerHookSwitchMode), PHONEHOOKSWITCHMODE_MIC);
    EXPECT_EQ(status.word(PhoneStatusLayout::HandsetHookSwitchMode), PHONEHOOKSWITCHMODE_ONHOOK);

    ASSERT_GT(phoneSetVolume(phone, PHONEHOOKSWITCHDEV_SPEAKER, 32000), 0);
    ASSERT_GT(phoneSetGain(phone, PHONEHOOKSWITCHDEV_SPEAKER, 1000), 0);
    // One more than the largest accepted value, 0xFFFF.
    EXPECT_EQ(phoneSetGain(phone, PHONEHOOKSWITCHDEV_SPEAKER, 0x10000), PHONEERR_INVALPARAM);
    std::uint32_t volume = 0, gain = 0;
    EXPECT_EQ(phoneGetVolume(phone, PHONEHOOKSWITCHDEV_SPEAKER, volume), 0);
    EXPECT_EQ(phoneGetGain(phone, PHONEHOOKSWITCHDEV_SPEAKER, gain), 0);
    EXPECT_EQ(volume, 32000u);
    EXPECT_EQ(gain, 1000u);
    // The handset's volume is not controllable on this phone, although its hook switch is.
    EXPECT_EQ(phoneGetVolume(phone, PHONEHOOKSWITCHDEV_HANDSET, volume),
              PHONEERR_INVALHOOKSWITCHDEV);
    EXPECT_EQ(sim().requestsOf(SimFunction::phoneSetVolume).at(0).value, 32000u);
    EXPECT_EQ(sim().hookSwitchMode(0, PHONEHOOKSWITCHDEV_SPEAKER), PHONEHOOKSWITCHMODE_MIC);

    runtime.pumpEvents();
    // Guards the index below. The hook request was made before volume and gain, so its reply has
    // to be the first.
    ASSERT_FALSE(phoneMessages.empty());
    EXPECT_EQ(phoneMessages[0],
              (Message{0, PHONE_REPLY, 0, static_cast<std::uint32_t>(hook), 0, 0}));
}

TEST_F(TelephonyTest, PhoneCallsWithoutAnOpenOrOwnedPhoneFail) {
    addVoiceModem();
    initialize();
    // A value no call would produce here by chance: a failed query has to leave the output alone.
    std::uint32_t volume = 7;
    EXPECT_EQ(phoneGetVolume(0, PHONEHOOKSWITCHDEV_SPEAKER, volume), PHONEERR_INVALPHONEHANDLE);
    EXPECT_EQ(volume, 7u);
    Record status(100);
    EXPECT_EQ(phoneGetStatus(0, status), PHONEERR_INVALPHONEHANDLE);
    EXPECT_EQ(phoneClose(0), PHONEERR_INVALPHONEHANDLE);
    HPhone monitor = 0;
    // A monitor holds a valid handle, so attempts to change the phone fail for lack of ownership.
    ASSERT_EQ(phoneOpen(phoneApp, 0, monitor, TAPI_VERSION_1_4, 0, 0, PHONEPRIVILEGE_MONITOR), 0);
    EXPECT_EQ(phoneSetHookSwitch(monitor, 1, 1), PHONEERR_NOTOWNER);
    EXPECT_EQ(phoneSetVolume(monitor, 2, 1), PHONEERR_NOTOWNER);
    EXPECT_EQ(phoneClose(monitor), 0);
    // The first close used up the handle.
    EXPECT_EQ(phoneClose(monitor), PHONEERR_INVALPHONEHANDLE);
}

TEST_F(TelephonyTest, WaveOutFormatSupportAndRecordedPcm) {
    addVoiceModem();
    // An explicit list restricts the device to this one format.
    sim().lineConfig(0).waveOutFormats = {WaveFormat{}};
    WaveFormat wide;
    // Rate and byte rate have to agree: 44100 samples of 2 bytes each are 88200 bytes per second.
    wide.samplesPerSec = 44100;
    wide.avgBytesPerSec = 88200;
    EXPECT_EQ(waveOutQuery(3, WaveFormat{}), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutQuery(3, wide), WAVERR_BADFORMAT);
    // No line was given wave device 9.
    EXPECT_EQ(waveOutQuery(9, WaveFormat{}), MMSYSERR_BADDEVICEID);
    std::int32_t result = 0;
    // Opening reports failure twice over, by a null pointer and by the reason in `result`.
    EXPECT_EQ(waveOutOpen(3, wide, runtime, &result), nullptr);
    EXPECT_EQ(result, WAVERR_BADFORMAT);

    auto out = waveOutOpen(3, WaveFormat{}, runtime, &result);
    ASSERT_NE(out, nullptr);
    out->write(QByteArray("\x01\x02", 2));
    out->write(QByteArray("\x03\x04", 2));
    // The record holds the writes joined together, and it is complete without advancing the clock.
    EXPECT_EQ(sim().played(3), QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_TRUE(sim().played(4).isEmpty());

    // Replaces the result of the next call only, so the same query succeeds again right after.
    sim().failNext(SimFunction::waveOutQuery, WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutQuery(3, WaveFormat{}), WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutQuery(3, WaveFormat{}), MMSYSERR_NOERROR);
}

// Adds two dialing locations, with the second one current, so that code taking the first entry by
// mistake is caught. The IDs 10 and 11 differ from the list positions.
class LocationTest : public TelephonyTest {
protected:
    void SetUp() override {
        // Has to run first: its reset would wipe out the modem and the locations set up below.
        TelephonyTest::SetUp();
        addVoiceModem();
        sim().locations() = {
            SimLocation{10, "Home", "44", "20", true, {}},
            SimLocation{11, "Office", "33", "1", true, {}},
        };
        sim().setCurrentLocationID(11);
        initialize();
    }

    // Reads the list in two steps: a probe tells the needed size and the second call gets a block
    // of exactly that size. The locations must not change between the two calls.
    Record readCaps() {
        Record probe(4140);
        EXPECT_EQ(lineGetTranslateCaps(lineApp, TAPI_VERSION_1_4, probe), 0);
        Record caps(probe.neededSize());
        EXPECT_EQ(lineGetTranslateCaps(lineApp, TAPI_VERSION_1_4, caps), 0);
        return caps;
    }
};

TEST_F(LocationTest, TranslateCapsListTheLocations) {
    using T = LineTranslateCapsLayout;
    using E = LineLocationEntryLayout;
    const Record caps = readCaps();
    EXPECT_EQ(caps.usedSize(), caps.neededSize());
    ASSERT_EQ(caps.word(T::NumLocations), 2u);
    EXPECT_EQ(caps.word(T::CurrentLocationID), 11u);
    // Offsets count from the start of the block, including those stored inside an entry. The
    // entries follow each other E::Size bytes apart.
    const std::uint32_t list = caps.word(T::LocationListOffset);
    EXPECT_EQ(caps.word(list + E::PermanentLocationID), 10u);
    EXPECT_EQ(caps.field(list + E::LocationNameSize, list + E::LocationNameOffset),
              QByteArray("Home\0", 5));
    EXPECT_EQ(
        caps.field(list + E::Size + E::LocationNameSize, list + E::Size + E::LocationNameOffset),
        QByteArray("Office\0", 7));
    // The code is configured as the text "33" and reported as the number 33.
    EXPECT_EQ(caps.word(list + E::Size + E::CountryCode), 33u);

    // A block too small for the list gets none of it, and the size to ask for.
    Record small(64);
    ASSERT_EQ(lineGetTranslateCaps(lineApp, TAPI_VERSION_1_4, small), 0);
    // No locations are listed, so the reader does not walk a partial list.
    EXPECT_EQ(small.word(T::NumLocations), 0u);
    EXPECT_EQ(small.neededSize(), caps.neededSize());
}

TEST_F(LocationTest, NameWithoutTerminatorAndAbsentCurrentLocation) {
    // The size then counts the bare name: 6 bytes for "Office" where the terminated form has 7.
    sim().locations()[1].nameTerminated = false;
    // No location has this ID. The capability block passes it on as it is, while looking up the
    // location's codes fails.
    sim().setCurrentLocationID(99);
    using E = LineLocationEntryLayout;
    const Record caps = readCaps();
    EXPECT_EQ(caps.word(LineTranslateCapsLayout::CurrentLocationID), 99u);
    const std::uint32_t second = caps.word(LineTranslateCapsLayout::LocationListOffset) + E::Size;
    EXPECT_EQ(caps.field(second + E::LocationNameSize, second + E::LocationNameOffset),
              QByteArray("Office"));
    std::array<char, 8> country{}, city{};
    EXPECT_EQ(tapiGetLocationInfo(country, city), LINEERR_INVALLOCATION);
}

TEST_F(LocationTest, CurrentLocationAndItsCodes) {
    std::array<char, 8> country{}, city{};
    ASSERT_EQ(tapiGetLocationInfo(country, city), 0);
    EXPECT_STREQ(country.data(), "33");
    EXPECT_STREQ(city.data(), "1");
    // An ID that is not in the list is refused, and the current location stays.
    EXPECT_EQ(lineSetCurrentLocation(lineApp, 0), LINEERR_INVALLOCATION);
    ASSERT_EQ(lineSetCurrentLocation(lineApp, 10), 0);
    ASSERT_EQ(tapiGetLocationInfo(country, city), 0);
    EXPECT_STREQ(country.data(), "44");

    // Raw code bytes pass as stored, cut to the buffer.
    sim().locations()[0].countryCode = QByteArray("44\0\0  ", 6);
    // Edited in place: location 10 is the current one by now, and the next read sees the change
    // without a new initialisation.
    sim().locations()[0].cityCode = "123456789";
    ASSERT_EQ(tapiGetLocationInfo(country, city), 0);
    // Compares all eight bytes, because a string comparison would stop at the first embedded zero
    // and miss the spaces after it.
    EXPECT_EQ(QByteArray(country.data(), 8), QByteArray("44\0\0  \0\0", 8));
    // Nine digits do not fit: 7 are kept and the eighth byte ends the string.
    EXPECT_EQ(QByteArray(city.data(), 8), QByteArray("1234567\0", 8));
}

TEST_F(LocationTest, AddressTranslation) {
    using O = LineTranslateOutputLayout;
    // Translation works from the current location, which has country 33. For "+33 (1) 987" the
    // matching country code is dropped, giving 1987; for "+44 (20) 5" the country differs and its
    // digits stay, giving 44205. The area code is kept in both, and the display form is the
    // address as given.
    Record out(1064);
    ASSERT_EQ(lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QStringLiteral("+33 (1) 987"), 0,
                                   0, out),
              0);
    EXPECT_EQ(out.field(O::DialableStringSize, O::DialableStringOffset), QByteArray("1987\0", 5));
    EXPECT_EQ(out.field(O::DisplayableStringSize, O::DisplayableStringOffset),
              QByteArray("+33 (1) 987\0", 12));
    ASSERT_EQ(
        lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QStringLiteral("+44 (20) 5"), 0, 0, out),
        0);
    EXPECT_EQ(out.field(O::DialableStringSize, O::DialableStringOffset), QByteArray("44205\0", 6));

    // Takes over from the built-in rules. A result without a value means the address cannot be
    // translated and becomes LINEERR_INVALADDRESS.
    sim().setTranslator([](const QString& address, std::uint32_t) -> std::optional<SimTranslation> {
        if (address == u"bad")
            return std::nullopt;
        return SimTranslation{"0W" + address.toLatin1(), "shown"};
    });
    ASSERT_EQ(lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QStringLiteral("5"), 0, 0, out),
              0);
    EXPECT_EQ(out.field(O::DialableStringSize, O::DialableStringOffset), QByteArray("0W5\0", 4));
    EXPECT_EQ(lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QStringLiteral("bad"), 0, 0, out),
              LINEERR_INVALADDRESS);
    EXPECT_EQ(lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QString(), 0, 0, out),
              LINEERR_INVALADDRESS);
    EXPECT_EQ(lineTranslateAddress(lineApp, 5, TAPI_VERSION_1_4, QStringLiteral("5"), 0, 0, out),
              LINEERR_BADDEVICEID);
    EXPECT_EQ(lineTranslateAddress(lineApp, 0, TAPI_VERSION_1_4, QStringLiteral("5"), 1, 0, out),
              LINEERR_INVALCARD);
}

TEST_F(LocationTest, DialogsRunTheUsersActionAndAreRecorded) {
    // Stands in for the user: it runs while the dialog function is being called, so the new
    // location is there when that returns.
    sim().setDialogAction([](SimFunction dialog, std::uint32_t) {
        if (dialog == SimFunction::lineTranslateDialog)
            simProvider().locations().push_back(SimLocation{12, "Cottage", "44", "", true, {}});
    });
    EXPECT_EQ(lineTranslateDialog(lineApp, 0, TAPI_VERSION_1_4, 0, QString()), 0);
    EXPECT_EQ(readCaps().word(LineTranslateCapsLayout::NumLocations), 3u);
    EXPECT_EQ(lineConfigDialog(0xFFFFFFFF, 0, QStringLiteral("comm")), LINEERR_BADDEVICEID);
    EXPECT_EQ(lineConfigDialog(0, 0, QStringLiteral("comm")), 0);
    EXPECT_EQ(phoneConfigDialog(0, 0, QStringLiteral("1")), 0);
    // Both calls are listed, the one refused for its device number included.
    const auto configs = sim().requestsOf(SimFunction::lineConfigDialog);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].device, 0xFFFFFFFFu);
    EXPECT_EQ(configs[1].text, QStringLiteral("comm"));
    EXPECT_EQ(sim().count(SimFunction::phoneConfigDialog, 0), 1);
}

TEST_F(TelephonyTest, InjectedResultsReplaceTheWorkAndAreRecorded) {
    addVoiceModem();
    initialize();
    // The count of 2 makes the first two opens fail; the third does the real work.
    sim().failNext(SimFunction::lineOpen, LINEERR_RESOURCEUNAVAIL, 2);
    HLine line = 0;
    for (std::int32_t expected : {LINEERR_RESOURCEUNAVAIL, LINEERR_RESOURCEUNAVAIL, 0})
        EXPECT_EQ(lineOpen(lineApp, 0, line, TAPI_VERSION_1_4, 0, 0, LINECALLPRIVILEGE_MONITOR,
                           LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
                  expected);
    // A call with an injected failure opens nothing.
    EXPECT_EQ(sim().openLineCount(0), 1);
    // Unlike failNext(), this result holds for each following call until clearResults().
    sim().setResult(SimFunction::lineClose, LINEERR_OPERATIONFAILED);
    EXPECT_EQ(lineClose(line), LINEERR_OPERATIONFAILED);
    EXPECT_EQ(lineClose(line), LINEERR_OPERATIONFAILED);
    EXPECT_EQ(sim().openLineCount(0), 1); // a failed close leaves the line open
    sim().clearResults();
    EXPECT_EQ(lineClose(line), 0);
    // Counts attempts on device 0, failed ones included.
    EXPECT_EQ(sim().count(SimFunction::lineOpen, 0), 3);
    const auto closes = sim().requestsOf(SimFunction::lineClose);
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_EQ(closes[0].result, LINEERR_OPERATIONFAILED);
    EXPECT_EQ(closes[2].result, 0);
    EXPECT_EQ(simFunctionName(SimFunction::lineClose), QStringLiteral("lineClose"));
    EXPECT_EQ(simFunctionName(SimFunction::waveOutOpen), QStringLiteral("waveOutOpen"));
}

TEST_F(TelephonyTest, InitialisationFailureIsInjectable) {
    addVoiceModem();
    sim().failNext(SimFunction::lineInitialize, LINEERR_NODRIVER);
    std::uint32_t n = 5;
    HLineApp app = 0;
    EXPECT_EQ(lineInitialize(app, runtime, recorder(lineMessages), QStringLiteral("T"), n),
              LINEERR_NODRIVER);
    // A failed initialisation leaves the line count as it was.
    EXPECT_EQ(n, 5u);
    // Goes in as the version the application wants and comes back as the one the service provides.
    std::uint32_t version = 0x20000;
    ASSERT_EQ(lineInitializeEx(app, runtime, recorder(lineMessages), QStringLiteral("T"), n,
                               version, nullptr),
              0);
    EXPECT_EQ(version, TAPI_VERSION_1_4);
    EXPECT_EQ(n, 1u);
}

// Runs on the Qt runtime instead of the fake one, to show that messages are held back for a later
// turn there too.
TEST(QtEventLoop, MessagesArriveOnALaterTurnOfTheLoop) {
    SimProvider& sim = simProvider();
    // There is no fixture here, so the test clears the shared provider itself, before and after.
    sim.reset();
    SimLineConfig config;
    sim.addLine(config);
    platform::runtime::QtRuntime runtime;
    std::vector<std::uint32_t> messages;
    HLineApp app = 0;
    std::uint32_t n = 0;
    ASSERT_EQ(lineInitialize(
                  app, runtime,
                  [&](std::uint32_t, std::uint32_t m, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t) { messages.push_back(m); },
                  QStringLiteral("T"), n),
              0);
    HLine line = 0;
    ASSERT_EQ(lineOpen(app, 0, line, TAPI_VERSION_1_4, 0, 0, LINECALLPRIVILEGE_OWNER,
                       LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
              0);
    HCall call = 0;
    ASSERT_GT(lineMakeCall(line, call, QStringLiteral("1"), 1, nullptr), 0);
    EXPECT_TRUE(messages.empty());
    runtime.pumpEvents();
    // The reply, then dialing and proceeding: the same order as with the fake runtime.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{LINE_REPLY, LINE_CALLSTATE, LINE_CALLSTATE}));
    // The callback writes into a local vector, so the application has to end before the function
    // does.
    lineShutdown(app);
    sim.reset();
}

TEST(SimConfiguration, LoadsLinesPhonesAndLocationsFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("telephony.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // Numbers may be hexadecimal or decimal, as the two mediaModes entries show. currentLocation
    // names a location by its id 7, not by the section number 0.
    file.write("currentLocation=7\n"
               "[line0]\nname=Modem A\nmediaModes=0x18\nphone=0\nwaveOut=2\nwaveIn=3\n"
               "[line1]\nname=Data Only\nmediaModes=16\n"
               "[phone0]\nname=Handset A\nhookSwitchDevs=1\n"
               "[location0]\nid=7\nname=Home\ncountryCode=49\ncityCode=30\n");
    // Writes out what is still buffered, so the provider reads the complete file.
    file.close();
    SimProvider& sim = simProvider();
    ASSERT_TRUE(sim.loadConfiguration(path));
    ASSERT_EQ(sim.lineCount(), 2u);
    EXPECT_EQ(sim.lineConfig(0).name, QByteArray("Modem A"));
    EXPECT_EQ(sim.lineConfig(0).mediaModes, 0x18u);
    EXPECT_EQ(sim.lineConfig(0).waveOutID, 2u);
    // The second section has no phone key. That means no phone at all, which is different from
    // phone 0.
    EXPECT_FALSE(sim.lineConfig(1).phoneID.has_value());
    EXPECT_EQ(sim.phoneConfig(0).hookSwitchDevs, 1u);
    ASSERT_EQ(sim.locations().size(), 1u);
    EXPECT_EQ(sim.locations()[0].countryCode, QByteArray("49"));
    EXPECT_EQ(sim.currentLocationID(), 7u);
    // A file that is not there is reported by the return value.
    EXPECT_FALSE(sim.loadConfiguration(dir.filePath(QStringLiteral("missing.ini"))));
    sim.reset();
}

TEST_F(TelephonyTest, WaveOutTellsWhenTheLastWrittenSampleHasPlayed) {
    addVoiceModem();
    std::int32_t result = -1;
    auto out = waveOutOpen(3, WaveFormat{}, runtime, &result);
    ASSERT_NE(out, nullptr);
    int played = 0;
    // 1600 bytes are 100 ms at 16000 bytes per second.
    out->write(QByteArray(1600, '\x11'));
    // Asked for after the write, so it waits for those 100 ms: not yet at 99, done at 100.
    out->whenPlayed([&] { ++played; });
    runtime.advance(99);
    EXPECT_EQ(played, 0);
    runtime.advance(1);
    EXPECT_EQ(played, 1);
    // A notification is used up when it fires; more time does not repeat it.
    runtime.advance(500);
    EXPECT_EQ(played, 1); // once

    // Writing more before the end moves the completion to the end of that.
    out->write(QByteArray(800, '\x22'));
    out->whenPlayed([&] { ++played; });
    // 800 bytes last 50 ms. Another 800 written after 30 ms move the end to 100 ms, so 30 + 69 is
    // still one short.
    runtime.advance(30);
    out->write(QByteArray(800, '\x33'));
    runtime.advance(69);
    EXPECT_EQ(played, 1);
    runtime.advance(1);
    EXPECT_EQ(played, 2);

    // Nothing written still completes, on a later turn.
    out->whenPlayed([&] { ++played; });
    // Even with nothing left to play, the notification does not run inside whenPlayed() itself.
    EXPECT_EQ(played, 2);
    runtime.advance(1);
    EXPECT_EQ(played, 3);
    // 1600 + 800 + 800 bytes.
    EXPECT_EQ(sim().played(3).size(), 3200);
}

TEST_F(TelephonyTest, WaveInHearsTheFarEndWhileStarted) {
    addVoiceModem();
    std::int32_t result = -1;
    EXPECT_EQ(waveInOpen(9, WaveFormat{}, runtime, &result), nullptr);
    EXPECT_EQ(result, MMSYSERR_BADDEVICEID);
    auto in = waveInOpen(4, WaveFormat{}, runtime, &result);
    ASSERT_NE(in, nullptr);
    QByteArray heard;
    in->setHandler([&](const QByteArray& pcm) { heard += pcm; });
    // Sound that arrives before start() is lost, not kept for later.
    sim().hear(4, "before");
    in->start();
    sim().hear(4, "one");
    // Goes to the wrong device ID and must not be heard on device 4.
    sim().hear(3, "other device");
    EXPECT_TRUE(heard.isEmpty()); // on a later turn
    runtime.pumpEvents();
    EXPECT_EQ(heard, QByteArray("one"));
    sim().hear(4, "late");
    // Sound already queued is withdrawn as well, so the handler does not run after stop().
    in->stop();
    runtime.pumpEvents();
    EXPECT_EQ(heard, QByteArray("one")); // stopped before its delivery
    sim().hear(4, "gone");
    // Once the device is destroyed, pumping must not reach the handler any more, as it refers to a
    // local variable.
    in.reset();
    runtime.pumpEvents();
    EXPECT_EQ(heard, QByteArray("one"));
}

TEST_F(TelephonyTest, RequestsAndPcmAreKeptOnlyWhenAsked) {
    // Undoes the recording that SetUp() switched on, leaving the provider in its default state.
    sim().reset();
    addVoiceModem();
    initialize();
    openLine();
    std::int32_t result = -1;
    waveOutOpen(3, WaveFormat{}, runtime, &result)->write(QByteArray(4, '\1'));
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_TRUE(sim().played(3).isEmpty());
    // Recording starts here and does not look back: of the two opens only the later one is
    // counted.
    sim().recordRequests();
    openLine();
    EXPECT_EQ(sim().count(SimFunction::lineOpen), 1);
}

TEST_F(TelephonyTest, OnlyTouchTonesReachTheDigitWatch) {
    addVoiceModem();
    initialize();
    openLine();
    ASSERT_TRUE(sim().offerCall(0, QString(), QString()));
    const HCall call = takeLine().at(0).device;
    // The digits need a connected call with a running watch, so the call is answered and monitored
    // first.
    ASSERT_GT(lineAnswer(call, QByteArray(1, '\1'), 1), 0);
    ASSERT_EQ(lineMonitorDigits(call, LINEDIGITMODE_DTMF), 0);
    takeLine();
    // Accepted are the ten digits, star, hash and the capital letters A to D; 'E' is the first
    // letter beyond them. Lower case is not converted, and control characters do not pass.
    const struct {
        char digit;
        bool passes;
    } cases[] = {{'0', true},  {'9', true},   {'*', true},   {'#', true},
                 {'A', true},  {'D', true},   {'E', false},  {'a', false},
                 {' ', false}, {'\0', false}, {'\n', false}, {'+', false}};
    // Checks two things for each character: what sendDigit() returns, and whether a message really
    // arrived. The character is printed as a number because some of them are not visible.
    for (const auto& c : cases) {
        EXPECT_EQ(sim().sendDigit(0, c.digit), c.passes) << int(c.digit);
        const auto messages = takeLine();
        EXPECT_EQ(messages.size(), c.passes ? 1u : 0u) << int(c.digit);
    }
}

TEST_F(TelephonyTest, ALostModemClosesItsLinesAndEndsTheirCall) {
    addVoiceModem();
    initialize();
    const HLine line = openLine();
    ASSERT_TRUE(sim().offerCall(0, QString(), QString()));
    const HCall call = takeLine().at(0).device;
    // The device closes the line, not the application, so the application has to be told.
    sim().loseLine(0);
    // One message for the line is all: the call ends without a state message of its own.
    EXPECT_THAT(takeLine(), ::testing::ElementsAre(Message{line, LINE_CLOSE, 77, 0, 0, 0}));
    // Both handles are already dead when the application learns of the loss, so it has nothing
    // left to release.
    EXPECT_EQ(lineClose(line), LINEERR_INVALLINEHANDLE);
    EXPECT_EQ(lineDrop(call, QByteArray(), 0), LINEERR_INVALCALLHANDLE);
    EXPECT_EQ(sim().openLineCount(0), 0);
    EXPECT_EQ(sim().callState(0), 0u);
}

TEST(ProviderRegistry, NamesAreUnique) {
    EXPECT_EQ(providerNamed(QStringLiteral("sim")), &simProvider());
    // The name is taken, so the registration is refused and this factory does not get in.
    EXPECT_FALSE(registerProvider(QStringLiteral("sim"), [] { return nullptr; }));
    // An unknown name gives null, which callers have to check for.
    EXPECT_EQ(providerNamed(QStringLiteral("no such provider")), nullptr);
}

} // namespace
