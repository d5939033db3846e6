#include "engine/CameraSettings.h"

namespace engine {

namespace {
const QString WholeDay = QString(DaySlots, u'1');

SettingKey text(const char* key, const char* control, const QString& fallback = QString(),
                int maxLength = 0) {
    SettingKey entry = SettingKey::of(QLatin1String(key), SettingType::Text, fallback);
    entry.maxLength = maxLength;
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey number(const char* key, const char* control, const char* fallback, std::int32_t minimum,
                  std::int32_t maximum, int maxLength, const char* boxFallback = "") {
    SettingKey entry =
        SettingKey::of(QLatin1String(key), SettingType::Number, QLatin1String(fallback));
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.maxLength = maxLength;
    entry.boxFallback = QLatin1String(boxFallback);
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey check(const char* key, const char* control, const char* fallback) {
    SettingKey entry =
        SettingKey::of(QLatin1String(key), SettingType::Check, QLatin1String(fallback));
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey port(const char* key, const char* control, const char* fallback) {
    return number(key, control, fallback, 1, 65535, 5);
}

SettingKey schedule(const QString& key, const char* control) {
    SettingKey entry = SettingKey::of(key, SettingType::Slots, WholeDay);
    entry.control = QLatin1String(control);
    return entry;
}

std::vector<SettingKey> cameraKeys(std::int16_t camIndex) {
    const QString cameraNumber = QString::number(camIndex + 1);
    SettingKey voicePager = SettingKey::of(QStringLiteral("VoicePager"), SettingType::TrueFalse,
                                           QStringLiteral("False"));
    voicePager.control = QStringLiteral("Option2");
    SettingKey ftpPassword = text("fpassword", "Text11");
    ftpPassword.sealed = true;
    // The order in which the record is read and written.
    return {
        text("VideoSource", "Caption", QStringLiteral("Camera ") + cameraNumber),
        text("txtFromEmailAddress", "txtFromEmailAddress"),
        text("txtToEmailAddress", "txtToEmailAddress"),
        text("txtEmailServer", "txtEmailServer", QStringLiteral("smtp.")),
        text("txtEmailBodyOfMessage", "txtEmailBodyOfMessage",
             QStringLiteral("Invader detected on Camera ") + cameraNumber),
        port("smtp_port", "Text16", "25"),
        text("shellexec", "Text18"),
        number("alarm_again", "Text5", "10", 1, 9999, 4),
        text("alarm_file", "Text7", QStringLiteral("alarm.wav"), 600),
        number("dur", "Text8", "300", 0, 6000, 4, "100"),
        number("JpgQuality", "Text3", "81", 10, 99, 2, "80"),
        number("videosec", "Text1", "0", 0, 99999, 9),
        number("MonLen", "Text13", "360", 1, 34560, 5),
        number("MonDelete", "Text15", "7", 1, 24, 2),
        number("MonUlInterval", "Text23", "60", 1, 999, 3),
        voicePager,
        text("PagerCode", "Text6", QStringLiteral("243881"), 10),
        number("PagerPause", "Text4", "8", 1, 99, 2),
        text("ftpsite", "Text9"),
        text("fname", "Text10"),
        ftpPassword,
        text("fdir", "Text12", QStringLiteral("/image.jpg")),
        port("ftp_port", "Text17", "21"),
        check("PassiveFtp", "ChkPassive", "0"),
        number("slider", "Slider1", "4", 0, 9, 0),
        check("check1", "Check1", "1"),
        check("check2", "Check2", "0"),
        check("check3", "Check3", "0"),
        check("check4", "Check4", "1"),
        check("check5", "Check5", "1"),
        check("check6", "Check6", "0"),
        check("check7", "Check7", "0"),
        check("check8", "Check8", "0"),
        check("check9", "Check9", "0"),
        check("check10", "Check10", "0"),
        check("check11", "Check11", "0"),
        check("check12", "Check12", "1"),
        check("check15", "Check15", "0"),
        check("check16", "Check16", "0"),
        text("voicefile", "Text14", QStringLiteral("Motion Detect from camera"), 200),
        check("check13", "Check13", "1"),
        number("DelayAlarm", "Text2", "0", 0, 9999, 4),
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
    alarm_.Text2 = value(QStringLiteral("DelayAlarm"));
    alarm_.Text4 = value(QStringLiteral("PagerPause"));
    alarm_.Text5 = value(QStringLiteral("alarm_again"));
    alarm_.Text6 = value(QStringLiteral("PagerCode"));
    alarm_.Text7 = value(QStringLiteral("alarm_file"));
    alarm_.Text14 = value(QStringLiteral("voicefile"));
    alarm_.Check1 = checked(QStringLiteral("check1"));
    alarm_.Check2 = checked(QStringLiteral("check2"));
    alarm_.Check4 = checked(QStringLiteral("check4"));
    alarm_.Check6 = checked(QStringLiteral("check6"));
    alarm_.Check16 = checked(QStringLiteral("check16"));
    alarm_.Option1 = !checked(QStringLiteral("VoicePager"));
}

std::int32_t CameraSettings::boxNumber(const QString& key) const {
    const SettingKey& entry = keyOf(key);
    if (accepted(entry, value(key)))
        return number(key);
    return entry.leaveFallback().toInt();
}

DetectionSettings CameraSettings::detectionSettings() const {
    DetectionSettings values;
    values.iDuration = static_cast<std::int16_t>(boxNumber(QStringLiteral("dur")));
    values.iPicQuality = static_cast<std::int16_t>(boxNumber(QStringLiteral("JpgQuality")));
    values.RecordLen = boxNumber(QStringLiteral("videosec"));
    values.SliderValue = static_cast<std::int16_t>(boxNumber(QStringLiteral("slider")));
    values.MaxColorDiff = static_cast<std::int16_t>(std::int32_t{values.SliderValue} * 13);
    values.lbcompareFirst = checked(QStringLiteral("check10"));
    values.lbVideoDetect = checked(QStringLiteral("check12"));
    values.lbDtimedate = checked(QStringLiteral("check13"));
    return values;
}

bool CameraSettings::scheduleSlotActive(int row, int slot) const {
    if (row < 0 || row >= static_cast<int>(ScheduleKeys.size()) || slot < 0 || slot >= DaySlots)
        return false;
    const QString rowSlots = value(ScheduleKeys[static_cast<std::size_t>(row)]);
    return slot < rowSlots.size() && rowSlots.at(slot) == u'1';
}

} // namespace engine
