#include "platform/runtime/InstanceLock.h"

#include <QDir>
#include <QFileInfo>

namespace platform::runtime {

InstanceLock::InstanceLock(const QString& lockPath) {
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    lock_ = std::make_unique<QLockFile>(lockPath);
    lock_->setStaleLockTime(0); // a lock left by a crashed instance is detected by its pid
    if (lock_->tryLock(0))
        return;
    if (lock_->error() == QLockFile::LockFailedError)
        previous_ = true;
    else
        failure_ = QStringLiteral("Cannot create the lock file %1")
                       .arg(QDir::toNativeSeparators(lockPath));
}

} // namespace platform::runtime
