#include "platform/audio/GsmCodec.h"

#include "platform/audio/SoundInput.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace platform::audio;

namespace {

std::vector<std::int16_t> tone(double hz, int samples, double amplitude = 8000) {
    std::vector<std::int16_t> out(samples);
    for (int i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(amplitude *
                                           std::sin(2 * std::numbers::pi * hz * i / GsmSampleRate));
    return out;
}

// Best normalised correlation of b against a over shifts of up to one block.
double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    double best = 0;
    for (int shift = 0; shift < GsmBlockSamples; ++shift) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = GsmBlockSamples; i + shift < b.size() && i < a.size(); ++i) {
            ab += double(a[i]) * b[i + shift];
            aa += double(a[i]) * a[i];
            bb += double(b[i + shift]) * b[i + shift];
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

TEST(GsmCodecTest, ToneSurvivesTheRoundTrip) {
    for (double hz : {300.0, 440.0, 1000.0}) {
        SCOPED_TRACE(hz);
        const auto input = tone(hz, 25 * GsmBlockSamples);
        GsmEncoder encoder;
        GsmDecoder decoder;
        std::vector<std::int16_t> output;
        for (size_t at = 0; at < input.size(); at += GsmBlockSamples) {
            GsmSamples block;
            std::copy_n(input.begin() + at, GsmBlockSamples, block.begin());
            const QByteArray bytes = encoder.encodeBlock(block);
            ASSERT_EQ(bytes.size(), GsmBlockBytes);
            GsmSamples decoded;
            ASSERT_TRUE(decoder.decodeBlock(bytes, decoded));
            output.insert(output.end(), decoded.begin(), decoded.end());
        }
        EXPECT_GT(correlation(input, output), 0.9);
    }
}

// The first two blocks of a 440 Hz tone of amplitude 8000, as the codec encoded them once and
// reviewed: the steady tone gives both blocks nearly the same filter bytes, and the bytes decode
// back to the tone. A change here means viewers would hear something else.
const char* const ToneBlocks[] = {
    "c8dde11a85c2f216409bd28a82ea1cdb692477e56444fa2f598bc704e9bf642d85d83dee517810b229ab17d1360b18"
    "aca6b496b60c22da8be82e4903d47b185f01",
    "88dde11a7553e026249b8a9c54a013e63799bd15a0cb682fe29b1420515d657483dc1daa51ed08b49a92584e6d05"
    "c67612dd496e07b68d25c5716e014aadeea2b9",
};

TEST(GsmCodecTest, ToneEncodesToItsKnownBlocks) {
    const auto input = tone(440, 2 * GsmBlockSamples);
    GsmEncoder encoder;
    GsmDecoder decoder;
    std::vector<std::int16_t> output;
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(block);
        GsmSamples samples;
        std::copy_n(input.begin() + block * GsmBlockSamples, GsmBlockSamples, samples.begin());
        const QByteArray bytes = encoder.encodeBlock(samples);
        EXPECT_EQ(bytes.toHex().toStdString(), ToneBlocks[block]);
        GsmSamples decoded;
        ASSERT_TRUE(decoder.decodeBlock(QByteArray::fromHex(ToneBlocks[block]), decoded));
        output.insert(output.end(), decoded.begin(), decoded.end());
    }
    // The known blocks decode to the tone: after the codec's first frames settle, the second
    // block follows the input closely.
    EXPECT_GT(correlation(input, output), 0.9);
}

TEST(GsmCodecTest, ShortBlockIsRefused) {
    GsmDecoder decoder;
    GsmSamples samples;
    EXPECT_FALSE(decoder.decodeBlock(QByteArray(64, '\0'), samples));
}

} // namespace
