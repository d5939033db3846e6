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

TEST(GsmCodecTest, ShortBlockIsRefused) {
    GsmDecoder decoder;
    GsmSamples samples;
    EXPECT_FALSE(decoder.decodeBlock(QByteArray(64, '\0'), samples));
}

} // namespace
