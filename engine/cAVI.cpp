/*
 * Writes one AVI clip at a time: InitAvi opens the file, then creates the stream, its compression
 * and its format in that order, WriteAvi adds frames at a running index, and CloseAvi, which the
 * destructor also calls, ends the clip.
 */
#include "engine/cAVI.h"

#include "engine/cDIBSection.h"

#include <algorithm>

namespace engine {

platform::capture::CompressOptions AviCompressOptions;

cAVI::cAVI() = default;

cAVI::~cAVI() {
    CloseAvi();
}

bool cAVI::InitAvi(const QString& fn, std::int32_t m_fps, const cDIBSection& surface) {
    using namespace platform::capture;
    frames_ = 0;
    if (!file_.open(fn))
        return false;
    AviStreamInfo info;
    info.type = StreamTypeVideo;
    info.handler = 0;
    info.scale = 1;
    info.rate = std::uint32_t(std::clamp(m_fps, 1, 30));
    info.suggestedBufferSize = std::uint32_t(surface.BytesPerScanLine()) *
                               std::uint32_t(std::max(surface.dib_height(), 0));
    info.frame = QRect(0, 0, surface.dib_width(), surface.dib_height());
    if (!file_.createStream(info))
        return false;
    if (AviCompressOptions.handler == 0) {
        AviCompressOptions = CompressOptions{};
        AviCompressOptions.handler = HandlerUncompressed;
        AviCompressOptions.flags = CompressOptionsValid;
    }
    if (!file_.makeCompressedStream(AviCompressOptions))
        return false;
    return file_.setFormat(surface.PointerToBitmapInfo(), surface.SizeBitmapInfo());
}

void cAVI::WriteAvi(const std::uint8_t* lpVideo, std::int32_t size) {
    // The index moves on only after a successful write, so the next frame takes the place of one
    // that failed and leaves no gap.
    if (file_.write(frames_, lpVideo, size))
        ++frames_;
}

void cAVI::CloseAvi() {
    frames_ = 0;
    file_.close();
}

} // namespace engine
