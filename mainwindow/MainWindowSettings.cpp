#include "mainwindow/MainWindowSettings.h"

#include "engine/CaptureSize.h"
#include "mainwindow/StoredSettings.h"

namespace mainwindow {

// The stored keys of the values read by name, in the key table below.
const QString MainWindowSettings::CountDown = QStringLiteral("start_detect");
const QString MainWindowSettings::LoginName = QStringLiteral("login");
const QString MainWindowSettings::Password = QStringLiteral("psw");
const QString MainWindowSettings::PhoneNumber = QStringLiteral("voicephone1");
const QString MainWindowSettings::AccessCode = QStringLiteral("voicephone2");
const QString MainWindowSettings::VoiceModem = QStringLiteral("voicemodem");
const QString MainWindowSettings::RepeatVoice = QStringLiteral("repeatvoice");
const QString MainWindowSettings::PictureFolder = QStringLiteral("DBpath");
const QString MainWindowSettings::RecordActivities = QStringLiteral("check5");
const QString MainWindowSettings::AudioEnable = QStringLiteral("check3");
const QString MainWindowSettings::ViewerPort = QStringLiteral("RemotePort0");
const QString MainWindowSettings::CaptureSize = QStringLiteral("VideoSize");
const QString MainWindowSettings::DialUp = QStringLiteral("check6");

namespace {
using engine::SettingKey;
using engine::SettingType;

SettingKey key(const QString& name, SettingType type, const QString& fallback, const char* control,
               int maxLength = 0) {
    SettingKey entry = SettingKey::of(name, type, fallback);
    entry.maxLength = maxLength;
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey number(const QString& name, const char* fallback, std::int32_t minimum,
                  std::int32_t maximum, int maxLength, const char* control) {
    SettingKey entry = key(name, SettingType::Number, QLatin1String(fallback), control, maxLength);
    entry.minimum = minimum;
    entry.maximum = maximum;
    return entry;
}

SettingKey sealed(SettingKey entry) {
    entry.sealed = true;
    return entry;
}

std::vector<SettingKey> mainWindowKeys(const InstallationSettings& installation,
                                       const QString& appFolder) {
    SettingKey compressCodec = key("CompressCodec", SettingType::Text, QStringLiteral("0"), "");
    // Nothing chooses it: it is always written as "0".
    compressCodec.loaded = false;
    SettingKey signal = key("Signal", SettingType::ListIndex, QStringLiteral("-1"), "Combo4");
    signal.maximum = 4;
    SettingKey videoSize = key(MainWindowSettings::CaptureSize, SettingType::ListIndex,
                               QStringLiteral("-1"), "Combo3");
    videoSize.maximum = static_cast<std::int32_t>(engine::CaptureSize::sizeListTexts().size()) - 1;
    SettingKey accessCode =
        sealed(number(MainWindowSettings::AccessCode, "", 0, 99999, 5, "Text15"));
    accessCode.fallback = installation.IncomingAccessCode;
    // The order in which the record is written; it is read in the same order.
    return {
        signal,
        key("isp", SettingType::Text, QString(), "Combo1"),
        key(MainWindowSettings::LoginName, SettingType::Text, QString(), "login_name", 45),
        sealed(key(MainWindowSettings::Password, SettingType::Text, QString(), "password", 8)),
        // The server port box keeps to the port range.
        number("redial", "42028", 1, 65535, 5, "Text6"),
        key(MainWindowSettings::PictureFolder, SettingType::Text, appFolder, "Text2"),
        number(MainWindowSettings::CountDown, "2", 2, 1000, 4, "Text3"),
        key("RemoteAllow", SettingType::Check, QStringLiteral("1"), "Check2"),
        number("MaxConnect", "99", 1, 99, 2, "Text7"),
        // The audio link is on the port above, which must be a port too.
        number(MainWindowSettings::ViewerPort, "6000", 1, 65534, 5, "VoipPort0"),
        sealed(
            key("RemotePw0", SettingType::Text, installation.ViewerPassword, "VoipPassword0", 20)),
        compressCodec,
        key("check1", SettingType::Check, QStringLiteral("1"), "Check1"),
        key(MainWindowSettings::AudioEnable, SettingType::Check, QStringLiteral("0"), "Check3"),
        key(MainWindowSettings::RecordActivities, SettingType::Check, QStringLiteral("0"),
            "Check5"),
        key(MainWindowSettings::DialUp, SettingType::Check, QStringLiteral("0"), "Check6"),
        key(MainWindowSettings::VoiceModem, SettingType::ListIndex, QStringLiteral("-1"), "Combo2"),
        number(MainWindowSettings::RepeatVoice, "16", 0, 99, 3, "Text1"),
        key(MainWindowSettings::PhoneNumber, SettingType::Text, QString(), "Text13", 30),
        accessCode,
        videoSize,
    };
}
} // namespace

MainWindowSettings::MainWindowSettings(const InstallationSettings& installation,
                                       const QString& appFolder)
    : engine::SettingsRecord(mainWindowKeys(installation, appFolder), SettingsApp,
                             SettingsSection) {}

} // namespace mainwindow
