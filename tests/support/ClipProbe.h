#pragma once

#include <QString>

namespace testsupport {

// What a demuxer finds in an AVI clip's video stream.
struct ClipFacts {
    bool readable = false; // the demuxer reached the end of the file
    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 0;
    int frames = 0;
};

// Reads the clip back through GStreamer's AVI demuxer, counting every video frame it gives.
ClipFacts probeClip(const QString& path);

} // namespace testsupport
