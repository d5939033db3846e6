// A tiny component library for the loader tests: one control "TavixTest.Counter" with a method
// that changes its by-reference argument, a writable and a read-only property, one event and
// two saved properties.

#include "common/RuntimeError.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"

#include <atomic>

namespace {

using namespace platform::com;

const ClassId CounterClassId = QUuid::fromString(u"{6c1f3a52-8f2e-4d7b-9a41-3e2b7c90d115}");
// Callers address members by these numbers, not by name, so each one must stay the same in the
// dispatch table, in the type info and on the host's side.
constexpr DispId AddId = 0x60030001;
constexpr DispId CountId = 0x68030002;
constexpr DispId LabelId = 0x68030003;
constexpr DispId ChangedEventId = 7;

// Raised in the constructor and lowered in the destructor, so tests can tell whether a control was
// really destroyed inside this library.
std::atomic<int> liveInstances{0};

class Counter final : public Control {
public:
    explicit Counter(Site& site) : site_(site) {
        ++liveInstances;
        table_.addMethod(AddId, 1, [this](std::vector<Variant>& args) {
            const std::int32_t step = args[0].toInt32();
            count_ += step;
            args[0] = Variant::int32(step * 2); // by reference: the caller sees the change
            raiseChanged();
            return Variant::int32(count_);
        });
        table_.addGetter(CountId, [this](std::vector<Variant>&) { return Variant::int32(count_); });
        table_.addSetter(CountId, [this](const Variant& value) {
            if (!site_.ambientUserMode())
                throw common::RuntimeError(common::ErrSetNotPermitted,
                                           QStringLiteral("design mode"));
            count_ = value.toInt32();
            site_.propertyChanged(CountId);
        });
        table_.addGetter(LabelId, [this](std::vector<Variant>&) { return Variant::text(label_); });
        table_.addSetter(LabelId, [this](const Variant&) {
            throw common::RuntimeError(site_.ambientUserMode() ? common::ErrNotSupportedAtRunTime
                                                               : common::ErrSetNotPermitted,
                                       QStringLiteral("read only"));
        });
    }
    ~Counter() { --liveInstances; }

    std::int32_t invoke(DispId id, InvokeKind kind, std::vector<Variant>& args,
                        Variant* result) override {
        return table_.invoke(id, kind, args, result);
    }
    const TypeInfo& typeInfo() const override { return info(); }
    // Holds one sink at a time and does not own it; a new one replaces the old, and null turns
    // events off.
    void advise(EventSink* sink) override { sink_ = sink; }
    void initNew() override {
        count_ = 5;
        label_ = QStringLiteral("new");
    }
    void load(const PropertyBag& bag) override {
        // The defaults here must agree with those in save and initNew: save leaves out a value
        // that equals its default, and load can restore it only by supplying the same one.
        count_ = readOrDefault(bag, QStringLiteral("Count"), Variant::int32(5)).toInt32();
        label_ = readOrDefault(bag, QStringLiteral("Label"), Variant::text(QStringLiteral("new")))
                     .toText();
    }
    void save(PropertyBag& bag) const override {
        // The default is Int16 while the count is Int32. A count of 5 is still left out, since the
        // bag helper compares by value.
        writeUnlessDefault(bag, QStringLiteral("Count"), Variant::int32(count_), Variant::int16(5));
        writeUnlessDefault(bag, QStringLiteral("Label"), Variant::text(label_),
                           Variant::text(QStringLiteral("new")));
    }

    static const TypeInfo& info() {
        // Built once on first use and shared by every Counter, so the returned reference does not
        // depend on any one control.
        static const TypeInfo typeInfo = [] {
            TypeInfo t;
            t.libraryName = QStringLiteral("TavixTest");
            t.majorVersion = 2;
            t.className = QStringLiteral("Counter");
            t.classId = CounterClassId;
            t.progId = QStringLiteral("TavixTest.Counter");
            t.members = {
                {QStringLiteral("Add"),
                 AddId,
                 MemberKind::Method,
                 {{QStringLiteral("Step"), VarType::Int32, {}}},
                 VarType::Int32,
                 {},
                 QStringLiteral("Adds the step"),
                 true},
                {QStringLiteral("Count"),
                 CountId,
                 MemberKind::Property,
                 {},
                 VarType::Int32,
                 {},
                 QStringLiteral("The count "),
                 false},
                {QStringLiteral("Label"),
                 LabelId,
                 MemberKind::ReadOnlyProperty,
                 {},
                 VarType::Text,
                 {},
                 QStringLiteral("Read Only: label"),
                 false},
            };
            t.events = {{QStringLiteral("Changed"),
                         ChangedEventId,
                         MemberKind::Event,
                         {{QStringLiteral("Count"), VarType::Int32, {}}},
                         std::nullopt,
                         {},
                         QStringLiteral("The count changed"),
                         true}};
            t.enums = {{QStringLiteral("Mode"),
                        {{QStringLiteral("Off"), 0, QStringLiteral("Off")},
                         {QStringLiteral("On"), 1, QStringLiteral("On")}}}};
            return t;
        }();
        return typeInfo;
    }

private:
    void raiseChanged() {
        if (!sink_)
            return;
        // The vector is local, so whatever a sink writes into the arguments is dropped.
        std::vector<Variant> args{Variant::int32(count_)};
        sink_->onEvent(ChangedEventId, args);
    }

    // Only a reference is kept, so the site must outlive the control.
    Site& site_;
    DispatchTable table_;
    EventSink* sink_ = nullptr;
    std::int32_t count_ = 0;
    QString label_;
};

// Controls are allocated and deleted inside this library, so both use the same allocator. The cast
// in release holds only for controls that this factory made.
class CounterFactory final : public ClassFactory {
public:
    Control* createInstance(Site& site) override { return new Counter(site); }
    void release(Control* control) override { delete static_cast<Counter*>(control); }
};

// A static object that the host receives by pointer and must not delete.
CounterFactory factory;

} // namespace

TAVIX_COM_EXPORT std::int32_t TavixComRegisterServer(const char* registryPath) {
    // No library path is passed in; the address of this very function is what identifies the
    // library to be recorded.
    return registerServer(registryPath, CounterClassId, QStringLiteral("TavixTest.Counter"),
                          reinterpret_cast<const void*>(&TavixComRegisterServer));
}

TAVIX_COM_EXPORT std::int32_t TavixComUnregisterServer(const char* registryPath) {
    return unregisterServer(registryPath, CounterClassId);
}

TAVIX_COM_EXPORT ClassFactory* TavixComGetClassFactory(const char* classId) {
    // Text that is not a valid id parses to a null id, which does not match, so it gets a null
    // pointer just like an unknown class.
    return QUuid::fromString(QLatin1StringView(classId)) == CounterClassId ? &factory : nullptr;
}

// Test hook: how many controls the library holds.
TAVIX_COM_EXPORT int TavixTestLiveInstances() {
    return liveInstances.load();
}
