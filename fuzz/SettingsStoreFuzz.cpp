// Arbitrary bytes as the settings file: the table reads them, keeps them through a write, and
// a value stored in it reads back, also through the store on disk.
//
// Input: byte 0 picks the name of the value written (its low two bits) and whether the value is
// removed instead (bit 2); the rest is the file.
#include "fuzz/FuzzChecks.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/settings/SettingsTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using fuzz::check;
using platform::settings::IniSettingsStore;
using platform::settings::SettingsTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    static const QString names[] = {QStringLiteral("start_detect"), QStringLiteral("Key=With"),
                                    QStringLiteral("[odd]"), QStringLiteral(" spaced \\ ")};
    const QString key = names[data[0] & 3];
    const bool removes = data[0] & 4;
    const QString value = QStringLiteral("v=\\x\n;#[") + QString::number(size);

    // Unchanged, the text is written back as it was read.
    SettingsTable table = SettingsTable::fromText(text);
    const QByteArray unchanged = table.toText();
    check(SettingsTable::fromText(unchanged).toText() == unchanged);
    const auto before = table.value("Pendrix", "setting", "other");

    if (removes)
        table.remove("Pendrix", "setting", key);
    else
        table.setValue("Pendrix", "setting", key, value);
    const SettingsTable reread = SettingsTable::fromText(table.toText());
    const auto after = reread.value("Pendrix", "setting", key);
    check(removes ? !after.has_value() : after == value);
    // Another value of the file is untouched.
    check(reread.value("Pendrix", "setting", "other") == before);

    // The same through the store and its file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    QFile::remove(path);
    if (!fuzz::writeInput(path, text))
        return 0;
    {
        IniSettingsStore store(path);
        if (removes)
            store.DeleteSetting("Pendrix", "setting", key);
        else
            store.SaveSetting("Pendrix", "setting", key, value);
    }
    IniSettingsStore again(path);
    const bool present = again.hasSetting("Pendrix", "setting", key);
    check(removes ? !present : again.GetSetting("Pendrix", "setting", key) == value);
    return 0;
}
