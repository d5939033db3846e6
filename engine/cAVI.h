#pragma once

#include "engine/WorkerLinks.h"
#include "platform/capture/AviFile.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace engine {

class cDIBSection;

// The compression of video clips, program-wide; the compressor choice fills it and a clip
// that starts with no handler chosen gets full frames.
extern platform::capture::CompressOptions AviCompressOptions;

// A writer of AVI clips with one video stream into which a frame surface is written frame by
// frame, every frame a key frame. Failures are silent.
class cAVI : public ClipRecorder {
public:
    cAVI();
    ~cAVI() override;
    cAVI(const cAVI&) = delete;
    cAVI& operator=(const cAVI&) = delete;

    // A clip of the surface's size and format at m_fps frames a second (brought to 1 to 30);
    // true when the clip takes frames.
    bool InitAvi(const QString& fn, std::int32_t m_fps, const cDIBSection& surface) override;
    // One frame of the surface's pixel bytes.
    void WriteAvi(const std::uint8_t* lpVideo, std::int32_t size) override;
    void CloseAvi() override;

    // Where the next frame goes.
    std::int32_t frameCounter() const { return frames_; }

private:
    platform::capture::AviFile file_;
    std::int32_t frames_ = 0;
};

} // namespace engine
