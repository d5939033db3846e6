#pragma once

// Checks the line, phone and location functions share. Internal to the library.

#include "platform/telephony/Service.h"

#include <algorithm>

namespace platform::telephony {

inline constexpr std::uint32_t NoDevice = 0xFFFFFFFF;
// Characters a dial string may hold besides digits.
inline constexpr char16_t DialExtras[] = u"*#ABCDabcd,!WwPpTt@$?;+ ()-";

inline bool versionOk(std::uint32_t version, std::uint32_t low, std::uint32_t high) {
    return version >= std::max(low, TAPI_VERSION_1_3) &&
           version <= std::min(high, TAPI_VERSION_1_4);
}

inline std::uint32_t lineDeviceOf(HLine line) {
    const auto it = svc().lines.find(line);
    return it == svc().lines.end() ? NoDevice : it->second.device;
}

inline std::uint32_t callDeviceOf(HCall call) {
    const auto it = svc().callHandles.find(call);
    return it == svc().callHandles.end() ? NoDevice : lineDeviceOf(it->second.line);
}

inline std::uint32_t phoneDeviceOf(HPhone phone) {
    const auto it = svc().phones.find(phone);
    return it == svc().phones.end() ? NoDevice : it->second.device;
}

// The call behind a live handle, or null.
inline Service::Call* callOf(HCall call, Service::CallHandle** handle = nullptr) {
    const auto it = svc().callHandles.find(call);
    if (it == svc().callHandles.end())
        return nullptr;
    const auto c = svc().calls.find(it->second.call);
    if (c == svc().calls.end())
        return nullptr;
    if (handle)
        *handle = &it->second;
    return &c->second;
}

inline bool dialable(const QString& text, QStringView extra) {
    return std::all_of(text.begin(), text.end(),
                       [&](QChar c) { return c.isDigit() || extra.contains(c); });
}

// Registers a line or phone application (shared by the two initialisations).
std::int32_t initializeApp(Service::Kind kind, std::uint32_t& handle,
                           platform::runtime::Runtime& runtime, LineCallback callback,
                           const QString& appName);
// Closes the application's devices and forgets it.
std::int32_t shutdownApp(Service::Kind kind, std::uint32_t app);
// The highest version an application's range and a device's range both allow.
std::int32_t negotiate(Service::Kind kind, std::uint32_t app, std::uint32_t deviceID,
                       std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                       std::uint32_t& apiVersion, LineExtensionID& extensionID);

} // namespace platform::telephony
