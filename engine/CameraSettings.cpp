#include "engine/CameraSettings.h"

namespace engine {

// The stored keys of the values read by name, in the key table below.
const QString CameraSettings::ReAlarm = QStringLiteral("alarm_again");
const QString CameraSettings::PhoneCall = QStringLiteral("check2");
const QString CameraSettings::CameraName = QStringLiteral("VideoSource");
const QString CameraSettings::PagerCall = QStringLiteral("VoicePager");

namespace {
const QString AlarmDelay = QStringLiteral("DelayAlarm");
const QString PagerPause = QStringLiteral("PagerPause");
const QString PagerCode = QStringLiteral("PagerCode");
const QString AlarmSoundFile = QStringLiteral("alarm_file");
const QString VoiceMessage = QStringLiteral("voicefile");
const QString AlarmSound = QStringLiteral("check1");
const QString RecordImage = QStringLiteral("check4");
const QString WebServiceAlert = QStringLiteral("check6");
const QString X10Appliance = QStringLiteral("check16");
const QString MotionDuration = QStringLiteral("dur");
const QString PictureQuality = QStringLiteral("JpgQuality");
const QString RecordVideo = QStringLiteral("videosec");
const QString Sensitivity = QStringLiteral("slider");
const QString CompareWithFirst = QStringLiteral("check10");
const QString VideoMotionDetect = QStringLiteral("check12");
const QString DisplayTimeDate = QStringLiteral("check13");

const QString WholeDay = QString(DaySlots, u'1');

SettingKey text(const QString& key, const char* control, const QString& fallback = QString(),
                int maxLength = 0) {
    SettingKey entry = SettingKey::of(key, SettingType::Text, fallback);
    entry.maxLength = maxLength;
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey number(const QString& key, const char* control, const char* fallback,
                  std::int32_t minimum, std::int32_t maximum, int maxLength,
                  const char* boxFallback = "") {
    SettingKey entry = SettingKey::of(key, SettingType::Number, QLatin1String(fallback));
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.maxLength = maxLength;
    entry.boxFallback = QLatin1String(boxFallback);
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey check(const QString& key, const char* control, const char* fallback) {
    SettingKey entry = SettingKey::of(key, SettingType::Check, QLatin1String(fallback));
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey port(const QString& key, const char* control, const char* fallback) {
    return number(key, control, fallback, 1, 65535, 5);
}

SettingKey schedule(const QString& key, const char* control) {
    SettingKey entry = SettingKey::of(key, SettingType::Slots, WholeDay);
    entry.control = QLatin1String(control);
    return entry;
}

std::vector<SettingKey> cameraKeys(std::int16_t camIndex) {
    const QString cameraNumber = QString::number(camIndex + 1);
    SettingKey voicePager =
        SettingKey::of(CameraSettings::PagerCall, SettingType::TrueFalse, QStringLiteral("False"));
    voicePager.control = QStringLiteral("Option2");
    SettingKey ftpPassword = text("fpassword", "Text11");
    ftpPassword.sealed = true;
    // The order in which the record is read and written.
    return {
        text(CameraSettings::CameraName, "Caption", QStringLiteral("Camera ") + cameraNumber),
        text("txtFromEmailAddress", "txtFromEmailAddress"),
        text("txtToEmailAddress", "txtToEmailAddress"),
        text("txtEmailServer", "txtEmailServer", QStringLiteral("smtp.")),
        text("txtEmailBodyOfMessage", "txtEmailBodyOfMessage",
             QStringLiteral("Invader detected on Camera ") + cameraNumber),
        port("smtp_port", "Text16", "25"),
        text("shellexec", "Text18"),
        number(CameraSettings::ReAlarm, "Text5", "10", 1, 9999, 4),
        text(AlarmSoundFile, "Text7", QStringLiteral("alarm.wav"), 600),
        number(MotionDuration, "Text8", "300", 0, 6000, 4, "100"),
        number(PictureQuality, "Text3", "81", 10, 99, 2, "80"),
        number(RecordVideo, "Text1", "0", 0, 99999, 9),
        number("MonLen", "Text13", "360", 1, 34560, 5),
        number("MonDelete", "Text15", "7", 1, 24, 2),
        number("MonUlInterval", "Text23", "60", 1, 999, 3),
        voicePager,
        text(PagerCode, "Text6", QStringLiteral("243881"), 10),
        number(PagerPause, "Text4", "8", 1, 99, 2),
        text("ftpsite", "Text9"),
        text("fname", "Text10"),
        ftpPassword,
        text("fdir", "Text12", QStringLiteral("/image.jpg")),
        port("ftp_port", "Text17", "21"),
        check("PassiveFtp", "ChkPassive", "0"),
        number(Sensitivity, "Slider1", "4", 0, 9, 0),
        check(AlarmSound, "Check1", "1"),
        check(CameraSettings::PhoneCall, "Check2", "0"),
        check("check3", "Check3", "0"),
        check(RecordImage, "Check4", "1"),
        check("check5", "Check5", "1"),
        check(WebServiceAlert, "Check6", "0"),
        check("check7", "Check7", "0"),
        check("check8", "Check8", "0"),
        check("check9", "Check9", "0"),
        check(CompareWithFirst, "Check10", "0"),
        check("check11", "Check11", "0"),
        check(VideoMotionDetect, "Check12", "1"),
        check("check15", "Check15", "0"),
        check(X10Appliance, "Check16", "0"),
        text(VoiceMessage, "Text14", QStringLiteral("Motion Detect from camera"), 200),
        check(DisplayTimeDate, "Check13", "1"),
        number(AlarmDelay, "Text2", "0", 0, 9999, 4),
        schedule(CameraSettings::ScheduleKeys[0], "PictWeek0"),
        schedule(CameraSettings::ScheduleKeys[1], "PictWeek1"),
        schedule(CameraSettings::ScheduleKeys[2], "PictWeek2"),
    };
}
} // namespace

const std::array<QString, 3> CameraSettings::ScheduleKeys = {QStringLiteral("ScheduleWeekDay"),
                                                             QStringLiteral("ScheduleSaturday"),
                                                             QStringLiteral("ScheduleSunday")};

CameraSettings::CameraSettings(std::int16_t camIndex, QString app, QString section)
    : SettingsRecord(cameraKeys(camIndex), std::move(app), std::move(section),
                     QString::number(camIndex)),
      camIndex_(camIndex) {
    refreshAlarmSettings();
    setChangeListener([this](const QString&) { refreshAlarmSettings(); });
}

void CameraSettings::refreshAlarmSettings() {
    alarm_.alarmDelaySeconds = value(AlarmDelay);
    alarm_.pagerPauseSeconds = value(PagerPause);
    alarm_.reAlarmSeconds = value(ReAlarm);
    alarm_.pagerCode = value(PagerCode);
    alarm_.alarmSoundFile = value(AlarmSoundFile);
    alarm_.voiceMessage = value(VoiceMessage);
    alarm_.alarmSoundOn = checked(AlarmSound);
    alarm_.phoneCallOn = checked(PhoneCall);
    alarm_.recordImageOn = checked(RecordImage);
    alarm_.webServiceAlertOn = checked(WebServiceAlert);
    alarm_.x10ApplianceOn = checked(X10Appliance);
    alarm_.voiceCall = !checked(PagerCall);
}

std::int32_t CameraSettings::boxNumber(const QString& key) const {
    const SettingKey& entry = keyOf(key);
    if (accepted(entry, value(key)))
        return number(key);
    return entry.leaveFallback().toInt();
}

DetectionSettings CameraSettings::detectionSettings() const {
    DetectionSettings values;
    values.iDuration = static_cast<std::int16_t>(boxNumber(MotionDuration));
    values.iPicQuality = static_cast<std::int16_t>(boxNumber(PictureQuality));
    values.RecordLen = boxNumber(RecordVideo);
    values.SliderValue = static_cast<std::int16_t>(boxNumber(Sensitivity));
    values.MaxColorDiff = static_cast<std::int16_t>(std::int32_t{values.SliderValue} * 13);
    values.lbcompareFirst = checked(CompareWithFirst);
    values.lbVideoDetect = checked(VideoMotionDetect);
    values.lbDtimedate = checked(DisplayTimeDate);
    return values;
}

bool CameraSettings::scheduleSlotActive(int row, int slot) const {
    if (row < 0 || row >= static_cast<int>(ScheduleKeys.size()) || slot < 0 || slot >= DaySlots)
        return false;
    const QString rowSlots = value(ScheduleKeys[static_cast<std::size_t>(row)]);
    return slot < rowSlots.size() && rowSlots.at(slot) == u'1';
}

} // namespace engine
