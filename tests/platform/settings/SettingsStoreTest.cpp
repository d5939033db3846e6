/*
 * Checks how settings are looked up, written and kept. A first group runs the same tests on the
 * file store and the memory store, so the two cannot drift apart in names, fallbacks and deletion.
 * The rest concerns the file store: it works on real files in a temporary folder, compares them
 * byte for byte, and opens further stores on the same path to see what is on disk. Folders, link
 * loops and blocked paths bring about failures, while a listener counts how often each kind of
 * problem is told. Changes that could not be written stay in the store's memory and go out with a
 * later save.
 */
#include "common/RuntimeError.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/settings/testing/MemorySettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using platform::settings::IniSettingsStore;
using platform::settings::MemorySettingsStore;
using platform::settings::SaveBatch;
using platform::settings::SettingsStore;
using platform::settings::StoreProblem;
using Kind = platform::settings::StoreProblem::Kind;

// Lets the test library print a QString as quoted text when a comparison fails. It has to stand in
// the global namespace, where QString is declared, since lookup by argument type does not reach
// into the unnamed namespace below.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Together these two names form the file's section header, [Pendrix/setting].
const QString App = QStringLiteral("Pendrix");
const QString Section = QStringLiteral("setting");

// The same behaviour is asked of the file store and of the fake that stands in for it.
class SettingsStoreBehaviour : public ::testing::TestWithParam<bool> {
protected:
    // The parameter chooses the store: true for the file store, false for the memory store. Tests
    // use only the common interface and so cannot tell which one they have.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam())
            store_ = std::make_unique<IniSettingsStore>(dir_.filePath("Pendrix/settings.ini"));
        else
            store_ = std::make_unique<MemorySettingsStore>();
    }

    // Declared before the store so that it is destroyed after it; the folder still exists while
    // the store goes away.
    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreBehaviour, NamesMatchWithoutRegardToCase) {
    store_->SaveSetting(App, Section, "comSetting", "COM1");
    EXPECT_EQ(store_->GetSetting("PENDRIX", "Setting", "ComSetting"), "COM1");
    // A save in another spelling must change the existing key. If it added a second one, the next
    // read could still find "COM1".
    store_->SaveSetting("pendrix", "SETTING", "COMSETTING", "COM2");
    EXPECT_EQ(store_->GetSetting(App, Section, "comsetting"), "COM2");
    // Case folding reaches beyond ASCII.
    store_->SaveSetting(App, Section, QString::fromUtf8("Küche"), "1");
    EXPECT_EQ(store_->GetSetting(App, Section, QString::fromUtf8("KÜCHE")), "1");
}

TEST_P(SettingsStoreBehaviour, FallbackOnlyWhenAbsent) {
    EXPECT_FALSE(store_->hasSetting(App, Section, "start_detect"));
    EXPECT_EQ(store_->GetSetting(App, Section, "start_detect", "-1"), "-1");
    // Without a fallback an absent key reads as empty text, just as a key saved empty does. Only
    // hasSetting tells the two apart.
    EXPECT_TRUE(store_->GetSetting(App, Section, "start_detect").isEmpty());

    store_->SaveSetting(App, Section, "start_detect", "");
    EXPECT_TRUE(store_->hasSetting(App, Section, "start_detect"));
    // The key is present though empty, so "-1" is not used.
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
    // Deleting something absent, be it the key or the whole application, is no error and leaves
    // the rest alone.
    store_->DeleteSetting(App, Section, "never-there");
    store_->DeleteSetting("NoSuchApp", Section, "psw");
    EXPECT_EQ(store_->GetSetting(App, Section, "psw", "gone"), "gone");
}

// The generator turns the parameter into a readable ending, so a failure shows as .../File or
// .../Memory instead of an index.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreBehaviour, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

class IniSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The tests that write the file themselves, before any store has saved, need its folder to
        // exist.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("Pendrix"));
    }
    QString path() const { return dir_.filePath("Pendrix/settings.ini"); }
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed ASSERT leaves only this helper and not the calling test, which then goes on with
    // whatever file is there.
    void writeFile(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Tells whether the file was replaced: a save that puts a new file in place of the old one
    // changes the inode number. A missing file gives 0.
    std::uint64_t inode() const {
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : 0;
    }
    // Counts the problems a store passes to its listener, by kind.
    void listen(SettingsStore& store) {
        // The listener holds a pointer to the fixture, so the store must not outlive it. Stores
        // local to a test body meet this.
        store.setProblemListener([this](const StoreProblem& problem) { ++heard_[problem.kind]; });
    }

    QTemporaryDir dir_;
    // Reading a kind that was never heard creates its entry with 0, so tests can expect 0 without
    // a lookup first.
    std::map<Kind, int> heard_;
};

TEST_F(IniSettingsStoreTest, LinesTheStoreDoesNotUseAreKeptByteForByte) {
    // Mixes what a rewrite could easily lose: comments, blank lines, one CRLF ending among LF
    // endings, a line that is no setting, and bytes that are not valid UTF-8. A store that decoded
    // the whole file and encoded it again would alter the last line.
    const QByteArray original = "; written by hand\n"
                                "[general]\n"
                                "theme=dark\n"
                                "\n"
                                "[Pendrix/setting]\n"
                                "; the count-down\n"
                                "start_detect=5\r\n"
                                "a line without an equals sign\n"
                                "login=me\n"
                                "\n"
                                "[Other/setting]\n"
                                "name=caf\xe9 \xff\n";
    writeFile(original);
    IniSettingsStore store(path());
    // The value is "5" without the carriage return, which belongs to the line ending.
    EXPECT_EQ(store.GetSetting(App, Section, "START_DETECT"), "5");
    store.SaveSetting(App, Section, "login", "you");
    // A new key goes after the last setting of its section and before the blank line that sets off
    // the next one. An application not yet in the file gets a section at the end, after a blank
    // line.
    store.SaveSetting(App, Section, "check5", "1");
    store.SaveSetting("Another", Section, "x", "y");
    EXPECT_EQ(fileBytes(), QByteArray("; written by hand\n"
                                      "[general]\n"
                                      "theme=dark\n"
                                      "\n"
                                      "[Pendrix/setting]\n"
                                      "; the count-down\n"
                                      "start_detect=5\r\n"
                                      "a line without an equals sign\n"
                                      "login=you\n"
                                      "check5=1\n"
                                      "\n"
                                      "[Other/setting]\n"
                                      "name=caf\xe9 \xff\n"
                                      "\n"
                                      "[Another/setting]\n"
                                      "x=y\n"));

    // Taking the keys out again leaves the file as it was.
    store.DeleteSetting(App, Section, "check5");
    store.SaveSetting(App, Section, "login", "me");
    store.DeleteSetting("another", Section, "X");
    // Removing the last key of [Another/setting] takes the header with it, but the blank line put
    // before that header stays. That is the one extra line break.
    EXPECT_EQ(fileBytes(), original + "\n");
}

TEST_F(IniSettingsStoreTest, RepeatedKeysAndSectionsReadTheLastAndSaveIntoIt) {
    // Slider0 appears three times, the last under a header that differs only in case and so names
    // the same section. The read gives 3, the save changes that line alone, and a new key joins
    // the last of the two headers.
    writeFile("[Pendrix/setting]\nslider0=1\nslider0=2\n[pendrix/SETTING]\nSlider0=3\n");
    IniSettingsStore store(path());
    EXPECT_EQ(store.GetSetting(App, Section, "slider0"), "3");
    store.SaveSetting(App, Section, "slider0", "4");
    store.SaveSetting(App, Section, "new", "5");
    EXPECT_EQ(fileBytes(),
              "[Pendrix/setting]\nslider0=1\nslider0=2\n[pendrix/SETTING]\nSlider0=4\nnew=5\n");
}

// As root, permission bits do not stop a read: these entries are there but cannot be read.
struct UnreadableEntry {
    const char* name;
    // Puts the unreadable entry at the given path, where nothing may exist yet, and returns
    // whether that worked.
    bool (*make)(const QString& path);
};
const UnreadableEntry UnreadableEntries[] = {
    {"folder", [](const QString& path) { return QDir().mkpath(path + "/inside"); }},
    {"link-loop",
     [](const QString& path) {
         // The link points to itself: lstat finds it, but opening it fails.
         return ::symlink(QFile::encodeName(path).constData(),
                          QFile::encodeName(path).constData()) == 0;
     }},
};

// Uses lstat so that a link counts as a link. Had a save put a regular file in its place, the type
// would differ.
bool sameEntryType(const QString& path, mode_t type) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.st_mode & S_IFMT) == type;
}

TEST_F(IniSettingsStoreTest, FileThatCannotBeReadIsReportedOnceAndNeverSavedOver) {
    for (const auto& entry : UnreadableEntries) {
        SCOPED_TRACE(entry.name);
        const QString file = dir_.filePath(QString("%1/settings.ini").arg(entry.name));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(entry.name));
        ASSERT_TRUE(entry.make(file));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);

        IniSettingsStore store(file);
        // The store has already tried to read the file when it is constructed, so the problem is
        // known before the first call.
        ASSERT_TRUE(store.hasProblem(Kind::Unreadable));
        // Both rounds share the fixture's counters, so the counts of the folder round must not
        // reach the link round.
        heard_.clear();
        listen(store);
        EXPECT_EQ(store.GetSetting(App, Section, "start_detect", "-1"), "-1");
        EXPECT_THROW(store.SaveSetting(App, Section, "start_detect", "2"), common::RuntimeError);
        {
            // Inside a batch the save only changes memory and does not throw; the error comes at
            // commit. The batch then ends normally, so its destructor must not throw a second
            // time.
            SaveBatch batch(store);
            store.SaveSetting(App, Section, "check5", "1");
            EXPECT_THROW(batch.commit(), common::RuntimeError);
        }
        // The problem is older than the listener and comes up again in the calls above, yet it is
        // told once. The refused saves count under this kind and not as SaveFailed.
        EXPECT_EQ(heard_[Kind::Unreadable], 1);
        EXPECT_EQ(heard_[Kind::SaveFailed], 0);
        EXPECT_TRUE(sameEntryType(file, before.st_mode & S_IFMT));
    }
}

TEST_F(IniSettingsStoreTest, StoreKeepsWhatItReadWhileTheFileCannotBeReadAndSavesItLater) {
    IniSettingsStore store(path());
    store.SaveSetting(App, Section, "start_detect", "7");
    listen(store);
    const QString aside = dir_.filePath("aside.ini");
    ASSERT_TRUE(QFile::rename(path(), aside));
    // A folder now stands at the file's path, so the file is unreadable rather than missing. A
    // missing file would simply read as empty.
    ASSERT_TRUE(QDir().mkpath(path()));

    EXPECT_EQ(store.GetSetting(App, Section, "start_detect"), "7");
    EXPECT_THROW(store.SaveSetting(App, Section, "check5", "1"), common::RuntimeError);
    // The save threw, but its value is kept in memory and can be read from this store.
    EXPECT_EQ(store.GetSetting(App, Section, "check5"), "1");
    EXPECT_EQ(heard_[Kind::Unreadable], 1);
    EXPECT_TRUE(QFileInfo(path()).isDir());

    // The file is back: the change kept in memory goes with the next save, with the file's own.
    ASSERT_TRUE(QDir(path()).removeRecursively());
    ASSERT_TRUE(QFile::rename(aside, path()));
    IniSettingsStore(path()).SaveSetting(App, Section, "login", "me");
    // This save reads the file again and merges: "login" comes from the other store, "check5" from
    // the refused save and "isp" from this call. Writing out only its own memory would lose
    // "login".
    store.SaveSetting(App, Section, "isp", "x");
    EXPECT_FALSE(store.hasProblem(Kind::Unreadable));
    IniSettingsStore reread(path());
    const QList<QPair<QString, QString>> expected = {
        {"start_detect", "7"}, {"check5", "1"}, {"login", "me"}, {"isp", "x"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reread.GetSetting(App, Section, key), value) << key.toStdString();
}

TEST_F(IniSettingsStoreTest, FailedSaveThrowsIsToldOnceAndTheValueWaitsForTheNextSave) {
    // A file standing where the store's folder should be.
    const QString blocker = dir_.filePath("blocked");
    const QString file = blocker + "/settings.ini";
    QFile(blocker).open(QIODevice::WriteOnly);
    IniSettingsStore store(file);
    // A path that leads through a regular file cannot hold a settings file, so it counts as
    // missing and not as unreadable. The trouble shows only at the first save.
    EXPECT_FALSE(store.hasProblem(Kind::Unreadable));
    listen(store);
    EXPECT_THROW(store.SaveSetting(App, Section, "a", "1"), common::RuntimeError);
    EXPECT_THROW(store.SaveSetting(App, Section, "b", "2"), common::RuntimeError);
    // Both saves failed, but repeated failures are told once until a save succeeds.
    EXPECT_EQ(heard_[Kind::SaveFailed], 1);
    EXPECT_TRUE(store.hasProblem(Kind::SaveFailed));

    ASSERT_TRUE(QFile::remove(blocker));
    // With the blocker gone the save creates the folder itself and writes "a" and "b" along with
    // "c".
    store.SaveSetting(App, Section, "c", "3");
    EXPECT_FALSE(store.hasProblem(Kind::SaveFailed));
    IniSettingsStore reread(file);
    EXPECT_EQ(reread.GetSetting(App, Section, "a"), "1");
    EXPECT_EQ(reread.GetSetting(App, Section, "b"), "2");

    // A new failure after a good save is told again.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    QFile(blocker).open(QIODevice::WriteOnly);
    EXPECT_THROW(store.SaveSetting(App, Section, "d", "4"), common::RuntimeError);
    EXPECT_EQ(heard_[Kind::SaveFailed], 2);
}

TEST_F(IniSettingsStoreTest, BatchWritesTheFileOnceAtItsOutermostEnd) {
    IniSettingsStore store(path());
    store.SaveSetting(App, Section, "isp", "x");
    // The inode at this point stands for the file before the batch; it must stay the same until
    // the outer batch ends.
    const std::uint64_t first = inode();
    {
        SaveBatch outer(store);
        for (int i = 0; i < 61; ++i)
            store.SaveSetting(App, Section, QString("key%1").arg(i), QString::number(i));
        {
            SaveBatch inner(store);
            store.DeleteSetting(App, Section, "isp");
            // Committing the inner batch writes nothing while the outer one is open, so the
            // deletion of "isp" is still only in memory.
            inner.commit();
        }
        // Reads through the same store already see the pending changes, while a new store on the
        // file does not.
        EXPECT_EQ(store.GetSetting(App, Section, "key60"), "60");
        EXPECT_FALSE(store.hasSetting(App, Section, "isp"));
        EXPECT_EQ(inode(), first);
        EXPECT_FALSE(IniSettingsStore(path()).hasSetting(App, Section, "key0"));

        // What another store saves meanwhile is kept too.
        IniSettingsStore(path()).SaveSetting(App, Section, "login", "me");
        outer.commit();
    }
    IniSettingsStore reread(path());
    EXPECT_EQ(reread.GetSetting(App, Section, "key0"), "0");
    EXPECT_EQ(reread.GetSetting(App, Section, "key60"), "60");
    EXPECT_EQ(reread.GetSetting(App, Section, "login"), "me");
    EXPECT_FALSE(reread.hasSetting(App, Section, "isp"));

    // A batch left without commit still writes when it goes.
    const std::uint64_t before = inode();
    {
        SaveBatch batch(store);
        store.SaveSetting(App, Section, "check1", "0");
    }
    EXPECT_NE(inode(), before);
    EXPECT_EQ(IniSettingsStore(path()).GetSetting(App, Section, "check1"), "0");
}

TEST_F(IniSettingsStoreTest, AwkwardTextsSurviveANewStoreOnTheSameFile) {
    // Each text would break a plain "key=value" line if written as it is: line breaks end it, an
    // equals sign in a key moves the split, a leading bracket or semicolon makes it a header or
    // comment, and outer blanks may be trimmed. The NUL is appended as a QChar because inside the
    // literal it would end the string.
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
        // The header joins application and section with a slash and ends with a bracket, so names
        // that contain these signs must not shift where it is split.
        store.SaveSetting("App/With]Slash", "sec[tion", "k", "v");
    }
    IniSettingsStore reopened(path());
    for (const auto& [key, value] : entries) {
        // Presence is checked first, so a lost key is reported as lost and not as an empty value.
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
    // The first store did not write "check5" itself but sees it, having taken in the other store's
    // change.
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
    // The second save changes the value in the existing line and leaves the name as first written.
    EXPECT_TRUE(text.contains("comSetting=2")) << text.toStdString();
    EXPECT_FALSE(text.contains("COMSETTING"));
}

TEST_F(IniSettingsStoreTest, MissingFileReadsEmptyAndUnwritableFileThrows) {
    IniSettingsStore missing(dir_.filePath("none/settings.ini"));
    EXPECT_EQ(missing.GetSetting(App, Section, "x", "fb"), "fb");
    // A missing file, even with its folder missing too, is the normal state before the first save
    // and not a problem.
    EXPECT_TRUE(missing.problems().empty());

    // A folder standing where the file should be cannot be replaced by a save.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("blocked/settings.ini"));
    IniSettingsStore blocked(dir_.filePath("blocked/settings.ini"));
    EXPECT_THROW(blocked.SaveSetting(App, Section, "x", "1"), common::RuntimeError);
}

} // namespace
