// Arbitrary bytes as a BMP file. A file that is taken must describe only bytes it holds, and
// writing it back and reading that again must give the same bitmap.
#include "engine/cdib.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Sizes are compared before contents, so each memcmp runs over a length both bitmaps share. A size
// of 0 skips it, because the pointers are then null.
bool sameBitmap(const engine::cdib& a, const engine::cdib& b) {
    return a.FileType() == b.FileType() && a.SizeFileHeader() == b.SizeFileHeader() &&
           a.BitOffset() == b.BitOffset() && a.SizeInfoHeader() == b.SizeInfoHeader() &&
           a.width() == b.width() && a.height() == b.height() && a.Planes() == b.Planes() &&
           a.BitCount() == b.BitCount() && a.Compression() == b.Compression() &&
           a.SizeImage() == b.SizeImage() && a.XPPM() == b.XPPM() && a.YPPM() == b.YPPM() &&
           a.ClrUsed() == b.ClrUsed() && a.ClrImportant() == b.ClrImportant() &&
           a.SizeBitmapInfo() == b.SizeBitmapInfo() &&
           (a.SizeBitmapInfo() == 0 || std::memcmp(a.PointerToBitmapInfo(), b.PointerToBitmapInfo(),
                                                   std::size_t(a.SizeBitmapInfo())) == 0) &&
           (a.SizeImage() == 0 ||
            std::memcmp(a.PointerToBits(), b.PointerToBits(), std::size_t(a.SizeImage())) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory, so that no run waits on the disk.
    static QTemporaryDir folder(QStringLiteral("/dev/shm/tavix-fuzz-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("in.bmp"));
    const QString copy = folder.filePath(QStringLiteral("out.bmp"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }
    engine::cdib bitmap;
    const bool taken = bitmap.CreateFromFile(path);
    if (taken == bitmap.readProblem().has_value())
        __builtin_trap();
    (void)bitmap.BytesPerScanLine();
    if (!taken)
        return 0;
    if (bitmap.BitOffset() < engine::cdib::FileHeaderSize + engine::cdib::InfoHeaderSize ||
        qint64(bitmap.BitOffset()) + bitmap.SizeImage() > qint64(size) ||
        bitmap.SizeBitmapInfo() != bitmap.BitOffset() - engine::cdib::FileHeaderSize)
        __builtin_trap();

    if (!bitmap.WriteToFile(copy))
        __builtin_trap();
    engine::cdib again;
    if (!again.CreateFromFile(copy) || !sameBitmap(bitmap, again))
        __builtin_trap();
    return 0;
}
