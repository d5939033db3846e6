#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace platform::runtime {

// The previous-instance flag: the first instance holds a lock file for as long as it runs.
// The lock belongs beside what the instances share (the settings store), so that copies started
// with different runtime or temporary folders still see each other.
class InstanceLock {
public:
    // The folder of lockPath is made when missing.
    explicit InstanceLock(const QString& lockPath);
    // True when another running instance holds the lock.
    bool previousInstance() const { return previous_; }
    // Why the lock could not be taken when no other instance holds it; empty otherwise.
    const QString& failure() const { return failure_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool previous_ = false;
    QString failure_;
};

} // namespace platform::runtime
