#pragma once

// GoldSubs: one wrapper per call into the telephony service. A wrapper turns the service's result
// into its own (a Boolean, a number that is -1 on failure, or a text that is empty on failure)
// and raises no event; the member that called it does. An unexpected failure inside a wrapper
// shows the failure box naming the wrapper and gives the empty value of its type.

#include "platform/telephony/Telephony.h"
#include "voicemodem/LineDeckDialogs.h"
#include "voicemodem/TelephonyState.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

namespace platform::runtime {
class Runtime;
}

namespace voicemodem {

inline constexpr std::uint32_t ApiVersion = 0x10004;
inline constexpr std::uint32_t ApiLowVersion = 0x10000;

// Sizes of the records the control reads.
namespace recordSize {
inline constexpr std::uint32_t LineDevCaps = 2288;
inline constexpr std::uint32_t LineAddressCaps = 2224;
inline constexpr std::uint32_t PhoneCaps = 2192;
inline constexpr std::uint32_t VarString = 28;
inline constexpr std::uint32_t PhoneStatus = 100;
inline constexpr std::uint32_t TranslateCapsProbe = 4140;
inline constexpr std::uint32_t TranslateOutput = 1064;
inline constexpr std::uint32_t CallInfo = 424;
} // namespace recordSize

// Hook-switch devices the members address.
inline constexpr std::uint32_t HandsetDevice = 1;
inline constexpr std::uint32_t SpeakerDevice = 2;

// Caller texts that reach an event are cut to this many characters.
inline constexpr int CallerTextLimit = 64;

class GoldSubs {
public:
    GoldSubs(TelephonyState& state, LineDeckDialogs& dialogs);

    // Shows the failure box of a procedure that met an unexpected error.
    void failureBox(const QString& procedure);

    // Runs body; on an unexpected error shows the failure box and gives empty.
    template <typename T, typename Body> T trapped(const char* procedure, T empty, Body&& body) {
        try {
            return body();
        } catch (const std::exception&) {
            failureBox(QString::fromLatin1(procedure));
            return empty;
        }
    }

    // ---- start-up and shut-down ----
    void rlineInitialize(platform::runtime::Runtime& runtime,
                         platform::telephony::LineCallback lineCallback,
                         platform::telephony::PhoneCallback phoneCallback);
    void TapiShutdown();

    // ---- line and phone devices ----
    // The line capabilities; used size 0 when they are not usable.
    platform::telephony::Record rlineGetDevCaps(std::uint32_t device);
    std::int32_t rlineGetID(const QString& deviceClass);
    bool rlineOpen(std::int32_t device, bool ownIncoming);
    bool rlineClose();
    bool IsFormatSupported(const platform::telephony::WaveFormat& format, std::int32_t waveOutID);
    bool rphoneOpen();
    bool rphoneClose();
    bool rlineSetStatusMessages(std::uint32_t lineStates);
    bool rphoneSetStatusMsg(std::uint32_t phoneStates, std::uint32_t buttonModes,
                            std::uint32_t buttonStates);
    bool rphoneSetHookSwitch(std::uint32_t devices, std::uint32_t mode);
    std::int32_t rphoneGetStatus(std::uint32_t device);

    // ---- call control ----
    QString rlineTranslateAddress(QString& number);
    void rlineMakeCall(const QString& dialString, std::uint32_t mediaMode);
    void rlineAnswer();
    void rlinedrop();
    // Drops the current call whatever the call flags say (a call the far end left).
    void dropCurrentCall();
    bool rlineDeallocateCall();
    void rlineMonitorDigits(std::uint32_t digitModes);
    void rlineGetCallInfo();
    // Reads a variable-size record, growing it to the size the service says it needs.
    std::int32_t readWhole(platform::telephony::Record& record,
                           const std::function<std::int32_t(platform::telephony::Record&)>& read);

    // ---- dialing locations and dialogs ----
    QString rGetCountryCode();
    QString rGetCityCode();
    void rlineGetTranslateCaps();
    bool rlineSetCurrentLocation(std::int32_t index);
    // Each dialog is owned by the caller's window (a window handle; 0 for none).
    void rlineTranslateDialog(std::int32_t ownerWindow);
    void rlineConfigDialog(std::int32_t ownerWindow);
    void rphoneConfigDialog(std::int32_t ownerWindow);

    // ---- text helpers ----
    // Clean: the text without its zero characters.
    static QString Clean(const QString& text);
    // GetVarInfo: the text of a variable field, its size counting the terminating zero.
    QString GetVarInfo(const platform::telephony::Record& record, std::size_t sizeWord,
                       std::size_t offsetWord, std::size_t fixedSize);

private:
    QString locationCode(const char* procedure, bool country);

    TelephonyState& state_;
    LineDeckDialogs& dialogs_;
};

// A caller's number or name made safe for events and log lines: control characters removed,
// cut to CallerTextLimit characters.
QString safeCallerText(const QString& text);

} // namespace voicemodem
