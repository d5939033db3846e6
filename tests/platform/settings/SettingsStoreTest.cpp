#include "common/RuntimeError.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/settings/testing/MemorySettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using platform::settings::IniSettingsStore;
using platform::settings::MemorySettingsStore;
using platform::settings::SettingsStore;

[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString App = QStringLiteral("Pendrix");
const QString Section = QStringLiteral("setting");

// The same behaviour is asked of the file store and of the fake that stands in for it.
class SettingsStoreBehaviour : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam())
            store_ = std::make_unique<IniSettingsStore>(dir_.filePath("Pendrix/settings.ini"));
        else
            store_ = std::make_unique<MemorySettingsStore>();
    }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreBehaviour, NamesMatchWithoutRegardToCase) {
    store_->SaveSetting(App, Section, "comSetting", "COM1");
    EXPECT_EQ(store_->GetSetting("PENDRIX", "Setting", "ComSetting"), "COM1");
    store_->SaveSetting("pendrix", "SETTING", "COMSETTING", "COM2");
    EXPECT_EQ(store_->GetSetting(App, Section, "comsetting"), "COM2");
    // Case folding reaches beyond ASCII.
    store_->SaveSetting(App, Section, QString::fromUtf8("Küche"), "1");
    EXPECT_EQ(store_->GetSetting(App, Section, QString::fromUtf8("KÜCHE")), "1");
}

TEST_P(SettingsStoreBehaviour, FallbackOnlyWhenAbsent) {
    EXPECT_FALSE(store_->hasSetting(App, Section, "start_detect"));
    EXPECT_EQ(store_->GetSetting(App, Section, "start_detect", "-1"), "-1");
    EXPECT_TRUE(store_->GetSetting(App, Section, "start_detect").isEmpty());

    store_->SaveSetting(App, Section, "start_detect", "");
    EXPECT_TRUE(store_->hasSetting(App, Section, "start_detect"));
    EXPECT_EQ(store_->GetSetting(App, Section, "start_detect", "-1"), "");

    // Keys are kept apart by application and section as well.
    EXPECT_EQ(store_->GetSetting("Other", Section, "start_detect", "x"), "x");
    EXPECT_EQ(store_->GetSetting(App, "other", "start_detect", "x"), "x");
}

TEST_P(SettingsStoreBehaviour, DeleteMakesTheKeyAbsent) {
    store_->SaveSetting(App, Section, "psw", "a");
    store_->SaveSetting(App, Section, "isp", "b");
    store_->DeleteSetting(App, Section, "PSW");
    EXPECT_FALSE(store_->hasSetting(App, Section, "psw"));
    EXPECT_EQ(store_->GetSetting(App, Section, "isp"), "b");
    store_->DeleteSetting(App, Section, "never-there");
    store_->DeleteSetting("NoSuchApp", Section, "psw");
    EXPECT_EQ(store_->GetSetting(App, Section, "psw", "gone"), "gone");
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreBehaviour, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

class IniSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath("Pendrix/settings.ini"); }

    QTemporaryDir dir_;
};

TEST_F(IniSettingsStoreTest, AwkwardTextsSurviveANewStoreOnTheSameFile) {
    const QList<QPair<QString, QString>> entries = {
        {"quotes", "say \"hi\""},
        {"equals", "a=b==c"},
        {"lines", "one\r\ntwo\nthree\r"},
        {"backslash", "C:\\Tavix\\n\\"},
        {"unicode", QString::fromUtf8("Kamera Küche — 監視")},
        {"blanks", "  padded  "},
        {"section-like", "[Pendrix/setting]"},
        {"comment-like", "; not a comment"},
        {"control", QString("tab\tnul") + QChar(0) + "end"},
        {"a=b", "key with an equals sign"},
        {"[odd] ;key/", "key with brackets"},
        {"", "empty key"},
    };
    {
        IniSettingsStore store(path());
        for (const auto& [key, value] : entries)
            store.SaveSetting(App, Section, key, value);
        store.SaveSetting("App/With]Slash", "sec[tion", "k", "v");
    }
    IniSettingsStore reopened(path());
    for (const auto& [key, value] : entries) {
        ASSERT_TRUE(reopened.hasSetting(App, Section, key)) << key.toStdString();
        EXPECT_EQ(reopened.GetSetting(App, Section, key), value) << key.toStdString();
    }
    EXPECT_EQ(reopened.GetSetting("app/with]slash", "SEC[TION", "K"), "v");
}

TEST_F(IniSettingsStoreTest, EverySaveIsOnDiskAtOnce) {
    IniSettingsStore first(path());
    first.SaveSetting(App, Section, "RemotePort0", "8000");
    IniSettingsStore second(path());
    EXPECT_EQ(second.GetSetting(App, Section, "remoteport0"), "8000");

    // Neither store loses what the other wrote.
    second.SaveSetting(App, Section, "check5", "1");
    first.SaveSetting(App, Section, "isp", "x");
    IniSettingsStore third(path());
    EXPECT_EQ(third.GetSetting(App, Section, "RemotePort0"), "8000");
    EXPECT_EQ(third.GetSetting(App, Section, "check5"), "1");
    EXPECT_EQ(third.GetSetting(App, Section, "isp"), "x");
    EXPECT_EQ(first.GetSetting(App, Section, "check5"), "1");

    first.DeleteSetting(App, Section, "isp");
    EXPECT_FALSE(IniSettingsStore(path()).hasSetting(App, Section, "isp"));
}

TEST_F(IniSettingsStoreTest, NameSpellingOfTheFirstSaveIsKept) {
    IniSettingsStore store(path());
    store.SaveSetting(App, Section, "comSetting", "1");
    store.SaveSetting(App, Section, "COMSETTING", "2");
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("comSetting=2")) << text.toStdString();
    EXPECT_FALSE(text.contains("COMSETTING"));
}

TEST_F(IniSettingsStoreTest, MissingFileReadsEmptyAndUnwritableFileThrows) {
    IniSettingsStore missing(dir_.filePath("none/settings.ini"));
    EXPECT_EQ(missing.GetSetting(App, Section, "x", "fb"), "fb");

    // A folder standing where the file should be cannot be replaced by a save.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("blocked/settings.ini"));
    IniSettingsStore blocked(dir_.filePath("blocked/settings.ini"));
    EXPECT_THROW(blocked.SaveSetting(App, Section, "x", "1"), common::RuntimeError);
}

} // namespace
