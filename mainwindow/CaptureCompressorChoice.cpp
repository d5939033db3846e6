/*
 * Lets the user pick a video compressor by opening a throwaway AVI file, describing a sample
 * stream in it and showing the dialog. The answer lands in the shared AviCompressOptions, which
 * stays untouched if the file or stream can't be made.
 */
#include "mainwindow/CaptureCompressorChoice.h"

#include "engine/cAVI.h"

#include <QDir>
#include <QFile>

namespace mainwindow {

using engine::AviCompressOptions;

namespace {

// Removes the probe file on every way out.
class TemporaryClip {
public:
    explicit TemporaryClip(QString path) : path_(std::move(path)) {}
    ~TemporaryClip() {
        if (QFile::exists(path_))
            QFile::remove(path_);
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

} // namespace

void ChooseVideoCompressor(const QString& appFolder, platform::capture::CompressorDialog& dialog,
                           QWidget* owner) {
    using namespace platform::capture;
    // Declared before file, so it is destroyed after it: the AVI is released before its path is
    // deleted, also on the early return.
    const TemporaryClip clip(QDir(appFolder).filePath(QStringLiteral("ccAvi.avi")));
    AviFile file;
    if (!file.open(clip.path()))
        return;
    AviStreamInfo info;
    info.type = StreamTypeVideo;
    info.handler = 0;
    info.scale = 1;
    info.rate = 16;
    // One uncompressed frame at 24 bits per pixel: 640 * 480 * 3 = 921600 bytes.
    info.suggestedBufferSize = 921600;
    info.frame = QRect(0, 0, 640, 480);
    if (file.createStream(info)) {
        AviCompressOptions = CompressOptions{};
        AviCompressOptions.handler = HandlerUncompressed;
        AviCompressOptions.flags = CompressOptionsValid;
        if (dialog.choose(owner, AviCompressOptions) != 1) {
            // An unconfirmed choice keeps no format or parameter buffers.
            AviCompressOptions.format = nullptr;
            AviCompressOptions.formatSize = 0;
            AviCompressOptions.parameters = nullptr;
            AviCompressOptions.parametersSize = 0;
        }
    }
    file.close();
}

} // namespace mainwindow
