#pragma once

// The functions of the telephony service by name, and the tap through which a provider used in
// tests injects results and sees what was asked.

#include <QString>
#include <cstdint>
#include <optional>

namespace platform::telephony {

enum class ServiceFunction {
    lineInitialize,
    lineShutdown,
    lineNegotiateAPIVersion,
    lineGetDevCaps,
    lineGetAddressCaps,
    lineOpen,
    lineClose,
    lineGetID,
    lineSetStatusMessages,
    lineMakeCall,
    lineAnswer,
    lineDrop,
    lineDeallocateCall,
    lineGenerateDigits,
    lineMonitorDigits,
    lineGetCallInfo,
    lineGetTranslateCaps,
    lineSetCurrentLocation,
    lineTranslateAddress,
    tapiGetLocationInfo,
    lineTranslateDialog,
    lineConfigDialog,
    phoneInitialize,
    phoneShutdown,
    phoneNegotiateAPIVersion,
    phoneGetDevCaps,
    phoneOpen,
    phoneClose,
    phoneSetStatusMessages,
    phoneSetHookSwitch,
    phoneGetStatus,
    phoneGetVolume,
    phoneSetVolume,
    phoneGetGain,
    phoneSetGain,
    phoneConfigDialog,
    waveOutQuery,
    waveOutOpen,
    waveInOpen,
};
QString serviceFunctionName(ServiceFunction function);

// One thing asked of the service.
struct ServiceRequest {
    ServiceFunction function;
    std::uint32_t device = 0; // line, phone or wave device id the request concerns
    // Dial string, digits, device class, address, answer's user-user bytes in hex, or the
    // hook-switch device (decimal) of a hook, volume or gain change.
    QString text;
    // Country code of a dial, digit mode, privileges, hook-switch mode, volume, gain, location,
    // requested API version.
    std::uint32_t value = 0;
    std::int32_t result = 0; // what the function returned
};

class RequestTap {
public:
    virtual ~RequestTap() = default;
    // A result to give instead of the function's own: a failure replaces the work, a positive
    // value replaces the request id of work that succeeded.
    virtual std::optional<std::int32_t> injectedResult(ServiceFunction function) = 0;
    virtual void requested(const ServiceRequest& request) = 0;
};

} // namespace platform::telephony
