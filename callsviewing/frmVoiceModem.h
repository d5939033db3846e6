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

// What the program knows of the voice-modem control: its class and member ids.
namespace linedeck {
inline const platform::com::ClassId ClassId{
    QStringLiteral("{91ba97da-fe9a-49fa-8eae-f2756d4ab920}")};
inline const QString ProgId = QStringLiteral("TelvaroS.LineDeck");
inline constexpr platform::com::DispId ModemID = 0x68030028;
inline constexpr platform::com::DispId NumberOfModems = 0x68030029;
inline constexpr platform::com::DispId OpenModem = 0x60030035;
inline constexpr platform::com::DispId Answer = 0x60030037;
inline constexpr platform::com::DispId Hangup = 0x60030038;
inline constexpr platform::com::DispId MakeCall = 0x60030039;
inline constexpr platform::com::DispId ShowLocationDialog = 0x6003003B;
inline constexpr platform::com::DispId ShowModemDialog = 0x6003003C;
inline constexpr platform::com::DispId GetModemCaps = 0x6003003E;
inline constexpr platform::com::DispId GetModemName = 0x6003003F;
// Events.
inline constexpr platform::com::DispId Disconnected = 2;
inline constexpr platform::com::DispId DigitReceived = 3;
inline constexpr platform::com::DispId CallerID = 4;
inline constexpr platform::com::DispId IncomingCall = 5;
inline constexpr platform::com::DispId Error = 6;
inline constexpr platform::com::DispId Connected = 7;
// GetModemCaps bit of a voice modem.
inline constexpr std::int32_t VoiceCapable = 1;
} // namespace linedeck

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
