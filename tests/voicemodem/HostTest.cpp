// The control as a host meets it: the built shared object registered by the registration tool
// into a temporary registry, loaded by absolute path and created by class id.

#include "DeckFixture.h"

#include "platform/com/Loader.h"
#include "tests/support/TelvaroRegistry.h"
#include "voicemodem/LineDeckControl.h"

#include <QFileInfo>

namespace voicemodem::test {
namespace {

namespace com = platform::com;
namespace linedeck = platform::com::linedeck;
namespace tel = platform::telephony;
using com::InvokeKind;
using com::Variant;

// Stands in for the container. Tests flip userMode to switch between a running host and one in
// design mode, and changed keeps the announced property ids in order.
class FakeSite : public com::Site {
public:
    explicit FakeSite(platform::runtime::Runtime& runtime) : runtime_(runtime) {}
    bool ambientUserMode() const override { return userMode; }
    void propertyChanged(com::DispId id) override { changed.push_back(id); }
    platform::runtime::Runtime& runtime() override { return runtime_; }

    bool userMode = true;
    std::vector<com::DispId> changed;

private:
    platform::runtime::Runtime& runtime_;
};

// One event as the sink saw it. The defaulted comparison covers the id and all arguments, so a
// whole event sequence can be checked with a single EXPECT_EQ.
struct Received {
    com::DispId id;
    std::vector<Variant> args;
    bool operator==(const Received&) const = default;
    friend void PrintTo(const Received& r, std::ostream* os) {
        *os << r.id << "(";
        for (const Variant& v : r.args)
            *os << v.toText().toStdString() << ";";
        *os << ")";
    }
};

class RecordingSink : public com::EventSink {
public:
    void onEvent(com::DispId id, std::vector<Variant>& args) override {
        // The arguments are copied, so the record stays valid after the sender's vector is gone.
        received.push_back({id, args});
    }
    std::vector<Received> received;
};

class HostTest : public testsupport::TelvaroRegistryTest {
protected:
    void SetUp() override {
        sim().reset();
        sim().recordRequests();
    }
    void TearDown() override {
        control.reset();
        sim().reset();
    }

    com::Control& create() {
        control = com::ComponentLoader(registryPath()).create(linedeck::classId(), site);
        control->advise(&sink);
        control->initNew();
        return *control;
    }
    std::int32_t invoke(com::DispId id, InvokeKind kind, std::vector<Variant> args = {},
                        Variant* result = nullptr) {
        return control->invoke(id, kind, args, result);
    }
    Variant get(com::DispId id) {
        Variant value;
        EXPECT_EQ(invoke(id, InvokeKind::PropertyGet, {}, &value), 0);
        return value;
    }

    platform::runtime::FakeRuntime runtime;
    FakeSite site{runtime};
    RecordingSink sink;
    // Declared after runtime, site and sink, so it is destroyed before the objects it was given.
    com::ControlPtr control;
};

TEST_F(HostTest, TheToolRegistersTheLibraryByItsAbsolutePath) {
    const auto entry =
        com::Registry(registryPath()).findByProgId(QStringLiteral("TelvaroS.LineDeck"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->classId, linedeck::classId());
    EXPECT_EQ(QFileInfo(entry->libraryPath).canonicalFilePath(),
              QFileInfo(testsupport::telvaroLibraryPath()).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(entry->libraryPath).isAbsolute());
}

struct MemberRow {
    const char* name;
    com::DispId id;
    com::MemberKind kind;
    const char* help;
};

TEST_F(HostTest, MemberTableGivesIdsKindsAndHelpStrings) {
    using K = com::MemberKind;
    const MemberRow members[] = {
        {"NumberOfModems", 0x68030029, K::ReadOnlyProperty,
         "Read Only: Gets Number of Available Modems"},
        {"OpenModem", 0x60030035, K::Method,
         "Opens the Modem and Phone if Available and Specified. "},
        {"OpenPhone", 0x60030036, K::Method,
         "Opens the Phone Devices associated with the Open Modem."},
        {"ModemID", 0x68030028, K::ReadOnlyProperty, "Read Only: Gets Current ModemID"},
        {"Answer", 0x60030037, K::Method, "Method Used To Answer Incomming Call"},
        {"Hangup", 0x60030038, K::Method, "Use to Disconnect an existing call"},
        {"CountryCode", 0x68030027, K::ReadOnlyProperty,
         "Read Only: Current  Location Country Code"},
        {"AreaCode", 0x68030026, K::ReadOnlyProperty, "Read Only: Current Location Area Code"},
        {"MakeCall", 0x60030039, K::Method,
         "Dials the Number, Translated by Location Properties if specified"},
        {"LocalPhone", 0x68030025, K::Property,
         "Sets or Returns current status of local phone. Off, Mic On, Speaker On, Mic & Speaker "
         "On"},
        {"SpeakerPhone", 0x68030024, K::Property,
         "Sets or Returns current status of Speaker Phone. Off, Mic On, Speaker On, Mic & "
         "Speaker On"},
        {"SpeakerVolume", 0x68030023, K::Property, "Sets or Returns Speaker Phone Volume "},
        {"MicGain", 0x68030022, K::Property, "Sets or Returns Speaker Phone Mic Gain"},
        {"NumberOfLocations", 0x68030021, K::ReadOnlyProperty,
         "Read Only: Gets Number ofAvailable Locations"},
        {"CurrentLocationID", 0x68030020, K::Property, "Sets or Gets the Current Location "},
        {"GetLocationName", 0x6003003A, K::Method,
         "Gets the Location Name for the Specified LocationID"},
        {"ShowLocationDialog", 0x6003003B, K::Method, "Pop's up the standard Location Dialog"},
        {"ShowModemDialog", 0x6003003C, K::Method,
         "Pop's up the Device specific Modem Dialog. For unimodemV the Standard Dialog."},
        {"ShowPhoneDialog", 0x6003003D, K::Method,
         "Pop's up the Device Specific Phone Dialog. For unimodemV No Dialog. "},
        {"About", -552, K::Method, "Version Info"},
        {"GetModemCaps", 0x6003003E, K::Method,
         " Gets the Modem Capabilities for the Specified ModemID"},
        {"GetModemName", 0x6003003F, K::Method, "Gets the Modem Name for the Specified ModemID"},
    };
    const MemberRow eventRows[] = {
        {"HookSwich", 1, K::Event,
         "Local Phone Hook Switch State Change, OnHook indicates new state"},
        {"Disconnected", 2, K::Event, "Call is Disconnected"},
        {"Connected", 7, K::Event, ""},
        {"DigitReceived", 3, K::Event, "Received DTMF Tone, Digit is Ascii Char 0-9, *, #"},
        {"CallerID", 4, K::Event, ""},
        {"IncomingCall", 5, K::Event,
         "Indicates that  ringing has been detected on the telephone line"},
        {"Error", 6, K::Event, "Error Number as Documentation, Description as Text String."},
    };
    const com::TypeInfo& info = create().typeInfo();
    EXPECT_EQ(info.libraryName, QStringLiteral("TelvaroS"));
    EXPECT_EQ(info.majorVersion, 2);
    EXPECT_EQ(info.minorVersion, 0);
    EXPECT_EQ(info.progId, QStringLiteral("TelvaroS.LineDeck"));
    const auto check = [](const std::vector<com::MemberInfo>& actual, const auto& expected) {
        ASSERT_EQ(actual.size(), std::size(expected));
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(actual[i].name, QString::fromLatin1(expected[i].name));
            EXPECT_EQ(actual[i].id, expected[i].id);
            EXPECT_EQ(actual[i].kind, expected[i].kind);
            EXPECT_EQ(actual[i].helpString, QString::fromLatin1(expected[i].help));
            EXPECT_EQ(actual[i].browsable, expected[i].kind == com::MemberKind::Method ||
                                               expected[i].kind == com::MemberKind::Event);
        }
    };
    check(info.members, members);
    check(info.events, eventRows);
    const com::EnumInfo* devState = info.enumNamed(QStringLiteral("rDevState"));
    ASSERT_NE(devState, nullptr);
    ASSERT_EQ(devState->values.size(), 4u);
    EXPECT_EQ(devState->values[3].name, QStringLiteral("MicSpeaker"));
    EXPECT_EQ(devState->values[3].value, 3);
    EXPECT_EQ(devState->values[3].helpString, QStringLiteral("MicSpeaker"));
    EXPECT_EQ(info.member(linedeck::LocalPhone)->resultTypeName, QStringLiteral("rDevState"));
}

TEST_F(HostTest, FreshControlHasNoModem) {
    create();
    EXPECT_EQ(get(linedeck::ModemID), Variant::int32(-1));
    EXPECT_EQ(get(linedeck::NumberOfModems), Variant::int32(0));
}

TEST_F(HostTest, AssignmentRulesStoreNothingWhenRefused) {
    create();
    const com::DispId readOnly[] = {linedeck::NumberOfModems, linedeck::ModemID,
                                    linedeck::CountryCode, linedeck::AreaCode,
                                    linedeck::NumberOfLocations};
    for (const bool running : {true, false}) {
        site.userMode = running;
        for (const com::DispId id : readOnly)
            EXPECT_EQ(invoke(id, InvokeKind::PropertyPut, {Variant::int32(1)}), running ? 382 : 387)
                << id;
    }
    site.userMode = false;
    for (const com::DispId id :
         {linedeck::LocalPhone, linedeck::SpeakerPhone, linedeck::SpeakerVolume, linedeck::MicGain,
          linedeck::CurrentLocationID})
        EXPECT_EQ(invoke(id, InvokeKind::PropertyPut, {Variant::int32(2)}), 387) << id;
    com::MemoryPropertyBag bag;
    control->save(bag);
    EXPECT_TRUE(bag.values().empty());
    EXPECT_TRUE(site.changed.empty());
    EXPECT_EQ(get(linedeck::ModemID), Variant::int32(-1));

    // Running, a writable property is stored and announced before the device is asked.
    site.userMode = true;
    EXPECT_EQ(invoke(linedeck::LocalPhone, InvokeKind::PropertyPut, {Variant::int32(2)}), 0);
    EXPECT_EQ(site.changed, std::vector<com::DispId>{linedeck::LocalPhone});
    control->save(bag);
    ASSERT_EQ(bag.values().size(), 1u);
    EXPECT_EQ(bag.values().at(QStringLiteral("LocalPhone")).toInt32(), 2);
    ASSERT_EQ(sink.received.size(), 1u) << "no phone device is open";
    EXPECT_EQ(sink.received[0].args[0], Variant::int32(16));
}

TEST_F(HostTest, PropertyBagRoundTripOmitsDefaults) {
    create();
    com::MemoryPropertyBag empty;
    control->save(empty);
    EXPECT_TRUE(empty.values().empty());

    com::MemoryPropertyBag saved;
    saved.write(QStringLiteral("LocalPhone"), Variant::int32(3));
    saved.write(QStringLiteral("SpeakerVolume"), Variant::int32(100));
    // 32000 is the default gain. It is loaded explicitly and still left out when saving, so four
    // values go in and three come out.
    saved.write(QStringLiteral("MicGain"), Variant::int16(32000));
    // The bag key is CurrentLocation, not the member name CurrentLocationID. The value goes in as
    // a 16-bit integer, so loading has to accept that type as well as 32-bit ones.
    saved.write(QStringLiteral("CurrentLocation"), Variant::int16(2));
    control->load(saved);
    com::MemoryPropertyBag again;
    control->save(again);
    EXPECT_EQ(again.values().size(), 3u);
    EXPECT_EQ(again.values().at(QStringLiteral("LocalPhone")).toInt32(), 3);
    EXPECT_EQ(again.values().at(QStringLiteral("SpeakerVolume")).toInt32(), 100);
    EXPECT_EQ(again.values().at(QStringLiteral("CurrentLocation")).toInt32(), 2);
    EXPECT_EQ(again.values().count(QStringLiteral("MicGain")), 0u);
    // A loaded value is never sent to the device.
    EXPECT_EQ(sim().count(tel::SimFunction::phoneSetHookSwitch), 0);
}

TEST_F(HostTest, MemberCallsFailWithRunTimeErrorNumbers) {
    addVoiceModem();
    create();
    EXPECT_EQ(invoke(linedeck::GetModemName, InvokeKind::Method, {Variant::int32(-1)}), 9);
    EXPECT_EQ(invoke(linedeck::GetLocationName, InvokeKind::Method, {Variant::int32(-1)}), 9);
    EXPECT_EQ(invoke(linedeck::GetModemCaps, InvokeKind::Method, {Variant::text("x")}), 13);
    Variant name;
    EXPECT_EQ(invoke(linedeck::GetModemName, InvokeKind::Method, {Variant::int32(0)}, &name), 0);
    EXPECT_EQ(name, Variant::text(QStringLiteral("Sim Voice Modem")));
    Variant caps;
    EXPECT_EQ(invoke(linedeck::GetModemCaps, InvokeKind::Method, {Variant::int32(0)}, &caps), 0);
    EXPECT_EQ(caps, Variant::int32(255));
}

TEST_F(HostTest, EventsArriveWithTheirDispatchIds) {
    const std::uint32_t phone = sim().phoneCount();
    addVoiceModem();
    tel::SimLineConfig data;
    data.mediaModes = tel::LINEMEDIAMODE_DATAMODEM;
    addVoiceModem(data, std::nullopt);
    create();

    EXPECT_EQ(invoke(linedeck::OpenModem, InvokeKind::Method,
                     {Variant::int32(1), Variant::boolean(false), Variant::boolean(false)}),
              0);
    EXPECT_EQ(invoke(linedeck::OpenModem, InvokeKind::Method,
                     {Variant::int32(0), Variant::boolean(true), Variant::boolean(true)}),
              0);
    sim().offerCall(0, QStringLiteral("5551234"), QStringLiteral("Alice"), 12);
    runtime.advance(20);
    EXPECT_EQ(invoke(linedeck::Answer, InvokeKind::Method), 0);
    runtime.advance(20);
    sim().sendDigit(0, '7');
    sim().setHook(phone, tel::PHONEHOOKSWITCHDEV_HANDSET, tel::PHONEHOOKSWITCHMODE_MICSPEAKER);
    runtime.advance(20);
    sim().remoteHangup(0);
    runtime.advance(20);

    const auto text = [](const char* t) { return Variant::text(QString::fromLatin1(t)); };
    const std::vector<Received> expected = {
        {6, {Variant::int32(6), text("Not a Voice Modem")}},
        {5, {Variant::int32(0)}},
        {4, {text("5551234"), text("Alice"), Variant::int32(12)}},
        {7, {Variant::int32(100), Variant::int32(200)}},
        {3, {text("7")}},
        {1, {Variant::boolean(false)}},
        {2, {}},
    };
    EXPECT_EQ(sink.received, expected);
}

// A host that releases the control from an Error raised inside a member call.
class ReleasingSink : public com::EventSink {
public:
    explicit ReleasingSink(com::ControlPtr& control) : control_(control) {}
    void onEvent(com::DispId id, std::vector<Variant>& args) override {
        if (id == linedeck::Error) {
            errors.push_back(args.at(0).toInt32());
            control_.reset();
        }
    }
    std::vector<std::int32_t> errors;

private:
    com::ControlPtr& control_;
};

// One member call during which the host lets go. The function in failing is made to fail once, and
// error is the number the host must then receive. openFirst opens modem and phone beforehand, for
// cases where the failure lies in closing them.
struct ReleaseCase {
    const char* name;
    bool openFirst;
    tel::SimFunction failing;
    com::DispId member;
    std::vector<Variant> args;
    std::int32_t error;
    friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

class ReleaseInsideAMember : public HostTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseInsideAMember, KeepsTheControlAliveUntilTheMemberReturns) {
    const ReleaseCase& c = GetParam();
    tel::SimLineConfig line;
    line.phoneID = sim().addPhone(tel::SimPhoneConfig{});
    line.waveOutID = 100;
    line.waveInID = 200;
    sim().addLine(line);
    create();
    if (c.openFirst) {
        ASSERT_EQ(invoke(linedeck::OpenModem, InvokeKind::Method,
                         {Variant::int32(0), Variant::boolean(true), Variant::boolean(true)}),
                  0);
    }
    ReleasingSink releasing(control);
    control->advise(&releasing);
    sim().failNext(c.failing, tel::LINEERR_OPERATIONFAILED);
    std::vector<Variant> args = c.args;
    Variant result;
    com::Control* raw = control.get();
    EXPECT_EQ(raw->invoke(c.member, InvokeKind::Method, args, &result), 0);
    EXPECT_EQ(control, nullptr);
    // The host hears nothing after it let go.
    EXPECT_EQ(releasing.errors, std::vector<std::int32_t>{c.error});
}

const ReleaseCase releaseCases[] = {
    {.name = "OpenModem",
     .openFirst = false,
     .failing = tel::SimFunction::lineSetStatusMessages,
     .member = linedeck::OpenModem,
     .args = {Variant::int32(0), Variant::boolean(true), Variant::boolean(true)},
     .error = 9},
    {.name = "GetModemCaps",
     .openFirst = true,
     .failing = tel::SimFunction::lineClose,
     .member = linedeck::GetModemCaps,
     .args = {Variant::int32(0)},
     .error = 4},
    {.name = "ProbeModem",
     .openFirst = false,
     .failing = tel::SimFunction::lineGetAddressCaps,
     .member = linedeck::GetModemName,
     .args = {Variant::int32(0)},
     .error = 25},
    {.name = "OpenPhone",
     .openFirst = true,
     .failing = tel::SimFunction::phoneClose,
     .member = linedeck::OpenPhone,
     .args = {},
     .error = 8},
};

// Uses the row name as the test suffix. GoogleTest requires these to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Members, ReleaseInsideAMember, ::testing::ValuesIn(releaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace voicemodem::test
