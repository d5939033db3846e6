#pragma once

// The control as its host sees it: members and events by dispatch id, type information, the
// assignment rules of design and run mode, and the saved properties.

#include "platform/com/Com.h"
#include "voicemodem/LineDeck.h"

#include <QString>
#include <memory>

namespace voicemodem {

// Dispatch ids of the members and events.
namespace dispid {
inline constexpr platform::com::DispId NumberOfModems = 0x68030029;
inline constexpr platform::com::DispId OpenModem = 0x60030035;
inline constexpr platform::com::DispId OpenPhone = 0x60030036;
inline constexpr platform::com::DispId ModemID = 0x68030028;
inline constexpr platform::com::DispId Answer = 0x60030037;
inline constexpr platform::com::DispId Hangup = 0x60030038;
inline constexpr platform::com::DispId CountryCode = 0x68030027;
inline constexpr platform::com::DispId AreaCode = 0x68030026;
inline constexpr platform::com::DispId MakeCall = 0x60030039;
inline constexpr platform::com::DispId LocalPhone = 0x68030025;
inline constexpr platform::com::DispId SpeakerPhone = 0x68030024;
inline constexpr platform::com::DispId SpeakerVolume = 0x68030023;
inline constexpr platform::com::DispId MicGain = 0x68030022;
inline constexpr platform::com::DispId NumberOfLocations = 0x68030021;
inline constexpr platform::com::DispId CurrentLocationID = 0x68030020;
inline constexpr platform::com::DispId GetLocationName = 0x6003003A;
inline constexpr platform::com::DispId ShowLocationDialog = 0x6003003B;
inline constexpr platform::com::DispId ShowModemDialog = 0x6003003C;
inline constexpr platform::com::DispId ShowPhoneDialog = 0x6003003D;
inline constexpr platform::com::DispId About = platform::com::DispIdAboutBox;
inline constexpr platform::com::DispId GetModemCaps = 0x6003003E;
inline constexpr platform::com::DispId GetModemName = 0x6003003F;

inline constexpr platform::com::DispId HookSwich = 1;
inline constexpr platform::com::DispId Disconnected = 2;
inline constexpr platform::com::DispId DigitReceived = 3;
inline constexpr platform::com::DispId CallerID = 4;
inline constexpr platform::com::DispId IncomingCall = 5;
inline constexpr platform::com::DispId Error = 6;
inline constexpr platform::com::DispId Connected = 7;
} // namespace dispid

platform::com::ClassId lineDeckClassId();
inline constexpr char LineDeckProgId[] = "TelvaroS.LineDeck";
const platform::com::TypeInfo& lineDeckTypeInfo();

class LineDeckControl final : public platform::com::Control, private LineDeckEvents {
public:
    // Initialises the control in its site on the process's module state.
    LineDeckControl(platform::com::Site& site, TelephonyState& state, LineDeckDialogs& dialogs);
    // The same, owning its dialogs.
    LineDeckControl(platform::com::Site& site, TelephonyState& state,
                    std::unique_ptr<LineDeckDialogs> dialogs);
    // Terminates the control; its Error events still reach the sink.
    ~LineDeckControl();
    // What the factory's release does: deletes the control now or, when the host lets go from an
    // event raised inside one of the control's member calls, as soon as that call returns. The
    // host hears nothing more from a control it let go.
    void release();

    const platform::com::TypeInfo& typeInfo() const override { return lineDeckTypeInfo(); }
    void advise(platform::com::EventSink* sink) override { sink_ = sink; }
    void initNew() override;
    void load(const platform::com::PropertyBag& bag) override;
    void save(platform::com::PropertyBag& bag) const override;
    std::int32_t invoke(platform::com::DispId id, platform::com::InvokeKind kind,
                        std::vector<platform::com::Variant>& args,
                        platform::com::Variant* result) override;

private:
    struct Saved {
        std::int32_t LocalPhone = 0;
        std::int32_t SpeakerPhone = 0;
        std::int32_t SpeakerVolume = 32000;
        std::int32_t MicGain = 32000;
        std::int32_t NumberOfLocations = 0;
        std::int32_t CurrentLocation = 0;
    };

    void buildTable();
    void addReadOnly(platform::com::DispId id, platform::com::DispatchTable::Handler getter);
    // A writable property: design mode refuses; run mode stores, tells the container, acts.
    void addStoredProperty(platform::com::DispId id, std::int32_t Saved::*member,
                           platform::com::DispatchTable::Handler getter,
                           void (LineDeck::*act)(std::int32_t));
    void requireRunMode() const;
    void raise(platform::com::DispId id, std::vector<platform::com::Variant> args);
    void memberCallEnded();

    void HookSwich(bool onHook) override;
    void Disconnected() override;
    void Connected(std::int32_t wavePlayID, std::int32_t waveRecordID) override;
    void DigitReceived(const QString& digit) override;
    void CallerID(const QString& number, const QString& name, std::int32_t cidFlags) override;
    void IncomingCall(std::int32_t ringNumber) override;
    void Error(std::int32_t errNumber, const QString& errDescription) override;

    platform::com::Site& site_;
    std::unique_ptr<LineDeckDialogs> ownedDialogs_;
    platform::com::EventSink* sink_ = nullptr;
    int memberCalls_ = 0;
    bool released_ = false;
    Saved saved_;
    platform::com::DispatchTable table_;
    std::unique_ptr<LineDeck> deck_;
};

} // namespace voicemodem
