#include "voicemodem/TelephonyCallbacks.h"

#include "common/RuntimeError.h"
#include "platform/telephony/Telephony.h"
#include "voicemodem/CallBackForm.h"
#include "voicemodem/GoldSubs.h"
#include "voicemodem/TelephonyState.h"

#include <exception>
#include <memory>
#include <utility>

namespace voicemodem {

namespace tel = platform::telephony;

TelephonyCallbacks::TelephonyCallbacks(TelephonyState& state, GoldSubs& subs, CallBackForm& form)
    : state_(state), subs_(subs), form_(form) {}

void TelephonyCallbacks::LINECALLBACK(std::uint32_t hDevice, std::uint32_t dwMessage, std::uint32_t,
                                      std::uint32_t dwParam1, std::uint32_t dwParam2,
                                      std::uint32_t dwParam3) {
    // The outermost handler of a telephony message: nothing escapes into the service.
    try {
        lineMessage(hDevice, dwMessage, dwParam1, dwParam2, dwParam3);
    } catch (const std::exception&) {
        subs_.failureBox(QStringLiteral("LINECALLBACK"));
    }
}

void TelephonyCallbacks::PHONECALLBACK(std::uint32_t, std::uint32_t dwMessage, std::uint32_t,
                                       std::uint32_t dwParam1, std::uint32_t dwParam2,
                                       std::uint32_t) {
    try {
        if (dwMessage == tel::PHONE_STATE && dwParam1 == tel::PHONESTATE_HANDSETHOOKSWITCH)
            form_.PingHook(dwParam2 == tel::PHONEHOOKSWITCHMODE_ONHOOK);
    } catch (const std::exception&) {
        subs_.failureBox(QStringLiteral("PHONECALLBACK"));
    }
}

void TelephonyCallbacks::lineMessage(std::uint32_t hDevice, std::uint32_t dwMessage,
                                     std::uint32_t dwParam1, std::uint32_t dwParam2,
                                     std::uint32_t dwParam3) {
    switch (dwMessage) {
    case tel::LINE_CALLINFO:
        // Only the caller's identity alone; other items with it are not read.
        if (dwParam1 == tel::LINECALLINFOSTATE_CALLERID)
            subs_.rlineGetCallInfo();
        break;
    case tel::LINE_CALLSTATE:
        callState(hDevice, dwParam1, dwParam3);
        break;
    case tel::LINE_LINEDEVSTATE:
        if (dwParam1 == tel::LINEDEVSTATE_RINGING)
            form_.Ping(ping::Ring, static_cast<std::int32_t>(dwParam3));
        break;
    case tel::LINE_MONITORDIGITS:
        if (dwParam1 > 0xFF)
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("Invalid procedure call or argument"));
        // Touch tones only; any other character a line reports is noise.
        if (!QByteArrayView("0123456789*#ABCD").contains(static_cast<char>(dwParam1)))
            break;
        form_.PingString(QString(QChar(static_cast<char16_t>(dwParam1))), ping::DigitString);
        break;
    case tel::LINE_REPLY:
        dialReply(dwParam1, static_cast<std::int32_t>(dwParam2));
        break;
    case tel::LINE_CLOSE:
        // The modem went away with its line: a later OpenModem starts afresh, and a host in a
        // call learns that it ended.
        if (hDevice == state_.openLine && hDevice != 0) {
            const bool inCall = state_.currentCall != 0;
            state_.openLine = 0;
            state_.clearCall();
            if (inCall)
                form_.PingIdle();
        }
        break;
    default:
        break;
    }
}

void TelephonyCallbacks::callState(std::uint32_t hCall, std::uint32_t state,
                                   std::uint32_t privilege) {
    if (hCall != state_.currentCall) {
        state_.currentCallOwned = false;
        state_.currentCallDead = false;
    }
    state_.currentCall = hCall;
    // The first message of a call handle tells its privilege.
    if (privilege != 0)
        state_.currentCallOwned = (privilege & tel::LINECALLPRIVILEGE_OWNER) != 0;
    if (state == tel::LINECALLSTATE_OFFERING)
        form_.Ping(ping::Offered, 0);
    const QString text = QString::number(state);
    if (text == form_.lblEvent())
        return;
    form_.setLblEvent(text);
    callStateChanged(text);
}

void TelephonyCallbacks::callStateChanged(const QString& text) {
    const std::uint32_t state = text.toUInt();
    switch (state) {
    case tel::LINECALLSTATE_DIALTONE:
    case tel::LINECALLSTATE_BUSY:
        if (state_.CallConnected && state_.CallOurs)
            subs_.rlinedrop();
        break;
    case tel::LINECALLSTATE_OFFERING:
        state_.CallConnected = false;
        state_.CallPlacing = false;
        break;
    case tel::LINECALLSTATE_CONNECTED:
        state_.CallConnected = true;
        state_.CallPlacing = false;
        if (state_.currentModem.HasDTMF)
            subs_.rlineMonitorDigits(tel::LINEDIGITMODE_DTMF);
        form_.Ping(ping::Connected, 0);
        break;
    case tel::LINECALLSTATE_IDLE: {
        const bool released = subs_.rlineDeallocateCall();
        CallBackForm& form = form_;
        const std::shared_ptr<const bool> alive = form.aliveFlag();
        state_.clearCall();
        if (!released) {
            form.RaiseErrorNow(10, QStringLiteral("Failed To De-Allocate Call"));
            // The host may have released the control from its handler, and made a new one.
            if (!*alive)
                return;
        }
        form.PingIdle();
        break;
    }
    case tel::LINECALLSTATE_DISCONNECTED: {
        state_.currentCallDead = true;
        const bool dropsItself = state_.CallOurs && (state_.CallConnected || state_.CallPlacing);
        if (state_.CallOurs)
            subs_.rlinedrop();
        // A caller who hung up before the answer: only a drop brings the line back to idle.
        if (state_.currentCallOwned && !dropsItself)
            subs_.dropCurrentCall();
        state_.CallConnected = false;
        state_.CallPlacing = false;
        break;
    }
    default:
        break;
    }
}

void TelephonyCallbacks::dialReply(std::uint32_t requestID, std::int32_t result) {
    if (requestID == 0 || requestID != state_.pendingDialRequest)
        return;
    state_.pendingDialRequest = 0;
    const tel::HCall dialled = std::exchange(state_.pendingDialCall, 0);
    if (result == 0)
        return;
    // The dial never started: its handle is dead and nothing is being placed, unless the line
    // has moved on to another call meanwhile.
    if (state_.currentCall == dialled) {
        state_.currentCall = 0;
        state_.currentCallOwned = false;
        state_.CallOurs = false;
        state_.CallPlacing = false;
    }
    form_.PingError(12, QStringLiteral("Failed To Make Call"));
}

} // namespace voicemodem
