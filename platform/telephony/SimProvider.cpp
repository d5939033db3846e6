/*
 * Simulates telephone lines, phones and wave devices in memory, so the service can run without
 * hardware. Requests from the service come in through the Provider methods, which change maps
 * keyed by device ID and report call states to the attached event sink. The far-end methods drive
 * that same sink from the other side, so a call's state lives in one place, calls_, whichever side
 * changed it. Injected results are kept per function and read on two separate paths, one for
 * immediate results and one for replies. Devices must be added or configured before calls, hook
 * changes or wave devices can refer to them.
 */
#include "platform/telephony/SimProvider.h"

#include "common/Ticks.h"
#include "platform/runtime/Runtime.h"
#include "platform/telephony/Service.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <stdexcept>

namespace platform::telephony {

// Built on the first call and shared by the whole process, so state set by one user stays until
// reset().
SimProvider& simProvider() {
    static SimProvider sim;
    return sim;
}

namespace {
// Runs during static initialisation. The lambda fetches the provider only when it is called.
const bool registered = registerProvider(QStringLiteral("sim"), [] { return &simProvider(); });
}

// ---- wave devices ----

// Plays in real time: what is written takes its length at the format's byte rate, counted on
// the runtime's clock.
class SimWaveOut final : public WaveOut {
public:
    SimWaveOut(SimProvider& sim, std::uint32_t id, const WaveFormat& format,
               platform::runtime::Runtime& runtime)
        : sim_(sim), id_(id), format_(format), runtime_(runtime), timer_(runtime.createTimer()) {
        // The handler captures this, so the timer is a member and goes away with the device.
        timer_->setHandler([this] { tick(); });
    }
    const WaveFormat& format() const override { return format_; }

    void write(const QByteArray& pcm) override {
        // Recorded at the time of writing, not of playing, so played() can be ahead of the sound.
        if (sim_.recordPlayed_)
            sim_.played_[id_].append(pcm);
        // Once everything has played, the clock restarts, so the silence since then is not counted
        // as playing time. While sound remains, new bytes extend the same run: 200 ms queued and
        // another 200 ms written 50 ms later end 400 ms after the start.
        if (remainingMs() <= 0) {
            start_ = runtime_.clock().tickCount();
            queued_ = 0;
        }
        queued_ += static_cast<std::uint64_t>(pcm.size());
        // A waiting callback was timed for the shorter queue, so the timer is set again for the
        // new end.
        if (done_)
            arm();
    }

    void whenPlayed(std::function<void()> done) override {
        done_ = std::move(done);
        // With nothing left to play the callback still comes from the timer, after the 1 ms
        // minimum, and not from inside this call.
        arm();
    }

private:
    std::int64_t remainingMs() const {
        // A format with a byte rate of 0 counts as 1 byte per second, which avoids dividing by
        // zero.
        const std::uint64_t rate = std::max<std::uint32_t>(format_.avgBytesPerSec, 1);
        // Rounds up, so the end is not reported early: at 8000 bytes per second, 1600 bytes take
        // 200 ms and 1601 bytes take 201 ms.
        const auto length = static_cast<std::int64_t>((queued_ * 1000 + rate - 1) / rate);
        return length - common::tickDiff(runtime_.clock().tickCount(), start_);
    }
    void arm() {
        timer_->setEnabled(false);
        // The remaining time may be zero or negative; the clamp keeps the interval positive and
        // within an int.
        timer_->setInterval(static_cast<int>(std::clamp<std::int64_t>(remainingMs(), 1, 1 << 30)));
        timer_->setEnabled(true);
    }
    void tick() {
        // The timer can fire before the clock has reached the end of the sound; then it waits for
        // the rest.
        if (remainingMs() > 0) {
            arm();
            return;
        }
        timer_->setEnabled(false);
        // done_ is emptied before the call, so the callback can write more and call whenPlayed()
        // again without its new callback being wiped, and each callback runs once.
        if (auto done = std::exchange(done_, nullptr))
            done();
    }

    SimProvider& sim_;
    std::uint32_t id_;
    WaveFormat format_;
    platform::runtime::Runtime& runtime_;
    std::unique_ptr<platform::runtime::Timer> timer_;
    common::Tick start_ = 0;
    std::uint64_t queued_ = 0;
    std::function<void()> done_;
};

// Receives the sound a test passes to SimProvider::hear(). The device registers itself with the
// provider for its whole lifetime, so the provider must outlive it.
class SimWaveIn final : public WaveIn {
public:
    SimWaveIn(SimProvider& sim, std::uint32_t id, const WaveFormat& format,
              platform::runtime::Runtime& runtime)
        : sim_(sim), id_(id), format_(format), runtime_(runtime),
          alive_(std::make_shared<bool>(true)) {
        sim_.waveIns_.push_back(this);
    }
    ~SimWaveIn() override {
        *alive_ = false;
        // The provider holds plain pointers, so the device has to take itself off the list before
        // it is gone.
        std::erase(sim_.waveIns_, this);
    }
    const WaveFormat& format() const override { return format_; }
    void setHandler(std::function<void(const QByteArray&)> handler) override {
        handler_ = std::move(handler);
    }
    void start() override { started_ = true; }
    void stop() override { started_ = false; }

    void hear(std::uint32_t id, const QByteArray& pcm) {
        // Sound that arrives while the device is stopped is dropped, not kept for a later start().
        if (id != id_ || !started_)
            return;
        // Delivery is posted to the runtime. The posted work may run after the device is
        // destroyed, so it holds its own share of the alive flag and tests that before touching a
        // member. started_ is tested again because stop() may have come in between.
        runtime_.post([this, alive = alive_, pcm] {
            if (*alive && started_ && handler_)
                handler_(pcm);
        });
    }

private:
    SimProvider& sim_;
    std::uint32_t id_;
    WaveFormat format_;
    platform::runtime::Runtime& runtime_;
    std::shared_ptr<bool> alive_;
    std::function<void(const QByteArray&)> handler_;
    bool started_ = false;
};

// ---- set-up ----

void SimProvider::reset() {
    // waveIns_ is left out here: wave-in devices that still exist remain registered and leave the
    // list in their own destructors.
    lines_.clear();
    phones_.clear();
    openLines_.clear();
    openPhones_.clear();
    calls_.clear();
    phoneStatus_.clear();
    dialogAction_ = nullptr;
    injected_.clear();
    recordRequests_ = recordPlayed_ = false;
    requests_.clear();
    played_.clear();
    // Comes last, so the service takes over a provider that is already empty.
    svc().useProvider(*this);
}

// Both checks come before reset(), so a file that cannot be read leaves the present devices and
// locations alone. A readable file without any line group still counts as loaded.
bool SimProvider::loadConfiguration(const QString& path) {
    // QSettings treats a missing file as an empty one and reports no error, so readability is
    // tested separately.
    if (!QFileInfo(path).isReadable())
        return false;
    QSettings s(path, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    // Has to precede the loading, since it clears the devices and makes the service start afresh.
    reset();
    loadDialingLocations(s, svc().dialing());
    configure(s);
    return true;
}

namespace {

// The fallback applies only when configNumber yields no value; an explicit 0 in the file is kept.
std::uint32_t number(const QSettings& s, const char* key, std::uint32_t fallback) {
    return configNumber(s, QString::fromLatin1(key)).value_or(fallback);
}

QByteArray bytes(const QSettings& s, const char* key, const QByteArray& fallback) {
    const QVariant v = s.value(QLatin1StringView(key));
    // Tests for the key's presence, so a key with an empty value gives an empty name and not the
    // default.
    return v.isValid() ? v.toString().toLatin1() : fallback;
}

// Groups named prefix0, prefix1, ... in number order.
QStringList numberedGroups(QSettings& s, const QString& prefix) {
    QStringList groups;
    // Stops at the first gap: with line0, line1 and line3, only the first two are returned.
    // Numbering without gaps keeps the group number equal to the device ID that addLine() or
    // addPhone() hands out.
    for (int i = 0;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!s.childGroups().contains(name))
            break;
        groups << name;
    }
    return groups;
}

} // namespace

// Replaces the devices only; open counts, calls and phone states are untouched. Returns true when
// there is at least one line, so a file with phones alone gives false.
bool SimProvider::configure(QSettings& s) {
    lines_.clear();
    phones_.clear();
    for (const QString& group : numberedGroups(s, QStringLiteral("line"))) {
        s.beginGroup(group);
        // Starts from the record's defaults, which then serve as the fallback for each key read
        // through number() or bytes().
        SimLineConfig c;
        c.name = bytes(s, "name", c.name);
        c.permanentLineID = number(s, "permanentLineID", c.permanentLineID);
        c.mediaModes = number(s, "mediaModes", c.mediaModes);
        c.monitorDigitModes = number(s, "monitorDigitModes", c.monitorDigitModes);
        c.generateDigitModes = number(s, "generateDigitModes", c.generateDigitModes);
        c.lineStates = number(s, "lineStates", c.lineStates);
        c.callerIDFlags = number(s, "callerIDFlags", c.callerIDFlags);
        c.address = bytes(s, "address", c.address);
        // These three links are optional: without the key the line has no such device, and no
        // default is used.
        c.phoneID = configNumber(s, QStringLiteral("phone"));
        c.waveOutID = configNumber(s, QStringLiteral("waveOut"));
        c.waveInID = configNumber(s, QStringLiteral("waveIn"));
        // Each group is closed before the next one opens; otherwise the next name would be looked
        // up inside this group.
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
    return !lines_.empty();
}

// The ID is the index in lines_, so the first line is 0. Adding may move the vector's storage,
// which invalidates references from lineConfig() and pointers from lineCaps().
std::uint32_t SimProvider::addLine(const SimLineConfig& config) {
    lines_.push_back(config);
    return static_cast<std::uint32_t>(lines_.size() - 1);
}

std::uint32_t SimProvider::addPhone(const SimPhoneConfig& config) {
    phones_.push_back(config);
    return static_cast<std::uint32_t>(phones_.size() - 1);
}

// Gives the live record that lineCaps() also points to, so a change shows at once to whoever reads
// the caps. An unknown ID throws.
SimLineConfig& SimProvider::lineConfig(std::uint32_t lineID) {
    if (lineID >= lines_.size())
        throw std::out_of_range("no such sim line");
    return lines_[lineID];
}

// Changes to the initial hook modes, volume or gain matter only until statusOf() has first been
// asked for this phone, as it copies them then.
SimPhoneConfig& SimProvider::phoneConfig(std::uint32_t phoneID) {
    if (phoneID >= phones_.size())
        throw std::out_of_range("no such sim phone");
    return phones_[phoneID];
}

// This is the service's own list, not a copy; edits take effect there directly.
std::vector<SimLocation>& SimProvider::locations() {
    return svc().dialing().list;
}

std::uint32_t SimProvider::currentLocationID() const {
    return svc().dialing().currentID;
}

void SimProvider::setCurrentLocationID(std::uint32_t id) {
    svc().dialing().currentID = id;
}

void SimProvider::setTranslator(AddressTranslator translator) {
    svc().dialing().translator = std::move(translator);
}

void SimProvider::setDialogAction(std::function<void(SimFunction, std::uint32_t)> action) {
    // Two holders need the action: this provider for its configuration dialogs and the service for
    // its own use. The copy must come before the move, which leaves the argument without its
    // function.
    dialogAction_ = action;
    svc().dialogAction = std::move(action);
}

// ---- injected results and records ----

void SimProvider::setResult(SimFunction function, std::int32_t result) {
    // Stays in force until clearResults() or reset(), but results queued by failNext() go first.
    injected_[function].always = result;
}

// Adds to the queue, so several calls line up in order; a count of 0 or less adds nothing.
void SimProvider::failNext(SimFunction function, std::int32_t result, int times) {
    for (int i = 0; i < times; ++i)
        injected_[function].next.push_back(result);
}

void SimProvider::failNextReply(SimFunction function, std::int32_t result) {
    // There is one slot per function, so a second call before the reply replaces the first.
    injected_[function].nextReply = result;
}

void SimProvider::clearResults() {
    injected_.clear();
}

// Queued results are used up first, then the standing one applies. After setResult(f, -1) and
// failNext(f, -5, 2), three calls give -5, -5 and -1. An empty optional means nothing was
// injected, which differs from an injected 0.
std::optional<std::int32_t> SimProvider::injectedResult(SimFunction function) {
    const auto it = injected_.find(function);
    if (it == injected_.end())
        return std::nullopt;
    if (!it->second.next.empty()) {
        const std::int32_t result = it->second.next.front();
        it->second.next.erase(it->second.next.begin());
        return result;
    }
    return it->second.always;
}

void SimProvider::requested(const SimRequest& request) {
    if (recordRequests_)
        requests_.push_back(request);
}

// Reads only the reply slot and empties it, so the following request succeeds again. Results from
// setResult() and failNext() play no part here.
std::int32_t SimProvider::replyResult(SimFunction function) {
    const auto it = injected_.find(function);
    if (it == injected_.end() || !it->second.nextReply)
        return 0;
    return *std::exchange(it->second.nextReply, std::nullopt);
}

std::vector<SimRequest> SimProvider::requestsOf(SimFunction function) const {
    std::vector<SimRequest> out;
    std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(out),
                 [&](const SimRequest& r) { return r.function == function; });
    return out;
}

int SimProvider::count(SimFunction function) const {
    return static_cast<int>(
        std::count_if(requests_.begin(), requests_.end(),
                      [&](const SimRequest& r) { return r.function == function; }));
}

int SimProvider::count(SimFunction function, std::uint32_t device) const {
    return static_cast<int>(
        std::count_if(requests_.begin(), requests_.end(), [&](const SimRequest& r) {
            return r.function == function && r.device == device;
        }));
}

QByteArray SimProvider::played(std::uint32_t waveOutID) const {
    const auto it = played_.find(waveOutID);
    return it == played_.end() ? QByteArray() : it->second;
}

// ---- the far end ----

bool SimProvider::report(std::uint32_t line, std::uint32_t state, std::uint32_t detail) {
    // The map is updated before the event goes out, so a handler that asks callState() sees the
    // new state. Idle removes the entry, which frees the line for another offer.
    if (state == LINECALLSTATE_IDLE)
        calls_.erase(line);
    else
        calls_[line] = state;
    return events_ && events_->callStateChanged(line, state, detail);
}

bool SimProvider::offerCall(std::uint32_t lineID, const QString& number, const QString& name) {
    // The flags follow from what is given: a number alone sets the address flag, a number and a
    // name set both, and neither gives the unknown flag.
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
    if (lineID >= lines_.size() || calls_.count(lineID) || !events_)
        return false;
    // Set before the event, because a handler may answer or drop the call at once; storing the
    // state afterwards would overwrite what it did.
    calls_[lineID] = LINECALLSTATE_OFFERING;
    if (!events_->callOffered(lineID, CallerIdentity{number, name, callerIDFlags})) {
        // Nobody has the line open: the call is not answered and goes away unseen.
        calls_.erase(lineID);
        return false;
    }
    return true;
}

// Needs no call on the line, and returns true for a known line even when no event sink is
// attached.
bool SimProvider::ring(std::uint32_t lineID, std::uint32_t ringCount) {
    if (lineID >= lines_.size())
        return false;
    if (events_)
        events_->ringing(lineID, ringCount);
    return true;
}

bool SimProvider::setCallState(std::uint32_t lineID, std::uint32_t state, std::uint32_t detail) {
    // Only an existing call can change state; a new one starts through offerCall() or dial().
    if (!calls_.count(lineID))
        return false;
    return report(lineID, state, detail);
}

bool SimProvider::connect(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_CONNECTED);
}

bool SimProvider::busy(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_BUSY, 0x1);
}

// The call stays in calls_ as disconnected, so the line refuses a new offer until drop() or
// endCall() removes the entry.
bool SimProvider::remoteHangup(std::uint32_t lineID) {
    return setCallState(lineID, LINECALLSTATE_DISCONNECTED, 0x1);
}

bool SimProvider::callInfoChanged(std::uint32_t lineID, std::uint32_t infoStates) {
    return calls_.count(lineID) && events_ &&
           events_->callInfoChanged(lineID, infoStates, std::nullopt);
}

bool SimProvider::sendDigit(std::uint32_t lineID, char digit) {
    return calls_.count(lineID) && events_ &&
           events_->digitDetected(lineID, digit, LINEDIGITMODE_DTMF);
}

void SimProvider::setHook(std::uint32_t phoneID, std::uint32_t hookSwitchDev, std::uint32_t mode) {
    if (phoneID >= phones_.size())
        return;
    PhoneState& status = statusOf(phoneID);
    // Takes one device at a time: the comparison is for equality, so a mask of both would change
    // neither stored mode. The state is stored before the event, so a handler reads the new mode.
    if (hookSwitchDev == PHONEHOOKSWITCHDEV_HANDSET)
        status.handsetMode = mode;
    else if (hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER)
        status.speakerMode = mode;
    if (events_)
        events_->hookSwitchChanged(phoneID, hookSwitchDev, mode);
}

// Only reports the loss; the line's call and open count remain as they were.
void SimProvider::loseLine(std::uint32_t lineID) {
    if (events_)
        events_->deviceLost(lineID);
}

void SimProvider::hear(std::uint32_t waveInID, const QByteArray& pcm) {
    // Each device compares the ID itself, so several open on the same ID all get the sound. The
    // loop walks a copy, so a change to waveIns_ does not upset the iteration.
    for (SimWaveIn* in : std::vector<SimWaveIn*>(waveIns_))
        in->hear(waveInID, pcm);
}

// ---- what the devices are doing ----

int SimProvider::openLineCount(std::uint32_t lineID) const {
    const auto it = openLines_.find(lineID);
    return it == openLines_.end() ? 0 : it->second;
}

int SimProvider::openPhoneCount(std::uint32_t phoneID) const {
    const auto it = openPhones_.find(phoneID);
    return it == openPhones_.end() ? 0 : it->second;
}

std::uint32_t SimProvider::callState(std::uint32_t lineID) const {
    const auto it = calls_.find(lineID);
    return it == calls_.end() ? 0 : it->second;
}

std::uint32_t SimProvider::hookSwitchMode(std::uint32_t phoneID,
                                          std::uint32_t hookSwitchDev) const {
    if (phoneID >= phones_.size())
        return 0;
    const PhoneState& status = statusOf(phoneID);
    return hookSwitchDev == PHONEHOOKSWITCHDEV_SPEAKER ? status.speakerMode : status.handsetMode;
}

std::uint32_t SimProvider::volume(std::uint32_t phoneID) const {
    return phoneID < phones_.size() ? statusOf(phoneID).speakerVolume : 0;
}

std::uint32_t SimProvider::gain(std::uint32_t phoneID) const {
    return phoneID < phones_.size() ? statusOf(phoneID).speakerGain : 0;
}

// Creates a phone's state from its configuration on first use and keeps it from then on, even if
// that first use is only a query. phoneStatus_ is mutable so const getters can do this. With no
// state stored yet, an unknown phone makes at() throw.
PhoneState& SimProvider::statusOf(std::uint32_t phone) const {
    auto it = phoneStatus_.find(phone);
    if (it == phoneStatus_.end()) {
        const SimPhoneConfig& config = phones_.at(phone);
        it = phoneStatus_
                 .emplace(phone,
                          PhoneState{config.handsetHookSwitchMode, config.speakerHookSwitchMode,
                                     config.speakerVolume, config.speakerGain})
                 .first;
    }
    return it->second;
}

// ---- Provider ----

const LineDeviceCaps* SimProvider::lineCaps(std::uint32_t line) const {
    return line < lines_.size() ? &lines_[line] : nullptr;
}

const PhoneDeviceCaps* SimProvider::phoneCaps(std::uint32_t phone) const {
    return phone < phones_.size() ? &phones_[phone] : nullptr;
}

// Counts openings and refuses none, so the same line can be open several times.
std::int32_t SimProvider::openLine(std::uint32_t line, platform::runtime::Runtime&) {
    ++openLines_[line];
    return 0;
}

void SimProvider::closeLine(std::uint32_t line) {
    // The entry goes when the count reaches 0, so the map lists open lines only.
    if (--openLines_[line] <= 0)
        openLines_.erase(line);
}

std::int32_t SimProvider::openPhone(std::uint32_t phone, platform::runtime::Runtime&) {
    // Called for its effect: it fixes the phone's starting state, and throws for an unknown phone
    // before the opening is counted.
    statusOf(phone);
    ++openPhones_[phone];
    return 0;
}

void SimProvider::closePhone(std::uint32_t phone) {
    if (--openPhones_[phone] <= 0)
        openPhones_.erase(phone);
}

std::int32_t SimProvider::dial(std::uint32_t line, const QString&, std::uint32_t) {
    const std::int32_t reply = replyResult(SimFunction::lineMakeCall);
    // A failed reply ends here, before any call exists, so no state is reported.
    if (reply != 0)
        return reply;
    // Both states are reported before dial() returns. The call then rests at proceeding until a
    // test moves it on with connect(), busy() or another state.
    report(line, LINECALLSTATE_DIALING, 0);
    report(line, LINECALLSTATE_PROCEEDING, 0);
    return 0;
}

std::int32_t SimProvider::answer(std::uint32_t line) {
    const std::int32_t reply = replyResult(SimFunction::lineAnswer);
    if (reply == 0)
        report(line, LINECALLSTATE_CONNECTED, 0);
    return reply;
}

// With an injected failure the call keeps its state; otherwise report() removes it.
std::int32_t SimProvider::drop(std::uint32_t line) {
    const std::int32_t reply = replyResult(SimFunction::lineDrop);
    // A dropped call goes idle, as on a real line, whatever state it was in.
    if (reply == 0)
        report(line, LINECALLSTATE_IDLE, 0);
    return reply;
}

// Accepts the digits and does nothing more; no sound is produced.
std::int32_t SimProvider::generateDigits(std::uint32_t, const QString&, std::uint32_t,
                                         std::uint32_t) {
    return 0;
}

std::int32_t SimProvider::monitorDigits(std::uint32_t, std::uint32_t) {
    return 0;
}

PhoneState SimProvider::phoneState(std::uint32_t phone) const {
    return statusOf(phone);
}

std::int32_t SimProvider::setHookSwitch(std::uint32_t phone, std::uint32_t hookSwitchDevs,
                                        std::uint32_t mode) {
    const std::int32_t reply = replyResult(SimFunction::phoneSetHookSwitch);
    if (reply != 0)
        return reply;
    // Splits the mask into single devices, as setHook() expects. A mask with both bits gives two
    // events, the handset's first.
    for (std::uint32_t dev : {PHONEHOOKSWITCHDEV_HANDSET, PHONEHOOKSWITCHDEV_SPEAKER})
        if (hookSwitchDevs & dev)
            setHook(phone, dev, mode);
    return 0;
}

std::int32_t SimProvider::setLevel(std::uint32_t phone, PhoneLevel level, std::uint32_t value) {
    // The level picks both the function whose injected reply counts and the field to set, so a
    // failure injected for volume does not affect gain. The value is stored as given, without a
    // range check.
    const std::int32_t reply = replyResult(level == PhoneLevel::Volume ? SimFunction::phoneSetVolume
                                                                       : SimFunction::phoneSetGain);
    if (reply == 0)
        (level == PhoneLevel::Volume ? statusOf(phone).speakerVolume
                                     : statusOf(phone).speakerGain) = value;
    return reply;
}

const std::vector<WaveFormat>* SimProvider::formatsOf(std::uint32_t waveID, bool in) const {
    for (const SimLineConfig& line : lines_)
        if ((in ? line.waveInID : line.waveOutID) == waveID)
            return &line.waveOutFormats;
    return nullptr;
}

namespace {

// Tells an unknown device, which has no format list, from a known one that lacks this format. The
// format must equal a listed one exactly.
std::int32_t formatResult(const std::vector<WaveFormat>* formats, const WaveFormat& format) {
    if (!formats)
        return MMSYSERR_BADDEVICEID;
    return std::find(formats->begin(), formats->end(), format) != formats->end() ? MMSYSERR_NOERROR
                                                                                 : WAVERR_BADFORMAT;
}

} // namespace

std::int32_t SimProvider::queryWaveOut(std::uint32_t waveOutID, const WaveFormat& format) {
    return formatResult(formatsOf(waveOutID, false), format);
}

std::unique_ptr<WaveOut> SimProvider::openWaveOut(std::uint32_t waveOutID, const WaveFormat& format,
                                                  platform::runtime::Runtime& runtime,
                                                  std::int32_t& result) {
    // result is set on success as well as on failure; the pointer is null exactly when it is not
    // 0.
    result = formatResult(formatsOf(waveOutID, false), format);
    if (result != 0)
        return nullptr;
    return std::make_unique<SimWaveOut>(*this, waveOutID, format, runtime);
}

std::unique_ptr<WaveIn> SimProvider::openWaveIn(std::uint32_t waveInID, const WaveFormat& format,
                                                platform::runtime::Runtime& runtime,
                                                std::int32_t& result) {
    result = formatResult(formatsOf(waveInID, true), format);
    if (result != 0)
        return nullptr;
    // The device keeps references to the provider and the runtime, so both must outlive it.
    return std::make_unique<SimWaveIn>(*this, waveInID, format, runtime);
}

// Shows nothing: the scripted action stands for the user and has finished when this returns.
// Without an action the dialog simply succeeds.
std::int32_t SimProvider::configDialog(bool phone, std::uint32_t device, std::uintptr_t) {
    if (dialogAction_)
        dialogAction_(phone ? SimFunction::phoneConfigDialog : SimFunction::lineConfigDialog,
                      device);
    return 0;
}

} // namespace platform::telephony
