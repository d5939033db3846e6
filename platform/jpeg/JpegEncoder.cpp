/*
 * Compresses a bottom-up BGR picture with TurboJPEG and can store the resulting stream on disk.
 * The file writer runs the encoder first, so a bad picture or quality throws before the target
 * path is touched. Each thread keeps its own compressor between calls, so calls on different
 * threads share no encoder state. The failures checked here carry one error code and differ only
 * in their text.
 */
#include "platform/jpeg/JpegEncoder.h"

#include "common/RuntimeError.h"

#include <QSaveFile>
#include <turbojpeg.h>

#include <memory>

namespace platform::jpeg {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

} // namespace

QByteArray encodeJpeg(const BottomUpBgr& picture, int quality) {
    // The row length counts bytes, three to a pixel: a picture 5 wide needs at least 15, and rows
    // padded to 16 pass too.
    if (!picture.bits || picture.width <= 0 || picture.height <= 0 ||
        picture.bytesPerLine < picture.width * 3)
        throw common::RuntimeError(common::ErrPathFileAccess, QStringLiteral("Nothing to encode"));
    if (quality < 1 || quality > 100)
        throw common::RuntimeError(common::ErrPathFileAccess,
                                   QStringLiteral("JPEG quality out of range"));

    // One encoder per thread, kept: setting one up costs as much as encoding a small frame.
    thread_local std::unique_ptr<void, HandleCloser> handle(tjInitCompress());
    if (!handle)
        throw common::RuntimeError(common::ErrPathFileAccess,
                                   QStringLiteral("JPEG encoder not available"));

    // TurboJPEG sizes its own output buffer: a fixed guess overruns on tiny, noisy pictures.
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int result =
        tjCompress2(handle.get(), picture.bits, picture.width, picture.bytesPerLine, picture.height,
                    TJPF_BGR, &output, &size, TJSAMP_420, quality, TJFLAG_BOTTOMUP);
    // TurboJPEG allocated the buffer, so tjFree must release it. Taking ownership before the
    // result is checked frees it on the throwing path as well.
    std::unique_ptr<unsigned char, BufferFree> owned(output);
    if (result != 0 || !output || size == 0)
        throw common::RuntimeError(common::ErrPathFileAccess,
                                   QStringLiteral("JPEG encoding failed: %1")
                                       .arg(QString::fromLocal8Bit(tjGetErrorStr2(handle.get()))));
    return QByteArray(reinterpret_cast<const char*>(output), static_cast<qsizetype>(size));
}

void writeJpegFile(const BottomUpBgr& picture, int quality, const QString& path) {
    const QByteArray data = encodeJpeg(picture, quality);
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place, and it is reached only after a
    // full-length write.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw common::RuntimeError(common::ErrPathFileAccess,
                                   QStringLiteral("Cannot write %1").arg(path));
}

} // namespace platform::jpeg
