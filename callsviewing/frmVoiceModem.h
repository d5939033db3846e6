#pragma once

#include "callsviewing/VoiceModemHost.h"
#include "platform/com/Com.h"
#include "platform/com/Loader.h"

#include <QString>
#include <vector>

namespace platform::runtime {
class Runtime;
}

namespace callsviewing {

// frmVoiceModem: the hidden form hosting the voice-modem control Modem1. The control is created
// by its class id from the component registry at the first member call that needs it, and
// destroyed by KillMySelf; its events are passed on as the form's own.
class frmVoiceModem : public VoiceModemHost,
                      private platform::com::Site,
                      private platform::com::EventSink {
public:
    explicit frmVoiceModem(platform::runtime::Runtime& runtime,
                           QString registryPath = platform::com::Registry::defaultPath());
    ~frmVoiceModem() override;
    frmVoiceModem(const frmVoiceModem&) = delete;
    frmVoiceModem& operator=(const frmVoiceModem&) = delete;

    void setEvents(VoiceModemEvents* events) override { events_ = events; }
    void ShowModemDialog(std::int32_t ownerWindow) override;
    void ShowLocationDialog(std::int32_t ownerWindow);
    std::int16_t GetNumberOfModems() override;
    QString GetModemName(std::int32_t modemID) override;
    void KillMySelf() override;
    void Hangup() override;
    QString InitModem(std::int32_t modemID, bool autoAnswer) override;
    QString MakeCall(const QString& number, bool translate) override;
    void Answer() override;

    bool isLoaded() const { return control_ != nullptr; }

private:
    platform::com::Control& Modem1();
    platform::com::Variant invoke(platform::com::DispId id, platform::com::InvokeKind kind,
                                  std::vector<platform::com::Variant> args = {});
    platform::com::Variant method(platform::com::DispId id,
                                  std::vector<platform::com::Variant> args = {}) {
        return invoke(id, platform::com::InvokeKind::Method, std::move(args));
    }

    // The control's container.
    bool ambientUserMode() const override { return true; }
    void propertyChanged(platform::com::DispId) override {}
    platform::runtime::Runtime& runtime() override { return runtime_; }
    void onEvent(platform::com::DispId id, std::vector<platform::com::Variant>& args) override;

    platform::runtime::Runtime& runtime_;
    QString registryPath_;
    // The properties the control was placed with.
    platform::com::MemoryPropertyBag design_;
    platform::com::ControlPtr control_;
    VoiceModemEvents* events_ = nullptr;
};

} // namespace callsviewing
