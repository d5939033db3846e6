#pragma once

// The service state behind the telephony functions: applications, open devices, calls and
// their handles, and the ordered delivery of messages. Internal to the library.

#include "platform/telephony/SimProvider.h"
#include "platform/telephony/Telephony.h"

#include <functional>
#include <map>
#include <vector>

namespace platform::telephony {

class Service {
public:
    static Service& instance();

    struct App {
        platform::runtime::Runtime* runtime = nullptr;
        LineCallback callback;
        QString name;
    };
    struct OpenLine {
        HLineApp app = 0;
        std::uint32_t device = 0;
        std::uint32_t instance = 0;
        std::uint32_t privileges = 0;
        std::uint32_t mediaModes = 0;
        std::uint32_t lineStates = 0;
        std::uint32_t addressStates = 0;
    };
    struct OpenPhone {
        HPhoneApp app = 0;
        std::uint32_t device = 0;
        std::uint32_t instance = 0;
        std::uint32_t privilege = 0;
        std::uint32_t phoneStates = 0;
    };
    struct Call {
        std::uint32_t device = 0;
        std::uint32_t state = 0;
        std::uint32_t mediaMode = LINEMEDIAMODE_AUTOMATEDVOICE;
        bool inbound = false;
        QString number;
        QString name;
        std::uint32_t callerIDFlags = 0;
        std::uint32_t countryCode = 0;
    };
    struct CallHandle {
        HLine line = 0;
        std::uint32_t call = 0;
        std::uint32_t privilege = 0;
        std::uint32_t monitorDigitModes = 0;
        bool announced = false;
    };
    struct PhoneStatus {
        std::uint32_t handsetMode = PHONEHOOKSWITCHMODE_ONHOOK;
        std::uint32_t speakerMode = PHONEHOOKSWITCHMODE_ONHOOK;
        std::uint32_t speakerVolume = 0;
        std::uint32_t speakerGain = 0;
    };

    SimProvider sim;
    auto& simState() { return sim.state_; }
    const auto& simState() const { return sim.state_; }
    std::map<HLineApp, App> lineApps;
    std::map<HPhoneApp, App> phoneApps;
    std::map<HLine, OpenLine> lines;
    std::map<HPhone, OpenPhone> phones;
    std::map<std::uint32_t, Call> calls;
    std::map<HCall, CallHandle> callHandles;
    std::map<std::uint32_t, std::uint32_t> activeCall; // line device -> call id
    std::map<std::uint32_t, PhoneStatus> phoneStatus;  // phone device -> status

    // Every handle, call id and request id is unique for the life of the process, so a message
    // or handle that outlived its owner is recognised.
    std::uint32_t newHandle() { return nextHandle_++; }
    std::int32_t newRequest() { return nextRequest_ < 0x7FFFFFFF ? nextRequest_++ : 1; }

    // Runs a service function: an injected result replaces it; either way the request is
    // recorded.
    std::int32_t run(SimFunction function, std::uint32_t device, const QString& text,
                     std::uint32_t value, const std::function<std::int32_t()>& body);
    // The reply result to report for an accepted asynchronous request (0 or injected).
    std::int32_t replyResult(SimFunction function);

    // Messages of a call handle, line or phone closed before delivery are dropped then.
    void postLine(HLineApp app, std::uint32_t device, std::uint32_t message, std::uint32_t instance,
                  std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);
    void postPhone(HPhoneApp app, std::uint32_t device, std::uint32_t message,
                   std::uint32_t instance, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);

    // False when the message names a call handle, line or phone that is gone.
    bool stillAddressable(std::uint32_t message, std::uint32_t device, bool phone) const;

    // Puts a call in a state and tells every handle of it.
    void setCallState(std::uint32_t callId, std::uint32_t state, std::uint32_t detail);
    // Handles for every open line of the call's device (the maker's line gets ownership).
    void attachHandles(std::uint32_t callId, HLine maker, HCall* makerHandle);
    void removeHandle(HCall handle);
    // Closes an open line and releases its call handles (no request is recorded).
    void closeLine(HLine line);
    void tellCallInfo(std::uint32_t callId, std::uint32_t infoStates);

    const SimLineConfig* lineDevice(std::uint32_t device) const;
    const SimPhoneConfig* phoneDevice(std::uint32_t device) const;
    PhoneStatus& statusOf(std::uint32_t phoneDevice);
    void ensureConfigured();
    void forgetEverything();

private:
    Service() = default;
    std::uint32_t nextHandle_ = 0x10001;
    std::int32_t nextRequest_ = 1;
};

} // namespace platform::telephony
