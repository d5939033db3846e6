#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform::jpeg {

// A picture of 24-bit BGR pixels whose rows run bottom-up (the first row in memory is the lowest
// row of the picture), each row bytesPerLine long.
struct BottomUpBgr {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

// The picture as a baseline JPEG stream (YCbCr, 2x2 chroma subsampling) at a quality of 1 to 100.
// Throws common::RuntimeError when the picture is empty, the quality is outside 1 to 100 or the
// encoder fails.
QByteArray encodeJpeg(const BottomUpBgr& picture, int quality);

// Writes encodeJpeg's stream to a file, replacing it. Throws common::RuntimeError on failure;
// a file that could not be written is left as it was.
void writeJpegFile(const BottomUpBgr& picture, int quality, const QString& path);

} // namespace platform::jpeg
