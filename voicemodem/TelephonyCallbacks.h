#pragma once

// LINECALLBACK and PHONECALLBACK: what the control takes from each telephony message, and the
// call-state logic that keeps the call flags and drops, watches and releases calls.

#include <QString>
#include <cstdint>

namespace voicemodem {

class CallBackForm;
class GoldSubs;
struct TelephonyState;

class TelephonyCallbacks {
public:
    TelephonyCallbacks(TelephonyState& state, GoldSubs& subs, CallBackForm& form);

    void LINECALLBACK(std::uint32_t hDevice, std::uint32_t dwMessage, std::uint32_t dwInstance,
                      std::uint32_t dwParam1, std::uint32_t dwParam2, std::uint32_t dwParam3);
    void PHONECALLBACK(std::uint32_t hDevice, std::uint32_t dwMessage, std::uint32_t dwInstance,
                       std::uint32_t dwParam1, std::uint32_t dwParam2, std::uint32_t dwParam3);

private:
    void lineMessage(std::uint32_t hDevice, std::uint32_t dwMessage, std::uint32_t dwParam1,
                     std::uint32_t dwParam2, std::uint32_t dwParam3);
    void callState(std::uint32_t hCall, std::uint32_t state, std::uint32_t privilege);
    void callStateChanged(const QString& text);
    void dialReply(std::uint32_t requestID, std::int32_t result);

    TelephonyState& state_;
    GoldSubs& subs_;
    CallBackForm& form_;
};

} // namespace voicemodem
