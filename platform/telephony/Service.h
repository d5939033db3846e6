#pragma once

// The service core behind the telephony functions: applications, open devices, calls and their
// handles, and the ordered delivery of messages. Devices are the provider's. Internal to the
// library.

#include "platform/telephony/ConfigFile.h"
#include "platform/telephony/DialingLocations.h"
#include "platform/telephony/Provider.h"
#include "platform/telephony/Requests.h"
#include "platform/telephony/Telephony.h"

#include <functional>
#include <map>
#include <vector>

namespace platform::telephony {

class Service final : public ProviderEvents {
public:
    static Service& instance();

    enum class Kind { Line, Phone };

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
        CallerIdentity caller;
        std::uint32_t countryCode = 0;
    };
    struct CallHandle {
        HLine line = 0;
        std::uint32_t call = 0;
        std::uint32_t privilege = 0;
        std::uint32_t monitorDigitModes = 0;
        bool announced = false;
    };

    // The provider serving the process. At the first use it is the one the telephony
    // configuration file names, read once for the life of the service.
    Provider& provider();
    // Serves the process with this provider from now on, forgetting every application, line,
    // phone and call and the dialing locations; the configuration file is not read any more.
    void useProvider(Provider& provider);
    DialingLocations& dialing();

    std::map<HLineApp, App> lineApps;
    std::map<HPhoneApp, App> phoneApps;
    std::map<HLine, OpenLine> lines;
    std::map<HPhone, OpenPhone> phones;
    std::map<std::uint32_t, Call> calls;
    std::map<HCall, CallHandle> callHandles;
    std::map<std::uint32_t, std::uint32_t> activeCall; // line device -> call id
    // Where the service's dialogs write back what the user changed.
    QString configPath = configFilePath();
    // The user's actions while a dialog of the service is shown (tests script them).
    std::function<void(ServiceFunction dialog, std::uint32_t device)> dialogAction;

    std::map<std::uint32_t, App>& apps(Kind kind) {
        return kind == Kind::Line ? lineApps : phoneApps;
    }

    // Every handle, call id and request id is unique for the life of the process, so a message
    // or handle that outlived its owner is recognised.
    std::uint32_t newHandle() { return nextHandle_++; }
    std::int32_t newRequest() { return nextRequest_ < 0x7FFFFFFF ? nextRequest_++ : 1; }

    // Runs a service function: an injected result replaces it; either way the tap hears of it.
    std::int32_t run(ServiceFunction function, std::uint32_t device, const QString& text,
                     std::uint32_t value, const std::function<std::int32_t()>& body);

    // Messages naming a call handle, line or phone closed before delivery are dropped then.
    void post(Kind kind, std::uint32_t app, std::uint32_t device, std::uint32_t message,
              std::uint32_t instance, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3);
    // The reply of an asynchronous request to the application owning the line or phone.
    void reply(Kind kind, std::uint32_t handle, std::int32_t request, std::int32_t result);
    // False when the message names a call handle, line or phone that is gone.
    bool stillAddressable(std::uint32_t message, std::uint32_t device, Kind kind) const;

    // Asks the provider for an asynchronous action: the call states and hook changes it reports
    // meanwhile wait until the request's reply is posted (release) or are forgotten with a
    // failed one (discard).
    std::int32_t holding(const std::function<std::int32_t()>& action);
    void releaseHeld();
    void discardHeld();

    // Puts a call in a state and tells every handle of it.
    void setCallState(std::uint32_t callId, std::uint32_t state, std::uint32_t detail);
    // Handles for every open line of the call's device (the maker's line gets ownership).
    void attachHandles(std::uint32_t callId, HLine maker, HCall* makerHandle);
    void removeHandle(HCall handle);
    void removeHandlesOf(std::uint32_t callId);
    // Closes an open line and releases its call handles (no request is recorded).
    void closeLine(HLine line);
    void closePhone(HPhone phone);
    void tellCallInfo(std::uint32_t callId, std::uint32_t infoStates);
    // Tells the provider which digit modes the handles of the call watch.
    void updateDigitWatch(std::uint32_t callId);

    const LineDeviceCaps* lineDevice(std::uint32_t device) { return provider().lineCaps(device); }
    const PhoneDeviceCaps* phoneDevice(std::uint32_t device) {
        return provider().phoneCaps(device);
    }

    // ---- what the provider reports ----
    bool callOffered(std::uint32_t line, const CallerIdentity& caller) override;
    bool callStateChanged(std::uint32_t line, std::uint32_t state, std::uint32_t detail) override;
    void ringing(std::uint32_t line, std::uint32_t ringCount) override;
    bool callInfoChanged(std::uint32_t line, std::uint32_t infoStates,
                         const std::optional<CallerIdentity>& caller) override;
    bool digitDetected(std::uint32_t line, char digit, std::uint32_t digitMode) override;
    void hookSwitchChanged(std::uint32_t phone, std::uint32_t hookSwitchDev,
                           std::uint32_t mode) override;
    void deviceLost(std::uint32_t line) override;

private:
    Service() = default;
    void ensureConfigured();
    void forgetEverything();
    void attach(Provider& provider);
    std::optional<std::uint32_t> activeCallOn(std::uint32_t line) const;

    Provider* provider_ = nullptr;
    RequestTap* tap_ = nullptr;
    bool configured_ = false;
    DialingLocations dialing_;
    int holding_ = 0;
    std::vector<std::function<void()>> held_;
    std::uint32_t nextHandle_ = 0x10001;
    std::int32_t nextRequest_ = 1;
};

inline Service& svc() {
    return Service::instance();
}

// Tap of a provider that has one (the sim's injected results and request record).
RequestTap* requestTapOf(Provider& provider);

} // namespace platform::telephony
