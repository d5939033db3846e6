/*
 * Turns JPEG bytes back into raw pixels so that tests can look at single colours. decode() reads
 * the header for the size, sizes the buffer from it, then unpacks into it; a failure at either
 * step returns ok as false.
 */
#pragma once

#include <QByteArray>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace jpegtest {

// A decoded picture: tightly packed BGR rows, top row first.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
    bool ok = false;

    const std::uint8_t* pixel(int x, int rowFromTop) const {
        // For 161x120, pixel(160, 119) starts at (119 * 161 + 160) * 3 = 57957, the last three of
        // 57960 bytes.
        return bgr.data() + (static_cast<std::size_t>(rowFromTop) * width + x) * 3;
    }
};

inline Decoded decode(const QByteArray& jpeg) {
    Decoded out;
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return out;
    int subsampling = 0;
    int colorspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    if (tjDecompressHeader3(handle, data, size, &out.width, &out.height, &subsampling,
                            &colorspace) == 0) {
        out.bgr.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        out.ok = tjDecompress2(handle, data, size, out.bgr.data(), out.width, out.width * 3,
                               out.height, TJPF_BGR, 0) == 0;
    }
    tjDestroy(handle);
    return out;
}

} // namespace jpegtest
