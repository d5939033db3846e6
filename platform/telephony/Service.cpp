#include "platform/telephony/Service.h"

#include "platform/telephony/FunctionSupport.h"

#include "common/RuntimeError.h"
#include "platform/runtime/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace platform::telephony {

Service& Service::instance() {
    static Service service;
    return service;
}

// ---- providers ----

namespace {

// A local static, so the map exists as soon as a library registers during static initialisation,
// whatever order the libraries load in.
std::map<QString, ProviderFactory>& factories() {
    static std::map<QString, ProviderFactory> registered;
    return registered;
}

} // namespace

bool registerProvider(const QString& name, ProviderFactory factory) {
    // emplace keeps the first factory under a name; a second registration of the same name changes
    // nothing and returns false.
    return factories().emplace(name, std::move(factory)).second;
}

Provider* providerNamed(const QString& name) {
    const auto it = factories().find(name);
    return it == factories().end() ? nullptr : it->second();
}

std::optional<std::uint32_t> configNumber(const QSettings& settings, const QString& key) {
    const QVariant v = settings.value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const QString text = v.toString().trimmed();
    // "0x1F" gives 31 and "010" gives 10, since a leading zero does not mean octal here. A minus
    // sign, an empty text or a value above 4294967295 leaves ok false.
    const std::uint32_t value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                    ? text.mid(2).toUInt(&ok, 16)
                                    : text.toUInt(&ok, 10);
    return ok ? std::optional<std::uint32_t>(value) : std::nullopt;
}

RequestTap* requestTapOf(Provider& provider) {
    return dynamic_cast<RequestTap*>(&provider);
}

void Service::attach(Provider& provider) {
    // Null tells the former provider that it no longer reports here. Attaching the same provider
    // again skips this step.
    if (provider_ && provider_ != &provider)
        provider_->attach(nullptr);
    provider_ = &provider;
    // Null for a provider that is no RequestTap; run then neither asks for injected results nor
    // passes requests on.
    tap_ = requestTapOf(provider);
    provider.attach(this);
}

void Service::ensureConfigured() {
    if (configured_)
        return;
    // Once per life of the service: a file that appears later must not pull the devices away
    // from applications that use them.
    configured_ = true;
    const QString path = configFilePath();
    configPath = path;
    Provider* chosen = nullptr;
    if (QFileInfo(path).isReadable()) {
        QSettings settings(path, QSettings::IniFormat);
        if (settings.status() == QSettings::NoError) {
            chosen = providerNamed(
                settings.value(QStringLiteral("provider"), QStringLiteral("sim")).toString());
            if (chosen) {
                loadDialingLocations(settings, dialing_);
                chosen->configure(settings);
            }
        }
    }
    if (!chosen)
        chosen = providerNamed(QStringLiteral("sim")); // no lines
    if (chosen)
        attach(*chosen);
}

Provider& Service::provider() {
    ensureConfigured();
    if (!provider_)
        throw common::RuntimeError(common::ErrCannotCreate,
                                   QStringLiteral("No telephony provider"));
    return *provider_;
}

void Service::useProvider(Provider& provider) {
    // Marks the file as dealt with, so a later provider() or dialing() call does not replace this
    // provider. The old handles go before the new provider is attached, since they name devices of
    // the old one.
    configured_ = true;
    forgetEverything();
    dialing_ = DialingLocations{};
    attach(provider);
}

DialingLocations& Service::dialing() {
    ensureConfigured();
    return dialing_;
}

// Drops the state without closing anything at the provider or telling the applications. A message
// already posted finds its application gone and is not delivered.
void Service::forgetEverything() {
    lineApps.clear();
    phoneApps.clear();
    lines.clear();
    phones.clear();
    calls.clear();
    callHandles.clear();
    activeCall.clear();
    dialogAction = nullptr;
    held_.clear();
    holding_ = 0;
}

// ---- requests ----

QString serviceFunctionName(ServiceFunction function) {
    // Indexed by the enum value, so the order must follow ServiceFunction exactly. The assertion
    // below compares only the counts; two swapped names would still compile.
    static const char* const names[] = {
        "lineInitialize",
        "lineShutdown",
        "lineNegotiateAPIVersion",
        "lineGetDevCaps",
        "lineGetAddressCaps",
        "lineOpen",
        "lineClose",
        "lineGetID",
        "lineSetStatusMessages",
        "lineMakeCall",
        "lineAnswer",
        "lineDrop",
        "lineDeallocateCall",
        "lineGenerateDigits",
        "lineMonitorDigits",
        "lineGetCallInfo",
        "lineGetTranslateCaps",
        "lineSetCurrentLocation",
        "lineTranslateAddress",
        "tapiGetLocationInfo",
        "lineTranslateDialog",
        "lineConfigDialog",
        "phoneInitialize",
        "phoneShutdown",
        "phoneNegotiateAPIVersion",
        "phoneGetDevCaps",
        "phoneOpen",
        "phoneClose",
        "phoneSetStatusMessages",
        "phoneSetHookSwitch",
        "phoneGetStatus",
        "phoneGetVolume",
        "phoneSetVolume",
        "phoneGetGain",
        "phoneSetGain",
        "phoneConfigDialog",
        "waveOutQuery",
        "waveOutOpen",
        "waveInOpen",
    };
    static_assert(std::size(names) == static_cast<std::size_t>(ServiceFunction::waveInOpen) + 1);
    return QString::fromLatin1(names[static_cast<std::size_t>(function)]);
}

std::int32_t Service::run(ServiceFunction function, std::uint32_t device, const QString& text,
                          std::uint32_t value, const std::function<std::int32_t()>& body) {
    // 0 when nothing is injected. An injected success still does the work; an injected failure
    // replaces it.
    const std::int32_t injected =
        tap_ ? tap_->injectedResult(function).value_or(0) : std::int32_t{0};
    std::int32_t result = 0;
    if (injected < 0) {
        result = injected;
    } else {
        try {
            result = body();
        } catch (const common::RuntimeError&) {
            // A record too short for the fields the service must read.
            result = function >= ServiceFunction::phoneInitialize ? PHONEERR_STRUCTURETOOSMALL
                                                                  : LINEERR_STRUCTURETOOSMALL;
        }
        if (result >= 0 && injected > 0)
            result = injected;
    }
    if (tap_)
        tap_->requested(ServiceRequest{function, device, text, value, result});
    return result;
}

// While the action runs, call states and hook-switch changes reported by the provider are queued
// in held_ instead of being posted. holding_ is a count, so nested calls keep holding until the
// outermost one ends, also when an action throws. The queue stays filled on return: releaseHeld
// sends it, discardHeld drops it.
std::int32_t Service::holding(const std::function<std::int32_t()>& action) {
    ++holding_;
    std::int32_t result = 0;
    try {
        result = action();
    } catch (...) {
        --holding_;
        throw;
    }
    --holding_;
    return result;
}

void Service::releaseHeld() {
    if (holding_ > 0)
        return;
    // Emptied before the events run, so an event queued meanwhile goes to a fresh list instead of
    // changing the one being walked.
    std::vector<std::function<void()>> held = std::exchange(held_, {});
    for (const auto& event : held)
        event();
}

void Service::discardHeld() {
    if (holding_ == 0)
        held_.clear();
}

// ---- delivery ----

namespace {

void deliver(std::map<std::uint32_t, Service::App>& apps, std::uint32_t app, std::uint32_t device,
             std::uint32_t message, std::uint32_t instance, std::uint32_t p1, std::uint32_t p2,
             std::uint32_t p3) {
    const auto it = apps.find(app);
    if (it == apps.end() || !it->second.callback)
        return; // shut down meanwhile
    // A copy: the callback may shut its application down.
    const LineCallback callback = it->second.callback;
    try {
        callback(device, message, instance, p1, p2, p3);
    } catch (...) {
        // A callback's failure stays with the application.
    }
}

} // namespace

// Asked when a message's turn comes, not when it is posted. Call messages need a living call
// handle, line-state messages an open line, PHONE_STATE and PHONE_CLOSE an open phone. The rest
// pass, so LINE_CLOSE still arrives after deviceLost has removed its line, and a reply arrives
// although its device is 0.
bool Service::stillAddressable(std::uint32_t message, std::uint32_t device, Kind kind) const {
    if (kind == Kind::Phone)
        return (message != PHONE_STATE && message != PHONE_CLOSE) || phones.count(device) != 0;
    switch (message) {
    case LINE_CALLINFO:
    case LINE_CALLSTATE:
    case LINE_GENERATE:
    case LINE_MONITORDIGITS:
        return callHandles.count(device) != 0;
    case LINE_ADDRESSSTATE:
    case LINE_LINEDEVSTATE:
        return lines.count(device) != 0;
    default:
        return true;
    }
}

void Service::post(Kind kind, std::uint32_t app, std::uint32_t device, std::uint32_t message,
                   std::uint32_t instance, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
    const auto it = apps(kind).find(app);
    if (it == apps(kind).end())
        return;
    // The application and device are captured as numbers, not as iterators into the maps, because
    // either may be gone by the time this runs.
    it->second.runtime->post([=, this] {
        // News of a call or device closed meanwhile would bring a dead handle back.
        if (stillAddressable(message, device, kind))
            deliver(apps(kind), app, device, message, instance, p1, p2, p3);
    });
}

// Goes to the application that opened the handle, and is dropped if the handle is already closed.
// The request id and the result travel as the first two parameters; a negative result keeps its
// bits in the unsigned cast, so the callback can cast it back.
void Service::reply(Kind kind, std::uint32_t handle, std::int32_t request, std::int32_t result) {
    std::uint32_t app = 0;
    if (kind == Kind::Line) {
        const auto it = lines.find(handle);
        if (it == lines.end())
            return;
        app = it->second.app;
    } else {
        const auto it = phones.find(handle);
        if (it == phones.end())
            return;
        app = it->second.app;
    }
    post(kind, app, 0, kind == Kind::Line ? LINE_REPLY : PHONE_REPLY, 0,
         static_cast<std::uint32_t>(request), static_cast<std::uint32_t>(result), 0);
}

// ---- calls and handles ----

void Service::setCallState(std::uint32_t callId, std::uint32_t state, std::uint32_t detail) {
    const auto call = calls.find(callId);
    if (call == calls.end())
        return;
    call->second.state = state;
    // Idle frees the line at once, so a new call can be offered while applications still hold
    // handles of the old one. The comparison keeps a late idle of an old call from clearing the
    // entry of a newer one.
    if (state == LINECALLSTATE_IDLE) {
        const auto active = activeCall.find(call->second.device);
        if (active != activeCall.end() && active->second == callId)
            activeCall.erase(active);
    }
    for (auto& [handle, h] : callHandles) {
        if (h.call != callId)
            continue;
        const OpenLine& line = lines.at(h.line);
        // The last parameter carries the privilege once, with the first state a handle is told: an
        // owner's handle gets LINECALLPRIVILEGE_OWNER with the offering state and 0 with the
        // states after it.
        post(Kind::Line, line.app, handle, LINE_CALLSTATE, line.instance, state, detail,
             h.announced ? 0 : h.privilege);
        h.announced = true;
    }
    // While handles remain, the idle call keeps its record, and removeHandle erases it with the
    // last of them.
    if (state == LINECALLSTATE_IDLE &&
        std::none_of(callHandles.begin(), callHandles.end(),
                     [&](const auto& h) { return h.second.call == callId; }))
        calls.erase(callId);
}

// Gives each open line on the call's device at most one handle. The maker owns an outgoing call,
// and other lines see it only if they were opened with monitor privilege. An incoming call has no
// maker and is owned by each line opened with owner privilege. So an owner-only line gets a handle
// for an incoming call but none for a call another line makes, while a monitor-only line gets one
// for both.
void Service::attachHandles(std::uint32_t callId, HLine maker, HCall* makerHandle) {
    const Call& call = calls.at(callId);
    for (const auto& [hLine, line] : lines) {
        if (line.device != call.device)
            continue;
        std::uint32_t privilege = 0;
        if (hLine == maker)
            privilege = LINECALLPRIVILEGE_OWNER;
        else if (call.inbound && (line.privileges & LINECALLPRIVILEGE_OWNER))
            privilege = LINECALLPRIVILEGE_OWNER;
        else if (line.privileges & LINECALLPRIVILEGE_MONITOR)
            privilege = LINECALLPRIVILEGE_MONITOR;
        if (privilege == 0)
            continue;
        const HCall handle = newHandle();
        callHandles[handle] = CallHandle{hLine, callId, privilege, 0, false};
        if (hLine == maker && makerHandle)
            *makerHandle = handle;
    }
}

void Service::removeHandle(HCall handle) {
    const auto it = callHandles.find(handle);
    if (it == callHandles.end())
        return;
    const std::uint32_t callId = it->second.call;
    callHandles.erase(it);
    if (std::any_of(callHandles.begin(), callHandles.end(),
                    [&](const auto& h) { return h.second.call == callId; })) {
        // One watcher fewer, so the modes the provider has to listen for may have shrunk.
        updateDigitWatch(callId);
        return;
    }
    // The last handle went: the call is over.
    const auto call = calls.find(callId);
    if (call == calls.end())
        return;
    const std::uint32_t device = call->second.device;
    const auto active = activeCall.find(device);
    // False once the call has gone idle; the line may then carry a newer call, which endCall would
    // cut off.
    const bool live = active != activeCall.end() && active->second == callId;
    if (live)
        activeCall.erase(active);
    // Both entries are gone before endCall, so a state the provider reports from inside it finds
    // no active call and is refused.
    calls.erase(call);
    if (live && provider_)
        provider_->endCall(device);
}

void Service::removeHandlesOf(std::uint32_t callId) {
    std::vector<HCall> handles;
    for (const auto& [h, ch] : callHandles)
        if (ch.call == callId)
            handles.push_back(h);
    for (HCall h : handles)
        removeHandle(h);
}

// The call handles go before the line, because setCallState and tellCallInfo look up a handle's
// line with at, which throws on a missing one. They are collected first since removeHandle erases
// from the map being searched. If one of them was the last of an active call, the provider gets
// endCall before closeLine.
void Service::closeLine(HLine line) {
    std::vector<HCall> handles;
    for (const auto& [h, ch] : callHandles)
        if (ch.line == line)
            handles.push_back(h);
    for (HCall h : handles)
        removeHandle(h);
    const auto it = lines.find(line);
    if (it == lines.end())
        return;
    const std::uint32_t device = it->second.device;
    lines.erase(it);
    if (provider_)
        provider_->closeLine(device);
}

void Service::closePhone(HPhone phone) {
    const auto it = phones.find(phone);
    if (it == phones.end())
        return;
    const std::uint32_t device = it->second.device;
    phones.erase(it);
    if (provider_)
        provider_->closePhone(device);
}

// The message says only which items changed, not their new values, so callInfoChanged stores the
// new caller before calling this.
void Service::tellCallInfo(std::uint32_t callId, std::uint32_t infoStates) {
    for (const auto& [handle, h] : callHandles) {
        if (h.call != callId)
            continue;
        const OpenLine& line = lines.at(h.line);
        post(Kind::Line, line.app, handle, LINE_CALLINFO, line.instance, infoStates, 0, 0);
    }
}

void Service::updateDigitWatch(std::uint32_t callId) {
    const auto call = calls.find(callId);
    if (call == calls.end() || !provider_)
        return;
    // The device has one setting for all handles, so their modes are combined: one handle watching
    // mode 1 and another watching mode 2 give 3. With no watcher left the result is 0.
    std::uint32_t modes = 0;
    for (const auto& [h, ch] : callHandles)
        if (ch.call == callId)
            modes |= ch.monitorDigitModes;
    provider_->monitorDigits(call->second.device, modes);
}

std::optional<std::uint32_t> Service::activeCallOn(std::uint32_t line) const {
    const auto it = activeCall.find(line);
    if (it == activeCall.end())
        return std::nullopt;
    return it->second;
}

// ---- what the provider reports ----

bool Service::callOffered(std::uint32_t line, const CallerIdentity& caller) {
    if (activeCallOn(line))
        return false;
    const std::uint32_t callId = newHandle();
    // Entered before attachHandles, which reads the call's device and direction from the map. The
    // state stays 0 until setCallState below.
    calls[callId] = Call{line, 0, LINEMEDIAMODE_INTERACTIVEVOICE, true, caller, 0};
    activeCall[line] = callId;
    attachHandles(callId, 0, nullptr);
    // No line on this device was opened with owner or monitor privilege. Both entries are taken
    // back, or the line would look busy to the next offer.
    if (std::none_of(callHandles.begin(), callHandles.end(),
                     [&](const auto& h) { return h.second.call == callId; })) {
        activeCall.erase(line);
        calls.erase(callId);
        return false;
    }
    // The state goes first, so an application learns of the new handle and its privilege before
    // LINE_CALLINFO refers to that handle.
    setCallState(callId, LINECALLSTATE_OFFERING, 0);
    if (!caller.number.isEmpty() || !caller.name.isEmpty())
        tellCallInfo(callId, LINECALLINFOSTATE_CALLERID);
    return true;
}

bool Service::callStateChanged(std::uint32_t line, std::uint32_t state, std::uint32_t detail) {
    const auto call = activeCallOn(line);
    if (!call)
        return false;
    if (holding_ > 0) {
        // The call's number is fixed now, so a held state reaches the call it was reported for
        // even if the line has a newer one at release. If that call is gone by then, setCallState
        // ignores it.
        const std::uint32_t callId = *call;
        held_.push_back([=, this] { setCallState(callId, state, detail); });
        return true;
    }
    setCallState(*call, state, detail);
    return true;
}

void Service::ringing(std::uint32_t line, std::uint32_t ringCount) {
    // Needs no active call and is not held back: the message goes to each open line on the device
    // whose status mask includes ringing.
    for (const auto& [handle, open] : lines)
        if (open.device == line && (open.lineStates & LINEDEVSTATE_RINGING))
            post(Kind::Line, open.app, handle, LINE_LINEDEVSTATE, open.instance,
                 LINEDEVSTATE_RINGING, 1, ringCount);
}

bool Service::callInfoChanged(std::uint32_t line, std::uint32_t infoStates,
                              const std::optional<CallerIdentity>& caller) {
    const auto call = activeCallOn(line);
    if (!call)
        return false;
    if (caller)
        calls.at(*call).caller = *caller;
    tellCallInfo(*call, infoStates);
    return true;
}

bool Service::digitDetected(std::uint32_t line, char digit, std::uint32_t digitMode) {
    const auto call = activeCallOn(line);
    if (!call)
        return false;
    // Touch tones are these sixteen; anything else a device reports is noise on the line.
    const bool tone = (digit >= '0' && digit <= '9') || digit == '*' || digit == '#' ||
                      (digit >= 'A' && digit <= 'D');
    if (!tone)
        return false;
    // Handles that watch other modes are passed over. The digit counts as taken even when no
    // handle watches its mode.
    for (const auto& [handle, h] : callHandles) {
        if (h.call != *call || !(h.monitorDigitModes & digitMode))
            continue;
        const OpenLine& open = lines.at(h.line);
        post(Kind::Line, open.app, handle, LINE_MONITORDIGITS, open.instance,
             static_cast<std::uint8_t>(digit), digitMode, 0);
    }
    return true;
}

void Service::hookSwitchChanged(std::uint32_t phone, std::uint32_t hookSwitchDev,
                                std::uint32_t mode) {
    if (holding_ > 0) {
        // The replay calls this function again, so the phones to tell are chosen at release and
        // not now.
        held_.push_back([=, this] { hookSwitchChanged(phone, hookSwitchDev, mode); });
        return;
    }
    // An unknown hook-switch device gives 0, which matches no phone's mask, so nothing is sent.
    const std::uint32_t bit =
        hookSwitchDev == PHONEHOOKSWITCHDEV_HANDSET   ? PHONESTATE_HANDSETHOOKSWITCH
        : hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER ? PHONESTATE_SPEAKERHOOKSWITCH
                                                      : 0;
    for (const auto& [handle, p] : phones)
        if (p.device == phone && (p.phoneStates & bit))
            post(Kind::Phone, p.app, handle, PHONE_STATE, p.instance, bit, mode, 0);
}

void Service::deviceLost(std::uint32_t line) {
    // Collected as copies because closeLine erases from lines, which would invalidate the iterator
    // of a direct loop.
    std::vector<std::pair<HLine, OpenLine>> gone;
    for (const auto& [handle, open] : lines)
        if (open.device == line)
            gone.emplace_back(handle, open);
    for (const auto& [handle, open] : gone) {
        // Told before the handle dies, so the message still names a known line.
        post(Kind::Line, open.app, handle, LINE_CLOSE, open.instance, 0, 0, 0);
        closeLine(handle);
    }
}

// ---- applications ----

std::int32_t initializeApp(Service::Kind kind, std::uint32_t& handle,
                           platform::runtime::Runtime& runtime, LineCallback callback,
                           const QString& appName) {
    if (!callback)
        return kind == Service::Kind::Line ? LINEERR_INVALPOINTER : PHONEERR_INVALPARAM;
    // Loads the configuration if that has not happened yet, and throws when there is no provider,
    // before a handle has been made.
    svc().provider();
    handle = svc().newHandle();
    svc().apps(kind)[handle] = Service::App{&runtime, std::move(callback), appName};
    return 0;
}

std::int32_t shutdownApp(Service::Kind kind, std::uint32_t app) {
    if (!svc().apps(kind).count(app))
        return kind == Service::Kind::Line ? LINEERR_INVALAPPHANDLE : PHONEERR_INVALAPPHANDLE;
    // The handles are gathered first because closing one erases it from the map. The application
    // is erased last; messages still waiting for it are then dropped in deliver.
    std::vector<std::uint32_t> open;
    if (kind == Service::Kind::Line) {
        for (const auto& [h, line] : svc().lines)
            if (line.app == app)
                open.push_back(h);
        for (std::uint32_t h : open)
            svc().closeLine(h);
    } else {
        for (const auto& [h, phone] : svc().phones)
            if (phone.app == app)
                open.push_back(h);
        for (std::uint32_t h : open)
            svc().closePhone(h);
    }
    svc().apps(kind).erase(app);
    return 0;
}

std::int32_t negotiate(Service::Kind kind, std::uint32_t app, std::uint32_t deviceID,
                       std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                       std::uint32_t& apiVersion, LineExtensionID& extensionID) {
    const bool line = kind == Service::Kind::Line;
    if (!svc().apps(kind).count(app))
        return line ? LINEERR_INVALAPPHANDLE : PHONEERR_INVALAPPHANDLE;
    std::uint32_t deviceLow = 0, deviceHigh = 0;
    if (line) {
        const LineDeviceCaps* caps = svc().lineDevice(deviceID);
        if (!caps)
            return LINEERR_BADDEVICEID;
        deviceLow = caps->apiLowVersion;
        deviceHigh = caps->apiHighVersion;
    } else {
        const PhoneDeviceCaps* caps = svc().phoneDevice(deviceID);
        if (!caps)
            return PHONEERR_BADDEVICEID;
        deviceLow = caps->apiLowVersion;
        deviceHigh = caps->apiHighVersion;
    }
    // The highest version common to the application, the device and this service wins. An
    // application asking for 0x00010003 to 0x00020000 on a device that takes 1.3 to 1.4 gets 1.4;
    // one that stops at 0x00010002 ends with low above high and is refused, leaving apiVersion
    // untouched.
    const std::uint32_t high = std::min({apiHighVersion, deviceHigh, TAPI_VERSION_1_4});
    const std::uint32_t low = std::max({apiLowVersion, deviceLow, TAPI_VERSION_1_3});
    if (low > high || apiLowVersion > apiHighVersion)
        return line ? LINEERR_INCOMPATIBLEAPIVERSION : PHONEERR_INCOMPATIBLEAPIVERSION;
    apiVersion = high;
    extensionID = LineExtensionID{};
    return 0;
}

} // namespace platform::telephony
