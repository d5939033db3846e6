/*
 * Keeps a camera's exclusion mask as one flat byte array and moves it to and from a raw file
 * without a header. Since the file carries no dimensions, its length is the only check that it
 * fits, so reset must set the size before load.
 */
#include "engine/DetectionMask.h"

#include "common/RuntimeError.h"

#include <QFile>
#include <QSaveFile>

namespace engine {

namespace {
using common::ErrSubscript;
}

void DetectionMask::reset(int width, int height) {
    sized_ = true;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // At 320 x 240 this makes 76800 bytes, and point (2, 1) is byte 322.
    bytes_ = QByteArray(static_cast<qsizetype>(width_) * height_, '\0');
}

std::uint8_t DetectionMask::at(int x, int y) const {
    if (!contains(x, y))
        throw common::RuntimeError(ErrSubscript, QStringLiteral("Subscript out of range"));
    return static_cast<std::uint8_t>(bytes_[y * width_ + x]);
}

void DetectionMask::set(int x, int y, std::uint8_t value) {
    if (!contains(x, y))
        throw common::RuntimeError(ErrSubscript, QStringLiteral("Subscript out of range"));
    bytes_[y * width_ + x] = static_cast<char>(value);
}

void DetectionMask::clear() {
    bytes_.fill('\0');
}

void DetectionMask::load(const QString& path) {
    // Clearing first lets each early return below leave an all-zero mask.
    clear();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (file.size() != bytes_.size()) {
        file.close();
        file.remove();
        return;
    }
    const QByteArray content = file.readAll();
    // A read that ends short is dropped whole, which keeps the zeros.
    if (content.size() == bytes_.size())
        bytes_ = content;
}

void DetectionMask::save(const QString& path) const {
    if (!sized_) {
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Only a complete write is committed, and the commit is what replaces the old file.
    if (file.write(bytes_) == bytes_.size())
        file.commit();
    else
        file.cancelWriting();
}

} // namespace engine
