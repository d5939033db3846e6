/*
 * Checks that the instance lock lies in the same folder as the settings store. Two copies that
 * share a configuration folder but have different runtime and temporary folders must still find
 * each other's lock. The second copy is imitated by changing the environment while the first lock
 * is held.
 */
#include "platform/runtime/InstanceLock.h"
#include "platform/settings/IniSettingsStore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment {
public:
    void set(const char* name, const QString& value) {
        // qgetenv() returns a null array for an unset variable, which lets the destructor tell
        // unset from empty.
        saved_.emplace_back(name, qgetenv(name));
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnvironment() {
        // Backwards, because XDG_RUNTIME_DIR is set twice: run-a is put back first, then the value
        // from before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

private:
    // Names are kept as pointers, so they must outlive this object, as string literals do.
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST(InstanceLockPlace, CopiesWithTheirOwnRuntimeFoldersShareTheLockBesideTheStore) {
    QTemporaryDir dir;
    ScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", dir.filePath("config"));
    env.set("XDG_RUNTIME_DIR", dir.filePath("run-a"));
    using platform::settings::IniSettingsStore;
    const QString store = IniSettingsStore::defaultPath();
    EXPECT_EQ(QFileInfo(IniSettingsStore::instanceLockPath()).absolutePath(),
              QFileInfo(store).absolutePath());
    platform::runtime::InstanceLock first(IniSettingsStore::instanceLockPath());
    ASSERT_FALSE(first.previousInstance());

    env.set("XDG_RUNTIME_DIR", dir.filePath("run-b"));
    env.set("TMPDIR", dir.filePath("tmp-b"));
    platform::runtime::InstanceLock second(IniSettingsStore::instanceLockPath());
    EXPECT_TRUE(second.previousInstance());
}

} // namespace
