#include "callsviewing/ClsPhoneControl.h"

#include "common/RuntimeError.h"

namespace callsviewing {

namespace {

// A failure of one step of a handler is reported and does not stop the next step.
template <typename Step> void stepIgnoringErrors(Step&& step) {
    // Exceptions of other types still pass through.
    try {
        step();
    } catch (const common::RuntimeError&) {
    }
}

const QString PasswordPrompt = QStringLiteral("Please Enter Password");

} // namespace

// Empty text passes, so callers test for that themselves. "555-0100" is accepted, "555x" is not.
bool isDialable(const QString& text) {
    static const QString allowed = QStringLiteral("0123456789*#,+ -()");
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// The parameter has been moved from by the time phone_ and timer_ are built, so they read
// services_, which must be declared before them.
ClsPhoneControl::ClsPhoneControl(PhoneControlServices services)
    : services_(std::move(services)), phone_(services_.newModemForm()), timer_(services_.runtime) {
    phone_->setEvents(this);
    timer_.setCounterHandler([this](std::int16_t tick) {
        if (events_)
            events_->Counter(tick, timer_.TimeOutValue());
    });
}

ClsPhoneControl::~ClsPhoneControl() {
    UnloadAllObject();
}

void ClsPhoneControl::logging(const QString& text) {
    if (events_)
        events_->Logging(text);
}

void ClsPhoneControl::showMess(const QString& text) {
    if (events_)
        events_->ShowMess(text);
}

VoiceModemHost& ClsPhoneControl::phone() {
    if (!phone_)
        throw common::RuntimeError(common::ErrObjectNotSet,
                                   QStringLiteral("Object variable not set"));
    return *phone_;
}

// Built on first use, and again after UnloadAllObject has dropped it, with the same volume, rate
// and handler.
platform::audio::Speech& ClsPhoneControl::speech() {
    if (!speech_) {
        speech_ = services_.newSpeech();
        speech_->setVolume(99);
        speech_->setRate(2);
        speech_->setEndStreamHandler([this](int stream) { EndStream(stream); });
    }
    return *speech_;
}

// Entering CallReinit or CallClosing also starts that state's time-out. Code that assigns
// callstatus_ directly starts none.
void ClsPhoneControl::setCallstatus(std::int32_t value) {
    callstatus_ = value;
    if (value == CallReinit)
        startTimeOut(2);
    else if (value == CallClosing)
        startTimeOut(ClosingGuardSeconds);
}

void ClsPhoneControl::startTimeOut(std::int16_t seconds) {
    timer_.setTimeOutValue(seconds);
    timer_.StartTimer([this] { ObjTimerEnd(); });
}

std::int16_t ClsPhoneControl::GetNumberOfModems() {
    return phone().GetNumberOfModems();
}

QString ClsPhoneControl::GetModemName(std::int32_t modemID) {
    return phone().GetModemName(modemID);
}

void ClsPhoneControl::ShowModemDialog(std::int32_t ownerWindow) {
    phone().ShowModemDialog(ownerWindow);
}

// The choice is stored before the modem is opened, so rebuildModemForm can try it again even if
// this attempt throws.
QString ClsPhoneControl::InitModem(std::int32_t modemID, bool autoAnswer) {
    modemIndex_ = modemID;
    answerFlag_ = autoAnswer;
    modemChosen_ = true;
    return phone().InitModem(modemID, autoAnswer);
}

// Speech holds a plain pointer to the output, so it is detached before the output is destroyed.
void ClsPhoneControl::releaseAudio() {
    if (speech_)
        speech_->setOutput(nullptr);
    audio_.reset();
}

void ClsPhoneControl::UnloadAllObject() {
    releaseAudio();
    speech_.reset();
    speaking_ = false;
    // Stopped before the modem form goes, so that no time-out acts on a form already released.
    timer_.StopAndUnload();
    if (phone_) {
        stepIgnoringErrors([&] { phone_->KillMySelf(); });
        phone_.reset();
    }
}

void ClsPhoneControl::SpeechNow(std::int16_t count, const QString& text) {
    speaking_ = true;
    repeatVoiceTime_ = count;
    repetition_ = 1;
    lastStream_ = speech().speak(text, true);
}

void ClsPhoneControl::StopPlay() {
    repetition_ = static_cast<std::int16_t>(repeatVoiceTime_ + 1);
    // The purge is a stream of its own and ends with its own end-of-stream.
    if (speech_)
        lastStream_ = speech_->speak(QString(), true);
}

void ClsPhoneControl::Vhangup() {
    if (callstatus_ == CallIdle)
        return;
    // Set before hanging up, so that Disconnected can tell this end from one made by the other
    // side.
    ownHangup_ = true;
    // A stored error of the control never keeps our own hang-up from reaching the line.
    try {
        phone().Hangup();
    } catch (const common::RuntimeError& error) {
        logging(QStringLiteral("Error : ") + error.text());
    }
}

// Returns true once dialling has begun, not when the call is answered. The failures after dialling
// starts put callstatus_ back to CallIdle, so another call can be tried.
bool ClsPhoneControl::Make_callnow(bool voiceMessage) {
    if (phoneNum_.isEmpty() || callstatus_ != CallIdle)
        return false;
    if (!isDialable(phoneNum_)) {
        logging(QStringLiteral("The phone number cannot be dialled: use digits, *, #, +, -, "
                               "commas, spaces and parentheses only"));
        return false;
    }
    callstatus_ = CallDialing;
    // Cleared before MakeCall because a failure can also arrive through Error, which is what the
    // check after dialling looks at.
    errorNumber_ = 0;
    ownHangup_ = false;
    connected_ = false;
    menuAllowed_ = true;

    QString dialled;
    try {
        dialled = phone().MakeCall(phoneNum_, false);
    } catch (const common::RuntimeError& error) {
        callstatus_ = CallIdle;
        logging(QStringLiteral("Error : ") + error.text());
        return false;
    }
    // An unanswered call is given up after 90 seconds by ObjTimerEnd.
    startTimeOut(90);
    if (errorNumber_ != 0) {
        timer_.StopTimer();
        callstatus_ = CallIdle;
        logging(QStringLiteral("in use, device is not available"));
        return false;
    }
    // A missing modem is reported as a returned text, not as an exception.
    if (dialled == NoModemOpenText) {
        timer_.StopTimer();
        callstatus_ = CallIdle;
        logging(QStringLiteral("Dialing : no voice modem is open"));
        return false;
    }
    logging(QStringLiteral("Dialing : ") + dialled);
    // Decides what PhoneConnected does on answer: speak the message, or wait and send the pager
    // code.
    callstatus_ = voiceMessage ? CallVoice : CallPager;
    return true;
}

void ClsPhoneControl::PhoneConnected(std::int32_t wavePlayID, std::int32_t) {
    if (callstatus_ == CallIdle)
        return;
    logging(QStringLiteral("Connected.."));
    playDevice_ = wavePlayID;
    // Lets the pager time-out tell an answered call from an unanswered one.
    connected_ = true;

    platform::audio::Speech& voice = speech();
    releaseAudio();
    // Without an opener audio_ stays empty and speech is given a null output.
    if (services_.openWaveOut)
        audio_ = services_.openWaveOut(playDevice_);
    voice.setOutput(audio_.get());

    switch (callstatus_) {
    case CallPassword:
        // The access code's time-out runs from the answer.
        SpeechNow(1, PasswordPrompt);
        break;
    case CallPager:
        // When this wait ends, ObjTimerEnd dials the pager code into the call.
        startTimeOut(pauseTime_);
        break;
    default:
        setCallstatus(CallVoice);
        // Covers the message with all its repeats, since EndStream does not restart it between
        // them.
        startTimeOut(120);
        SpeechNow(repeatVoiceTime_, voiceMessage_);
        break;
    }
}

void ClsPhoneControl::EndStream(int stream) {
    // A purged or superseded text ends too; only the end of the latest one moves the call on.
    if (stream != lastStream_)
        return;
    speaking_ = false;
    try {
        switch (callstatus_) {
        case CallVoice:
            if (repetition_ < repeatVoiceTime_) {
                ++repetition_;
                lastStream_ = speech().speak(voiceMessage_, true);
            } else {
                Vhangup();
            }
            break;
        case CallIdle:
        case CallPassword:
        case CallBusy:
        case CallReinit:
            break;
        case CallClosing:
            Vhangup();
            break;
        default: // CallAccepted, CallPager, CallCommand: the window for the next digit
            startTimeOut(10);
            break;
        }
    } catch (const common::RuntimeError&) {
    }
}

void ClsPhoneControl::ObjTimerEnd() {
    switch (callstatus_) {
    case CallPager:
        if (!connected_) {
            // Tones go only into a connected call; an unanswered pager call is closed.
            logging(QStringLiteral("Pager call not answered"));
            setCallstatus(CallClosing);
            Vhangup();
            return;
        }
        // Leaving CallPager first makes the next time-out close the call instead of sending the
        // code again.
        setCallstatus(CallAccepted);
        // The separate test for empty is needed because isDialable accepts empty text.
        if (!pagerCode_.isEmpty() && isDialable(pagerCode_))
            stepIgnoringErrors([&] { phone().MakeCall(pagerCode_, false); });
        else
            logging(QStringLiteral("The pager code cannot be sent: use digits, *, # and commas "
                                   "only"));
        startTimeOut(10);
        return;
    case CallReinit:
        rebuildModemForm();
        return;
    case CallClosing:
        // No disconnect came: the rebuilt modem form starts from a clean line.
        releaseAudio();
        // Its two-second time-out leads to rebuildModemForm.
        setCallstatus(CallReinit);
        return;
    default:
        // Set before speech is stopped, so that the end of the purge finds CallClosing and hangs
        // up.
        setCallstatus(CallClosing);
        // With nothing playing there is no stream whose end could trigger the hang-up, so it is
        // done here.
        if (isDonePlay()) {
            repetition_ = static_cast<std::int16_t>(repeatVoiceTime_ + 1);
            Vhangup();
        } else {
            StopPlay();
        }
        return;
    }
}

void ClsPhoneControl::rebuildModemForm() {
    if (phone_)
        stepIgnoringErrors([&] { phone_->KillMySelf(); });
    phone_ = services_.newModemForm();
    // The new form knows nothing of the old one's settings: events are attached and the chosen
    // modem opened again.
    phone_->setEvents(this);
    if (modemChosen_)
        stepIgnoringErrors([&] { phone_->InitModem(modemIndex_, answerFlag_); });
    // Reached even if opening the modem failed, so the controller does not stay stuck in
    // CallReinit.
    setCallstatus(CallIdle);
}

void ClsPhoneControl::IncomingCall(std::int32_t ringNumber) {
    if (ringNumber <= 2)
        showMess(QStringLiteral("The Phone Has Ring %1 times.").arg(ringNumber));
    // Rings 1 and 2 are just shown and ring 3 answers. The CallPassword test keeps a later ring
    // from answering a second time.
    if (ringNumber < 3 || !answerFlag_ || callstatus_ == CallPassword)
        return;
    setCallstatus(CallPassword);
    wrongCodes_ = 0;
    // Holds digits back from the main window until the access code is accepted.
    menuAllowed_ = false;
    collectedCode_.clear();
    errorNumber_ = 0;
    ownHangup_ = false;
    connected_ = false;
    // Wrong codes do not restart this, so the caller's three tries share the 40 seconds.
    startTimeOut(40);
    try {
        phone().Answer();
    } catch (const common::RuntimeError& error) {
        logging(QStringLiteral("Error : ") + error.text());
    }
}

void ClsPhoneControl::DigitReceived(const QString& digit) {
    if (callstatus_ == CallIdle || callstatus_ == CallReinit || callstatus_ == CallBusy)
        return;
    // A key cuts off whatever is being spoken.
    StopPlay();
    // The digit is left out of the text while the caller may still be entering the access code.
    showMess(menuAllowed_ ? QStringLiteral("Digit Received : ") + digit
                          : QStringLiteral("Digit Received : "));
    if (callstatus_ == CallPassword) {
        // After the third wrong code further digits are ignored while the hang-up takes effect.
        if (wrongCodes_ < 3)
            Checkpw(digit);
    } else if (menuAllowed_) {
        // Set before KeyPress, so that a status the handler chooses, such as CallClosing, is not
        // overwritten.
        setCallstatus(CallCommand);
        if (events_)
            events_->KeyPress(digit.left(1));
    }
}

void ClsPhoneControl::Checkpw(const QString& inString) {
    collectedCode_ += inString;
    // A code is judged at five characters or at a #, whichever comes first: "12#" is compared as
    // "12", "12345" at its fifth digit.
    if (collectedCode_.size() < 5 && !collectedCode_.endsWith(QLatin1Char('#')))
        return;
    logging(QStringLiteral("Password Received : "));
    QString entered = collectedCode_;
    // Emptied before the comparison, so the next try starts afresh.
    collectedCode_.clear();
    if (entered.endsWith(QLatin1Char('#')))
        entered.chop(1);
    // An empty access code admits nobody.
    if (!pPassword_.isEmpty() && entered.compare(pPassword_, Qt::CaseInsensitive) == 0) {
        // Set before speaking: when the speech ends in this state, EndStream gives ten seconds for
        // a menu digit.
        setCallstatus(CallAccepted);
        menuAllowed_ = true;
        SpeechNow(1, QStringLiteral("Accept password"));
        return;
    }
    ++wrongCodes_;
    if (wrongCodes_ < 3)
        SpeechNow(1, QStringLiteral("Incorrect password, please reenter again"));
    else
        Vhangup();
}

void ClsPhoneControl::Disconnected() {
    if (callstatus_ == CallIdle)
        return;
    stepIgnoringErrors([&] { timer_.StopTimer(); });
    // Keeps the end of the current stream from starting another repeat on a dead line.
    repetition_ = static_cast<std::int16_t>(repeatVoiceTime_ + 1);
    if (!isDonePlay())
        stepIgnoringErrors([&] { StopPlay(); });
    if (ownHangup_) {
        logging(QStringLiteral("Disconnected.."));
    } else {
        callstatus_ = CallBusy;
        logging(QStringLiteral("Phone Busy Disconnected"));
    }
    stepIgnoringErrors([&] { releaseAudio(); });
    connected_ = false;
    // Starts the two-second wait before the modem form is rebuilt and calls are possible again.
    setCallstatus(CallReinit);
}

void ClsPhoneControl::CallerID(const QString& number, const QString& name, std::int32_t cidFlags) {
    // The number is shown if flag 8 or 16 is set. For the name a later test overrides an earlier
    // one: flags 12 give name and number, flags 3 give "Out of Area" and "N/A".
    const QString shown = (cidFlags & 8) || (cidFlags & 16) ? number : QStringLiteral("N/A");
    QString who;
    if (cidFlags & 1)
        who = QStringLiteral("Blocked Caller ID");
    if (cidFlags & 2)
        who = QStringLiteral("Out of Area");
    if (cidFlags & 4)
        who = name;
    if (cidFlags & 32)
        who = QStringLiteral("Unknown Caller ID");
    if (cidFlags & 64)
        who = QStringLiteral("UNAVAILABLE Caller ID");
    logging(QStringLiteral("Call from : ") + who + QStringLiteral(" , ") + shown);
}

void ClsPhoneControl::Error(std::int32_t errNumber, const QString& errDescription) {
    errorNumber_ = errNumber;
    logging(QStringLiteral("Error : ") + errDescription);
    // A dial that failed after it was asked for is an ended call, so the next alarm can call. A
    // failed translation (14) still dials the number as it stands.
    const bool dialing = !connected_ && (callstatus_ == CallDialing || callstatus_ == CallVoice ||
                                         callstatus_ == CallPager);
    if (dialing && errNumber >= 11 && errNumber <= 13) {
        stepIgnoringErrors([&] { timer_.StopTimer(); });
        callstatus_ = CallIdle;
    }
}

} // namespace callsviewing
