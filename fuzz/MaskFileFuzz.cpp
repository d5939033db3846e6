// Arbitrary mask files for a camera of arbitrary frame size.
//
// Input: bytes 0 and 1 give the frame's width and height (0 to 40 each); the rest is the file.
// A file of exactly width x height bytes becomes the mask; any other is deleted and leaves the
// mask clear. Saving the mask then gives the same bytes back.
#include "engine/DetectionMask.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // In memory: the mask is saved synced to disk, which would make each run wait on the disk.
    static QTemporaryDir folder(QStringLiteral("/dev/shm/tavix-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("mask0"));
    const int width = data[0] % 41;
    const int height = data[1] % 41;
    const QByteArray content(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size())
            __builtin_trap();
    }

    engine::DetectionMask mask;
    mask.reset(width, height);
    mask.load(path);
    const bool fits = content.size() == qsizetype(width) * height;
    if (mask.bytes().size() != qsizetype(width) * height)
        __builtin_trap();
    if (fits ? mask.bytes() != content : mask.bytes().count('\0') != mask.bytes().size())
        __builtin_trap();
    if (!fits && QFile::exists(path))
        __builtin_trap();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask.excludes(x, y) != (mask.at(x, y) == engine::DetectionMask::Excluded))
                __builtin_trap();

    mask.save(path);
    QFile saved(path);
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != mask.bytes())
        __builtin_trap();
    return 0;
}
