/*
 * Exercises the sealing of secrets in the settings stores: a secret saved through
 * SaveSecretSetting lands in the settings file as text marked "enc1:", and GetSecretSetting turns
 * it back with a key kept in a file of its own. The fixture's tests run against real files in a
 * temporary folder, where a second store on the same path shows what reached the disk. Several
 * tests damage, replace or remove the key or the sealed text between a save and a read, then check
 * that the fallback comes back and what is left on disk. The last tests cover the memory store,
 * the sealing functions alone and the choice of the application folder.
 */
#include "common/RuntimeError.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/settings/SecretBox.h"
#include "platform/settings/SettingsStore.h"
#include "platform/settings/testing/MemorySettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::settings::IniSettingsStore;
using platform::settings::MemorySettingsStore;
using platform::settings::StoreProblem;
namespace secretbox = platform::settings::secretbox;

namespace {

const QString App = QStringLiteral("Pendrix");
const QString Section = QStringLiteral("setting");
// Holds a quote, an equals sign and a two-byte UTF-8 letter, which an INI line or a careless
// conversion could spoil. The tests look for its plain ASCII start "s3cr" wherever the text must
// not show.
const QString Secret = QString::fromUtf8("s3cr\"et=Pässwort");

class SecretSettingsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The folder "Pendrix" is not made by the fixture, so the first save has to create it.
    QString path() const { return dir_.filePath("Pendrix/settings.ini"); }
    // Gives empty bytes for a missing file as well as for an empty one. A check that something is
    // not in the file therefore needs a check that the file is not empty before it.
    QByteArray fileBytes(const QString& name) const {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(SecretSettingsTest, SecretIsStoredSealedAndReadsBackInANewStore) {
    {
        IniSettingsStore store(path());
        store.SaveSecretSetting(App, Section, "psw", Secret);
        // The plain getter hands out the stored text without opening it, which is how the tests
        // see the sealed form.
        const QString stored = store.GetSetting(App, Section, "psw");
        EXPECT_TRUE(stored.startsWith("enc1:"));
        EXPECT_FALSE(stored.contains("s3cr"));
    }
    const QByteArray file = fileBytes(path());
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("s3cr"));
    EXPECT_FALSE(file.contains(Secret.toUtf8()));

    // The first store is gone by now, so the secret can only come from the settings file and the
    // key file.
    IniSettingsStore reopened(path());
    EXPECT_TRUE(reopened.GetSecretSetting(App, Section, "PSW") == Secret);
}

TEST_F(SecretSettingsTest, KeyFileIsOwnerOnlyAndBesideTheStore) {
    IniSettingsStore store(path());
    // Opening a store makes no key. The key file appears with the first secret that is saved.
    EXPECT_FALSE(QFile::exists(store.keyPath()));
    store.SaveSecretSetting(App, Section, "voicephone2", "1234");
    ASSERT_TRUE(QFile::exists(store.keyPath()));
    EXPECT_EQ(QFileInfo(store.keyPath()).absolutePath(), QFileInfo(path()).absolutePath());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.keyPath()).constData(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fileBytes(store.keyPath()).size(), secretbox::KeySize);
}

// A value without the mark passes through GetSecretSetting unchanged, so passwords stored in plain
// form stay readable. An empty value counts as present and comes back empty; only the absent key
// gives "fb".
TEST_F(SecretSettingsTest, PlainValueReadsAsItIs) {
    IniSettingsStore store(path());
    store.SaveSetting(App, Section, "RemotePw0", "plainpw");
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "RemotePw0", "fb") == "plainpw");
    store.SaveSetting(App, Section, "RemotePw0", "");
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "RemotePw0", "fb").isEmpty());
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "absent", "fb") == "fb");
}

TEST_F(SecretSettingsTest, MarkedValueThatDoesNotOpenReadsAsAbsent) {
    IniSettingsStore store(path());
    store.SaveSecretSetting(App, Section, "psw", Secret);
    const QString sealed = store.GetSetting(App, Section, "psw");

    QString flipped = sealed;
    // Base64 ends in at most two padding signs, so the third character from the end still carries
    // data.
    const qsizetype last = flipped.size() - 3;
    // The replacement must differ from what was there: an 'A' becomes 'B', anything else becomes
    // 'A'.
    flipped[last] = flipped[last] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // In order: one changed character, a cut end, the mark alone, characters outside the Base64
    // alphabet, and valid Base64 of ten bytes that no seal produced.
    const QStringList damaged = {flipped, sealed.left(sealed.size() - 8), "enc1:", "enc1:@@@@",
                                 "enc1:" + QString::fromLatin1(QByteArray(10, 'x').toBase64())};
    for (const QString& value : damaged) {
        // SaveSetting stores the text as given, so the damaged value reaches the secret getter
        // without being sealed again.
        store.SaveSetting(App, Section, "psw", value);
        EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "fb");
    }

    // A value sealed under another key does not open either.
    store.SaveSetting(App, Section, "psw", secretbox::protect(Secret, secretbox::newKey()));
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "fb");
}

TEST_F(SecretSettingsTest, LostKeyFileMakesSecretsAbsentAndANewKeyIsMade) {
    IniSettingsStore store(path());
    store.SaveSecretSetting(App, Section, "psw", Secret);
    ASSERT_TRUE(QFile::remove(store.keyPath()));
    // The read falls back and leaves the key file missing. Only a save makes a new key, and it may
    // do so because the old one is gone, not merely damaged.
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "fb");
    EXPECT_FALSE(QFile::exists(store.keyPath()));

    store.SaveSecretSetting(App, Section, "psw", "new");
    EXPECT_TRUE(IniSettingsStore(path()).GetSecretSetting(App, Section, "psw") == "new");
}

// Ways a key file can be there and yet unusable; root reads through permission bits.
struct DamagedKey {
    const char* name;
    // Expects the key file to exist already and returns true once the damage is done, so that a
    // case which could not be set up fails the test instead of passing unnoticed.
    bool (*make)(const QString& keyPath);
};
const DamagedKey DamagedKeys[] = {
    {"short",
     [](const QString& keyPath) {
         QFile file(keyPath);
         return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("short") == 5;
     }},
    {"long",
     [](const QString& keyPath) {
         QFile file(keyPath);
         // One byte more than KeySize: the start is still the right key, but the length is wrong.
         return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write("x") == 1;
     }},
    {"folder",
     [](const QString& keyPath) {
         // The inner folder keeps the entry from being empty, so neither a plain removal nor a
         // rename over it succeeds.
         return QFile::remove(keyPath) && QDir().mkpath(keyPath + "/inside");
     }},
    {"link-loop",
     [](const QString& keyPath) {
         // A link to itself exists as an entry, but opening it fails because following it never
         // ends.
         return QFile::remove(keyPath) && ::symlink(QFile::encodeName(keyPath).constData(),
                                                    QFile::encodeName(keyPath).constData()) == 0;
     }},
};

// Describes an entry by its type and, for a regular file, its contents, so that two calls can be
// compared. A file holding "short" gives "32768:73686f7274" on Linux. lstat looks at a link itself
// and not at its target, which would fail for the loop.
QByteArray entryState(const QString& name) {
    struct stat info {};
    if (::lstat(QFile::encodeName(name).constData(), &info) != 0)
        return "gone";
    QFile file(name);
    const QByteArray bytes =
        S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return QByteArray::number(info.st_mode & S_IFMT) + ":" + bytes.toHex();
}

TEST_F(SecretSettingsTest, DamagedKeyFileIsKeptAndReportedAndNothingIsSealedWithoutIt) {
    for (const auto& damage : DamagedKeys) {
        SCOPED_TRACE(damage.name);
        // Each kind of damage gets its own folder, so no key or setting is carried into the next
        // round.
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        IniSettingsStore store(file);
        store.SaveSecretSetting(App, Section, "psw", Secret);
        const QString sealed = store.GetSetting(App, Section, "psw");
        ASSERT_TRUE(damage.make(store.keyPath()));
        const QByteArray keyBefore = entryState(store.keyPath());

        int told = 0;
        store.setProblemListener([&](const StoreProblem& problem) {
            // The comparison adds 1 for this kind and 0 for others.
            told += problem.kind == StoreProblem::Kind::KeyUnusable;
            EXPECT_FALSE(problem.text.contains("s3cr"));
        });
        // This store sealed the value with the good key just before. Relying on a remembered key
        // would return the secret here, so the damage has to be noticed at the read.
        EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "fb");
        EXPECT_THROW(store.SaveSecretSetting(App, Section, "psw", "typed anew"),
                     common::RuntimeError);
        EXPECT_THROW(store.SaveSecretSetting(App, Section, "voicephone2", "1234"),
                     common::RuntimeError);
        // One read and two saves ran into the bad key, but the listener hears of it once.
        EXPECT_EQ(told, 1);
        EXPECT_EQ(entryState(store.keyPath()), keyBefore);
        // New stores read the file itself: the refused saves neither replaced the old sealed value
        // nor added the second one.
        EXPECT_EQ(IniSettingsStore(file).GetSetting(App, Section, "psw"), sealed);
        EXPECT_FALSE(IniSettingsStore(file).hasSetting(App, Section, "voicephone2"));
    }
}

// Covers a caller that reads a secret, gets its default and saves that default back. The store
// must recognise "6091" as its own fallback and keep the sealed "4711"; the later "1234" differs
// and is stored.
TEST_F(SecretSettingsTest, SecretThatDoesNotOpenIsKeptWhenTheDefaultInItsPlaceIsSavedBack) {
    QString sealed;
    {
        IniSettingsStore store(path());
        store.SaveSecretSetting(App, Section, "voicephone2", "4711");
        sealed = store.GetSetting(App, Section, "voicephone2");
    }
    // Another key in place of the one the value was sealed with.
    QFile key(IniSettingsStore(path()).keyPath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(secretbox::newKey());
    // Closing flushes the new key to disk. The QFile object lives until the end of the test, so
    // the store below could otherwise read an incomplete key.
    key.close();

    IniSettingsStore store(path());
    int told = 0;
    store.setProblemListener([&](const StoreProblem& problem) {
        told += problem.kind == StoreProblem::Kind::SecretNotOpened;
    });
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "voicephone2", "6091") == "6091");
    // Another spelling of the same key must not count as a second problem.
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "VoicePhone2", "6091") == "6091");
    store.SaveSecretSetting(App, Section, "voicephone2", "6091");
    EXPECT_EQ(IniSettingsStore(path()).GetSetting(App, Section, "voicephone2"), sealed);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(store.hasProblem(StoreProblem::Kind::SecretNotOpened));

    // A value the user typed does replace it.
    store.SaveSecretSetting(App, Section, "voicephone2", "1234");
    EXPECT_TRUE(IniSettingsStore(path()).GetSecretSetting(App, Section, "voicephone2") == "1234");
}

TEST(MemorySecretSettingsTest, SameSemanticsAsTheFileStore) {
    MemorySettingsStore store;
    store.SaveSecretSetting(App, Section, "psw", Secret);
    EXPECT_TRUE(store.GetSetting(App, Section, "psw").startsWith("enc1:"));
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "Psw") == Secret);
    // Marked and valid Base64, but only three bytes long, so it does not open and the fallback is
    // returned.
    store.SaveSetting(App, Section, "psw", "enc1:AAAA");
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "fb");
    store.SaveSetting(App, Section, "psw", "plain");
    EXPECT_TRUE(store.GetSecretSetting(App, Section, "psw", "fb") == "plain");
}

TEST(SecretBoxTest, EverySealIsFreshAndEmptyTextRoundTrips) {
    const QByteArray key = secretbox::newKey();
    // Sealing the same text twice gives different results, so sealed values cannot be compared to
    // find out whether a secret changed.
    EXPECT_NE(secretbox::protect(Secret, key), secretbox::protect(Secret, key));
    // Opened empty text must be distinguishable from a failed opening, which tests as false in the
    // next line.
    EXPECT_TRUE(secretbox::unprotect(secretbox::protect("", key), key) == QString());
    EXPECT_FALSE(secretbox::unprotect(secretbox::protect(Secret, key), QByteArray(5, 'k')));
}

TEST(AppFolderTest, EnvironmentChoosesTheFolderWhichIsCreated) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("TAVIX_APPFOLDER");
    const QString wanted = dir.filePath("made/here");
    // The folder is given with a trailing slash and must come back without it.
    qputenv("TAVIX_APPFOLDER", (wanted + "/").toUtf8());
    const QString folder = platform::settings::appFolder();
    // The variable is put back before the expectations, so later tests in the process see the old
    // state. isNull tells an unset variable from one set to empty text.
    if (saved.isNull())
        qunsetenv("TAVIX_APPFOLDER");
    else
        qputenv("TAVIX_APPFOLDER", saved);
    EXPECT_EQ(folder, wanted);
    EXPECT_TRUE(QDir(folder).exists());
}

} // namespace
