#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace platform::capture {

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

inline constexpr std::uint32_t StreamTypeVideo = fourCC("vids");
inline constexpr std::uint32_t HandlerUncompressed = fourCC("DIB ");
inline constexpr std::uint32_t HandlerMotionJpeg = fourCC("MJPG");
inline constexpr std::uint32_t CompressOptionsValid = 8;

// How a video stream is to be compressed, in the order of the AVI library's record.
struct CompressOptions {
    std::uint32_t type = 0;
    std::uint32_t handler = 0;
    std::uint32_t keyFrameEvery = 0;
    std::uint32_t quality = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t flags = 0;
    const void* format = nullptr;
    std::uint32_t formatSize = 0;
    const void* parameters = nullptr;
    std::uint32_t parametersSize = 0;
    std::uint32_t interleaveEvery = 0;
};

struct AviStreamInfo {
    std::uint32_t type = 0;
    std::uint32_t handler = 0;
    std::uint32_t scale = 1;
    std::uint32_t rate = 1; // frames per second = rate / scale
    std::uint32_t suggestedBufferSize = 0;
    QRect frame;
};

// One compressor the AVI writer can use.
struct Compressor {
    QString title;
    std::uint32_t handler = 0;
};

// "Full Frames (Uncompressed)" first, then every installed video encoder the AVI muxer accepts.
std::vector<Compressor> availableCompressors();

// An AVI file with one video stream of 24- or 32-bit bottom-up frames, written through GStreamer.
// Each step tells whether it worked; a step whose predecessor failed fails too.
class AviFile {
public:
    AviFile();
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Creates the file for writing (an existing one is emptied).
    bool open(const QString& path);
    bool createStream(const AviStreamInfo& info);
    // False when no installed compressor has the options' handler.
    bool makeCompressedStream(const CompressOptions& options);
    // The frames' 40-byte bitmap information header (24 or 32 bits per pixel, bottom-up); the
    // writer starts with it.
    bool setFormat(const void* bitmapInfoHeader, std::int32_t size);
    // One frame of bottom-up rows at the given position.
    bool write(std::int32_t position, const void* bits, std::int32_t size);
    // Finishes the file, waiting a bounded time for the muxer to write its index.
    void close();

    bool isOpen() const;

private:
    struct Writer;
    QString path_;
    bool open_ = false;
    bool stream_ = false;
    bool compressed_ = false;
    AviStreamInfo info_;
    QString encoder_; // factory name; empty for full frames
    std::unique_ptr<Writer> writer_;
};

// The choice of a video compressor for AVI clips.
class CompressorDialog {
public:
    virtual ~CompressorDialog() = default;
    // Shows the choice owned by the window and fills the options; 1 when the user confirmed.
    virtual int choose(QWidget* owner, CompressOptions& options) = 0;
};

class QtCompressorDialog : public CompressorDialog {
public:
    int choose(QWidget* owner, CompressOptions& options) override;
};

} // namespace platform::capture
