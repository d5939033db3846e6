#include "platform/telephony/SimProvider.h"

#include "platform/telephony/Service.h"

#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

namespace platform::telephony {

namespace {

Service& svc() {
    return Service::instance();
}

} // namespace

SimProvider& simProvider() {
    return Service::instance().sim;
}

QString simFunctionName(SimFunction function) {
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
    };
    static_assert(std::size(names) == static_cast<std::size_t>(SimFunction::waveOutOpen) + 1);
    return QString::fromLatin1(names[static_cast<std::size_t>(function)]);
}

void SimProvider::reset() {
    svc().forgetEverything();
    state_.lines.clear();
    state_.phones.clear();
    state_ = State{};
    state_.configured = true;
}

std::uint32_t SimProvider::addLine(const SimLineConfig& config) {
    state_.configured = true;
    state_.lines.push_back(config);
    return static_cast<std::uint32_t>(state_.lines.size() - 1);
}

std::uint32_t SimProvider::addPhone(const SimPhoneConfig& config) {
    state_.configured = true;
    state_.phones.push_back(config);
    return static_cast<std::uint32_t>(state_.phones.size() - 1);
}

SimLineConfig& SimProvider::lineConfig(std::uint32_t lineID) {
    if (lineID >= state_.lines.size())
        throw std::out_of_range("no such sim line");
    return state_.lines[lineID];
}

SimPhoneConfig& SimProvider::phoneConfig(std::uint32_t phoneID) {
    if (phoneID >= state_.phones.size())
        throw std::out_of_range("no such sim phone");
    return state_.phones[phoneID];
}

void SimProvider::setTranslator(
    std::function<std::optional<SimTranslation>(const QString&, std::uint32_t)> translator) {
    state_.translator = std::move(translator);
}

void SimProvider::setDialogAction(std::function<void(SimFunction, std::uint32_t)> action) {
    state_.dialogAction = std::move(action);
}

void SimProvider::setResult(SimFunction function, std::int32_t result) {
    state_.injected[function].always = result;
}

void SimProvider::failNext(SimFunction function, std::int32_t result, int times) {
    for (int i = 0; i < times; ++i)
        state_.injected[function].next.push_back(result);
}

void SimProvider::failNextReply(SimFunction function, std::int32_t result) {
    state_.injected[function].nextReply = result;
}

void SimProvider::clearResults() {
    state_.injected.clear();
}

// ---- the far end ----

namespace {

std::optional<std::uint32_t> activeCallOn(std::uint32_t lineID) {
    const auto it = svc().activeCall.find(lineID);
    if (it == svc().activeCall.end())
        return std::nullopt;
    return it->second;
}

} // namespace

bool SimProvider::offerCall(std::uint32_t lineID, const QString& number, const QString& name) {
    std::uint32_t flags = 0;
    if (!number.isEmpty())
        flags |= LINECALLPARTYID_ADDRESS;
    if (!name.isEmpty())
        flags |= LINECALLPARTYID_NAME;
    if (flags == 0)
        flags = LINECALLPARTYID_UNKNOWN;
    return offerCall(lineID, number, name, flags);
}

bool SimProvider::offerCall(std::uint32_t lineID, const QString& number, const QString& name,
                            std::uint32_t callerIDFlags) {
    if (lineID >= state_.lines.size() || activeCallOn(lineID))
        return false;
    const std::uint32_t callId = svc().newHandle();
    svc().calls[callId] = Service::Call{
        lineID, 0, LINEMEDIAMODE_INTERACTIVEVOICE, true, number, name, callerIDFlags, 0};
    svc().activeCall[lineID] = callId;
    svc().attachHandles(callId, 0, nullptr);
    if (!std::any_of(svc().callHandles.begin(), svc().callHandles.end(),
                     [&](const auto& h) { return h.second.call == callId; })) {
        // Nobody has the line open: the call is not answered and goes away unseen.
        svc().activeCall.erase(lineID);
        svc().calls.erase(callId);
        return false;
    }
    svc().setCallState(callId, LINECALLSTATE_OFFERING, 0);
    if (!number.isEmpty() || !name.isEmpty())
        svc().tellCallInfo(callId, LINECALLINFOSTATE_CALLERID);
    return true;
}

bool SimProvider::ring(std::uint32_t lineID, std::uint32_t ringCount) {
    if (lineID >= state_.lines.size())
        return false;
    for (const auto& [handle, line] : svc().lines)
        if (line.device == lineID && (line.lineStates & LINEDEVSTATE_RINGING))
            svc().postLine(line.app, handle, LINE_LINEDEVSTATE, line.instance, LINEDEVSTATE_RINGING,
                           1, ringCount);
    return true;
}

bool SimProvider::setCallState(std::uint32_t lineID, std::uint32_t state, std::uint32_t detail) {
    const auto call = activeCallOn(lineID);
    if (!call)
        return false;
    svc().setCallState(*call, state, detail);
    return true;
}

bool SimProvider::connect(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_CONNECTED);
}

bool SimProvider::busy(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_BUSY, 0x1);
}

bool SimProvider::dialTone(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_DIALTONE, 0x2);
}

bool SimProvider::remoteHangup(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_DISCONNECTED, 0x1);
}

bool SimProvider::callInfoChanged(std::uint32_t lineID, std::uint32_t infoStates) {
    const auto call = activeCallOn(lineID);
    if (!call)
        return false;
    svc().tellCallInfo(*call, infoStates);
    return true;
}

bool SimProvider::sendDigit(std::uint32_t lineID, char digit) {
    const auto call = activeCallOn(lineID);
    if (!call || !QByteArrayView("0123456789*#ABCD").contains(digit))
        return false;
    for (const auto& [handle, h] : svc().callHandles) {
        if (h.call != *call || !(h.monitorDigitModes & LINEDIGITMODE_DTMF))
            continue;
        const Service::OpenLine& line = svc().lines.at(h.line);
        svc().postLine(line.app, handle, LINE_MONITORDIGITS, line.instance,
                       static_cast<std::uint8_t>(digit), LINEDIGITMODE_DTMF, 0);
    }
    return true;
}

void SimProvider::setHook(std::uint32_t phoneID, std::uint32_t hookSwitchDev, std::uint32_t mode) {
    if (phoneID >= state_.phones.size())
        return;
    Service::PhoneStatus& status = svc().statusOf(phoneID);
    std::uint32_t bit = 0;
    if (hookSwitchDev == PHONEHOOKSWITCHDEV_HANDSET) {
        status.handsetMode = mode;
        bit = PHONESTATE_HANDSETHOOKSWITCH;
    } else if (hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER) {
        status.speakerMode = mode;
        bit = PHONESTATE_SPEAKERHOOKSWITCH;
    }
    for (const auto& [handle, p] : svc().phones)
        if (p.device == phoneID && (p.phoneStates & bit))
            svc().postPhone(p.app, handle, PHONE_STATE, p.instance, bit, mode, 0);
}

// ---- records and device state ----

std::vector<SimRequest> SimProvider::requestsOf(SimFunction function) const {
    std::vector<SimRequest> out;
    for (const SimRequest& r : state_.requests)
        if (r.function == function)
            out.push_back(r);
    return out;
}

int SimProvider::count(SimFunction function) const {
    return static_cast<int>(
        std::count_if(state_.requests.begin(), state_.requests.end(),
                      [&](const SimRequest& r) { return r.function == function; }));
}

int SimProvider::count(SimFunction function, std::uint32_t device) const {
    return static_cast<int>(
        std::count_if(state_.requests.begin(), state_.requests.end(), [&](const SimRequest& r) {
            return r.function == function && r.device == device;
        }));
}

QByteArray SimProvider::played(std::uint32_t waveOutID) const {
    const auto it = state_.played.find(waveOutID);
    return it == state_.played.end() ? QByteArray() : it->second;
}

int SimProvider::openLineCount(std::uint32_t lineID) const {
    int n = 0;
    for (const auto& [h, line] : svc().lines)
        n += line.device == lineID;
    return n;
}

int SimProvider::openPhoneCount(std::uint32_t phoneID) const {
    int n = 0;
    for (const auto& [h, phone] : svc().phones)
        n += phone.device == phoneID;
    return n;
}

std::uint32_t SimProvider::callState(std::uint32_t lineID) const {
    const auto call = activeCallOn(lineID);
    return call ? svc().calls.at(*call).state : 0;
}

std::uint32_t SimProvider::hookSwitchMode(std::uint32_t phoneID,
                                          std::uint32_t hookSwitchDev) const {
    if (phoneID >= state_.phones.size())
        return 0;
    const Service::PhoneStatus& status = svc().statusOf(phoneID);
    return hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER ? status.speakerMode : status.handsetMode;
}

std::uint32_t SimProvider::volume(std::uint32_t phoneID) const {
    return phoneID < state_.phones.size() ? svc().statusOf(phoneID).speakerVolume : 0;
}

std::uint32_t SimProvider::gain(std::uint32_t phoneID) const {
    return phoneID < state_.phones.size() ? svc().statusOf(phoneID).speakerGain : 0;
}

// ---- configuration file ----

namespace {

std::uint32_t number(const QSettings& s, const char* key, std::uint32_t fallback) {
    const QVariant v = s.value(QLatin1StringView(key));
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const QString text = v.toString().trimmed();
    const std::uint32_t value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                    ? text.mid(2).toUInt(&ok, 16)
                                    : text.toUInt(&ok, 10);
    return ok ? value : fallback;
}

std::optional<std::uint32_t> optionalNumber(const QSettings& s, const char* key) {
    if (!s.contains(QLatin1StringView(key)))
        return std::nullopt;
    bool ok = false;
    const std::uint32_t value = s.value(QLatin1StringView(key)).toString().trimmed().toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(value) : std::nullopt;
}

QByteArray bytes(const QSettings& s, const char* key, const QByteArray& fallback) {
    const QVariant v = s.value(QLatin1StringView(key));
    return v.isValid() ? v.toString().toLatin1() : fallback;
}

// Groups named prefix0, prefix1, ... in number order.
QStringList numberedGroups(QSettings& s, const QString& prefix) {
    QStringList groups;
    for (int i = 0;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!s.childGroups().contains(name))
            break;
        groups << name;
    }
    return groups;
}

} // namespace

bool SimProvider::loadConfiguration(const QString& path) {
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    reset();
    for (const QString& group : numberedGroups(s, QStringLiteral("line"))) {
        s.beginGroup(group);
        SimLineConfig c;
        c.name = bytes(s, "name", c.name);
        c.permanentLineID = number(s, "permanentLineID", c.permanentLineID);
        c.mediaModes = number(s, "mediaModes", c.mediaModes);
        c.monitorDigitModes = number(s, "monitorDigitModes", c.monitorDigitModes);
        c.generateDigitModes = number(s, "generateDigitModes", c.generateDigitModes);
        c.lineStates = number(s, "lineStates", c.lineStates);
        c.callerIDFlags = number(s, "callerIDFlags", c.callerIDFlags);
        c.address = bytes(s, "address", c.address);
        c.phoneID = optionalNumber(s, "phone");
        c.waveOutID = optionalNumber(s, "waveOut");
        c.waveInID = optionalNumber(s, "waveIn");
        s.endGroup();
        addLine(c);
    }
    for (const QString& group : numberedGroups(s, QStringLiteral("phone"))) {
        s.beginGroup(group);
        SimPhoneConfig c;
        c.name = bytes(s, "name", c.name);
        c.phoneStates = number(s, "phoneStates", c.phoneStates);
        c.hookSwitchDevs = number(s, "hookSwitchDevs", c.hookSwitchDevs);
        c.volumeFlags = number(s, "volumeFlags", c.volumeFlags);
        c.gainFlags = number(s, "gainFlags", c.gainFlags);
        s.endGroup();
        addPhone(c);
    }
    const QStringList locationGroups = numberedGroups(s, QStringLiteral("location"));
    if (!locationGroups.isEmpty()) {
        state_.locations.clear();
        for (const QString& group : locationGroups) {
            s.beginGroup(group);
            SimLocation l;
            l.permanentLocationID = number(s, "id", 0);
            l.name = bytes(s, "name", QByteArray());
            l.countryCode = bytes(s, "countryCode", l.countryCode);
            l.cityCode = bytes(s, "cityCode", QByteArray());
            s.endGroup();
            state_.locations.push_back(l);
        }
        state_.currentLocationID =
            number(s, "currentLocation", state_.locations.front().permanentLocationID);
    }
    state_.configured = true;
    return true;
}

} // namespace platform::telephony
