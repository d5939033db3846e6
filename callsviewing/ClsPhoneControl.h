#pragma once

#include "callsviewing/CallEvents.h"
#include "callsviewing/VoiceModemHost.h"
#include "callsviewing/frmTimer.h"
#include "platform/audio/PcmSink.h"
#include "platform/audio/Speech.h"
#include "platform/runtime/Runtime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace callsviewing {

struct PhoneControlServices {
    platform::runtime::Runtime& runtime;
    // A fresh, not yet loaded voice-modem host form.
    std::function<std::unique_ptr<VoiceModemHost>()> newModemForm;
    std::function<std::unique_ptr<platform::audio::Speech>()> newSpeech;
    // The sound output of a call's wave-out device (-1: the computer's own output); null when it
    // cannot be opened.
    std::function<std::unique_ptr<platform::audio::PcmSink>(std::int32_t waveOutID)> openWaveOut;
};

// True when every character can be dialled: digits, "*", "#", ",", "+", space, "-", parentheses.
bool isDialable(const QString& text);

// ClsPhoneControl: the program's call controller ObjVoice. It places the alarm's voice or pager
// call, answers incoming calls with an access-code prompt and hands menu digits to the main
// window; one state machine on Callstatus driven by the modem form's events, the end of each
// spoken text and the one-second timer.
class ClsPhoneControl : public CallController, private VoiceModemEvents {
public:
    // Seconds a closing call waits for its disconnect before the modem is rebuilt anyway.
    static constexpr std::int16_t ClosingGuardSeconds = 10;

    explicit ClsPhoneControl(PhoneControlServices services);
    ~ClsPhoneControl() override;
    ClsPhoneControl(const ClsPhoneControl&) = delete;
    ClsPhoneControl& operator=(const ClsPhoneControl&) = delete;

    void setEvents(CallEvents* events) override { events_ = events; }

    void setRepeatVoiceTime(std::int16_t times) override { repeatVoiceTime_ = times; }
    void setPauseTime(std::int16_t seconds) override { pauseTime_ = seconds; }
    void setPagerCode(const QString& code) override { pagerCode_ = code; }
    void setPhoneNum(const QString& number) override { phoneNum_ = number; }
    void setVoiceMessage(const QString& text) override { voiceMessage_ = text; }
    void setPPassword(const QString& password) override { pPassword_ = password; }

    std::int32_t Callstatus() const override { return callstatus_; }
    // 11 also starts the 2-second wait before the modem is rebuilt; 9 starts the closing guard.
    void setCallstatus(std::int32_t value) override;
    bool isDonePlay() const { return !speaking_; }

    std::int16_t GetNumberOfModems();
    QString GetModemName(std::int32_t modemID);
    void ShowModemDialog(std::int32_t ownerWindow) override;
    // "Voice Modem" or "Modem Not Voice Capable"; throws common::RuntimeError when the control
    // cannot be created.
    QString InitModem(std::int32_t modemID, bool autoAnswer) override;
    void UnloadAllObject() override;

    void SpeechNow(std::int16_t count, const QString& text) override;
    void StopPlay();
    void Vhangup();
    bool Make_callnow(bool voiceMessage) override;
    void ObjTimerEnd();
    void Checkpw(const QString& inString);

private:
    // The modem form's events.
    void CallerID(const QString& number, const QString& name, std::int32_t cidFlags) override;
    void PhoneConnected(std::int32_t wavePlayID, std::int32_t waveRecordID) override;
    void DigitReceived(const QString& digit) override;
    void Disconnected() override;
    void Error(std::int32_t errNumber, const QString& errDescription) override;
    void IncomingCall(std::int32_t ringNumber) override;

    void EndStream(int stream);
    void startTimeOut(std::int16_t seconds);
    void releaseAudio();
    void rebuildModemForm();
    platform::audio::Speech& speech();
    VoiceModemHost& phone();
    void logging(const QString& text);
    void showMess(const QString& text);

    PhoneControlServices services_;
    CallEvents* events_ = nullptr;
    std::unique_ptr<VoiceModemHost> phone_;
    frmTimer timer_;
    std::unique_ptr<platform::audio::Speech> speech_;
    std::unique_ptr<platform::audio::PcmSink> audio_;

    std::int16_t repeatVoiceTime_ = 0;
    std::int16_t pauseTime_ = 0;
    QString pagerCode_;
    QString phoneNum_;
    QString voiceMessage_;
    QString pPassword_;

    std::int32_t callstatus_ = CallIdle;
    std::int32_t modemIndex_ = 0;
    bool answerFlag_ = false;
    bool modemChosen_ = false;
    bool speaking_ = false;
    // The stream of the text spoken last.
    int lastStream_ = 0;
    bool ownHangup_ = false;
    bool connected_ = false;
    std::int32_t errorNumber_ = 0;
    std::int32_t playDevice_ = -1;
    std::int16_t repetition_ = 0;
    std::int16_t wrongCodes_ = 0;
    QString collectedCode_;
    bool menuAllowed_ = false;
};

} // namespace callsviewing
