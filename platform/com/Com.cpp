#include "platform/com/Com.h"

#include "common/Conversions.h"
#include "common/RuntimeError.h"

namespace platform::com {

Variant Variant::int16(std::int16_t value) {
    Variant v;
    v.type_ = VarType::Int16;
    v.number_ = value;
    return v;
}

Variant Variant::int32(std::int32_t value) {
    Variant v;
    v.type_ = VarType::Int32;
    v.number_ = value;
    return v;
}

Variant Variant::boolean(bool value) {
    Variant v;
    v.type_ = VarType::Bool;
    // toInt32 hands this number out unchanged, so True read as an integer is -1, not 1.
    v.number_ = value ? -1 : 0;
    return v;
}

Variant Variant::text(const QString& value) {
    Variant v;
    v.type_ = VarType::Text;
    v.text_ = value;
    return v;
}

std::int32_t Variant::toInt32() const {
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Text:
        return common::toInt32(text_);
    // Int16, Int32 and Bool all keep their value in number_, so none of them needs converting.
    default:
        return number_;
    }
}

std::int16_t Variant::toInt16() const {
    if (type_ == VarType::Text)
        return common::toInt16(text_);
    const std::int32_t value = toInt32();
    if (value < INT16_MIN || value > INT16_MAX)
        throw common::RuntimeError(common::ErrOverflow, QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(value);
}

bool Variant::toBool() const {
    if (type_ == VarType::Text) {
        const QString t = text_.trimmed();
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        if (!common::IsNumeric(t))
            throw common::RuntimeError(common::ErrTypeMismatch, QStringLiteral("Type mismatch"));
        return common::Val(t) != 0;
    }
    return toInt32() != 0;
}

QString Variant::toText() const {
    switch (type_) {
    case VarType::Empty:
        return QString();
    case VarType::Text:
        return text_;
    case VarType::Bool:
        return common::boolWord(number_ != 0);
    default:
        return QString::number(number_);
    }
}

// Stricter than sameValue below: an Int16 5 and an Int32 5 differ here. Two empty values are
// equal, because both still hold the initial 0.
bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_)
        return false;
    return type_ == VarType::Text ? text_ == other.text_ : number_ == other.number_;
}

std::optional<Variant> MemoryPropertyBag::read(const QString& key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void MemoryPropertyBag::write(const QString& key, const Variant& value) {
    values_[key] = value;
}

namespace {

// Saved values compare by value: a 16-bit default equals a 32-bit value of the same number.
bool sameValue(const Variant& a, const Variant& b) {
    const bool aText = a.type() == VarType::Text;
    const bool bText = b.type() == VarType::Text;
    // Text never equals a number, so the text "5" is still saved when the default is the number 5.
    // Without text the integers decide, so Empty matches 0 and True matches -1.
    if (aText || bText)
        return aText && bText && a.toText() == b.toText();
    return a.toInt32() == b.toInt32();
}

} // namespace

void writeUnlessDefault(PropertyBag& bag, const QString& key, const Variant& value,
                        const Variant& defaultValue) {
    if (!sameValue(value, defaultValue))
        bag.write(key, value);
}

Variant readOrDefault(const PropertyBag& bag, const QString& key, const Variant& defaultValue) {
    return bag.read(key).value_or(defaultValue);
}

namespace {

// The result points into the caller's vector, so it is valid only until that list changes or goes
// away.
const MemberInfo* findById(const std::vector<MemberInfo>& list, DispId id) {
    for (const MemberInfo& m : list)
        if (m.id == id)
            return &m;
    return nullptr;
}

} // namespace

const MemberInfo* TypeInfo::member(DispId id) const {
    return findById(members, id);
}

const MemberInfo* TypeInfo::event(DispId id) const {
    return findById(events, id);
}

const EnumInfo* TypeInfo::enumNamed(const QString& name) const {
    for (const EnumInfo& e : enums)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

void DispatchTable::addMethod(DispId id, int argCount, Handler handler) {
    // Assignment replaces an earlier handler for the same id and kind. A getter and a setter can
    // share an id because the kind is part of the key.
    entries_[{id, InvokeKind::Method}] = Entry{argCount, std::move(handler)};
}

void DispatchTable::addGetter(DispId id, Handler handler) {
    entries_[{id, InvokeKind::PropertyGet}] = Entry{0, std::move(handler)};
}

void DispatchTable::addSetter(DispId id, std::function<void(const Variant&)> handler) {
    entries_[{id, InvokeKind::PropertyPut}] =
        Entry{1, [handler = std::move(handler)](std::vector<Variant>& args) {
                  // front() needs an element; invoke has already compared the argument count with
                  // the 1 registered here.
                  handler(args.front());
                  return Variant();
              }};
}

std::int32_t DispatchTable::invoke(DispId id, InvokeKind kind, std::vector<Variant>& args,
                                   Variant* result) const {
    const auto it = entries_.find({id, kind});
    if (it == entries_.end()) {
        // A known member called the wrong way is an invalid assignment or call, an unknown one
        // is not supported at all.
        for (const auto& [key, entry] : entries_)
            if (key.first == id)
                return common::ErrWrongArguments;
        return common::ErrNoSuchMember;
    }
    if (static_cast<int>(args.size()) != it->second.argCount)
        return common::ErrWrongArguments;
    try {
        Variant value = it->second.handler(args);
        if (result)
            *result = std::move(value);
        return common::ErrNone;
    } catch (const common::RuntimeError& error) {
        return error.number();
    }
}

} // namespace platform::com
