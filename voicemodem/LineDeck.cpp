/*
 * Runs a voice modem over the platform telephony service: it opens the line and its phone, probes
 * what each modem can do, places and ends calls, and reads or sets hook switch, volume and gain.
 * The work goes through subs_, and most of what it learns is kept in the TelephonyState passed in,
 * which a newer instance can take over. Telephony messages reach the callbacks registered in that
 * state, and the callback form's events come back to the CallBack methods here, which pass them to
 * the host's events. Modem records are filled on first use, so a name, capability or open request
 * may probe the device first.
 */
#include "voicemodem/LineDeck.h"

#include "common/RuntimeError.h"

namespace voicemodem {

namespace tel = platform::telephony;
using tel::Record;

namespace {

// The line states that OpenModem asks to be told about once a line is open.
constexpr std::uint32_t RingConnectDisconnect =
    tel::LINEDEVSTATE_RINGING | tel::LINEDEVSTATE_CONNECTED | tel::LINEDEVSTATE_DISCONNECTED;

// Used by both table lookups, so a bad index leaves as an exception through the caller, not as an
// Error event from raiseError.
[[noreturn]] void subscriptOutOfRange() {
    throw common::RuntimeError(common::ErrSubscript, QStringLiteral("Subscript out of range"));
}

} // namespace

LineDeck::LineDeck(TelephonyState& state, platform::runtime::Runtime& runtime,
                   LineDeckDialogs& dialogs, LineDeckEvents& events)
    : state_(state), dialogs_(dialogs), events_(events), subs_(state, dialogs) {
    // One control per process: a new instance takes the module state over, with no call.
    state_ = TelephonyState{};
    // The lambdas hold the shared state and not this instance, so a message goes to whichever
    // callbacks are registered when it arrives. Until the constructor registers them, and again
    // after terminate clears them, the null check drops the message.
    TelephonyState* shared = &state_;
    subs_.rlineInitialize(
        runtime,
        [shared](std::uint32_t device, std::uint32_t message, std::uint32_t instance,
                 std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
            if (shared->callbacks)
                shared->callbacks->LINECALLBACK(device, message, instance, p1, p2, p3);
        },
        [shared](std::uint32_t device, std::uint32_t message, std::uint32_t instance,
                 std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
            if (shared->callbacks)
                shared->callbacks->PHONECALLBACK(device, message, instance, p1, p2, p3);
        });
    // The form comes first because TelephonyCallbacks is given a reference to it. The state then
    // gets plain pointers to both; this instance keeps ownership, so terminate must clear those
    // pointers before it frees the objects.
    CallBackObject = std::make_unique<CallBackForm>(runtime, static_cast<CallBackEvents&>(*this));
    callbacks_ = std::make_unique<TelephonyCallbacks>(state_, subs_, *CallBackObject);
    state_.callbackForm = CallBackObject.get();
    state_.callbacks = callbacks_.get();
    // Kept separately because a later instance resets the shared state and puts its own handles
    // there; terminate then needs these to shut down what this instance started.
    ownLineApp_ = state_.lineApp;
    ownPhoneApp_ = state_.phoneApp;
    subs_.rlineGetTranslateCaps();
    // Records start without a name, and an empty name is the mark for "not probed yet" that sends
    // the first use to ProbeModem. The test also keeps a negative count from turning into a huge
    // size.
    if (state_.NumberOfModems > 0)
        state_.ModemTable.assign(static_cast<std::size_t>(state_.NumberOfModems), ModemInfo{});
    // -1 means that no modem is selected; OpenModem goes back to it when the line can't be opened.
    state_.ModemID = -1;
}

LineDeck::~LineDeck() {
    if (!terminated_)
        terminate();
}

void LineDeck::terminate() {
    if (terminated_)
        return;
    // Set before any release step, because a failed close raises Error and the host's handler runs
    // inside that call; a nested terminate then returns at once.
    terminated_ = true;
    // The registered pointer tells who owns the shared state: each constructor stores its own
    // callbacks there, so another value means the state's line, phone and handles are not this
    // instance's to close.
    if (state_.callbacks != callbacks_.get()) {
        // A newer instance took the module state over: release only what this one made.
        tel::lineShutdown(ownLineApp_);
        tel::phoneShutdown(ownPhoneApp_);
        callbacks_.reset();
        CallBackObject.reset();
        return;
    }
    // A failed line close is reported, and everything else is still released.
    if (state_.openLine != 0 && !subs_.rlineClose())
        raiseError(4, "Failed to Close Modem");
    if (state_.openPhone != 0 && !subs_.rphoneClose())
        raiseError(8, "Failed to Close Phone");
    subs_.TapiShutdown();
    // The shared pointers are cleared before the objects are freed, so a message that arrives late
    // finds null in the forwarding lambdas and not a destroyed object.
    state_.callbacks = nullptr;
    state_.callbackForm = nullptr;
    state_.clearCall();
    callbacks_.reset();
    CallBackObject.reset();
}

// The host's handler runs before this returns, so a caller that goes on after an error does so
// with whatever the handler changed.
void LineDeck::raiseError(std::int32_t number, const char* description) {
    events_.Error(number, QString::fromLatin1(description));
}

// The reference points into ModemTable and holds only while the table isn't resized or assigned.
// With no modems the table is empty, so index 0 throws as well.
ModemInfo& LineDeck::modemRecord(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(state_.ModemTable.size()))
        subscriptOutOfRange();
    return state_.ModemTable[static_cast<std::size_t>(index)];
}

// ---- modem table and probe ----

std::int32_t LineDeck::NumberOfModems() const {
    return state_.NumberOfModems;
}

// Fills one modem record in stages: line capabilities first, then, for a voice modem only, caller
// ID, phone and wave devices, for which the line is opened for a while. A stage that fails leaves
// its flags at the false set at the start.
void LineDeck::ProbeModem(std::int32_t index) {
    using D = tel::LineDevCapsLayout;
    using P = tel::PhoneCapsLayout;
    if (!state_.lineInitialised) {
        raiseError(1, "Failed to Initialize Tapi Line");
        return;
    }
    if (state_.NumberOfModems == 0) {
        raiseError(2, "No Modems Installed");
        return;
    }
    ModemInfo& modem = modemRecord(index);
    // The name is filled before any device is asked, which also marks the record as probed: a
    // later failure here doesn't make the next GetModemName probe again.
    modem.Name = QStringLiteral("Not Available");
    modem.IsVoice = modem.WaveFormatOK = modem.HasHandset = modem.HasSpeaker = false;
    modem.HasVolumeGain = modem.HasHookEvents = modem.HasDTMF = modem.HasCallerID = false;

    const auto device = static_cast<std::uint32_t>(index);
    const Record caps = subs_.rlineGetDevCaps(device);
    // A line without a name keeps "Not Available": an empty name would read as never probed.
    if (caps.usedSize() != 0 && caps.word(D::LineNameSize) > 1) {
        const QString name =
            subs_.GetVarInfo(caps, D::LineNameSize, D::LineNameOffset, D::FixedSize);
        if (!name.isEmpty())
            modem.Name = name;
    }
    modem.IsVoice = (caps.word(D::MediaModes) & tel::LINEMEDIAMODE_AUTOMATEDVOICE) != 0;
    modem.HasDTMF = (caps.word(D::MonitorDigitModes) & tel::LINEDIGITMODE_DTMF) != 0;
    modem.PermanentLineID = static_cast<std::int32_t>(caps.word(D::PermanentLineID));

    // Caller ID is read for address 0 of the line. A failure is reported, but probing goes on with
    // HasCallerID still false.
    if (modem.IsVoice) {
        Record address(recordSize::LineAddressCaps);
        if (tel::lineGetAddressCaps(state_.lineApp, device, 0, ApiVersion, 0, address) != 0)
            raiseError(25, "Failed to Get CallerID Capabilities");
        else
            modem.HasCallerID = (address.word(tel::LineAddressCapsLayout::CallerIDFlags) &
                                 tel::LINECALLPARTYID_ADDRESS) != 0;
    }
    // The state holds a single open line, so one that is already open has to be closed before the
    // probe opens its own. The probe doesn't reopen it afterwards.
    if (state_.openLine != 0 && !subs_.rlineClose()) {
        raiseError(4, "Failed to Close Modem");
        modem.PhoneID = 0;
        return;
    }
    if (!modem.IsVoice) {
        modem.PhoneID = 0;
        return;
    }
    // The phone and wave device IDs below are looked up through this open line, which is why it is
    // closed only at the end.
    if (!subs_.rlineOpen(index, false)) {
        raiseError(5, "Failed to Open Modem");
        modem.PhoneID = 0;
        return;
    }
    // The ID goes to the record and to the shared state, as do the wave IDs below, so after a
    // probe the state describes the modem probed last.
    state_.PhoneID = modem.PhoneID = subs_.rlineGetID(QStringLiteral("tapi/phone"));

    const auto phone = static_cast<std::uint32_t>(modem.PhoneID);
    std::uint32_t version = 0;
    tel::LineExtensionID extension;
    if (tel::phoneNegotiateAPIVersion(state_.phoneApp, phone, ApiLowVersion, ApiVersion, version,
                                      extension) >= 0) {
        Record phoneCaps(recordSize::PhoneCaps);
        // Negative results are failures. The capability words are used only when the record
        // reports ASCII strings; otherwise the speaker, handset and hook flags stay false.
        if (tel::phoneGetDevCaps(state_.phoneApp, phone, ApiVersion, 0, phoneCaps) >= 0 &&
            phoneCaps.word(P::StringFormat) == tel::STRINGFORMAT_ASCII) {
            const std::uint32_t devices = phoneCaps.word(P::HookSwitchDevs);
            modem.HasSpeaker = (devices & tel::PHONEHOOKSWITCHDEV_SPEAKER) != 0;
            // Hook events count only for a phone that has a handset and also reports handset hook
            // switch changes; OpenModem and OpenPhone ask for hook messages on the strength of
            // this flag.
            if (devices & tel::PHONEHOOKSWITCHDEV_HANDSET) {
                modem.HasHandset = true;
                if (phoneCaps.word(P::PhoneStates) & tel::PHONESTATE_HANDSETHOOKSWITCH)
                    modem.HasHookEvents = true;
            }
            // Both the volume and the gain word must carry the speaker bit; a phone that can
            // change just one of them is reported as having neither.
            if ((phoneCaps.word(P::VolumeFlags) & tel::PHONEHOOKSWITCHDEV_SPEAKER) &&
                (phoneCaps.word(P::GainFlags) & tel::PHONEHOOKSWITCHDEV_SPEAKER))
                modem.HasVolumeGain = true;
        }
    }
    state_.WavePlayID = modem.WavePlayID = subs_.rlineGetID(QStringLiteral("wave/out"));
    state_.WaveRecordID = modem.WaveRecordID = subs_.rlineGetID(QStringLiteral("wave/in"));
    // Tested on the playback device only. The result later decides whether CallBackMessage gives
    // the host real wave IDs or -1.
    modem.WaveFormatOK = subs_.IsFormatSupported(tel::WaveFormat{}, modem.WavePlayID);
    if (state_.openLine != 0 && !subs_.rlineClose())
        raiseError(4, "Failed to Close Modem");
}

// An index at or above the modem count gives 0, while a negative one passes that test and throws
// in modemRecord. Any open line and phone are closed before the bits are returned, even when the
// record was probed earlier.
std::int32_t LineDeck::GetModemCaps(std::int32_t modemID) {
    if (modemID >= state_.NumberOfModems)
        return 0;
    if (modemRecord(modemID).Name.isEmpty())
        ProbeModem(modemID);
    if (state_.openLine != 0 && !subs_.rlineClose())
        raiseError(4, "Failed to Close Modem");
    if (state_.openPhone != 0 && !subs_.rphoneClose())
        raiseError(8, "Failed to Close Phone");
    return capabilityBits(modemRecord(modemID));
}

// An index past the last modem gives the same text as a probed line without a name, so the caller
// can't tell the two apart.
QString LineDeck::GetModemName(std::int32_t modemID) {
    if (modemID >= state_.NumberOfModems)
        return QStringLiteral("Not Available");
    if (modemRecord(modemID).Name.isEmpty())
        ProbeModem(modemID);
    return modemRecord(modemID).Name;
}

// ---- line and phone devices ----

void LineDeck::OpenModem(std::int32_t modemID, bool openPhone, bool ownIncoming) {
    // An index past the last modem is ignored without an Error event.
    if (modemID >= state_.NumberOfModems)
        return;
    state_.ModemID = modemID;
    if (modemRecord(modemID).Name.isEmpty())
        ProbeModem(modemID);
    // The IDs are set again from the record because a modem probed earlier skips ProbeModem here,
    // and the shared IDs may still be those of another modem that was probed since.
    state_.currentModem = modemRecord(modemID);
    state_.PhoneID = state_.currentModem.PhoneID;
    state_.WavePlayID = state_.currentModem.WavePlayID;
    state_.WaveRecordID = state_.currentModem.WaveRecordID;

    if (state_.openLine != 0 && !subs_.rlineClose()) {
        raiseError(4, "Failed to Close Modem");
        return;
    }
    if (state_.openPhone != 0 && !subs_.rphoneClose())
        raiseError(8, "Failed to Close Phone");
    if (state_.currentModem.IsVoice) {
        if (!subs_.rlineOpen(modemID, ownIncoming)) {
            state_.ModemID = -1;
            raiseError(5, "Failed to Open Modem");
            return;
        }
        if (!subs_.rlineSetStatusMessages(RingConnectDisconnect))
            raiseError(9, "Failed to Set Status Messages");
    } else {
        // The steps below still run, but do nothing for such a modem: ProbeModem stops before the
        // phone part when IsVoice is false, so HasSpeaker and HasHookEvents are false too.
        raiseError(6, "Not a Voice Modem");
    }
    if (openPhone && state_.currentModem.HasSpeaker && !subs_.rphoneOpen())
        raiseError(7, "Failed to Open Phone");
    if (openPhone && state_.currentModem.HasHookEvents &&
        !subs_.rphoneSetStatusMsg(tel::PHONESTATE_HANDSETHOOKSWITCH, 0, 0))
        raiseError(15, "Hook Switch Not Available");
}

// The phone is closed first and reopened only while a line is open. Without a line the call
// therefore ends with the phone closed and no Error.
void LineDeck::OpenPhone() {
    if (state_.openPhone != 0 && !subs_.rphoneClose())
        raiseError(8, "Failed to Close Phone");
    if (state_.openLine == 0)
        return;
    if (state_.currentModem.HasSpeaker && !subs_.rphoneOpen())
        raiseError(7, "Failed to Open Phone");
    if (state_.currentModem.HasHookEvents &&
        !subs_.rphoneSetStatusMsg(tel::PHONESTATE_HANDSETHOOKSWITCH, 0, 0))
        raiseError(15, "Hook Switch Not Available");
}

std::int32_t LineDeck::ModemID() const {
    return state_.ModemID;
}

// -1 is the failure value of rphoneGetStatus and must be caught before the cast, which would turn
// it into a mode with all bits set. The Off returned then can be told from a real Off only by the
// Error event.
rDevState LineDeck::readHookSwitch(std::uint32_t device, std::int32_t errNumber,
                                   const char* description) {
    const std::int32_t mode = subs_.rphoneGetStatus(device);
    if (mode == -1) {
        raiseError(errNumber, description);
        return rDevState::Off;
    }
    return devStateFor(static_cast<std::uint32_t>(mode));
}

void LineDeck::setHookSwitch(std::uint32_t device, std::int32_t state, std::int32_t errNumber,
                             const char* description) {
    if (!subs_.rphoneSetHookSwitch(device, hookSwitchModeFor(state)))
        raiseError(errNumber, description);
}

rDevState LineDeck::LocalPhone() {
    return readHookSwitch(HandsetDevice, 19, "Failed to Get Local Phone Status");
}

void LineDeck::setLocalPhone(std::int32_t state) {
    setHookSwitch(HandsetDevice, state, 16, "Failed to Set LocalPhone State");
}

rDevState LineDeck::SpeakerPhone() {
    return readHookSwitch(SpeakerDevice, 18, "Failed to Get Speaker Phone Status");
}

void LineDeck::setSpeakerPhone(std::int32_t state) {
    setHookSwitch(SpeakerDevice, state, 17, "Failed to Set SpeakerPhone State");
}

// Volume and gain calls share one signature, so the caller passes the telephony function itself.
// The device is the speaker in both cases, on the phone that is open now.
std::int32_t LineDeck::readLevel(LevelRead read, std::int32_t errNumber, const char* description) {
    std::uint32_t value = 0;
    if (read(state_.openPhone, SpeakerDevice, value) < 0) {
        raiseError(errNumber, description);
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

void LineDeck::writeLevel(LevelWrite write, std::int32_t value, std::int32_t errNumber,
                          const char* description) {
    if (write(state_.openPhone, SpeakerDevice, static_cast<std::uint32_t>(value)) < 0)
        raiseError(errNumber, description);
}

std::int32_t LineDeck::SpeakerVolume() {
    return readLevel(&tel::phoneGetVolume, 23, "Failed to Get Speaker Volume");
}

void LineDeck::setSpeakerVolume(std::int32_t volume) {
    writeLevel(&tel::phoneSetVolume, volume, 22, "Failed to Set Speaker Volume");
}

std::int32_t LineDeck::MicGain() {
    return readLevel(&tel::phoneGetGain, 21, "Failed to Get MicGain");
}

void LineDeck::setMicGain(std::int32_t gain) {
    writeLevel(&tel::phoneSetGain, gain, 20, "Failed to Set MicGain");
}

// ---- call control ----

void LineDeck::Answer() {
    subs_.rlineAnswer();
}

void LineDeck::Hangup() {
    subs_.rlinedrop();
}

// Builds the number in one of two forms. With translation, "49", "30" and "12345" become "+49 (30)
// 12345", which goes through rlineTranslateAddress; without it they are joined to "493012345". An
// empty country or area code drops its own signs as well. The returned text is for display.
QString LineDeck::MakeCall(const QString& countryCode, const QString& areaCode,
                           const QString& number, bool translateNumber) {
    state_.CallPlacing = true;
    QString dialString;
    QString shown;
    if (translateNumber) {
        QString canonical;
        if (!countryCode.isEmpty())
            canonical = QLatin1Char('+') + countryCode;
        if (!areaCode.isEmpty())
            canonical += QStringLiteral(" (") + areaCode + QStringLiteral(") ");
        canonical += number;
        // With all three parts empty there is nothing to dial, so no call is made and the caller
        // gets an empty string.
        if (canonical.isEmpty())
            return QString();
        dialString = canonical;
        shown = subs_.rlineTranslateAddress(dialString);
    } else {
        dialString = countryCode + areaCode + number;
        shown = dialString;
    }
    subs_.rlineMakeCall(dialString, tel::LINEMEDIAMODE_AUTOMATEDVOICE);
    return shown;
}

// ---- dialing locations and dialogs ----

QString LineDeck::CountryCode() {
    return subs_.rGetCountryCode();
}

QString LineDeck::AreaCode() {
    return subs_.rGetCityCode();
}

std::int32_t LineDeck::NumberOfLocations() const {
    return state_.NumberOfLocations;
}

std::int32_t LineDeck::CurrentLocationID() const {
    return state_.currentLocation;
}

// The stored index changes only after the service accepts the new location, so after a failure
// CurrentLocationID still gives the old one.
void LineDeck::setCurrentLocationID(std::int32_t index) {
    if (subs_.rlineSetCurrentLocation(index))
        state_.currentLocation = index;
    else
        raiseError(24, "Failed To Set Location");
}

QString LineDeck::GetLocationName(std::int32_t locationID) const {
    if (locationID >= state_.NumberOfLocations)
        return QStringLiteral("Location Not Available");
    // Reached for a negative index, or when the list holds fewer entries than the count says; both
    // throw instead of giving the text above.
    if (locationID < 0 || locationID >= static_cast<std::int32_t>(state_.LocationList.size()))
        subscriptOutOfRange();
    return state_.LocationList[static_cast<std::size_t>(locationID)].Name;
}

// The user may have changed the locations in the dialog, so the translation data is read again
// once the dialog call returns.
void LineDeck::ShowLocationDialog(std::int32_t hwndOwner) {
    subs_.rlineTranslateDialog(hwndOwner);
    subs_.rlineGetTranslateCaps();
}

void LineDeck::ShowModemDialog(std::int32_t hwndOwner) {
    subs_.rlineConfigDialog(hwndOwner);
}

void LineDeck::ShowPhoneDialog(std::int32_t hwndOwner) {
    if (state_.currentModem.HasHandset)
        subs_.rphoneConfigDialog(hwndOwner);
}

void LineDeck::About() {
    dialogs_.showAbout(product::aboutText());
}

// ---- the callback form's events ----

void LineDeck::CallBackMessage(std::int32_t mess, std::int32_t param) {
    // Ring and Offered are both passed on as an incoming call, with the parameter as the ring
    // number. Messages other than these and Connected are ignored.
    if (mess == ping::Ring || mess == ping::Offered) {
        events_.IncomingCall(param);
    } else if (mess == ping::Connected) {
        // The host gets usable wave IDs only if the probe found the format supported; a pair of -1
        // tells it that the call is connected without them.
        if (state_.currentModem.WaveFormatOK)
            events_.Connected(state_.WavePlayID, state_.WaveRecordID);
        else
            events_.Connected(-1, -1);
    }
}

void LineDeck::CallBackError(std::int32_t errNumber, const QString& errDescription) {
    events_.Error(errNumber, errDescription);
}

void LineDeck::CallBackCallerID(const QString& number, const QString& name, std::int32_t flags) {
    events_.CallerID(number, name, flags);
}

void LineDeck::CallBackString(const QString& mess, std::int32_t mType) {
    // Strings of another type are dropped here and cause no event.
    if (mType == ping::DigitString)
        events_.DigitReceived(mess);
}

void LineDeck::CallBackIdle() {
    events_.Disconnected();
}

void LineDeck::CallBackHook(bool onHook) {
    events_.HookSwich(onHook);
}

} // namespace voicemodem
