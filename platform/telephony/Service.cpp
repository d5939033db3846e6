#include "platform/telephony/Service.h"

#include "common/RuntimeError.h"
#include "platform/runtime/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace platform::telephony {

Service& Service::instance() {
    static Service service;
    return service;
}

std::int32_t Service::run(SimFunction function, std::uint32_t device, const QString& text,
                          std::uint32_t value, const std::function<std::int32_t()>& body) {
    std::optional<std::int32_t> injected;
    auto it = simState().injected.find(function);
    if (it != simState().injected.end()) {
        if (!it->second.next.empty()) {
            injected = it->second.next.front();
            it->second.next.erase(it->second.next.begin());
        } else if (it->second.always) {
            injected = it->second.always;
        }
    }
    // An injected success still does the work; an injected failure replaces it.
    std::int32_t result = 0;
    if (injected && *injected < 0) {
        result = *injected;
    } else {
        try {
            result = body();
        } catch (const common::RuntimeError&) {
            // A record too short for the fields the service must read.
            result = function >= SimFunction::phoneInitialize ? PHONEERR_STRUCTURETOOSMALL
                                                              : LINEERR_STRUCTURETOOSMALL;
        }
        if (injected && result >= 0 && *injected > 0)
            result = *injected;
    }
    simState().requests.push_back(SimRequest{function, device, text, value, result});
    return result;
}

std::int32_t Service::replyResult(SimFunction function) {
    auto it = simState().injected.find(function);
    if (it == simState().injected.end() || !it->second.nextReply)
        return 0;
    const std::int32_t result = *it->second.nextReply;
    it->second.nextReply.reset();
    return result;
}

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

bool Service::stillAddressable(std::uint32_t message, std::uint32_t device, bool phone) const {
    if (phone)
        return message != PHONE_STATE || phones.count(device) != 0;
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

void Service::postLine(HLineApp app, std::uint32_t device, std::uint32_t message,
                       std::uint32_t instance, std::uint32_t p1, std::uint32_t p2,
                       std::uint32_t p3) {
    const auto it = lineApps.find(app);
    if (it == lineApps.end())
        return;
    it->second.runtime->post([=, this] {
        // News of a call or line closed meanwhile would bring a dead handle back.
        if (stillAddressable(message, device, false))
            deliver(lineApps, app, device, message, instance, p1, p2, p3);
    });
}

void Service::postPhone(HPhoneApp app, std::uint32_t device, std::uint32_t message,
                        std::uint32_t instance, std::uint32_t p1, std::uint32_t p2,
                        std::uint32_t p3) {
    const auto it = phoneApps.find(app);
    if (it == phoneApps.end())
        return;
    it->second.runtime->post([=, this] {
        if (stillAddressable(message, device, true))
            deliver(phoneApps, app, device, message, instance, p1, p2, p3);
    });
}

void Service::setCallState(std::uint32_t callId, std::uint32_t state, std::uint32_t detail) {
    const auto call = calls.find(callId);
    if (call == calls.end())
        return;
    call->second.state = state;
    if (state == LINECALLSTATE_IDLE) {
        const auto active = activeCall.find(call->second.device);
        if (active != activeCall.end() && active->second == callId)
            activeCall.erase(active);
    }
    for (auto& [handle, h] : callHandles) {
        if (h.call != callId)
            continue;
        const OpenLine& line = lines.at(h.line);
        postLine(line.app, handle, LINE_CALLSTATE, line.instance, state, detail,
                 h.announced ? 0 : h.privilege);
        h.announced = true;
    }
    if (state == LINECALLSTATE_IDLE) {
        bool held = false;
        for (const auto& [handle, h] : callHandles)
            held = held || h.call == callId;
        if (!held)
            calls.erase(callId);
    }
}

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
    for (const auto& [h, ch] : callHandles)
        if (ch.call == callId)
            return;
    // The last handle went: the call is over.
    const auto call = calls.find(callId);
    if (call == calls.end())
        return;
    const auto active = activeCall.find(call->second.device);
    if (active != activeCall.end() && active->second == callId)
        activeCall.erase(active);
    calls.erase(call);
}

void Service::closeLine(HLine line) {
    std::vector<HCall> handles;
    for (const auto& [h, ch] : callHandles)
        if (ch.line == line)
            handles.push_back(h);
    for (HCall h : handles)
        removeHandle(h);
    lines.erase(line);
}

void Service::tellCallInfo(std::uint32_t callId, std::uint32_t infoStates) {
    for (const auto& [handle, h] : callHandles) {
        if (h.call != callId)
            continue;
        const OpenLine& line = lines.at(h.line);
        postLine(line.app, handle, LINE_CALLINFO, line.instance, infoStates, 0, 0);
    }
}

const SimLineConfig* Service::lineDevice(std::uint32_t device) const {
    return device < simState().lines.size() ? &simState().lines[device] : nullptr;
}

const SimPhoneConfig* Service::phoneDevice(std::uint32_t device) const {
    return device < simState().phones.size() ? &simState().phones[device] : nullptr;
}

Service::PhoneStatus& Service::statusOf(std::uint32_t phoneDevice) {
    auto it = phoneStatus.find(phoneDevice);
    if (it == phoneStatus.end()) {
        const SimPhoneConfig& config = simState().phones.at(phoneDevice);
        it = phoneStatus
                 .emplace(phoneDevice,
                          PhoneStatus{config.handsetHookSwitchMode, config.speakerHookSwitchMode,
                                      config.speakerVolume, config.speakerGain})
                 .first;
    }
    return it->second;
}

void Service::ensureConfigured() {
    if (simState().configured)
        return;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString path = base + QStringLiteral("/Pendrix/telephony.ini");
    if (QFileInfo::exists(path))
        sim.loadConfiguration(path);
}

void Service::forgetEverything() {
    lineApps.clear();
    phoneApps.clear();
    lines.clear();
    phones.clear();
    calls.clear();
    callHandles.clear();
    activeCall.clear();
    phoneStatus.clear();
}

// ---- record filling ----

namespace {

// Builds a record's image (fixed part, then variable fields) and copies into the caller's block
// what fits: everything when the block is large enough, else the fixed part with empty variable
// fields. The caller's total-size word and the block's real size both bound the copy.
class RecordImage {
public:
    RecordImage(std::size_t fixedSize)
        : image_(static_cast<qsizetype>(fixedSize), '\0'), fixedSize_(fixedSize) {}

    void setWord(std::size_t offset, std::uint32_t value) {
        qToLittleEndian(value, image_.data() + offset);
    }
    // Appends a variable field and sets its size and offset words. A text is stored with its
    // terminating zero unless told otherwise.
    void addField(std::size_t sizeWord, std::size_t offsetWord, const QByteArray& bytes,
                  bool terminate = true) {
        if (bytes.isEmpty() && terminate)
            return;
        QByteArray data = bytes;
        if (terminate)
            data.append('\0');
        setWord(sizeWord, static_cast<std::uint32_t>(data.size()));
        setWord(offsetWord, static_cast<std::uint32_t>(image_.size()));
        image_.append(data);
        fields_.push_back({sizeWord, offsetWord});
    }
    std::size_t size() const { return static_cast<std::size_t>(image_.size()); }
    void append(const QByteArray& bytes) { image_.append(bytes); }

    // 0, or the too-small code when even the fixed part does not fit.
    std::int32_t copyInto(Record& record, std::int32_t tooSmall) {
        const std::size_t capacity = std::min<std::size_t>(record.totalSize(), record.size());
        if (capacity < fixedSize_)
            return tooSmall;
        const std::uint32_t needed = static_cast<std::uint32_t>(image_.size());
        QByteArray out = image_;
        if (out.size() > static_cast<qsizetype>(capacity)) {
            out.truncate(static_cast<qsizetype>(fixedSize_));
            for (const auto& [sizeWord, offsetWord] : fields_) {
                qToLittleEndian<std::uint32_t>(0, out.data() + sizeWord);
                qToLittleEndian<std::uint32_t>(0, out.data() + offsetWord);
            }
        }
        const std::uint32_t total = record.totalSize();
        record.setBytes(0, out);
        record.setWord(0, total);
        record.setWord(4, needed);
        record.setWord(8, static_cast<std::uint32_t>(out.size()));
        return 0;
    }

private:
    QByteArray image_;
    std::size_t fixedSize_;
    std::vector<std::pair<std::size_t, std::size_t>> fields_;
};

Service& svc() {
    return Service::instance();
}

constexpr std::uint32_t NoDevice = 0xFFFFFFFF;

bool versionOk(std::uint32_t version, std::uint32_t low, std::uint32_t high) {
    return version >= std::max(low, TAPI_VERSION_1_3) &&
           version <= std::min(high, TAPI_VERSION_1_4);
}

// The highest version both an application's range and a device's range allow; 0 when none.
std::uint32_t negotiatedVersion(std::uint32_t appLow, std::uint32_t appHigh,
                                std::uint32_t deviceLow, std::uint32_t deviceHigh) {
    const std::uint32_t high = std::min({appHigh, deviceHigh, TAPI_VERSION_1_4});
    const std::uint32_t low = std::max({appLow, deviceLow, TAPI_VERSION_1_3});
    return low > high || appLow > appHigh ? 0 : high;
}

std::uint32_t lineDeviceOf(HLine line) {
    const auto it = svc().lines.find(line);
    return it == svc().lines.end() ? NoDevice : it->second.device;
}

std::uint32_t callDeviceOf(HCall call) {
    const auto it = svc().callHandles.find(call);
    if (it == svc().callHandles.end())
        return NoDevice;
    return lineDeviceOf(it->second.line);
}

std::uint32_t phoneDeviceOf(HPhone phone) {
    const auto it = svc().phones.find(phone);
    return it == svc().phones.end() ? NoDevice : it->second.device;
}

// The call behind a live handle, or null.
Service::Call* callOf(HCall call, Service::CallHandle** handle = nullptr) {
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

bool dialable(const QString& text, const QString& extra) {
    for (const QChar c : text) {
        if (c.isDigit() || extra.contains(c))
            continue;
        return false;
    }
    return true;
}

const SimLocation* currentLocation() {
    for (const SimLocation& l : svc().simState().locations)
        if (l.permanentLocationID == svc().simState().currentLocationID)
            return &l;
    return nullptr;
}

QByteArray cleanCode(const QByteArray& raw) {
    QByteArray code = raw;
    const qsizetype zero = code.indexOf('\0');
    if (zero >= 0)
        code.truncate(zero);
    return code.trimmed();
}

std::uint32_t codeNumber(const QByteArray& raw) {
    bool ok = false;
    const std::uint32_t value = cleanCode(raw).toUInt(&ok);
    return ok ? value : 0;
}

std::optional<SimTranslation> defaultTranslation(const QString& address) {
    SimTranslation out;
    out.displayable = address.toLatin1();
    if (!address.startsWith(u'+')) {
        out.dialable = address.toLatin1();
        return out;
    }
    QString country;
    qsizetype i = 1;
    while (i < address.size() && address[i].isDigit())
        country += address[i++];
    if (country.isEmpty())
        return std::nullopt;
    QString rest;
    for (; i < address.size(); ++i)
        if (address[i].isDigit())
            rest += address[i];
    const SimLocation* here = currentLocation();
    const bool sameCountry = here && QString::fromLatin1(cleanCode(here->countryCode)) == country;
    out.dialable = (sameCountry ? rest : country + rest).toLatin1();
    return out;
}

} // namespace

// ---- line functions ----

namespace {

std::int32_t initialize(std::map<std::uint32_t, Service::App>& apps, std::uint32_t& handle,
                        platform::runtime::Runtime& runtime, LineCallback callback,
                        const QString& appName, std::int32_t invalidPointer) {
    if (!callback)
        return invalidPointer;
    svc().ensureConfigured();
    handle = svc().newHandle();
    apps[handle] = Service::App{&runtime, std::move(callback), appName};
    return 0;
}

} // namespace

std::int32_t lineInitialize(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                            LineCallback callback, const QString& appName, std::uint32_t& numDevs) {
    return svc().run(SimFunction::lineInitialize, 0, appName, 0, [&] {
        const std::int32_t r = initialize(svc().lineApps, lineApp, runtime, std::move(callback),
                                          appName, LINEERR_INVALPOINTER);
        if (r == 0)
            numDevs = svc().sim.lineCount();
        return r;
    });
}

std::int32_t lineInitializeEx(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                              LineCallback callback, const QString& appName, std::uint32_t& numDevs,
                              std::uint32_t& apiVersion, const Record* params) {
    return svc().run(SimFunction::lineInitialize, 0, appName, apiVersion, [&] {
        if (apiVersion < TAPI_VERSION_1_3)
            return LINEERR_INCOMPATIBLEAPIVERSION;
        if (params && params->totalSize() < 24)
            return LINEERR_STRUCTURETOOSMALL;
        const std::int32_t r = initialize(svc().lineApps, lineApp, runtime, std::move(callback),
                                          appName, LINEERR_INVALPOINTER);
        if (r == 0) {
            numDevs = svc().sim.lineCount();
            apiVersion = TAPI_VERSION_1_4;
        }
        return r;
    });
}

std::int32_t lineShutdown(HLineApp lineApp) {
    return svc().run(SimFunction::lineShutdown, 0, {}, 0, [&] {
        if (!svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        std::vector<HLine> open;
        for (const auto& [h, line] : svc().lines)
            if (line.app == lineApp)
                open.push_back(h);
        for (HLine h : open)
            svc().closeLine(h);
        svc().lineApps.erase(lineApp);
        return 0;
    });
}

std::int32_t lineNegotiateAPIVersion(HLineApp lineApp, std::uint32_t deviceID,
                                     std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                     std::uint32_t& apiVersion, LineExtensionID& extensionID) {
    return svc().run(SimFunction::lineNegotiateAPIVersion, deviceID, {}, apiHighVersion, [&] {
        if (!svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        const SimLineConfig* line = svc().lineDevice(deviceID);
        if (!line)
            return LINEERR_BADDEVICEID;
        const std::uint32_t version = negotiatedVersion(apiLowVersion, apiHighVersion,
                                                        line->apiLowVersion, line->apiHighVersion);
        if (version == 0)
            return LINEERR_INCOMPATIBLEAPIVERSION;
        apiVersion = version;
        extensionID = LineExtensionID{};
        return 0;
    });
}

std::int32_t lineGetDevCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                            std::uint32_t extVersion, Record& lineDevCaps) {
    return svc().run(SimFunction::lineGetDevCaps, deviceID, {}, apiVersion, [&] {
        if (!svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        const SimLineConfig* line = svc().lineDevice(deviceID);
        if (!line)
            return LINEERR_BADDEVICEID;
        if (!versionOk(apiVersion, line->apiLowVersion, line->apiHighVersion))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        using L = LineDevCapsLayout;
        RecordImage image(L::FixedSize);
        image.addField(L::ProviderInfoSize, L::ProviderInfoOffset, line->providerInfo);
        image.addField(L::SwitchInfoSize, L::SwitchInfoOffset, line->switchInfo);
        image.setWord(L::PermanentLineID, line->permanentLineID);
        image.addField(L::LineNameSize, L::LineNameOffset, line->name);
        image.setWord(L::StringFormat, line->stringFormat);
        image.setWord(L::AddressModes, line->addressModes);
        image.setWord(L::NumAddresses, line->numAddresses);
        image.setWord(L::BearerModes, line->bearerModes);
        image.setWord(L::MaxRate, line->maxRate);
        image.setWord(L::MediaModes, line->mediaModes);
        image.setWord(L::GenerateToneModes, line->generateToneModes);
        image.setWord(L::GenerateDigitModes, line->generateDigitModes);
        image.setWord(L::MonitorDigitModes, line->monitorDigitModes);
        image.setWord(L::DevCapFlags, line->devCapFlags);
        image.setWord(L::MaxNumActiveCalls, line->maxNumActiveCalls);
        image.setWord(L::AnswerMode, line->answerMode);
        image.setWord(L::RingModes, line->ringModes);
        image.setWord(L::LineStates, line->lineStates);
        image.setWord(L::NumTerminals, line->numTerminals);
        image.setWord(L::LineFeatures, line->lineFeatures);
        return image.copyInto(lineDevCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineGetAddressCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t addressID,
                                std::uint32_t apiVersion, std::uint32_t extVersion,
                                Record& addressCaps) {
    return svc().run(SimFunction::lineGetAddressCaps, deviceID, {}, addressID, [&] {
        if (!svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        const SimLineConfig* line = svc().lineDevice(deviceID);
        if (!line)
            return LINEERR_BADDEVICEID;
        if (!versionOk(apiVersion, line->apiLowVersion, line->apiHighVersion))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        if (addressID >= line->numAddresses)
            return LINEERR_INVALADDRESSID;
        using A = LineAddressCapsLayout;
        RecordImage image(A::FixedSize);
        image.setWord(A::LineDeviceID, deviceID);
        image.addField(A::AddressSize, A::AddressOffset, line->address);
        image.setWord(A::CallInfoStates, line->callInfoStates);
        image.setWord(A::CallerIDFlags, line->callerIDFlags);
        image.setWord(A::CallStates, 0x1FFFF);
        image.setWord(A::MaxNumActiveCalls, line->maxNumActiveCalls);
        return image.copyInto(addressCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineOpen(HLineApp lineApp, std::uint32_t deviceID, HLine& line,
                      std::uint32_t apiVersion, std::uint32_t extVersion,
                      std::uint32_t callbackInstance, std::uint32_t privileges,
                      std::uint32_t mediaModes, const Record* callParams) {
    return svc().run(SimFunction::lineOpen, deviceID, {}, privileges, [&] {
        if (!svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        const SimLineConfig* config = svc().lineDevice(deviceID);
        if (!config)
            return LINEERR_BADDEVICEID;
        if (!versionOk(apiVersion, config->apiLowVersion, config->apiHighVersion))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        constexpr std::uint32_t known =
            LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
        if (privileges == 0 || (privileges & ~known) ||
            ((privileges & LINECALLPRIVILEGE_NONE) && privileges != LINECALLPRIVILEGE_NONE))
            return LINEERR_INVALPRIVSELECT;
        if ((privileges & LINECALLPRIVILEGE_OWNER) &&
            (mediaModes == 0 || (mediaModes & ~config->mediaModes)))
            return LINEERR_INVALMEDIAMODE;
        const HLine handle = svc().newHandle();
        svc().lines[handle] =
            Service::OpenLine{lineApp, deviceID, callbackInstance, privileges, mediaModes, 0, 0};
        line = handle;
        return 0;
    });
}

std::int32_t lineClose(HLine line) {
    return svc().run(SimFunction::lineClose, lineDeviceOf(line), {}, 0, [&] {
        if (!svc().lines.count(line))
            return LINEERR_INVALLINEHANDLE;
        svc().closeLine(line);
        return 0;
    });
}

std::int32_t lineGetID(HLine line, std::uint32_t addressID, HCall call, std::uint32_t select,
                       Record& deviceID, const QString& deviceClass) {
    return svc().run(SimFunction::lineGetID, lineDeviceOf(line), deviceClass, select, [&] {
        std::uint32_t device = NoDevice;
        if (select == LINECALLSELECT_LINE || select == LINECALLSELECT_ADDRESS) {
            device = lineDeviceOf(line);
            if (device == NoDevice)
                return LINEERR_INVALLINEHANDLE;
            if (select == LINECALLSELECT_ADDRESS &&
                addressID >= svc().lineDevice(device)->numAddresses)
                return LINEERR_INVALADDRESSID;
        } else if (select == LINECALLSELECT_CALL) {
            device = callDeviceOf(call);
            if (device == NoDevice)
                return LINEERR_INVALCALLHANDLE;
        } else {
            return LINEERR_INVALCALLSELECT;
        }
        const SimLineConfig& config = *svc().lineDevice(device);
        const QString cls = deviceClass.toLower();
        std::optional<std::uint32_t> id;
        if (cls == u"tapi/line")
            id = device;
        else if (cls == u"tapi/phone")
            id = config.phoneID;
        else if (cls == u"wave/out")
            id = config.waveOutID;
        else if (cls == u"wave/in")
            id = config.waveInID;
        if (!id)
            return LINEERR_INVALDEVICECLASS;
        using V = VarStringLayout;
        RecordImage image(V::FixedSize);
        image.setWord(V::StringFormat, STRINGFORMAT_BINARY);
        QByteArray word(4, '\0');
        qToLittleEndian(*id, word.data());
        image.addField(V::StringSize, V::StringOffset, word, false);
        return image.copyInto(deviceID, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineSetStatusMessages(HLine line, std::uint32_t lineStates,
                                   std::uint32_t addressStates) {
    return svc().run(SimFunction::lineSetStatusMessages, lineDeviceOf(line), {}, lineStates, [&] {
        const auto it = svc().lines.find(line);
        if (it == svc().lines.end())
            return LINEERR_INVALLINEHANDLE;
        if (lineStates & ~svc().lineDevice(it->second.device)->lineStates)
            return LINEERR_INVALLINESTATE;
        if (addressStates & ~0x1FFu)
            return LINEERR_INVALPARAM;
        it->second.lineStates = lineStates;
        it->second.addressStates = addressStates;
        return 0;
    });
}

namespace {

// Posts the reply of an asynchronous line request to the application owning the line.
void replyLine(HLine line, std::int32_t request, std::int32_t result) {
    const auto it = svc().lines.find(line);
    if (it != svc().lines.end())
        svc().postLine(it->second.app, 0, LINE_REPLY, 0, static_cast<std::uint32_t>(request),
                       static_cast<std::uint32_t>(result), 0);
}

} // namespace

std::int32_t lineMakeCall(HLine line, HCall& call, const QString& destAddress,
                          std::uint32_t countryCode, const Record* callParams) {
    return svc().run(SimFunction::lineMakeCall, lineDeviceOf(line), destAddress, countryCode, [&] {
        const auto open = svc().lines.find(line);
        if (open == svc().lines.end())
            return LINEERR_INVALLINEHANDLE;
        const std::uint32_t device = open->second.device;
        const SimLineConfig& config = *svc().lineDevice(device);
        std::uint32_t mediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
        if (callParams) {
            if (std::min(callParams->totalSize(), callParams->size()) <
                LineCallParamsLayout::FixedSize)
                return LINEERR_STRUCTURETOOSMALL;
            mediaMode = callParams->word(LineCallParamsLayout::MediaMode);
            if (mediaMode == 0 || (mediaMode & ~config.mediaModes))
                return LINEERR_INVALMEDIAMODE;
        }
        if (!dialable(destAddress, QStringLiteral("*#ABCDabcd,!WwPpTt@$?;+ ()-")))
            return LINEERR_INVALADDRESS;
        if (svc().activeCall.count(device))
            return LINEERR_CALLUNAVAIL;

        const std::uint32_t callId = svc().newHandle();
        svc().calls[callId] = Service::Call{device, 0, mediaMode, false, {}, {}, 0, countryCode};
        svc().activeCall[device] = callId;
        HCall handle = 0;
        svc().attachHandles(callId, line, &handle);
        call = handle;
        const std::int32_t request = svc().newRequest();
        const std::int32_t reply = svc().replyResult(SimFunction::lineMakeCall);
        replyLine(line, request, reply);
        if (reply < 0) {
            // The dial never started: the handle is dead already.
            std::vector<HCall> handles;
            for (const auto& [h, ch] : svc().callHandles)
                if (ch.call == callId)
                    handles.push_back(h);
            for (HCall h : handles)
                svc().removeHandle(h);
            return request;
        }
        svc().setCallState(callId, LINECALLSTATE_DIALING, 0);
        svc().setCallState(callId, LINECALLSTATE_PROCEEDING, 0);
        return request;
    });
}

std::int32_t lineAnswer(HCall call, const QByteArray& userUserInfo, std::uint32_t size) {
    return svc().run(SimFunction::lineAnswer, callDeviceOf(call),
                     QString::fromLatin1(userUserInfo.left(size).toHex()), size, [&] {
                         Service::CallHandle* handle = nullptr;
                         Service::Call* c = callOf(call, &handle);
                         if (!c)
                             return LINEERR_INVALCALLHANDLE;
                         if (handle->privilege != LINECALLPRIVILEGE_OWNER)
                             return LINEERR_NOTOWNER;
                         if (size > static_cast<std::uint32_t>(userUserInfo.size()))
                             return LINEERR_INVALPOINTER;
                         if (c->state != LINECALLSTATE_OFFERING &&
                             c->state != LINECALLSTATE_ACCEPTED)
                             return LINEERR_INVALCALLSTATE;
                         const std::int32_t request = svc().newRequest();
                         const std::int32_t reply = svc().replyResult(SimFunction::lineAnswer);
                         replyLine(handle->line, request, reply);
                         if (reply == 0)
                             svc().setCallState(handle->call, LINECALLSTATE_CONNECTED, 0);
                         return request;
                     });
}

std::int32_t lineDrop(HCall call, const QByteArray& userUserInfo, std::uint32_t size) {
    return svc().run(SimFunction::lineDrop, callDeviceOf(call), {}, size, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        if (handle->privilege != LINECALLPRIVILEGE_OWNER)
            return LINEERR_NOTOWNER;
        if (size > static_cast<std::uint32_t>(userUserInfo.size()))
            return LINEERR_INVALPOINTER;
        if (c->state == LINECALLSTATE_IDLE)
            return LINEERR_INVALCALLSTATE;
        const std::int32_t request = svc().newRequest();
        const std::int32_t reply = svc().replyResult(SimFunction::lineDrop);
        replyLine(handle->line, request, reply);
        if (reply == 0)
            svc().setCallState(handle->call, LINECALLSTATE_IDLE, 0);
        return request;
    });
}

std::int32_t lineDeallocateCall(HCall call) {
    return svc().run(SimFunction::lineDeallocateCall, callDeviceOf(call), {}, 0, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        if (c->state != LINECALLSTATE_IDLE && handle->privilege == LINECALLPRIVILEGE_OWNER) {
            int owners = 0;
            for (const auto& [h, ch] : svc().callHandles)
                owners += ch.call == handle->call && ch.privilege == LINECALLPRIVILEGE_OWNER;
            if (owners == 1)
                return LINEERR_INVALCALLSTATE; // the sole owner must drop it first
        }
        svc().removeHandle(call);
        return 0;
    });
}

std::int32_t lineGenerateDigits(HCall call, std::uint32_t digitMode, const QString& digits,
                                std::uint32_t duration) {
    return svc().run(SimFunction::lineGenerateDigits, callDeviceOf(call), digits, digitMode, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        const SimLineConfig& config = *svc().lineDevice(c->device);
        if ((digitMode != LINEDIGITMODE_DTMF && digitMode != LINEDIGITMODE_PULSE) ||
            !(digitMode & config.generateDigitModes))
            return LINEERR_INVALDIGITMODE;
        const QString allowed =
            digitMode == LINEDIGITMODE_DTMF ? QStringLiteral("*#ABCDabcd,!") : QStringLiteral(",!");
        if (!dialable(digits, allowed))
            return LINEERR_INVALDIGITLIST;
        if (c->state == LINECALLSTATE_IDLE || c->state == LINECALLSTATE_DISCONNECTED ||
            c->state == LINECALLSTATE_OFFERING)
            return LINEERR_INVALCALLSTATE;
        const Service::OpenLine& line = svc().lines.at(handle->line);
        svc().postLine(line.app, call, LINE_GENERATE, line.instance, LINEGENERATETERM_DONE, 0, 0);
        return 0;
    });
}

std::int32_t lineMonitorDigits(HCall call, std::uint32_t digitModes) {
    return svc().run(SimFunction::lineMonitorDigits, callDeviceOf(call), {}, digitModes, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        if (digitModes & ~svc().lineDevice(c->device)->monitorDigitModes)
            return LINEERR_INVALDIGITMODE;
        handle->monitorDigitModes = digitModes;
        return 0;
    });
}

std::int32_t lineGetCallInfo(HCall call, Record& callInfo) {
    return svc().run(SimFunction::lineGetCallInfo, callDeviceOf(call), {}, 0, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        using I = LineCallInfoLayout;
        RecordImage image(I::FixedSize);
        image.setWord(I::HLine, handle->line);
        image.setWord(I::LineDeviceID, c->device);
        image.setWord(I::BearerMode, LINEBEARERMODE_VOICE);
        image.setWord(I::MediaMode, c->mediaMode);
        image.setWord(I::CallStates, 0x1FFFF);
        image.setWord(I::MonitorDigitModes, handle->monitorDigitModes);
        image.setWord(I::Origin, c->inbound ? 0x4 /* inbound */ : 0x1 /* outbound */);
        image.setWord(I::CountryCode, c->countryCode);
        image.setWord(I::CallerIDFlags, c->callerIDFlags);
        image.addField(I::CallerIDSize, I::CallerIDOffset, c->number.toLatin1());
        image.addField(I::CallerIDNameSize, I::CallerIDNameOffset, c->name.toLatin1());
        return image.copyInto(callInfo, LINEERR_STRUCTURETOOSMALL);
    });
}

// ---- dialing locations ----

std::int32_t lineGetTranslateCaps(HLineApp lineApp, std::uint32_t apiVersion,
                                  Record& translateCaps) {
    return svc().run(SimFunction::lineGetTranslateCaps, 0, {}, apiVersion, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!versionOk(apiVersion, TAPI_VERSION_1_3, TAPI_VERSION_1_4))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        using T = LineTranslateCapsLayout;
        using E = LineLocationEntryLayout;
        const std::vector<SimLocation>& locations = svc().simState().locations;
        RecordImage image(T::FixedSize);
        image.setWord(T::NumLocations, static_cast<std::uint32_t>(locations.size()));
        image.setWord(T::CurrentLocationID, svc().simState().currentLocationID);
        const std::size_t listOffset = image.size();
        const std::size_t listSize = locations.size() * E::Size;
        image.setWord(T::LocationListSize, static_cast<std::uint32_t>(listSize));
        image.setWord(T::LocationListOffset, static_cast<std::uint32_t>(listOffset));
        image.append(QByteArray(static_cast<qsizetype>(listSize), '\0'));
        for (std::size_t i = 0; i < locations.size(); ++i) {
            const SimLocation& l = locations[i];
            const std::size_t entry = listOffset + i * E::Size;
            image.setWord(entry + E::PermanentLocationID, l.permanentLocationID);
            image.setWord(entry + E::CountryCode, codeNumber(l.countryCode));
            image.setWord(entry + E::CountryID, codeNumber(l.countryCode));
            QByteArray name = l.name;
            if (l.nameTerminated)
                name.append('\0');
            image.setWord(entry + E::LocationNameSize, static_cast<std::uint32_t>(name.size()));
            image.setWord(entry + E::LocationNameOffset, static_cast<std::uint32_t>(image.size()));
            image.append(name);
            const QByteArray city = cleanCode(l.cityCode) + '\0';
            image.setWord(entry + E::CityCodeSize, static_cast<std::uint32_t>(city.size()));
            image.setWord(entry + E::CityCodeOffset, static_cast<std::uint32_t>(image.size()));
            image.append(city);
        }
        // The list is one field: a block too small for it gets the fixed part only.
        const std::size_t capacity =
            std::min<std::size_t>(translateCaps.totalSize(), translateCaps.size());
        if (capacity >= T::FixedSize && capacity < image.size()) {
            RecordImage fixed(T::FixedSize);
            fixed.setWord(T::NumLocations, 0);
            fixed.setWord(T::CurrentLocationID, svc().simState().currentLocationID);
            const std::int32_t r = fixed.copyInto(translateCaps, LINEERR_STRUCTURETOOSMALL);
            translateCaps.setWord(4, static_cast<std::uint32_t>(image.size()));
            return r;
        }
        return image.copyInto(translateCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineSetCurrentLocation(HLineApp lineApp, std::uint32_t location) {
    return svc().run(SimFunction::lineSetCurrentLocation, 0, {}, location, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        for (const SimLocation& l : svc().simState().locations) {
            if (l.permanentLocationID == location) {
                svc().simState().currentLocationID = location;
                return 0;
            }
        }
        return LINEERR_INVALLOCATION;
    });
}

std::int32_t lineTranslateAddress(HLineApp lineApp, std::uint32_t deviceID,
                                  std::uint32_t apiVersion, const QString& addressIn,
                                  std::uint32_t card, std::uint32_t translateOptions,
                                  Record& translateOutput) {
    return svc().run(SimFunction::lineTranslateAddress, deviceID, addressIn, card, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        if (!versionOk(apiVersion, TAPI_VERSION_1_3, TAPI_VERSION_1_4))
            return LINEERR_INCOMPATIBLEAPIVERSION;
        if (card != 0)
            return LINEERR_INVALCARD;
        if (addressIn.isEmpty() ||
            !dialable(addressIn, QStringLiteral("*#ABCDabcd,!WwPpTt@$?;+ ()-")))
            return LINEERR_INVALADDRESS;
        const SimLocation* here = currentLocation();
        if (!here)
            return LINEERR_INVALLOCATION;
        const std::optional<SimTranslation> translated =
            svc().simState().translator ? svc().simState().translator(addressIn, deviceID)
                                        : defaultTranslation(addressIn);
        if (!translated)
            return LINEERR_INVALADDRESS;
        using O = LineTranslateOutputLayout;
        RecordImage image(O::FixedSize);
        image.addField(O::DialableStringSize, O::DialableStringOffset, translated->dialable);
        image.addField(O::DisplayableStringSize, O::DisplayableStringOffset,
                       translated->displayable);
        image.setWord(O::CurrentCountry, codeNumber(here->countryCode));
        image.setWord(O::DestCountry, codeNumber(here->countryCode));
        return image.copyInto(translateOutput, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t tapiGetLocationInfo(std::array<char, 8>& countryCode, std::array<char, 8>& cityCode) {
    return svc().run(SimFunction::tapiGetLocationInfo, 0, {}, 0, [&] {
        svc().ensureConfigured();
        const SimLocation* here = currentLocation();
        if (!here)
            return LINEERR_INVALLOCATION;
        const auto fill = [](std::array<char, 8>& out, const QByteArray& raw) {
            out.fill('\0');
            const qsizetype n = std::min<qsizetype>(raw.size(), 7);
            std::copy(raw.begin(), raw.begin() + n, out.begin());
        };
        fill(countryCode, here->countryCode);
        fill(cityCode, here->cityCode);
        return 0;
    });
}

std::int32_t lineTranslateDialog(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                                 std::uintptr_t ownerWindow, const QString& addressIn) {
    return svc().run(SimFunction::lineTranslateDialog, deviceID, addressIn, 0, [&] {
        if (lineApp != 0 && !svc().lineApps.count(lineApp))
            return LINEERR_INVALAPPHANDLE;
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        if (svc().simState().dialogAction)
            svc().simState().dialogAction(SimFunction::lineTranslateDialog, deviceID);
        return 0;
    });
}

std::int32_t lineConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                              const QString& deviceClass) {
    return svc().run(SimFunction::lineConfigDialog, deviceID, deviceClass, 0, [&] {
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        if (svc().simState().dialogAction)
            svc().simState().dialogAction(SimFunction::lineConfigDialog, deviceID);
        return 0;
    });
}

// ---- phone functions ----

std::int32_t phoneInitialize(HPhoneApp& phoneApp, platform::runtime::Runtime& runtime,
                             PhoneCallback callback, const QString& appName,
                             std::uint32_t& numDevs) {
    return svc().run(SimFunction::phoneInitialize, 0, appName, 0, [&] {
        const std::int32_t r = initialize(svc().phoneApps, phoneApp, runtime, std::move(callback),
                                          appName, PHONEERR_INVALPARAM);
        if (r == 0)
            numDevs = svc().sim.phoneCount();
        return r;
    });
}

std::int32_t phoneShutdown(HPhoneApp phoneApp) {
    return svc().run(SimFunction::phoneShutdown, 0, {}, 0, [&] {
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        std::erase_if(svc().phones, [&](const auto& p) { return p.second.app == phoneApp; });
        svc().phoneApps.erase(phoneApp);
        return 0;
    });
}

std::int32_t phoneNegotiateAPIVersion(HPhoneApp phoneApp, std::uint32_t deviceID,
                                      std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                      std::uint32_t& apiVersion, LineExtensionID& extensionID) {
    return svc().run(SimFunction::phoneNegotiateAPIVersion, deviceID, {}, apiHighVersion, [&] {
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        const SimPhoneConfig* phone = svc().phoneDevice(deviceID);
        if (!phone)
            return PHONEERR_BADDEVICEID;
        const std::uint32_t version = negotiatedVersion(
            apiLowVersion, apiHighVersion, phone->apiLowVersion, phone->apiHighVersion);
        if (version == 0)
            return PHONEERR_INCOMPATIBLEAPIVERSION;
        apiVersion = version;
        extensionID = LineExtensionID{};
        return 0;
    });
}

std::int32_t phoneGetDevCaps(HPhoneApp phoneApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                             std::uint32_t extVersion, Record& phoneCaps) {
    return svc().run(SimFunction::phoneGetDevCaps, deviceID, {}, apiVersion, [&] {
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        const SimPhoneConfig* phone = svc().phoneDevice(deviceID);
        if (!phone)
            return PHONEERR_BADDEVICEID;
        if (!versionOk(apiVersion, phone->apiLowVersion, phone->apiHighVersion))
            return PHONEERR_INCOMPATIBLEAPIVERSION;
        using P = PhoneCapsLayout;
        RecordImage image(P::FixedSize);
        image.addField(P::ProviderInfoSize, P::ProviderInfoOffset, phone->providerInfo);
        image.addField(P::PhoneInfoSize, P::PhoneInfoOffset, phone->phoneInfo);
        image.setWord(P::PermanentPhoneID, phone->permanentPhoneID);
        image.addField(P::PhoneNameSize, P::PhoneNameOffset, phone->name);
        image.setWord(P::StringFormat, phone->stringFormat);
        image.setWord(P::PhoneStates, phone->phoneStates);
        image.setWord(P::HookSwitchDevs, phone->hookSwitchDevs);
        image.setWord(P::HandsetHookSwitchModes, phone->handsetHookSwitchModes);
        image.setWord(P::SpeakerHookSwitchModes, phone->speakerHookSwitchModes);
        image.setWord(P::VolumeFlags, phone->volumeFlags);
        image.setWord(P::GainFlags, phone->gainFlags);
        return image.copyInto(phoneCaps, PHONEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t phoneOpen(HPhoneApp phoneApp, std::uint32_t deviceID, HPhone& phone,
                       std::uint32_t apiVersion, std::uint32_t extVersion,
                       std::uint32_t callbackInstance, std::uint32_t privilege) {
    return svc().run(SimFunction::phoneOpen, deviceID, {}, privilege, [&] {
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        const SimPhoneConfig* config = svc().phoneDevice(deviceID);
        if (!config)
            return PHONEERR_BADDEVICEID;
        if (!versionOk(apiVersion, config->apiLowVersion, config->apiHighVersion))
            return PHONEERR_INCOMPATIBLEAPIVERSION;
        if (privilege != PHONEPRIVILEGE_OWNER && privilege != PHONEPRIVILEGE_MONITOR)
            return PHONEERR_INVALPRIVILEGE;
        svc().statusOf(deviceID);
        const HPhone handle = svc().newHandle();
        svc().phones[handle] =
            Service::OpenPhone{phoneApp, deviceID, callbackInstance, privilege, 0};
        phone = handle;
        return 0;
    });
}

std::int32_t phoneClose(HPhone phone) {
    return svc().run(SimFunction::phoneClose, phoneDeviceOf(phone), {}, 0,
                     [&] { return svc().phones.erase(phone) ? 0 : PHONEERR_INVALPHONEHANDLE; });
}

std::int32_t phoneSetStatusMessages(HPhone phone, std::uint32_t phoneStates,
                                    std::uint32_t buttonModes, std::uint32_t buttonStates) {
    return svc().run(SimFunction::phoneSetStatusMessages, phoneDeviceOf(phone), {}, phoneStates,
                     [&] {
                         const auto it = svc().phones.find(phone);
                         if (it == svc().phones.end())
                             return PHONEERR_INVALPHONEHANDLE;
                         if (phoneStates & ~svc().phoneDevice(it->second.device)->phoneStates)
                             return PHONEERR_INVALPHONESTATE;
                         if (buttonModes != 0 || buttonStates != 0)
                             return PHONEERR_INVALPARAM; // the phones have no buttons
                         it->second.phoneStates = phoneStates;
                         return 0;
                     });
}

namespace {

std::uint32_t stateBitOf(std::uint32_t hookSwitchDev) {
    return hookSwitchDev == PHONEHOOKSWITCHDEV_HANDSET   ? PHONESTATE_HANDSETHOOKSWITCH
           : hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER ? PHONESTATE_SPEAKERHOOKSWITCH
                                                         : 0;
}

// Sets a hook-switch mode and tells every open phone of the device that asked for it.
void changeHook(std::uint32_t device, std::uint32_t hookSwitchDev, std::uint32_t mode) {
    Service::PhoneStatus& status = svc().statusOf(device);
    if (hookSwitchDev == PHONEHOOKSWITCHDEV_HANDSET)
        status.handsetMode = mode;
    else if (hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER)
        status.speakerMode = mode;
    const std::uint32_t bit = stateBitOf(hookSwitchDev);
    for (const auto& [handle, p] : svc().phones)
        if (p.device == device && (p.phoneStates & bit))
            svc().postPhone(p.app, handle, PHONE_STATE, p.instance, bit, mode, 0);
}

void replyPhone(HPhone phone, std::int32_t request, std::int32_t result) {
    const auto it = svc().phones.find(phone);
    if (it != svc().phones.end())
        svc().postPhone(it->second.app, 0, PHONE_REPLY, 0, static_cast<std::uint32_t>(request),
                        static_cast<std::uint32_t>(result), 0);
}

// The open phone, checked for ownership; null with the error in result otherwise.
Service::OpenPhone* ownedPhone(HPhone phone, std::int32_t& result) {
    const auto it = svc().phones.find(phone);
    if (it == svc().phones.end()) {
        result = PHONEERR_INVALPHONEHANDLE;
        return nullptr;
    }
    if (it->second.privilege != PHONEPRIVILEGE_OWNER) {
        result = PHONEERR_NOTOWNER;
        return nullptr;
    }
    return &it->second;
}

} // namespace

std::int32_t phoneSetHookSwitch(HPhone phone, std::uint32_t hookSwitchDevs,
                                std::uint32_t hookSwitchMode) {
    return svc().run(
        SimFunction::phoneSetHookSwitch, phoneDeviceOf(phone), QString::number(hookSwitchDevs),
        hookSwitchMode, [&] {
            std::int32_t error = 0;
            Service::OpenPhone* open = ownedPhone(phone, error);
            if (!open)
                return error;
            const SimPhoneConfig& config = *svc().phoneDevice(open->device);
            if (hookSwitchDevs == 0 || (hookSwitchDevs & ~config.hookSwitchDevs) ||
                (hookSwitchDevs & PHONEHOOKSWITCHDEV_HEADSET))
                return PHONEERR_INVALHOOKSWITCHDEV;
            const bool oneMode = hookSwitchMode != 0 &&
                                 (hookSwitchMode & (hookSwitchMode - 1)) == 0 &&
                                 hookSwitchMode <= PHONEHOOKSWITCHMODE_MICSPEAKER;
            if (!oneMode)
                return PHONEERR_INVALHOOKSWITCHMODE;
            if (((hookSwitchDevs & PHONEHOOKSWITCHDEV_HANDSET) &&
                 !(config.handsetHookSwitchModes & hookSwitchMode)) ||
                ((hookSwitchDevs & PHONEHOOKSWITCHDEV_SPEAKER) &&
                 !(config.speakerHookSwitchModes & hookSwitchMode)))
                return PHONEERR_INVALHOOKSWITCHMODE;
            const std::int32_t request = svc().newRequest();
            const std::int32_t reply = svc().replyResult(SimFunction::phoneSetHookSwitch);
            const std::uint32_t device = open->device;
            replyPhone(phone, request, reply);
            if (reply == 0) {
                for (std::uint32_t dev : {PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHDEV_SPEAKER})
                    if (hookSwitchDevs & dev)
                        changeHook(device, dev, hookSwitchMode);
            }
            return request;
        });
}

std::int32_t phoneGetStatus(HPhone phone, Record& phoneStatus) {
    return svc().run(SimFunction::phoneGetStatus, phoneDeviceOf(phone), {}, 0, [&] {
        const auto it = svc().phones.find(phone);
        if (it == svc().phones.end())
            return PHONEERR_INVALPHONEHANDLE;
        const std::uint32_t device = it->second.device;
        const Service::PhoneStatus& status = svc().statusOf(device);
        std::uint32_t owners = 0, monitors = 0;
        for (const auto& [h, p] : svc().phones) {
            if (p.device != device)
                continue;
            (p.privilege == PHONEPRIVILEGE_OWNER ? owners : monitors) += 1;
        }
        using S = PhoneStatusLayout;
        RecordImage image(S::FixedSize);
        image.setWord(S::StatusFlags, 0x1 /* connected */);
        image.setWord(S::NumOwners, owners);
        image.setWord(S::NumMonitors, monitors);
        image.setWord(S::HandsetHookSwitchMode, status.handsetMode);
        image.setWord(S::SpeakerHookSwitchMode, status.speakerMode);
        image.setWord(S::SpeakerVolume, status.speakerVolume);
        image.setWord(S::SpeakerGain, status.speakerGain);
        return image.copyInto(phoneStatus, PHONEERR_STRUCTURETOOSMALL);
    });
}

namespace {

enum class Level { Volume, Gain };

std::int32_t getLevel(HPhone phone, std::uint32_t dev, std::uint32_t& value, Level level) {
    const auto it = svc().phones.find(phone);
    if (it == svc().phones.end())
        return PHONEERR_INVALPHONEHANDLE;
    const SimPhoneConfig& config = *svc().phoneDevice(it->second.device);
    const std::uint32_t flags = level == Level::Volume ? config.volumeFlags : config.gainFlags;
    if (dev != PHONEHOOKSWITCHDEV_SPEAKER || !(flags & dev))
        return PHONEERR_INVALHOOKSWITCHDEV;
    const Service::PhoneStatus& status = svc().statusOf(it->second.device);
    value = level == Level::Volume ? status.speakerVolume : status.speakerGain;
    return 0;
}

std::int32_t setLevel(HPhone phone, std::uint32_t dev, std::uint32_t value, Level level,
                      SimFunction function) {
    std::int32_t error = 0;
    Service::OpenPhone* open = ownedPhone(phone, error);
    if (!open)
        return error;
    const SimPhoneConfig& config = *svc().phoneDevice(open->device);
    const std::uint32_t flags = level == Level::Volume ? config.volumeFlags : config.gainFlags;
    if (dev != PHONEHOOKSWITCHDEV_SPEAKER || !(flags & dev))
        return PHONEERR_INVALHOOKSWITCHDEV;
    if (value > 0xFFFF)
        return PHONEERR_INVALPARAM;
    const std::int32_t request = svc().newRequest();
    const std::int32_t reply = svc().replyResult(function);
    replyPhone(phone, request, reply);
    if (reply == 0) {
        Service::PhoneStatus& status = svc().statusOf(open->device);
        (level == Level::Volume ? status.speakerVolume : status.speakerGain) = value;
    }
    return request;
}

} // namespace

std::int32_t phoneGetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& volume) {
    return svc().run(SimFunction::phoneGetVolume, phoneDeviceOf(phone), {}, hookSwitchDev,
                     [&] { return getLevel(phone, hookSwitchDev, volume, Level::Volume); });
}

std::int32_t phoneSetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t volume) {
    return svc().run(SimFunction::phoneSetVolume, phoneDeviceOf(phone),
                     QString::number(hookSwitchDev), volume, [&] {
                         return setLevel(phone, hookSwitchDev, volume, Level::Volume,
                                         SimFunction::phoneSetVolume);
                     });
}

std::int32_t phoneGetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& gain) {
    return svc().run(SimFunction::phoneGetGain, phoneDeviceOf(phone), {}, hookSwitchDev,
                     [&] { return getLevel(phone, hookSwitchDev, gain, Level::Gain); });
}

std::int32_t phoneSetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t gain) {
    return svc().run(
        SimFunction::phoneSetGain, phoneDeviceOf(phone), QString::number(hookSwitchDev), gain, [&] {
            return setLevel(phone, hookSwitchDev, gain, Level::Gain, SimFunction::phoneSetGain);
        });
}

std::int32_t phoneConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                               const QString& deviceClass) {
    return svc().run(SimFunction::phoneConfigDialog, deviceID, deviceClass, 0, [&] {
        if (!svc().phoneDevice(deviceID))
            return PHONEERR_BADDEVICEID;
        if (svc().simState().dialogAction)
            svc().simState().dialogAction(SimFunction::phoneConfigDialog, deviceID);
        return 0;
    });
}

// ---- wave devices ----

namespace {

const SimLineConfig* lineWithWaveOut(std::uint32_t waveOutID) {
    for (const SimLineConfig& line : svc().simState().lines)
        if (line.waveOutID == waveOutID)
            return &line;
    return nullptr;
}

class SimWaveOut final : public WaveOut {
public:
    SimWaveOut(std::uint32_t id, const WaveFormat& format) : id_(id), format_(format) {}
    const WaveFormat& format() const override { return format_; }
    void write(const QByteArray& pcm) override { svc().simState().played[id_].append(pcm); }

private:
    std::uint32_t id_;
    WaveFormat format_;
};

std::int32_t queryFormat(std::uint32_t waveOutID, const WaveFormat& format) {
    const SimLineConfig* line = lineWithWaveOut(waveOutID);
    if (!line)
        return MMSYSERR_BADDEVICEID;
    for (const WaveFormat& f : line->waveOutFormats)
        if (f == format)
            return MMSYSERR_NOERROR;
    return WAVERR_BADFORMAT;
}

} // namespace

std::int32_t waveOutQuery(std::uint32_t waveOutID, const WaveFormat& format) {
    return svc().run(SimFunction::waveOutQuery, waveOutID, {}, format.samplesPerSec,
                     [&] { return queryFormat(waveOutID, format); });
}

std::unique_ptr<WaveOut> waveOutOpen(std::uint32_t waveOutID, const WaveFormat& format,
                                     std::int32_t* result) {
    const std::int32_t r = svc().run(SimFunction::waveOutOpen, waveOutID, {}, format.samplesPerSec,
                                     [&] { return queryFormat(waveOutID, format); });
    if (result)
        *result = r;
    if (r != 0)
        return nullptr;
    return std::make_unique<SimWaveOut>(waveOutID, format);
}

} // namespace platform::telephony
