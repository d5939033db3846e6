/*
 * Wraps a LineDeck as a COM control: it publishes the type description, routes a host's calls by
 * dispatch ID to the deck, keeps the saved property values and sends the deck's events to the
 * host's sink. A call enters through invoke, which finds its handler in the table that buildTable
 * fills. The control counts running member calls, so a host that releases it from within an event
 * doesn't destroy it under the running member. The type description and the table are written
 * separately and must agree on IDs, parameters and result types.
 */
#include "voicemodem/LineDeckControl.h"

#include "common/RuntimeError.h"

namespace voicemodem {

namespace com = platform::com;
namespace linedeck = platform::com::linedeck;
using com::MemberKind;
using com::Variant;
using com::VarType;

namespace {

// An empty result means that the method returns nothing to the host; its handler in buildTable
// then gives back an empty Variant.
com::MemberInfo method(const char* name, com::DispId id, std::vector<com::ParamInfo> params,
                       std::optional<VarType> result, const char* help) {
    com::MemberInfo info;
    info.name = QString::fromLatin1(name);
    info.id = id;
    info.kind = MemberKind::Method;
    info.params = std::move(params);
    info.resultType = result;
    info.helpString = QString::fromLatin1(help);
    return info;
}

// typeName is for a property whose number belongs to a published enum, as with the two rDevState
// properties; the others leave it out. Properties made here are all marked as not browsable.
com::MemberInfo property(const char* name, com::DispId id, MemberKind kind, VarType type,
                         const char* help, const char* typeName = "") {
    com::MemberInfo info;
    info.name = QString::fromLatin1(name);
    info.id = id;
    info.kind = kind;
    info.resultType = type;
    info.resultTypeName = QString::fromLatin1(typeName);
    info.helpString = QString::fromLatin1(help);
    info.browsable = false;
    return info;
}

com::MemberInfo event(const char* name, com::DispId id, std::vector<com::ParamInfo> params,
                      const char* help) {
    com::MemberInfo info;
    info.name = QString::fromLatin1(name);
    info.id = id;
    info.kind = MemberKind::Event;
    info.params = std::move(params);
    info.helpString = QString::fromLatin1(help);
    return info;
}

com::ParamInfo param(const char* name, VarType type) {
    return com::ParamInfo{QString::fromLatin1(name), type, QString()};
}

// Describes the members, events and enum to the host. A change here needs the same change in
// buildTable: OpenModem lists three parameters, and its handler is registered with 3 and reads
// a[0] to a[2].
com::TypeInfo buildTypeInfo() {
    // RO describes the property only. What an attempt to set it does is decided by the setter that
    // addReadOnly puts in the table.
    constexpr auto RO = MemberKind::ReadOnlyProperty;
    constexpr auto RW = MemberKind::Property;
    const auto modemID = param("ModemID", VarType::Int32);
    const auto owner = param("hwndOwner", VarType::Int32);
    com::TypeInfo t;
    t.libraryName = QStringLiteral("TelvaroS");
    t.majorVersion = 2;
    t.minorVersion = 0;
    t.helpString = product::name();
    t.className = QStringLiteral("LineDeck");
    t.classId = linedeck::classId();
    t.progId = QString::fromLatin1(linedeck::ProgId);
    t.members = {
        property("NumberOfModems", linedeck::NumberOfModems, RO, VarType::Int32,
                 "Read Only: Gets Number of Available Modems"),
        method("OpenModem", linedeck::OpenModem,
               {modemID, param("OpenPhone", VarType::Bool), param("OwnIncoming", VarType::Bool)},
               std::nullopt, "Opens the Modem and Phone if Available and Specified. "),
        method("OpenPhone", linedeck::OpenPhone, {}, std::nullopt,
               "Opens the Phone Devices associated with the Open Modem."),
        property("ModemID", linedeck::ModemID, RO, VarType::Int32,
                 "Read Only: Gets Current ModemID"),
        method("Answer", linedeck::Answer, {}, std::nullopt,
               "Method Used To Answer Incomming Call"),
        method("Hangup", linedeck::Hangup, {}, std::nullopt, "Use to Disconnect an existing call"),
        property("CountryCode", linedeck::CountryCode, RO, VarType::Text,
                 "Read Only: Current  Location Country Code"),
        property("AreaCode", linedeck::AreaCode, RO, VarType::Text,
                 "Read Only: Current Location Area Code"),
        method("MakeCall", linedeck::MakeCall,
               {param("CountryCode", VarType::Text), param("AreaCode", VarType::Text),
                param("Number", VarType::Text), param("TranslateNumber", VarType::Bool)},
               VarType::Text, "Dials the Number, Translated by Location Properties if specified"),
        property("LocalPhone", linedeck::LocalPhone, RW, VarType::Int32,
                 "Sets or Returns current status of local phone. Off, Mic On, Speaker On, Mic & "
                 "Speaker On",
                 "rDevState"),
        property("SpeakerPhone", linedeck::SpeakerPhone, RW, VarType::Int32,
                 "Sets or Returns current status of Speaker Phone. Off, Mic On, Speaker On, Mic & "
                 "Speaker On",
                 "rDevState"),
        property("SpeakerVolume", linedeck::SpeakerVolume, RW, VarType::Int32,
                 "Sets or Returns Speaker Phone Volume "),
        property("MicGain", linedeck::MicGain, RW, VarType::Int32,
                 "Sets or Returns Speaker Phone Mic Gain"),
        property("NumberOfLocations", linedeck::NumberOfLocations, RO, VarType::Int32,
                 "Read Only: Gets Number ofAvailable Locations"),
        property("CurrentLocationID", linedeck::CurrentLocationID, RW, VarType::Int32,
                 "Sets or Gets the Current Location "),
        method("GetLocationName", linedeck::GetLocationName, {param("LocationID", VarType::Int32)},
               VarType::Text, "Gets the Location Name for the Specified LocationID"),
        method("ShowLocationDialog", linedeck::ShowLocationDialog, {owner}, std::nullopt,
               "Pop's up the standard Location Dialog"),
        method("ShowModemDialog", linedeck::ShowModemDialog, {owner}, std::nullopt,
               "Pop's up the Device specific Modem Dialog. For unimodemV the Standard Dialog."),
        method("ShowPhoneDialog", linedeck::ShowPhoneDialog, {owner}, std::nullopt,
               "Pop's up the Device Specific Phone Dialog. For unimodemV No Dialog. "),
        method("About", linedeck::About, {}, std::nullopt, "Version Info"),
        method("GetModemCaps", linedeck::GetModemCaps, {modemID}, VarType::Int32,
               " Gets the Modem Capabilities for the Specified ModemID"),
        method("GetModemName", linedeck::GetModemName, {modemID}, VarType::Text,
               "Gets the Modem Name for the Specified ModemID"),
    };
    // The order of parameters must match the argument lists built in the event methods at the end,
    // for example WavePlayID before WaveRecordID in Connected, because raise passes values without
    // names.
    t.events = {
        event("HookSwich", linedeck::HookSwich, {param("OnHook", VarType::Bool)},
              "Local Phone Hook Switch State Change, OnHook indicates new state"),
        event("Disconnected", linedeck::Disconnected, {}, "Call is Disconnected"),
        event("Connected", linedeck::Connected,
              {param("WavePlayID", VarType::Int32), param("WaveRecordID", VarType::Int32)}, ""),
        event("DigitReceived", linedeck::DigitReceived, {param("Digit", VarType::Text)},
              "Received DTMF Tone, Digit is Ascii Char 0-9, *, #"),
        event("CallerID", linedeck::CallerID,
              {param("Number", VarType::Text), param("Name", VarType::Text),
               param("CIDFlags", VarType::Int32)},
              ""),
        event("IncomingCall", linedeck::IncomingCall, {param("RingNumber", VarType::Int32)},
              "Indicates that  ringing has been detected on the telephone line"),
        event("Error", linedeck::Error,
              {param("ErrNumber", VarType::Int32), param("ErrDescription", VarType::Text)},
              "Error Number as Documentation, Description as Text String."),
    };
    // The values combine as bits: Mic is 1, Speaker is 2, and MicSpeaker is 1 + 2 = 3. They must
    // stay equal to the numbers of the C++ rDevState, which the getters cast straight to an
    // integer.
    t.enums = {com::EnumInfo{QStringLiteral("rDevState"),
                             {{QStringLiteral("Off"), 0, QStringLiteral("Off")},
                              {QStringLiteral("Mic"), 1, QStringLiteral("Mic")},
                              {QStringLiteral("Speaker"), 2, QStringLiteral("Speaker")},
                              {QStringLiteral("MicSpeaker"), 3, QStringLiteral("MicSpeaker")}}}};
    return t;
}

// Saved keys and their defaults.
struct SavedKey {
    // The name under which the value is stored. If it is renamed, a value saved under the former
    // name is no longer found and the default applies.
    const char* key;
    // Used for reading and for writing. Since a value equal to the default isn't written, changing
    // a default also changes what existing saves without that key mean.
    std::int32_t defaultValue;
};
constexpr SavedKey LocalPhoneKey{"LocalPhone", 0};
constexpr SavedKey SpeakerPhoneKey{"SpeakerPhone", 0};
constexpr SavedKey SpeakerVolumeKey{"SpeakerVolume", 32000};
constexpr SavedKey MicGainKey{"MicGain", 32000};
constexpr SavedKey NumberOfLocationsKey{"NumberOfLocations", 0};
constexpr SavedKey CurrentLocationKey{"CurrentLocation", 0};

// Reads one value and can't fail on a bad number: a RuntimeError from the lookup or the conversion
// is caught here, so one damaged entry doesn't keep load from reading the rest.
std::int32_t readSaved(const com::PropertyBag& bag, const SavedKey& saved) {
    try {
        return com::readOrDefault(bag, QString::fromLatin1(saved.key),
                                  Variant::int32(saved.defaultValue))
            .toInt32();
    } catch (const common::RuntimeError&) {
        // A saved value that is no number keeps the default.
        return saved.defaultValue;
    }
}

// A value equal to its default is left out. A SpeakerVolume of 32000 writes nothing, and readSaved
// gives 32000 back when the key is missing; 20000 is written.
void writeSaved(com::PropertyBag& bag, const SavedKey& saved, std::int32_t value) {
    com::writeUnlessDefault(bag, QString::fromLatin1(saved.key), Variant::int32(value),
                            Variant::int32(saved.defaultValue));
}

} // namespace

// Built on the first call and then shared, so the reference stays valid for later callers and the
// description is the same for all controls.
const com::TypeInfo& lineDeckTypeInfo() {
    static const com::TypeInfo info = buildTypeInfo();
    return info;
}

LineDeckControl::LineDeckControl(com::Site& site, TelephonyState& state, LineDeckDialogs& dialogs)
    : site_(site) {
    // The control hands itself over as the receiver of the deck's events. The table comes second
    // because its handlers take a reference to the finished deck.
    deck_ = std::make_unique<LineDeck>(state, site.runtime(), dialogs,
                                       static_cast<LineDeckEvents&>(*this));
    buildTable();
}

// The deck gets a reference to the dialogs object before ownership moves to ownedDialogs_. That is
// sound because moving the pointer leaves the object itself where it is.
LineDeckControl::LineDeckControl(com::Site& site, TelephonyState& state,
                                 std::unique_ptr<LineDeckDialogs> dialogs)
    : LineDeckControl(site, state, *dialogs) {
    ownedDialogs_ = std::move(dialogs);
}

LineDeckControl::~LineDeckControl() {
    // Terminated here, while the control is still whole, because a failed close raises Error
    // through this object. The deck's own destructor then finds the work done and does nothing.
    deck_->terminate();
}

void LineDeckControl::initNew() {
    saved_ = Saved{};
}

// Only fills the stored values and sends nothing to the deck: a loaded volume doesn't reach the
// phone from here. A missing key gives its default, so values from an earlier load don't linger.
void LineDeckControl::load(const com::PropertyBag& bag) {
    saved_.LocalPhone = readSaved(bag, LocalPhoneKey);
    saved_.SpeakerPhone = readSaved(bag, SpeakerPhoneKey);
    saved_.SpeakerVolume = readSaved(bag, SpeakerVolumeKey);
    saved_.MicGain = readSaved(bag, MicGainKey);
    saved_.NumberOfLocations = readSaved(bag, NumberOfLocationsKey);
    saved_.CurrentLocation = readSaved(bag, CurrentLocationKey);
}

// Each line must use the same key as its counterpart in load, because the key also carries the
// default that decides whether the value is written.
void LineDeckControl::save(com::PropertyBag& bag) const {
    writeSaved(bag, LocalPhoneKey, saved_.LocalPhone);
    writeSaved(bag, SpeakerPhoneKey, saved_.SpeakerPhone);
    writeSaved(bag, SpeakerVolumeKey, saved_.SpeakerVolume);
    writeSaved(bag, MicGainKey, saved_.MicGain);
    writeSaved(bag, NumberOfLocationsKey, saved_.NumberOfLocations);
    writeSaved(bag, CurrentLocationKey, saved_.CurrentLocation);
}

// Ends the control's life, so it must have been created with new and the caller must not touch it
// afterwards. While a member call is running, deletion waits for memberCallEnded, and clearing the
// sink stops further events to a host that has let go.
void LineDeckControl::release() {
    if (memberCalls_ == 0) {
        delete this;
        return;
    }
    released_ = true;
    sink_ = nullptr;
}

std::int32_t LineDeckControl::invoke(com::DispId id, com::InvokeKind kind,
                                     std::vector<Variant>& args, Variant* result) {
    // The member runs to its end on a live control, whatever the host does in its events.
    ++memberCalls_;
    std::int32_t outcome = 0;
    try {
        // The handler may raise an event whose receiver calls invoke again or calls release. Each
        // nested call adds one to the count, so the control outlives the outermost one.
        outcome = table_.invoke(id, kind, args, result);
    } catch (...) {
        // The count must fall on this path too, or a control released during a failing call would
        // never be deleted. The rethrow uses no member, so it still works if the object is gone.
        memberCallEnded();
        throw;
    }
    // This may delete the control. Only the local outcome is used after it, and no member may be
    // read from here on.
    memberCallEnded();
    return outcome;
}

// Example: a member call makes the count 1, and its event handler makes a nested call, 2, and then
// releases. The nested end brings it to 1 and keeps the control; the outer end brings it to 0 and
// deletes it.
void LineDeckControl::memberCallEnded() {
    if (--memberCalls_ == 0 && released_)
        delete this;
}

// Called first by the property setters, so in design mode an assignment fails before the value is
// converted, stored or sent to the deck.
void LineDeckControl::requireRunMode() const {
    if (!site_.ambientUserMode())
        throw common::RuntimeError(common::ErrSetNotPermitted,
                                   QStringLiteral("Can't set property in design mode"));
}

// A setter is registered although the property can't be set, so that an attempt gets a fitting
// error: the design mode one from requireRunMode, or else "Property is read-only".
void LineDeckControl::addReadOnly(com::DispId id, com::DispatchTable::Handler getter) {
    table_.addGetter(id, std::move(getter));
    table_.addSetter(id, [this](const Variant&) {
        requireRunMode();
        throw common::RuntimeError(common::ErrNotSupportedAtRunTime,
                                   QStringLiteral("Property is read-only"));
    });
}

// Joins three things under one ID: a getter that asks the device, a field of saved_ that is kept
// for save, and the deck method that applies a new value. Reading gives the live state, which may
// differ from the stored number.
void LineDeckControl::addStoredProperty(com::DispId id, std::int32_t Saved::*member,
                                        com::DispatchTable::Handler getter,
                                        void (LineDeck::*act)(std::int32_t)) {
    table_.addGetter(id, std::move(getter));
    // The ID and both member pointers are captured by value, because the handler runs long after
    // this method has returned. The captured this is valid as long as the table, which belongs to
    // the same control.
    table_.addSetter(id, [this, id, member, act](const Variant& value) {
        requireRunMode();
        // The conversion may throw, so it comes before the first change: a value that is no number
        // leaves saved_ untouched and reports no change.
        const std::int32_t number = value.toInt32();
        // Stored and announced before the deck acts. If the device refuses the value, the deck
        // raises Error, but the new number stays stored and is what save writes.
        saved_.*member = number;
        site_.propertyChanged(id);
        ((*deck_).*act)(number);
    });
}

// Fills the dispatch table once, from the constructor. The handlers keep a reference to the deck,
// so deck_ must not be replaced while the table is in use.
void LineDeckControl::buildTable() {
    LineDeck& d = *deck_;
    using Args = std::vector<Variant>;
    // These helpers are locals, so the handlers below capture them by copy; a captured reference
    // would dangle as soon as this method returns.
    const auto int32 = [](std::int32_t v) { return Variant::int32(v); };
    const auto text = [](const QString& v) { return Variant::text(v); };

    addReadOnly(linedeck::NumberOfModems, [&d, int32](Args&) { return int32(d.NumberOfModems()); });
    // The number is the count of arguments and must cover the highest index that the handler
    // reads, here a[2].
    table_.addMethod(linedeck::OpenModem, 3, [&d](Args& a) {
        d.OpenModem(a[0].toInt32(), a[1].toBool(), a[2].toBool());
        return Variant();
    });
    table_.addMethod(linedeck::OpenPhone, 0, [&d](Args&) {
        d.OpenPhone();
        return Variant();
    });
    addReadOnly(linedeck::ModemID, [&d, int32](Args&) { return int32(d.ModemID()); });
    table_.addMethod(linedeck::Answer, 0, [&d](Args&) {
        d.Answer();
        return Variant();
    });
    table_.addMethod(linedeck::Hangup, 0, [&d](Args&) {
        d.Hangup();
        return Variant();
    });
    addReadOnly(linedeck::CountryCode, [&d, text](Args&) { return text(d.CountryCode()); });
    addReadOnly(linedeck::AreaCode, [&d, text](Args&) { return text(d.AreaCode()); });
    table_.addMethod(linedeck::MakeCall, 4, [&d, text](Args& a) {
        return text(d.MakeCall(a[0].toText(), a[1].toText(), a[2].toText(), a[3].toBool()));
    });
    // The getter casts rDevState to an integer because the property is published as Int32 with the
    // enum's name attached. The setter takes the plain number, and the deck turns it into a hook
    // switch mode.
    addStoredProperty(
        linedeck::LocalPhone, &Saved::LocalPhone,
        [&d, int32](Args&) { return int32(static_cast<std::int32_t>(d.LocalPhone())); },
        &LineDeck::setLocalPhone);
    addStoredProperty(
        linedeck::SpeakerPhone, &Saved::SpeakerPhone,
        [&d, int32](Args&) { return int32(static_cast<std::int32_t>(d.SpeakerPhone())); },
        &LineDeck::setSpeakerPhone);
    addStoredProperty(
        linedeck::SpeakerVolume, &Saved::SpeakerVolume,
        [&d, int32](Args&) { return int32(d.SpeakerVolume()); }, &LineDeck::setSpeakerVolume);
    addStoredProperty(
        linedeck::MicGain, &Saved::MicGain, [&d, int32](Args&) { return int32(d.MicGain()); },
        &LineDeck::setMicGain);
    addReadOnly(linedeck::NumberOfLocations,
                [&d, int32](Args&) { return int32(d.NumberOfLocations()); });
    // Registered by hand because the deck keeps this value itself, in the shared state, and only
    // if the service accepts it. The setter therefore needs its own run mode check.
    table_.addGetter(linedeck::CurrentLocationID,
                     [&d, int32](Args&) { return int32(d.CurrentLocationID()); });
    table_.addSetter(linedeck::CurrentLocationID, [this, &d](const Variant& value) {
        requireRunMode();
        d.setCurrentLocationID(value.toInt32());
    });
    table_.addMethod(linedeck::GetLocationName, 1,
                     [&d, text](Args& a) { return text(d.GetLocationName(a[0].toInt32())); });
    table_.addMethod(linedeck::ShowLocationDialog, 1, [&d](Args& a) {
        d.ShowLocationDialog(a[0].toInt32());
        return Variant();
    });
    table_.addMethod(linedeck::ShowModemDialog, 1, [&d](Args& a) {
        d.ShowModemDialog(a[0].toInt32());
        return Variant();
    });
    table_.addMethod(linedeck::ShowPhoneDialog, 1, [&d](Args& a) {
        d.ShowPhoneDialog(a[0].toInt32());
        return Variant();
    });
    table_.addMethod(linedeck::About, 0, [&d](Args&) {
        d.About();
        return Variant();
    });
    // This looks like a plain query, but the deck may probe the modem and closes an open line and
    // phone before it answers.
    table_.addMethod(linedeck::GetModemCaps, 1,
                     [&d, int32](Args& a) { return int32(d.GetModemCaps(a[0].toInt32())); });
    table_.addMethod(linedeck::GetModemName, 1,
                     [&d, text](Args& a) { return text(d.GetModemName(a[0].toInt32())); });
}

// ---- events ----

void LineDeckControl::raise(com::DispId id, std::vector<Variant> args) {
    // Without a sink the event is dropped. The handler runs inside onEvent and may release the
    // control, which clears sink_, so nothing here uses the sink after the call.
    if (sink_)
        sink_->onEvent(id, args);
}

void LineDeckControl::HookSwich(bool onHook) {
    raise(linedeck::HookSwich, {Variant::boolean(onHook)});
}

void LineDeckControl::Disconnected() {
    raise(linedeck::Disconnected, {});
}

void LineDeckControl::Connected(std::int32_t wavePlayID, std::int32_t waveRecordID) {
    // The deck passes -1 for both IDs when the modem doesn't support the wave format; they go to
    // the host unchanged.
    raise(linedeck::Connected, {Variant::int32(wavePlayID), Variant::int32(waveRecordID)});
}

void LineDeckControl::DigitReceived(const QString& digit) {
    raise(linedeck::DigitReceived, {Variant::text(digit)});
}

void LineDeckControl::CallerID(const QString& number, const QString& name, std::int32_t cidFlags) {
    // Number, name and flags follow the order declared for this event in buildTypeInfo; swapping
    // the two texts would go unnoticed, since both have the same type.
    raise(linedeck::CallerID,
          {Variant::text(number), Variant::text(name), Variant::int32(cidFlags)});
}

void LineDeckControl::IncomingCall(std::int32_t ringNumber) {
    raise(linedeck::IncomingCall, {Variant::int32(ringNumber)});
}

void LineDeckControl::Error(std::int32_t errNumber, const QString& errDescription) {
    // Carries failed telephony operations only. Exceptions such as a bad index or a refused
    // property leave through invoke and don't come this way.
    raise(linedeck::Error, {Variant::int32(errNumber), Variant::text(errDescription)});
}

} // namespace voicemodem
