#include "common/Conversions.h"
#include "engine/CameraSettings.h"
#include "engine/TraceLog.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/RecordBinding.h"
#include "mainwindow/WeekScheduleRow.h"
#include "mainwindow/frmSet.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/mainwindow/SettingsFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace mainwindow;
using engine::SettingKey;
using engine::SettingType;

namespace {

using mainwindow::testing::installation;
using mainwindow::testing::ProgramFolder;
using mainwindow::testing::QuietHost;

// A valid value of the key that is not its default.
QString otherValue(const SettingKey& key) {
    switch (key.type) {
    case SettingType::Text: {
        const QString value = QStringLiteral("7") + key.key;
        return key.maxLength > 0 ? value.left(key.maxLength) : value;
    }
    case SettingType::Number:
        return QString::number(key.fallback == QString::number(key.minimum) ? key.maximum
                                                                            : key.minimum);
    case SettingType::Check:
        return key.fallback == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    case SettingType::TrueFalse:
        return QStringLiteral("True");
    case SettingType::ListIndex:
        return QStringLiteral("2");
    case SettingType::Slots:
        return QString(QStringLiteral("10")).repeated(engine::DaySlots / 2);
    }
    return {};
}

// What the control that shows a key holds, as the record would store it; nothing for a list that
// is not filled yet.
std::optional<QString> shown(QWidget& form, const SettingKey& key) {
    if (key.control == QLatin1String("Caption"))
        return form.windowTitle();
    QWidget* control = form.findChild<QWidget*>(key.control);
    if (!control) {
        ADD_FAILURE() << "no control " << key.control.toStdString();
        return std::nullopt;
    }
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* slider = qobject_cast<QSlider*>(control))
        return QString::number(slider->value());
    if (auto* row = qobject_cast<WeekScheduleRow*>(control))
        return row->slotsText();
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (key.type != SettingType::ListIndex)
            return list->currentText();
        if (list->count() == 0)
            return std::nullopt;
        return QString::number(list->currentIndex());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const bool on = button->isChecked();
        return key.type == SettingType::TrueFalse ? common::boolWord(on) : common::boolDigit(on);
    }
    ADD_FAILURE() << "no view for " << key.control.toStdString();
    return std::nullopt;
}

// The store file of one run of the program, with lines and a section that are not the program's.
class StoreFile {
public:
    StoreFile() : path_(folder_.filePath(QStringLiteral("settings.ini"))) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Foreign);
    }
    const QString& path() const { return path_; }
    QByteArray text() const {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Values written by an earlier run, as plain lines after the foreign ones.
    void seed(const QList<std::pair<QString, QString>>& values) {
        platform::settings::IniSettingsStore store(path_);
        for (const auto& [key, value] : values)
            store.SaveSetting(SettingsApp, SettingsSection, key, value);
    }

    static constexpr const char* Foreign = "; kept as written\r\n"
                                           "[Other/place]\r\n"
                                           "odd line without a value\r\n"
                                           "Colour = Blue  \r\n";

private:
    QTemporaryDir folder_;
    QString path_;
};

// The lines of a store file but those of sealed values, which are sealed anew at every save.
QList<QByteArray> unsealedLines(const QByteArray& text, const QStringList& sealedNames) {
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        bool sealed = false;
        for (const QString& name : sealedNames)
            sealed = sealed || line.startsWith(name.toUtf8() + '=');
        if (!sealed)
            lines << line;
    }
    return lines;
}

// Every key of a record, set to a value other than its default in one run, comes back in the next
// run's record and in its control, and is written again unchanged; secrets are stored sealed,
// and the lines that are not the program's stay as they were.
template <typename MakeForm, typename RecordOf>
void everyKeySurvivesARestart(MakeForm makeForm, RecordOf recordOf) {
    StoreFile file;
    std::vector<std::pair<QString, QString>> values;
    QStringList sealedNames;
    {
        platform::settings::IniSettingsStore store(file.path());
        auto form = makeForm(store);
        engine::SettingsRecord& record = recordOf(*form);
        for (const SettingKey& key : record.keys()) {
            if (!key.loaded)
                continue;
            const QString value = otherValue(key);
            ASSERT_NE(value, key.fallback) << key.key.toStdString();
            values.push_back({key.key, value});
            if (key.sealed)
                sealedNames << record.storedName(key.key);
            record.setValue(key.key, value);
        }
        recordOf(*form).save(store);
    }
    const QByteArray written = file.text();
    EXPECT_TRUE(written.startsWith(StoreFile::Foreign));
    {
        platform::settings::IniSettingsStore store(file.path());
        auto form = makeForm(store);
        engine::SettingsRecord& record = recordOf(*form);
        for (const auto& [name, value] : values) {
            SCOPED_TRACE(name.toStdString());
            const SettingKey& key = record.keyOf(name);
            EXPECT_TRUE(record.value(name) == value);
            if (const auto inControl = shown(*form, key)) {
                EXPECT_TRUE(*inControl == value) << key.control.toStdString();
            }
            // A secret is never in the file as it is.
            if (key.sealed) {
                EXPECT_FALSE(
                    written.contains(record.storedName(name).toUtf8() + '=' + value.toUtf8()));
            }
        }
        record.save(store);
    }
    EXPECT_EQ(unsealedLines(file.text(), sealedNames), unsealedLines(written, sealedNames));
}

class SettingsRecordsTest : public ::testing::Test {
protected:
    platform::runtime::FakeRuntime runtime;
    platform::ui::ScriptedDialogs dialogs;
    QuietHost host;
};

TEST_F(SettingsRecordsTest, EveryMainWindowKeySurvivesARestart) {
    everyKeySurvivesARestart(
        [&](platform::settings::SettingsStore& store) {
            auto panel =
                std::make_unique<MainSettings>(store, host, installation(), ProgramFolder, dialogs);
            panel->LoadMainSettings();
            panel->LoadRemotePort();
            return panel;
        },
        [](MainSettings& panel) -> engine::SettingsRecord& { return panel.record(); });
}

TEST_F(SettingsRecordsTest, EveryCameraKeySurvivesARestart) {
    everyKeySurvivesARestart(
        [&](platform::settings::SettingsStore& store) {
            auto form = std::make_unique<frmSet>(store, runtime, 0, [] { return RunClosing; });
            form->Form_Load();
            return form;
        },
        [](frmSet& form) -> engine::SettingsRecord& { return form.record(); });
}

// A stored value outside its key's limits, or not of its type, loads as the default and is said
// once in the trace; the value of a secret is not repeated there.
TEST_F(SettingsRecordsTest, ABadStoredValueLoadsTheDefaultAndIsTraced) {
    StoreFile file;
    file.seed({{"start_detect", "5000"},
               {"RemotePort0", "70000"},
               {"check1", "yes"},
               {"voicephone2", "12x"},
               {"VideoSize", "99"},
               {"MaxConnect", "12"}});
    platform::settings::IniSettingsStore store(file.path());
    engine::traceLog().add(QStringLiteral("before"));
    const qsizetype before = engine::traceLog().lines().size();
    MainSettings panel(store, host, installation(), ProgramFolder, dialogs);
    panel.LoadMainSettings();
    const QStringList traced = engine::traceLog().lines().mid(before);

    EXPECT_EQ(panel.Text3->text(), "2");
    EXPECT_EQ(panel.record().viewerPortText(), "6000");
    EXPECT_TRUE(panel.Check1->isChecked());
    EXPECT_TRUE(panel.Text15->text() == "6091");
    EXPECT_EQ(panel.captureSizeChoice(), -1);
    EXPECT_EQ(panel.Text7->text(), "12");
    ASSERT_EQ(traced.size(), 5) << traced.join('\n').toStdString();
    EXPECT_TRUE(traced[0].contains("start_detect") && traced[0].contains("5000"));
    EXPECT_TRUE(traced[3].contains("voicephone2"));
    EXPECT_FALSE(traced[3].contains("12x"));
}

} // namespace

namespace {
SettingKey shownBy(const char* key, SettingType type, const char* control) {
    SettingKey entry = SettingKey::of(QLatin1String(key), type, QStringLiteral("0"));
    entry.control = QLatin1String(control);
    return entry;
}
} // namespace

// A form is bound by the control names of its record's key table: each control shows its key's
// value and writes back to that key, a key bound by hand stays so, and a named control the form
// lacks fails the binding rather than leaving the value unsaved.
TEST(RecordBindingTest, FormControlsAreFoundByTheKeyTablesNames) {
    engine::SettingsRecord record({shownBy("delay", SettingType::Number, "Text2"),
                                   shownBy("sound", SettingType::Check, "Check1"),
                                   shownBy("title", SettingType::Text, "Caption")},
                                  QStringLiteral("App"), QStringLiteral("setting"));
    QWidget form;
    auto* delay = new QLineEdit(&form);
    delay->setObjectName(QStringLiteral("Text2"));
    auto* sound = new QCheckBox(&form);
    sound->setObjectName(QStringLiteral("Check1"));
    QString shownTitle;
    RecordBinding binding(record);
    binding.bind(
        QStringLiteral("title"), [&](const QString& title) { shownTitle = title; },
        [&] { return form.windowTitle(); }, &form, &QWidget::windowTitleChanged);
    binding.bindControls(form);
    EXPECT_EQ(&keyShownBy(record, *delay), &record.keyOf(QStringLiteral("delay")));

    record.setValue(QStringLiteral("delay"), QStringLiteral("7"));
    record.setChecked(QStringLiteral("sound"), true);
    record.setValue(QStringLiteral("title"), QStringLiteral("Porch"));
    binding.show();
    EXPECT_EQ(delay->text(), "7");
    EXPECT_TRUE(sound->isChecked());
    EXPECT_EQ(shownTitle, "Porch");

    delay->setText(QStringLiteral("12"));
    sound->setChecked(false);
    EXPECT_EQ(record.value(QStringLiteral("delay")), "12");
    EXPECT_FALSE(record.checked(QStringLiteral("sound")));

    engine::SettingsRecord lacking({shownBy("delay", SettingType::Number, "Text9")},
                                   QStringLiteral("App"), QStringLiteral("setting"));
    RecordBinding unbound(lacking);
    EXPECT_THROW(unbound.bindControls(form), std::logic_error);
    EXPECT_THROW(keyShownBy(lacking, *delay), std::logic_error);
}
