#include "callsviewing/frmVoiceModem.h"

#include "common/RuntimeError.h"
#include "platform/com/LineDeckIds.h"

namespace callsviewing {

namespace com = platform::com;
namespace linedeck = platform::com::linedeck;
using com::Variant;

frmVoiceModem::frmVoiceModem(platform::runtime::Runtime& runtime, QString registryPath)
    : runtime_(runtime), registryPath_(std::move(registryPath)) {}

frmVoiceModem::~frmVoiceModem() {
    KillMySelf();
}

com::Control& frmVoiceModem::Modem1() {
    if (!control_) {
        // Throws 429 naming why the control library cannot be used.
        control_ = com::ComponentLoader(registryPath_).create(linedeck::classId(), *this);
        control_->advise(this);
        control_->load(design_);
    }
    return *control_;
}

void frmVoiceModem::KillMySelf() {
    // Nothing to do when no control was ever created, which also lets the destructor run this
    // again after an explicit call.
    if (!control_)
        return;
    // The sink is detached before the control is released, so it has no way to call back into this
    // form while it is being torn down.
    control_->advise(nullptr);
    control_.reset();
}

Variant frmVoiceModem::invoke(com::DispId id, com::InvokeKind kind, std::vector<Variant> args) {
    com::Control& control = Modem1();
    Variant result;
    if (const std::int32_t error = control.invoke(id, kind, args, &result); error != 0)
        throw common::RuntimeError(
            error,
            QStringLiteral("The voice-modem control refused the call (error %1)").arg(error));
    return result;
}

void frmVoiceModem::ShowModemDialog(std::int32_t ownerWindow) {
    method(linedeck::ShowModemDialog, {Variant::int32(ownerWindow)});
}

void frmVoiceModem::ShowLocationDialog(std::int32_t ownerWindow) {
    method(linedeck::ShowLocationDialog, {Variant::int32(ownerWindow)});
}

std::int16_t frmVoiceModem::GetNumberOfModems() {
    return invoke(linedeck::NumberOfModems, com::InvokeKind::PropertyGet).toInt16();
}

QString frmVoiceModem::GetModemName(std::int32_t modemID) {
    return method(linedeck::GetModemName, {Variant::int32(modemID)}).toText();
}

void frmVoiceModem::Hangup() {
    method(linedeck::Hangup);
}

void frmVoiceModem::Answer() {
    method(linedeck::Answer);
}

QString frmVoiceModem::InitModem(std::int32_t modemID, bool autoAnswer) {
    const std::int32_t caps = method(linedeck::GetModemCaps, {Variant::int32(modemID)}).toInt32();
    if (!(caps & linedeck::caps::Voice))
        return NotVoiceCapableText;
    method(linedeck::OpenModem,
           {Variant::int32(modemID), Variant::boolean(true), Variant::boolean(autoAnswer)});
    return VoiceModemText;
}

QString frmVoiceModem::MakeCall(const QString& number, bool translate) {
    // A negative id is taken as no open modem and answered with a text, so the caller gets no
    // exception for it.
    if (invoke(linedeck::ModemID, com::InvokeKind::PropertyGet).toInt32() < 0)
        return NoModemOpenText;
    return method(linedeck::MakeCall, {Variant::text(QString()), Variant::text(QString()),
                                       Variant::text(number), Variant::boolean(translate)})
        .toText();
}

void frmVoiceModem::onEvent(com::DispId id, std::vector<Variant>& args) {
    if (!events_)
        return;
    // An event with fewer arguments than expected yields an empty Variant here instead of an index
    // past the end.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Variant(); };
    try {
        switch (id) {
        case linedeck::CallerID:
            events_->CallerID(arg(0).toText(), arg(1).toText(), arg(2).toInt32());
            break;
        case linedeck::Connected:
            events_->PhoneConnected(arg(0).toInt32(), arg(1).toInt32());
            break;
        case linedeck::DigitReceived:
            events_->DigitReceived(arg(0).toText());
            break;
        case linedeck::Disconnected:
            events_->Disconnected();
            break;
        case linedeck::Error:
            events_->Error(arg(0).toInt32(), arg(1).toText());
            break;
        case linedeck::IncomingCall:
            events_->IncomingCall(arg(0).toInt32());
            break;
        default: // HookSwich is not handled
            break;
        }
    } catch (const common::RuntimeError&) {
        // An event whose arguments do not convert is dropped; nothing crosses into the control.
    }
}

} // namespace callsviewing
