#pragma once

// The control as its host sees it: members and events by dispatch id, type information, the
// assignment rules of design and run mode, and the saved properties.

#include "platform/com/Com.h"
#include "platform/com/LineDeckIds.h"
#include "voicemodem/LineDeck.h"

#include <QString>
#include <memory>

namespace voicemodem {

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
