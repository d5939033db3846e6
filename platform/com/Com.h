#pragma once

// The small component model shared by a host and the component libraries it loads: variants,
// dispatch by id, events, the container site, the property bag, type information, the class
// factory and the entry points a component library exports.
//
// Host and library are built from these same headers with the same compiler and share Qt and the
// C++ runtime in one process. Each side frees only what it made: a control is released through
// the factory that created it, never deleted by the host.

#include "common/ErrorNumbers.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::runtime {
class Runtime;
}

namespace platform::com {

using ClassId = QUuid;
using DispId = std::int32_t;

// The standard about-box member id.
inline constexpr DispId DispIdAboutBox = -552;

enum class VarType { Empty, Int16, Int32, Bool, Text };

// A value of one of the automation types. Booleans hold -1 (true) or 0 (false).
class Variant {
public:
    Variant() = default;
    static Variant int16(std::int16_t value);
    static Variant int32(std::int32_t value);
    static Variant boolean(bool value);
    static Variant text(const QString& value);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }

    // Conversions with Basic semantics; they throw common::RuntimeError 13 (type mismatch) or 6
    // (overflow). Empty reads as 0, False or an empty text.
    std::int32_t toInt32() const;
    std::int16_t toInt16() const;
    bool toBool() const;
    QString toText() const;

    // Same type and value.
    bool operator==(const Variant& other) const;

private:
    VarType type_ = VarType::Empty;
    std::int32_t number_ = 0;
    QString text_;
};

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Late-bound calls by dispatch id. Arguments pass by reference: a method may change them. A
// property put takes the new value as its one argument. Returns 0 or a run-time error number.
class Dispatch {
public:
    virtual std::int32_t invoke(DispId id, InvokeKind kind, std::vector<Variant>& args,
                                Variant* result) = 0;

protected:
    ~Dispatch() = default;
};

// Receives a control's events by dispatch id; arguments by reference.
class EventSink {
public:
    virtual void onEvent(DispId id, std::vector<Variant>& args) = 0;

protected:
    ~EventSink() = default;
};

// The container a control lives in.
class Site {
public:
    // False while the host is being designed, true when it runs.
    virtual bool ambientUserMode() const = 0;
    // The property changed and must be saved.
    virtual void propertyChanged(DispId id) = 0;
    // The host's event loop, clock and timers.
    virtual platform::runtime::Runtime& runtime() = 0;

protected:
    ~Site() = default;
};

// Saved properties by key.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    virtual std::optional<Variant> read(const QString& key) const = 0;
    virtual void write(const QString& key, const Variant& value) = 0;
};

// A property bag in memory, e.g. for a host that keeps a control's state between instances.
class MemoryPropertyBag : public PropertyBag {
public:
    std::optional<Variant> read(const QString& key) const override;
    void write(const QString& key, const Variant& value) override;
    const std::map<QString, Variant>& values() const { return values_; }

private:
    std::map<QString, Variant> values_;
};

// Writes the value unless it equals the default (saved properties omit defaults).
void writeUnlessDefault(PropertyBag& bag, const QString& key, const Variant& value,
                        const Variant& defaultValue);
// The saved value, or the default when the key is absent.
Variant readOrDefault(const PropertyBag& bag, const QString& key, const Variant& defaultValue);

// ---- type information ----

enum class MemberKind { Method, Property, ReadOnlyProperty, Event };

struct ParamInfo {
    QString name;
    VarType type = VarType::Int32;
    QString typeName; // an enum's name when the parameter is one
};

struct MemberInfo {
    QString name;
    DispId id = 0;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamInfo> params;
    std::optional<VarType> resultType; // methods with a result and properties
    QString resultTypeName;            // an enum's name when the result is one
    QString helpString;
    bool browsable = true;
};

struct EnumValueInfo {
    QString name;
    std::int32_t value = 0;
    QString helpString;
};

struct EnumInfo {
    QString name;
    std::vector<EnumValueInfo> values;
};

struct TypeInfo {
    QString libraryName;
    int majorVersion = 1;
    int minorVersion = 0;
    QString helpString;
    QString className;
    ClassId classId;
    QString progId;
    std::vector<MemberInfo> members; // interface order
    std::vector<MemberInfo> events;  // interface order
    std::vector<EnumInfo> enums;

    const MemberInfo* member(DispId id) const;
    const MemberInfo* event(DispId id) const;
    const EnumInfo* enumNamed(const QString& name) const;
};

// ---- controls ----

// A control as its host sees it. Created in its site by a class factory; the site outlives it.
class Control : public Dispatch {
public:
    virtual const TypeInfo& typeInfo() const = 0;
    // One sink receives the events; null stops them.
    virtual void advise(EventSink* sink) = 0;
    // A new instance takes its defaults, or reads its saved properties.
    virtual void initNew() = 0;
    virtual void load(const PropertyBag& bag) = 0;
    virtual void save(PropertyBag& bag) const = 0;

protected:
    ~Control() = default;
};

// Made by the library; lives as long as the library is loaded. Releases what it created.
class ClassFactory {
public:
    virtual Control* createInstance(Site& site) = 0;
    virtual void release(Control* control) = 0;

protected:
    ~ClassFactory() = default;
};

// Helper for implementing Dispatch: handlers per member id and kind. A handler throws
// common::RuntimeError to fail the call with that number; the table turns it into the result.
class DispatchTable {
public:
    using Handler = std::function<Variant(std::vector<Variant>& args)>;
    // Each handler is registered with the number of arguments it takes.
    void addMethod(DispId id, int argCount, Handler handler);
    void addGetter(DispId id, Handler handler);
    void addSetter(DispId id, std::function<void(const Variant& value)> handler);
    std::int32_t invoke(DispId id, InvokeKind kind, std::vector<Variant>& args,
                        Variant* result) const;

private:
    struct Entry {
        int argCount = 0;
        Handler handler;
    };
    std::map<std::pair<DispId, InvokeKind>, Entry> entries_;
};

// ---- entry points a component library exports (extern "C", default visibility) ----

// Registers the library's classes into the registry file (null: the default per-user file).
// Returns 0 or a run-time error number.
using RegisterServerFn = std::int32_t (*)(const char* registryPath);
using UnregisterServerFn = std::int32_t (*)(const char* registryPath);
// The factory of a class id given as text ("{xxxxxxxx-...}"); null when the library has none.
using GetClassFactoryFn = ClassFactory* (*)(const char* classId);
inline constexpr char RegisterServerSymbol[] = "TavixComRegisterServer";
inline constexpr char UnregisterServerSymbol[] = "TavixComUnregisterServer";
inline constexpr char GetClassFactorySymbol[] = "TavixComGetClassFactory";

#define TAVIX_COM_EXPORT extern "C" __attribute__((visibility("default")))

} // namespace platform::com
