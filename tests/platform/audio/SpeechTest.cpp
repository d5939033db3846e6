/*
 * Checks how speech is synthesized, paced into a sink and reported as ended, then checks the
 * resampler and the eSpeak engine on real sound. In the pacing tests a text becomes sound of known
 * length, a fake clock decides how much of it has been written, and the test itself says when the
 * sink has played it. Only then may the stream's number reach the end handler. The later tests
 * measure 16-bit samples by loudness, zero crossings and length.
 */
#include "platform/audio/Speech.h"

#include "platform/runtime/testing/FakeRuntime.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using platform::audio::PacedSpeech;
using platform::audio::PcmSink;
using platform::audio::TextSynthesizer;

// Each character of a text lasts 100 ms of silence-free sound.
class ToneSynthesizer : public TextSynthesizer {
public:
    QByteArray synthesize(const QString& text, int, int) override {
        // Recording each text shows which streams were really synthesized, as opposed to dropped
        // while waiting.
        spoken.push_back(text);
        // 16 bytes make one millisecond at 8 kHz and 16 bits, so "ab" gives 2 * 100 * 16 = 3200
        // bytes.
        return QByteArray(text.size() * 100 * 16, '\x40');
    }
    std::vector<QString> spoken;
};

// Keeps what was written; the test says when it has played.
class RecordingSink : public PcmSink {
public:
    void write(const QByteArray& pcm) override { written += pcm; }
    // A reset also ends the wait for sound already written, so the pending callbacks run here.
    // What was written stays recorded, which lets tests count across a reset.
    void reset() override {
        ++resets;
        played();
    }
    void whenPlayed(std::function<void()> done) override { pending.push_back(std::move(done)); }
    void played() {
        // The list is moved out before the calls, so a callback that registers another one doesn't
        // change the vector being walked.
        auto callbacks = std::move(pending);
        pending.clear();
        for (auto& done : callbacks)
            done();
    }
    QByteArray written;
    int resets = 0;
    std::vector<std::function<void()>> pending;
};

class PacedSpeechTest : public testing::Test {
protected:
    PacedSpeechTest() {
        auto synth = std::make_unique<ToneSynthesizer>();
        // The speech object takes ownership of the synthesizer. This plain pointer stays usable
        // for inspection as long as the speech object lives.
        synthesizer = synth.get();
        speech = std::make_unique<PacedSpeech>(runtime, std::move(synth));
        speech->setOutput(&sink);
        speech->setEndStreamHandler([this](int stream) { ended.push_back(stream); });
    }
    // The runtime and the sink are declared before the speech object that uses them, so they are
    // destroyed after it.
    platform::runtime::FakeRuntime runtime;
    RecordingSink sink;
    ToneSynthesizer* synthesizer = nullptr;
    std::unique_ptr<PacedSpeech> speech;
    std::vector<int> ended;
};

constexpr int BytesPerMs = 16;

TEST_F(PacedSpeechTest, WritesAtThePaceItPlaysAndEndsOnceWhenPlayed) {
    const int stream = speech->speak(QStringLiteral("0123456789"), true); // 1 s of sound
    EXPECT_EQ(stream, 1);
    // The lead is written inside speak() itself, before the clock moves.
    EXPECT_EQ(sink.written.size(), PacedSpeech::LeadMs * BytesPerMs);
    runtime.advance(500);
    // Half a second on, the sink holds the 500 ms that are due plus the same lead.
    EXPECT_EQ(sink.written.size(), (500 + PacedSpeech::LeadMs) * BytesPerMs);
    runtime.advance(500);
    // The lead can't run past the end: ten characters give 16000 bytes and no more.
    EXPECT_EQ(sink.written.size(), 1000 * BytesPerMs);
    runtime.advance(1000);
    EXPECT_TRUE(ended.empty()) << "the end waits for the sound to have played";
    sink.played();
    runtime.pumpEvents();
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(PacedSpeechTest, PurgeSilencesAtOnceAndEveryStreamEndsExactlyOnce) {
    speech->speak(QStringLiteral("long message"), true);
    // With false the text waits its turn, while true in the calls around it purges what is
    // speaking or queued.
    speech->speak(QStringLiteral("queued"), false);
    runtime.advance(100);
    const qsizetype before = sink.written.size();
    speech->speak(QStringLiteral("ab"), true);
    // One reset in all, so the first speak(), which had nothing to purge, left the sink alone.
    EXPECT_EQ(sink.resets, 1);
    runtime.pumpEvents();
    EXPECT_EQ(ended, (std::vector<int>{1, 2})) << "the purged and the queued stream end first";
    runtime.advance(1000);
    // Two characters add 200 ms, or 3200 bytes. Any remainder of the purged 1200 ms message would
    // make this larger.
    EXPECT_EQ(sink.written.size(), before + 200 * BytesPerMs);
    sink.played();
    runtime.advance(1000);
    EXPECT_EQ(ended, (std::vector<int>{1, 2, 3}));
    // The queued text was purged before its turn and so was not synthesized, though its stream
    // still ended.
    EXPECT_EQ(synthesizer->spoken, (std::vector<QString>{"long message", "ab"}));
}

TEST_F(PacedSpeechTest, QueuedStreamsFollowEachOtherInOrder) {
    speech->speak(QStringLiteral("a"), true);
    speech->speak(QStringLiteral("b"), false);
    runtime.advance(300);
    sink.played();
    runtime.advance(300);
    sink.played();
    runtime.pumpEvents();
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    // One character each: 2 * 100 * 16 = 3200 bytes, with nothing lost or written twice between
    // the streams.
    EXPECT_EQ(sink.written.size(), 2 * 100 * BytesPerMs);
}

TEST_F(PacedSpeechTest, EmptyTextEndsOnALaterTurnWithoutSpeaking) {
    // A text of blanks alone counts as empty. It still gets a stream number, and its end is still
    // reported.
    for (const QString& text : {QString(), QStringLiteral("   ")}) {
        ended.clear();
        const int stream = speech->speak(text, true);
        EXPECT_TRUE(ended.empty()) << "never inside speak()";
        runtime.pumpEvents();
        EXPECT_EQ(ended, std::vector<int>{stream});
    }
    EXPECT_TRUE(synthesizer->spoken.empty());
    EXPECT_TRUE(sink.written.isEmpty());
}

TEST_F(PacedSpeechTest, WithoutAnOutputAStreamStillLastsAsLongAsItsSound) {
    speech->setOutput(nullptr);
    speech->speak(QStringLiteral("abc"), true); // 300 ms
    // With no sink to report back, the clock alone decides the end. It is checked 20 ms before and
    // 20 ms after the 300 ms of sound.
    runtime.advance(280);
    EXPECT_TRUE(ended.empty());
    runtime.advance(40);
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST_F(PacedSpeechTest, AStreamGoesOnIntoANewOutput) {
    speech->speak(QStringLiteral("abcde"), true);
    RecordingSink other;
    speech->setOutput(&other);
    // The old output is reset when it is replaced, which runs its callbacks, yet the stream must
    // not end by that.
    EXPECT_EQ(sink.resets, 1);
    runtime.advance(1000);
    sink.played(); // the old output's report is stale
    runtime.pumpEvents();
    EXPECT_TRUE(ended.empty());
    // Only the output that received the rest of the sound can end the stream.
    other.played();
    runtime.pumpEvents();
    EXPECT_EQ(ended, std::vector<int>{1});
}

TEST(SpeechEndsAfterTheVoiceIsGone, NoEndIsReportedIntoAFreedVoice) {
    platform::runtime::FakeRuntime runtime;
    int ended = 0;
    {
        PacedSpeech speech(runtime, std::make_unique<ToneSynthesizer>());
        speech.setEndStreamHandler([&](int) { ++ended; });
        // An empty text puts its end off to a later turn, and the speech object is destroyed
        // before that turn comes. The runtime outlives it and must not call the handler.
        speech.speak(QString(), true);
    }
    runtime.pumpEvents();
    EXPECT_EQ(ended, 0);
}

// ---- resampling and the real speech engine ----

QByteArray sine(double frequency, int rate, int samples, double amplitude = 10000) {
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(
            static_cast<qint16>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)),
            pcm.data() + 2 * i);
    return pcm;
}

double rms(const QByteArray& pcm, qsizetype skip = 0) {
    double sum = 0;
    const qsizetype count = pcm.size() / 2;
    // Leaves out `skip` samples at both ends, where a resampling filter lacks neighbours. The
    // sound must be longer than 2 * skip samples.
    for (qsizetype i = skip; i < count - skip; ++i) {
        const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count - 2 * skip));
}

int zeroCrossings(const QByteArray& pcm) {
    int crossings = 0;
    // A sine changes sign twice a cycle, so one second of 1000 Hz counts about 2000.
    for (qsizetype i = 1; i < pcm.size() / 2; ++i)
        if ((qFromLittleEndian<qint16>(pcm.constData() + 2 * (i - 1)) < 0) !=
            (qFromLittleEndian<qint16>(pcm.constData() + 2 * i) < 0))
            ++crossings;
    return crossings;
}

TEST(Resample, KeepsSpeechBandAndRemovesWhatWouldFoldBack) {
    // One second in, one second out: 22050 samples become 8000, or 16000 bytes. The level stays
    // near 10000 / √2, about 7071.
    const QByteArray tone = platform::audio::resampleMono16(sine(1000, 22050, 22050), 22050, 8000);
    EXPECT_EQ(tone.size(), 8000 * 2);
    EXPECT_NEAR(rms(tone, 50), 10000 / std::sqrt(2.0), 300);
    EXPECT_NEAR(zeroCrossings(tone), 2000, 4);

    // Without a low-pass filter before the rate drops, 6 kHz would come back as an audible 8 - 6 =
    // 2 kHz tone.
    const QByteArray high = platform::audio::resampleMono16(sine(6000, 22050, 22050), 22050, 8000);
    EXPECT_LT(rms(high, 50), 10000 * 0.05) << "6 kHz lies above 8 kHz's Nyquist frequency";
}

TEST(EspeakSynthesizer, SpeaksNonSilentEightKilohertzSoundOfPlausibleLength) {
    platform::audio::EspeakSynthesizer synthesizer;
    const QByteArray prompt =
        synthesizer.synthesize(QStringLiteral("Please Enter Password"), 99, 2);
    const double seconds = prompt.size() / 2.0 / 8000;
    EXPECT_GT(seconds, 0.6);
    EXPECT_LT(seconds, 4.0);
    EXPECT_GT(rms(prompt), 500);

    const QByteArray longer = synthesizer.synthesize(
        QStringLiteral("Motion detected by the front door camera, please check"), 99, 2);
    EXPECT_GT(longer.size(), 2 * prompt.size());
    // Only the last argument changes, from 2 to 10, and the same words must take less time.
    const QByteArray faster =
        synthesizer.synthesize(QStringLiteral("Please Enter Password"), 99, 10);
    EXPECT_LT(faster.size(), prompt.size());
}

} // namespace
