#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform::runtime {

// The previous-instance flag: the first instance holds a lock file for as long as it runs.
class InstanceLock {
public:
    // lockPath empty: "tavix.lock" in the user's runtime folder.
    explicit InstanceLock(const QString& lockPath = QString());
    // True when another running instance holds the lock.
    bool previousInstance() const { return !held_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

} // namespace platform::runtime
