#include "platform/runtime/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::runtime {

InstanceLock::InstanceLock(const QString& lockPath) {
    QString path = lockPath;
    if (path.isEmpty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        path = folder + QStringLiteral("/tavix.lock");
    }
    lock_ = std::make_unique<QLockFile>(path);
    lock_->setStaleLockTime(0); // a lock left by a crashed instance is detected by its pid
    held_ = lock_->tryLock(0);
}

} // namespace platform::runtime
