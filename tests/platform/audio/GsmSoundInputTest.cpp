/*
 * Feeds the sound input a generated 440 Hz tone in place of a microphone, so what comes out can be
 * judged by measuring its pitch. The tests open the input, set a handler, start it and pump the
 * event loop until enough filled buffers have been reported. Buffers travel by index: the handler
 * reads one and gives it back with handBack(), and one that is kept back is not filled again. The
 * remaining tests cover reopening, a source that does not exist and the default device.
 */
#include "platform/audio/GsmSoundInput.h"

#include "common/RuntimeError.h"
#include "platform/audio/GsmCodec.h"
#include "tests/support/PumpUntil.h"

#include <QDeadlineTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace platform::audio;

namespace {

// Share of the signal's energy at `hz`: 1 for a pure tone of that pitch.
double toneShare(const std::vector<std::int16_t>& samples, double hz) {
    // Correlating with both sine and cosine makes the result independent of the tone's phase. For
    // amplitude A over n samples, s*s + c*c comes to about (A*n/2)^2 and total to A*A*n/2, which
    // makes the returned quotient 1.
    double s = 0, c = 0, total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * hz * double(i) / GsmSampleRate;
        s += samples[i] * std::sin(phase);
        c += samples[i] * std::cos(phase);
        total += double(samples[i]) * samples[i];
    }
    const double n = double(samples.size());
    // Silence and an empty vector both leave total at 0 and give 0 instead of a division by zero.
    return total > 0 ? (2 * (s * s + c * c) / n) / total : 0;
}

GsmSoundInput::Source testTone() {
    return {"audiotestsrc", 440};
}

TEST(GsmSoundInputTest, TestToneArrivesAsBlocksThatDecodeToTheTone) {
    GsmSoundInput input(testTone());
    ASSERT_TRUE(input.open()) << input.errorText().toStdString();
    std::vector<QByteArray> blocks;
    input.setFilledHandler([&](int buffer) {
        // Read before the hand-back, because afterwards the input may fill this buffer again.
        blocks.push_back(input.bufferData(buffer));
        input.handBack(buffer);
    });
    input.start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return blocks.size() >= 40; }));
    input.stop();

    // One decoder takes the blocks in order, since GSM decoding carries state from one block to
    // the next.
    GsmDecoder decoder;
    std::vector<std::int16_t> decoded;
    for (const QByteArray& block : blocks) {
        ASSERT_EQ(block.size(), GsmBlockBytes);
        GsmSamples samples;
        ASSERT_TRUE(decoder.decodeBlock(block, samples));
        decoded.insert(decoded.end(), samples.begin(), samples.end());
    }
    // The codec needs a few blocks to settle.
    decoded.erase(decoded.begin(), decoded.begin() + 4 * GsmBlockSamples);
    EXPECT_GT(toneShare(decoded, 440), 0.8);
    EXPECT_LT(toneShare(decoded, 1000), 0.05);
}

TEST(GsmSoundInputTest, BuffersCirculateOnlyWhenHandedBack) {
    GsmSoundInput input(testTone());
    ASSERT_TRUE(input.open());
    std::vector<int> held;
    input.setFilledHandler([&](int buffer) { held.push_back(buffer); });
    input.start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return held.size() == SoundInputBuffers; }));
    // Every buffer is out: the device has nowhere to put more sound.
    QDeadlineTimer settle(300);
    // The condition is only the clock; pumping meanwhile gives a surplus fill the chance to show
    // itself.
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(held.size(), size_t(SoundInputBuffers));

    input.handBack(held[3]);
    // No events are pumped since the first hand-back, so the buffer is still with the input and a
    // second return is an error.
    EXPECT_THROW(input.handBack(held[3]), common::RuntimeError);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return held.size() == SoundInputBuffers + 1; }));
    // Only this buffer was free, so the next fill has to use it.
    EXPECT_EQ(held.back(), held[3]);
    input.close();
    EXPECT_FALSE(input.isOpen());
    EXPECT_THROW(input.handBack(held[0]), common::RuntimeError);
}

TEST(GsmSoundInputTest, NothingIsFilledBeforeStart) {
    GsmSoundInput input(testTone());
    ASSERT_TRUE(input.open());
    int filled = 0;
    input.setFilledHandler([&](int) { ++filled; });
    QDeadlineTimer settle(300);
    testsupport::pumpUntil([&] { return settle.hasExpired(); });
    EXPECT_EQ(filled, 0);
}

// The first open takes the device found when the object was made; a later one finds it anew.
TEST(GsmSoundInputTest, OpensAgainAfterClose) {
    GsmSoundInput input(testTone());
    int filled = 0;
    input.setFilledHandler([&](int buffer) {
        ++filled;
        input.handBack(buffer);
    });
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(input.open()) << input.errorText().toStdString();
        // Cleared so that blocks of the first round cannot satisfy the second.
        filled = 0;
        input.start();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return filled >= 5; })) << "round " << round;
        input.close();
        EXPECT_FALSE(input.isOpen());
    }
}

TEST(GsmSoundInputTest, MissingSourceFailsAtOpenWithAText) {
    GsmSoundInput input({"tavixnosuchsource", 0});
    EXPECT_FALSE(input.open());
    EXPECT_FALSE(input.errorText().isEmpty());
    EXPECT_FALSE(input.isOpen());
    input.start(); // the program goes on without sound
    input.stop();
}

TEST(GsmSoundInputTest, DefaultInputOpensOnlyWithARealDevice) {
    GsmSoundInput input;
    if (input.open())
        GTEST_SKIP() << "this machine has a sound input";
    EXPECT_EQ(input.errorText(), QStringLiteral("No sound input device"));
    EXPECT_FALSE(input.isOpen());
}

} // namespace
