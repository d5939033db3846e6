#include "mainwindow/MainWindowSettings.h"

#include "engine/CaptureSize.h"
#include "mainwindow/StoredSettings.h"

namespace mainwindow {

namespace {
using engine::SettingKey;
using engine::SettingType;

SettingKey key(const char* name, SettingType type, const QString& fallback, const char* control,
               int maxLength = 0) {
    SettingKey entry = SettingKey::of(QLatin1String(name), type, fallback);
    entry.maxLength = maxLength;
    entry.control = QLatin1String(control);
    return entry;
}

SettingKey number(const char* name, const char* fallback, std::int32_t minimum,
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
    SettingKey videoSize = key("VideoSize", SettingType::ListIndex, QStringLiteral("-1"), "Combo3");
    videoSize.maximum = static_cast<std::int32_t>(engine::CaptureSize::sizeListTexts().size()) - 1;
    SettingKey accessCode = sealed(number("voicephone2", "", 0, 99999, 5, "Text15"));
    accessCode.fallback = installation.IncomingAccessCode;
    // The order in which the record is written; it is read in the same order.
    return {
        signal,
        key("isp", SettingType::Text, QString(), "Combo1"),
        key("login", SettingType::Text, QString(), "login_name", 45),
        sealed(key("psw", SettingType::Text, QString(), "password", 8)),
        // The server port box keeps to the port range.
        number("redial", "42028", 1, 65535, 5, "Text6"),
        key("DBpath", SettingType::Text, appFolder, "Text2"),
        number("start_detect", "2", 2, 1000, 4, "Text3"),
        key("RemoteAllow", SettingType::Check, QStringLiteral("1"), "Check2"),
        number("MaxConnect", "99", 1, 99, 2, "Text7"),
        // The audio link is on the port above, which must be a port too.
        number("RemotePort0", "6000", 1, 65534, 5, "VoipPort0"),
        sealed(
            key("RemotePw0", SettingType::Text, installation.ViewerPassword, "VoipPassword0", 20)),
        compressCodec,
        key("check1", SettingType::Check, QStringLiteral("1"), "Check1"),
        key("check3", SettingType::Check, QStringLiteral("0"), "Check3"),
        key("check5", SettingType::Check, QStringLiteral("0"), "Check5"),
        key("check6", SettingType::Check, QStringLiteral("0"), "Check6"),
        key("voicemodem", SettingType::ListIndex, QStringLiteral("-1"), "Combo2"),
        number("repeatvoice", "16", 0, 99, 3, "Text1"),
        key("voicephone1", SettingType::Text, QString(), "Text13", 30),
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
