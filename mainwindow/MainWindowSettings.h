#pragma once

#include "engine/SettingsRecord.h"
#include "mainwindow/InstallationSettings.h"

namespace mainwindow {

// The main window's settings record: the program-wide values of the settings panel. The panel
// shows it and writes every change back at once; the main loop, the viewers and the wizard read
// it here.
class MainWindowSettings : public engine::SettingsRecord {
public:
    // The picture folder defaults to the program folder; the secrets' defaults are the
    // installation's.
    MainWindowSettings(const InstallationSettings& installation, const QString& appFolder);

    // The values read or written apart from the panel, named for what they mean.
    static const QString CountDown;
    static const QString LoginName;
    static const QString Password;
    static const QString PhoneNumber;
    static const QString AccessCode;
    static const QString VoiceModem;
    static const QString RepeatVoice;
    static const QString PictureFolder;
    static const QString RecordActivities;
    static const QString AudioEnable;
    static const QString ViewerPort;
    static const QString CaptureSize;
    static const QString DialUp;

    // "Count Down" seconds, as typed.
    QString countDownSeconds() const { return value(CountDown); }
    void setCountDownSeconds(const QString& seconds) { setValue(CountDown, seconds); }
    // The web-service "User ID" and "Password".
    QString loginName() const { return value(LoginName); }
    QString loginPassword() const { return value(Password); }
    // The voice phone's "Phone #" that an alarm calls.
    QString phoneNumber() const { return value(PhoneNumber); }
    void setPhoneNumber(const QString& number) { setValue(PhoneNumber, number); }
    // The access code an incoming caller keys in.
    QString incomingAccessCode() const { return value(AccessCode); }
    // The voice modem's list index, -1 for none.
    std::int32_t voiceModemChoice() const { return number(VoiceModem); }
    void setVoiceModemChoice(std::int32_t index) { setValue(VoiceModem, QString::number(index)); }
    // "Repeat Voice" ... "times", as typed.
    QString repeatVoiceTimes() const { return value(RepeatVoice); }
    QString pictureFolder() const { return value(PictureFolder); }
    bool recordActivities() const { return checked(RecordActivities); }
    // "Audio Enable" for remote viewers.
    bool audioEnabled() const { return checked(AudioEnable); }
    // The remote viewers' "Video Channel"; the audio link is on the port above.
    QString viewerPortText() const { return value(ViewerPort); }
    std::int32_t viewerPort() const { return number(ViewerPort); }
    // The capture-size list index, -1 for none.
    std::int32_t captureSizeChoice() const { return number(CaptureSize); }
    // "Use Dial up network".
    bool dialUpOn() const { return checked(DialUp); }
};

} // namespace mainwindow
