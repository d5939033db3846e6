/*
 * Exercises the component layer from its values up to controls created out of a shared library.
 * Variant conversions, property bags and the dispatch table are tested in memory, the registry
 * against a file in a temporary folder. The loader tests first run the registration tool as a
 * separate process, then look the class up in the registry it wrote, load the library and call the
 * control through dispatch ids. Failures surface in two ways: invoke() returns an error number,
 * while creation and conversions throw a RuntimeError, whose number errorOf() extracts. The last
 * group checks which library files the loader accepts, by owner and permissions.
 */
#include "platform/com/Com.h"
#include "common/RuntimeError.h"
#include "platform/com/Loader.h"
#include "platform/com/Registry.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::com;

namespace {

// The id the test component registers under; the tool writes it to the registry, and the loader
// tests look it up there.
const ClassId CounterClassId = QUuid::fromString(u"{6c1f3a52-8f2e-4d7b-9a41-3e2b7c90d115}");
constexpr DispId AddId = 0x60030001;
constexpr DispId CountId = 0x68030002;
constexpr DispId LabelId = 0x68030003;

// Runs f and returns the number of the RuntimeError it throws, or 0 if it returns normally. Other
// exceptions pass through and fail the test.
std::int32_t errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const common::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// An empty Variant converts to 0, empty text and False. True is -1 as a number, and any spaces
// around a number in text are ignored.
TEST(Variant, ConversionsFollowBasicRules) {
    EXPECT_EQ(Variant().toInt32(), 0);
    EXPECT_EQ(Variant().toText(), QString());
    EXPECT_FALSE(Variant().toBool());
    EXPECT_EQ(Variant::boolean(true).toInt32(), -1);
    EXPECT_EQ(Variant::boolean(false).toInt32(), 0);
    EXPECT_EQ(Variant::boolean(true).toText(), QStringLiteral("True"));
    EXPECT_EQ(Variant::text(QStringLiteral(" 42 ")).toInt32(), 42);
    EXPECT_EQ(Variant::text(QStringLiteral("2.5")).toInt32(), 2); // half to even
    EXPECT_TRUE(Variant::text(QStringLiteral("true")).toBool());
    EXPECT_TRUE(Variant::text(QStringLiteral("-1")).toBool());
    EXPECT_EQ(Variant::int32(-7).toText(), QStringLiteral("-7"));
    EXPECT_EQ(errorOf([] { Variant::text(QStringLiteral("abc")).toInt32(); }),
              common::ErrTypeMismatch);
    EXPECT_EQ(errorOf([] { Variant::text(QStringLiteral("abc")).toBool(); }),
              common::ErrTypeMismatch);
    // 40000 fits 32 bits but lies above 32767, the largest 16-bit value, so it overflows instead
    // of wrapping.
    EXPECT_EQ(errorOf([] { Variant::int32(40000).toInt16(); }), common::ErrOverflow);
}

// Strict equality gives the comparisons in the other tests their force: expecting int32(8) also
// checks the type of the result.
TEST(Variant, EqualityNeedsTheSameType) {
    EXPECT_EQ(Variant::int32(1), Variant::int32(1));
    EXPECT_FALSE(Variant::int32(1) == Variant::int16(1));
    EXPECT_FALSE(Variant::boolean(true) == Variant::int32(-1));
    EXPECT_EQ(Variant::text(QStringLiteral("a")), Variant::text(QStringLiteral("a")));
}

TEST(PropertyBag, DefaultsAreOmittedByValueNotByType) {
    // The volume has the default's value in another integer type, so it is left out even though ==
    // would call the two different. The empty name equals its default too, which leaves only
    // MicGain in the bag.
    MemoryPropertyBag bag;
    writeUnlessDefault(bag, QStringLiteral("SpeakerVolume"), Variant::int32(32000),
                       Variant::int16(32000));
    writeUnlessDefault(bag, QStringLiteral("MicGain"), Variant::int32(100), Variant::int16(32000));
    writeUnlessDefault(bag, QStringLiteral("Name"), Variant::text(QString()),
                       Variant::text(QString()));
    EXPECT_EQ(bag.values().size(), 1u);
    EXPECT_EQ(readOrDefault(bag, QStringLiteral("MicGain"), Variant::int16(32000)),
              Variant::int32(100));
    // A name that is not in the bag yields the default as passed in, here still a 16-bit value.
    EXPECT_EQ(readOrDefault(bag, QStringLiteral("SpeakerVolume"), Variant::int16(32000)),
              Variant::int16(32000));
}

TEST(DispatchTable, ReportsCallFailuresAsRunTimeErrorNumbers) {
    DispatchTable table;
    // The 2 is the number of arguments the method takes. The handler gets the vector by reference,
    // so what it puts in args[1] reaches the caller as an output argument.
    table.addMethod(1, 2, [](std::vector<Variant>& args) {
        args[1] = Variant::text(QStringLiteral("out"));
        return Variant::int32(args[0].toInt32() + 1);
    });
    // The exception must not leave invoke(): the cases below expect its number as the return
    // value.
    table.addGetter(2, [](std::vector<Variant>&) -> Variant {
        throw common::RuntimeError(common::ErrSubscript, QStringLiteral("Subscript out of range"));
    });
    // A member with a setter only, used to show that a put without a value is refused.
    table.addSetter(3, [](const Variant&) {});

    std::vector<Variant> args{Variant::int32(4), Variant()};
    Variant result;
    EXPECT_EQ(table.invoke(1, InvokeKind::Method, args, &result), common::ErrNone);
    EXPECT_EQ(result, Variant::int32(5));
    EXPECT_EQ(args[1], Variant::text(QStringLiteral("out")));

    struct Case {
        DispId id;
        InvokeKind kind;
        std::size_t argCount;
        std::int32_t error;
    };
    const Case cases[] = {
        {1, InvokeKind::Method, 1, common::ErrWrongArguments},      // too few arguments
        {1, InvokeKind::PropertyGet, 0, common::ErrWrongArguments}, // method read as a property
        {2, InvokeKind::PropertyGet, 0, common::ErrSubscript},      // the handler's own error
        {2, InvokeKind::PropertyPut, 1, common::ErrWrongArguments}, // no setter
        {3, InvokeKind::PropertyPut, 0, common::ErrWrongArguments}, // put without a value
        {99, InvokeKind::Method, 0, common::ErrNoSuchMember},
    };
    for (const Case& c : cases) {
        std::vector<Variant> a(c.argCount);
        // A marker value: a failed call must leave the caller's result as it was.
        Variant untouched = Variant::int32(77);
        EXPECT_EQ(table.invoke(c.id, c.kind, a, &untouched), c.error) << "member " << c.id;
        EXPECT_EQ(untouched, Variant::int32(77)) << "member " << c.id;
    }
}

class RegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The folder "sub" does not exist at first, so adding an entry has to create it as well.
    QString path() const { return dir.filePath(QStringLiteral("sub/components.ini")); }
};

TEST_F(RegistryTest, AddReplaceFindAndRemove) {
    Registry registry(path());
    EXPECT_TRUE(registry.entries().empty()); // no file yet
    const ClassId a = QUuid::createUuid();
    const ClassId b = QUuid::createUuid();
    ASSERT_TRUE(registry.add({a, QStringLiteral("One.A"), QStringLiteral("/opt/a.so")}));
    ASSERT_TRUE(registry.add({b, QStringLiteral("One.B"), QStringLiteral("/opt/b.so")}));
    // The class id is the key, so this replaces the first entry instead of adding a third.
    ASSERT_TRUE(registry.add({a, QStringLiteral("One.A"), QStringLiteral("/opt/a2.so")}));

    // A second object on the same path sees only what really reached the file.
    Registry reread(path());
    ASSERT_EQ(reread.entries().size(), 2u);
    EXPECT_EQ(reread.find(a)->libraryPath, QStringLiteral("/opt/a2.so"));
    // Program ids are matched without regard to case: "one.b" finds "One.B".
    EXPECT_EQ(reread.findByProgId(QStringLiteral("one.b"))->classId, b);

    EXPECT_TRUE(reread.remove(a));
    EXPECT_TRUE(reread.remove(a)); // already gone
    EXPECT_FALSE(Registry(path()).find(a).has_value());
    EXPECT_TRUE(Registry(path()).find(b).has_value());
}

TEST_F(RegistryTest, RefusesRelativeLibraryPathsAndNullIds) {
    Registry registry(path());
    EXPECT_FALSE(registry.add(
        {QUuid::createUuid(), QStringLiteral("X.Y"), QStringLiteral("libTelvaro.so")}));
    EXPECT_FALSE(registry.add(
        {QUuid::createUuid(), QStringLiteral("X.Y"), QStringLiteral("./libTelvaro.so")}));
    EXPECT_FALSE(registry.add({ClassId(), QStringLiteral("X.Y"), QStringLiteral("/a.so")}));
    // A line break inside the program id would put a Path line of its own into the entry, so such
    // an id is refused.
    EXPECT_FALSE(registry.add(
        {QUuid::createUuid(), QStringLiteral("X\nPath=/evil.so"), QStringLiteral("/a.so")}));
    EXPECT_TRUE(registry.entries().empty());
}

TEST(RegistryPath, DefaultsUnderTheUsersConfigFolder) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg-test");
    EXPECT_EQ(Registry::defaultPath(), QStringLiteral("/tmp/cfg-test/Pendrix/components.ini"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Registry::defaultPath(),
              QDir::homePath() + QStringLiteral("/.config/Pendrix/components.ini"));
    // A null QByteArray means the variable was not set, which differs from set but empty. Only a
    // variable that was set is put back, so later tests see the environment as it was.
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);
}

TEST(LoadLibrary, RefusesNamesThatAreNotAbsolutePaths) {
    QString error;
    // The system loader would find this bare name on its search path, so a null result shows that
    // the name itself is refused.
    EXPECT_EQ(loadLibrary(QStringLiteral("libc.so.6"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loadLibrary(QStringLiteral("./" TEST_COMPONENT_NAME)), nullptr);
}

// The container's side of a control: it hands out a fake runtime, lets a test switch the user mode
// and records which properties reported a change.
class FakeSite : public Site {
public:
    bool ambientUserMode() const override { return userMode; }
    void propertyChanged(DispId id) override { changed.push_back(id); }
    platform::runtime::Runtime& runtime() override { return fake; }

    bool userMode = true;
    std::vector<DispId> changed;
    platform::runtime::FakeRuntime fake;
};

// Stores a copy of the arguments with each event, so they can be checked after the call that
// delivered them has returned.
class RecordingSink : public EventSink {
public:
    void onEvent(DispId id, std::vector<Variant>& args) override { events.push_back({id, args}); }
    std::vector<std::pair<DispId, std::vector<Variant>>> events;
};

// The tool registers the test component into a temporary registry; the host then creates it
// by class id through the loader.
class LoaderTest : public ::testing::Test {
protected:
    // The --registry option points the tool at a file in the temporary folder, which keeps the
    // user's own registry out of the test. If registration fails, the assertion here stops the
    // test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(regsvr({QStringLiteral("--registry"), registryPath(),
                          QStringLiteral(TEST_COMPONENT_PATH)}),
                  0);
    }

    // Gives the tool's exit code, or -1 if it could not start, crashed or took longer than 30
    // seconds. A crash can thus not pass for success.
    int regsvr(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(REGSVR_PATH), args);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString registryPath() const { return dir.filePath(QStringLiteral("components.ini")); }
    // Asks the library itself through an exported function. The library is mapped once per
    // process, so this reads the same counter that controls made by the loader change. The result
    // is -1 if the function is not exported.
    int liveInstances() {
        void* handle = loadLibrary(QStringLiteral(TEST_COMPONENT_PATH));
        auto live = reinterpret_cast<int (*)()>(dlsym(handle, "TavixTestLiveInstances"));
        return live ? live() : -1;
    }

    QTemporaryDir dir;
    FakeSite site;
};

TEST_F(LoaderTest, ToolRegistersTheLibrarysAbsolutePath) {
    const auto entry = Registry(registryPath()).find(CounterClassId);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->progId, QStringLiteral("TavixTest.Counter"));
    // The registry holds the canonical path, with links and relative parts resolved, whatever form
    // was given on the command line.
    EXPECT_EQ(entry->libraryPath,
              QFileInfo(QStringLiteral(TEST_COMPONENT_PATH)).canonicalFilePath());

    EXPECT_EQ(regsvr({QStringLiteral("-u"), QStringLiteral("--registry"), registryPath(),
                      QStringLiteral(TEST_COMPONENT_PATH)}),
              0);
    EXPECT_FALSE(Registry(registryPath()).find(CounterClassId).has_value());
    // A library that does not exist and an empty command line both have to show in the exit code,
    // since that is what a calling script sees.
    EXPECT_NE(regsvr({QStringLiteral("--registry"), registryPath(),
                      dir.filePath(QStringLiteral("missing.so"))}),
              0);
    EXPECT_NE(regsvr({}), 0);
}

TEST_F(LoaderTest, CreatesByClassIdInvokesAndReleasesInTheLibrary) {
    ComponentLoader loader(registryPath());
    {
        // The inner block ends the control's life before the instance count is read again, which
        // shows that releasing it destroys the object in the library.
        ControlPtr control = loader.create(CounterClassId, site);
        ASSERT_TRUE(control);
        EXPECT_EQ(liveInstances(), 1);
        control->initNew();
        RecordingSink sink;
        control->advise(&sink);

        std::vector<Variant> args{Variant::int32(3)};
        Variant result;
        // The count starts at 5, so adding 3 returns 8. The component also doubles the argument in
        // place, from 3 to 6, and raises event 7 with the new count.
        ASSERT_EQ(control->invoke(AddId, InvokeKind::Method, args, &result), common::ErrNone);
        EXPECT_EQ(result, Variant::int32(8));
        EXPECT_EQ(args[0], Variant::int32(6)); // changed by reference
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_EQ(sink.events[0].first, 7);
        EXPECT_EQ(sink.events[0].second, std::vector<Variant>{Variant::int32(8)});

        const TypeInfo& info = control->typeInfo();
        ASSERT_NE(info.member(LabelId), nullptr);
        EXPECT_EQ(info.member(LabelId)->kind, MemberKind::ReadOnlyProperty);
        // The trailing space belongs to the help text and must come through unchanged.
        EXPECT_EQ(info.member(CountId)->helpString, QStringLiteral("The count "));
        EXPECT_EQ(info.event(7)->name, QStringLiteral("Changed"));
        EXPECT_EQ(info.enumNamed(QStringLiteral("mode"))->values.size(), 2u);
        // The sink is declared after the control and so is destroyed first; detaching it here
        // keeps the control from holding a dangling pointer.
        control->advise(nullptr);
    }
    EXPECT_EQ(liveInstances(), 0);
}

TEST_F(LoaderTest, AssignmentRulesFollowTheContainersUserMode) {
    // The loader is a temporary that is gone after this statement, so the control has to work
    // without it.
    ControlPtr control =
        ComponentLoader(registryPath()).create(QStringLiteral("TavixTest.Counter"), site);
    control->initNew();
    struct Case {
        bool userMode;
        DispId id;
        std::int32_t error;
    };
    // The read-only label refuses assignment in both modes, but with a different number in each.
    // The count is refused only outside user mode, and the same assignment succeeds further down.
    for (const Case c : {Case{true, LabelId, common::ErrNotSupportedAtRunTime},
                         Case{false, LabelId, common::ErrSetNotPermitted},
                         Case{false, CountId, common::ErrSetNotPermitted}}) {
        site.userMode = c.userMode;
        std::vector<Variant> value{Variant::int32(9)};
        EXPECT_EQ(control->invoke(c.id, InvokeKind::PropertyPut, value, nullptr), c.error);
    }
    // A refused assignment must neither notify the container nor change the value.
    EXPECT_TRUE(site.changed.empty());
    std::vector<Variant> none;
    Variant count;
    control->invoke(CountId, InvokeKind::PropertyGet, none, &count);
    EXPECT_EQ(count, Variant::int32(5)); // nothing stored

    site.userMode = true;
    std::vector<Variant> value{Variant::int32(9)};
    EXPECT_EQ(control->invoke(CountId, InvokeKind::PropertyPut, value, nullptr), common::ErrNone);
    EXPECT_EQ(site.changed, std::vector<DispId>{CountId});
}

TEST_F(LoaderTest, PropertyBagRoundTripOmitsDefaults) {
    ComponentLoader loader(registryPath());
    MemoryPropertyBag bag;
    {
        ControlPtr control = loader.create(CounterClassId, site);
        control->initNew();
        control->save(bag);
        // A new control has only default values, so saving it writes nothing.
        EXPECT_TRUE(bag.values().empty());
        // 12 differs from the default of 5, so the second save stores exactly this one property.
        std::vector<Variant> value{Variant::int32(12)};
        control->invoke(CountId, InvokeKind::PropertyPut, value, nullptr);
        control->save(bag);
        EXPECT_EQ(bag.values().size(), 1u);
    }
    ControlPtr again = loader.create(CounterClassId, site);
    // Loading takes the place of initNew() for a control restored from saved properties.
    again->load(bag);
    std::vector<Variant> none;
    Variant count;
    again->invoke(CountId, InvokeKind::PropertyGet, none, &count);
    EXPECT_EQ(count, Variant::int32(12));
}

TEST_F(LoaderTest, CannotCreateUnregisteredOrRelativelyRegisteredClasses) {
    ComponentLoader loader(registryPath());
    EXPECT_EQ(errorOf([&] { loader.create(QUuid::createUuid(), site); }), common::ErrCannotCreate);
    EXPECT_EQ(errorOf([&] { loader.create(QStringLiteral("No.Such"), site); }),
              common::ErrCannotCreate);

    // A registry edited by hand to name the library relatively is not followed.
    QFile file(registryPath());
    // Opening with WriteOnly empties the file, so the entry the tool wrote in SetUp() is gone and
    // only the relative one remains.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("[" + CounterClassId.toString(QUuid::WithBraces).toLatin1() +
               "]\nProgID=TavixTest.Counter\nPath=" TEST_COMPONENT_NAME "\n");
    file.close();
    EXPECT_EQ(errorOf([&] { loader.create(CounterClassId, site); }), common::ErrCannotCreate);
}

// One combination of file mode, folder mode, owner and access through a link, with the expected
// outcome in loads.
struct TrustCase {
    const char* name;
    mode_t fileMode;
    mode_t folderMode;
    uid_t owner = 0; // 0 = the test's own
    bool throughLink = false;
    bool loads;
    // Makes GoogleTest print the case's name instead of the raw bytes of the struct.
    friend void PrintTo(const TrustCase& c, std::ostream* os) { *os << c.name; }
};

class LibraryTrust : public ::testing::TestWithParam<TrustCase> {};

// Each case loads its own copy of the component, so what one case loaded does not answer for the
// next; a refused copy must not even be mapped.
TEST_P(LibraryTrust, OnlyFilesNoOneElseMayChangeAreLoaded) {
    const TrustCase& c = GetParam();
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    const QString folder = outer.filePath(QStringLiteral("lib"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/libcopy.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_PATH), copy));
    // chmod() sets the mode exactly as given, while the modes left by the copy and by mkpath()
    // depend on the source file and the umask.
    ASSERT_EQ(chmod(QFile::encodeName(copy).constData(), c.fileMode), 0);
    if (c.owner != 0) {
        // Giving a file to another user needs a privileged process; without that right the
        // assertion ends this case here.
        ASSERT_EQ(chown(QFile::encodeName(copy).constData(), c.owner, c.owner), 0);
    }
    QString path = copy;
    if (c.throughLink) {
        // The link lies outside the library's folder, so the file and folder that count are those
        // it leads to, not those of the link.
        path = outer.filePath(QStringLiteral("link.so"));
        ASSERT_TRUE(QFile::link(copy, path));
    }
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);

    QString error;
    void* handle = loadLibrary(path, &error);
    EXPECT_EQ(handle != nullptr, c.loads) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), c.loads);
    // RTLD_NOLOAD maps nothing and returns a handle only if the library is already in the process.
    // It asks for the copy itself, also when loading went through the link. A handle found this
    // way holds a reference of its own, hence the dlclose().
    void* mapped = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(mapped != nullptr, c.loads);
    if (mapped)
        dlclose(mapped);
    chmod(QFile::encodeName(folder).constData(), 0700);
}

// A write bit for group or others, on the file or on its folder, is enough for a refusal, while
// read access is not. Mode 0755 loads, but 0775 adds the group's write bit and does not. The
// sticky bit of 01777 does not make a folder writable by all acceptable.
const TrustCase trustCases[] = {
    {.name = "OwnFileInPrivateFolder", .fileMode = 0755, .folderMode = 0700, .loads = true},
    {.name = "OwnFileInSharedReadableFolder", .fileMode = 0644, .folderMode = 0755, .loads = true},
    {.name = "GroupWritableFile", .fileMode = 0775, .folderMode = 0700, .loads = false},
    {.name = "OthersWritableFile", .fileMode = 0757, .folderMode = 0700, .loads = false},
    {.name = "GroupWritableFolder", .fileMode = 0755, .folderMode = 0770, .loads = false},
    {.name = "OthersWritableFolder", .fileMode = 0755, .folderMode = 0777, .loads = false},
    {.name = "StickyPublicFolder", .fileMode = 0755, .folderMode = 01777, .loads = false},
    {.name = "AnotherUsersFile",
     .fileMode = 0755,
     .folderMode = 0700,
     .owner = 4242,
     .loads = false},
    {.name = "LinkToAGroupWritableFile",
     .fileMode = 0775,
     .folderMode = 0700,
     .throughLink = true,
     .loads = false},
    {.name = "LinkToATrustedFile",
     .fileMode = 0755,
     .folderMode = 0700,
     .throughLink = true,
     .loads = true},
};

// Uses the case names as test name suffixes in place of numbers, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, LibraryTrust, ::testing::ValuesIn(trustCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadLibrary, RefusesWhatIsNoRegularFile) {
    QTemporaryDir dir;
    QString error;
    // A folder's path is absolute, so it gets past the rule on names and has to be refused for
    // what it is.
    EXPECT_EQ(loadLibrary(dir.path(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loadLibrary(dir.filePath(QStringLiteral("missing.so")), &error), nullptr);
}

TEST_F(LoaderTest, TwoEntriesWithOneNameAreAnError) {
    const QByteArray other = QUuid::createUuid().toString(QUuid::WithBraces).toLatin1();
    QFile file(registryPath());
    // Appending keeps the tool's entry. Afterwards two class ids share one program id, and the
    // counter's class id heads two sections.
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    file.write("[" + other + "]\nProgID=TavixTest.Counter\nPath=" TEST_COMPONENT_PATH "\n\n");
    // The same class twice.
    file.write("[" + CounterClassId.toString(QUuid::WithBraces).toLatin1() +
               "]\nProgID=TavixTest.Other\nPath=" TEST_COMPONENT_PATH "\n");
    file.close();
    bool ambiguous = false;
    EXPECT_FALSE(
        Registry(registryPath()).findByProgId(QStringLiteral("TavixTest.Counter"), &ambiguous));
    // The flag tells a name found twice from a name not found, as the return value is empty in
    // both cases.
    EXPECT_TRUE(ambiguous);
    ComponentLoader loader(registryPath());
    EXPECT_EQ(errorOf([&] { loader.create(QStringLiteral("TavixTest.Counter"), site); }),
              common::ErrCannotCreate);
    // The doubled class id is refused as well: neither section is preferred, although both name
    // the same library.
    EXPECT_EQ(errorOf([&] { loader.create(CounterClassId, site); }), common::ErrCannotCreate);
}

} // namespace
