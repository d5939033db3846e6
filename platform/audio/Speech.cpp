/*
 * Speaks queued texts one at a time: each is synthesized whole, then written to the sink in slices
 * on a timer, or only timed by the clock when there is no sink. speak() queues, startNext() picks
 * the next text with sound, pace() writes it, and finishCurrent() ends it and moves on. Raising
 * the counter in generation_ makes earlier sink reports stale, and its lifetime tells posted calls
 * whether the object still exists. The espeak-ng synthesizer gathers samples through a callback
 * and resamples them to 8 kHz.
 */
#include "platform/audio/Speech.h"

#include "common/RuntimeError.h"

#include <espeak-ng/speak_lib.h>

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace platform::audio {

namespace {
// 8 samples of 2 bytes make 16, so the 200 ms lead is 3200 bytes.
constexpr int BytesPerMs = SpeechSampleRate / 1000 * 2;
} // namespace

PacedSpeech::PacedSpeech(platform::runtime::Runtime& runtime,
                         std::unique_ptr<TextSynthesizer> synthesizer)
    : runtime_(runtime), synthesizer_(std::move(synthesizer)), pacer_(runtime.createTimer()) {
    pacer_->setInterval(StepMs);
    pacer_->setHandler([this] { pace(); });
}

PacedSpeech::~PacedSpeech() = default;

void PacedSpeech::setOutput(PcmSink* sink) {
    if (sink_ == sink)
        return;
    ++*generation_; // what the old output still reports is stale
    // A reset still calls the reports waiting in the old sink, so the counter must change first or
    // they would finish the stream.
    if (sink_)
        sink_->reset();
    sink_ = sink;
    // The current stream goes on into the new output from where it is.
    if (current_ != 0) {
        // The timer is already off when all the sound was written; pace() then asks the new output
        // for its played report.
        pacer_->setEnabled(true);
        pace();
    }
}

int PacedSpeech::speak(const QString& text, bool purgeFirst) {
    if (purgeFirst) {
        if (current_ != 0) {
            endLater(current_);
            current_ = 0;
            pacer_->setEnabled(false);
            ++*generation_;
            if (sink_)
                sink_->reset();
        }
        for (const Stream& stream : queued_)
            endLater(stream.number);
        queued_.clear();
    }
    const int number = ++lastStream_;
    queued_.push_back({number, text});
    if (current_ == 0)
        startNext();
    return number;
}

void PacedSpeech::startNext() {
    while (current_ == 0 && !queued_.empty()) {
        Stream next = std::move(queued_.front());
        queued_.pop_front();
        QByteArray pcm;
        if (!next.text.trimmed().isEmpty()) {
            try {
                // Volume and rate are read only now, so a change also reaches texts still waiting
                // in the queue.
                pcm = synthesizer_->synthesize(next.text, volume_, rate_);
            } catch (const common::RuntimeError&) {
                pcm.clear(); // a text that cannot be spoken still ends its stream
            }
        }
        if (pcm.isEmpty()) {
            endLater(next.number);
            continue;
        }
        current_ = next.number;
        pcm_ = std::move(pcm);
        written_ = 0;
        startTick_ = runtime_.clock().tickCount();
        pacer_->setEnabled(true);
        pace();
    }
}

void PacedSpeech::pace() {
    if (current_ == 0)
        return;
    const auto elapsed = static_cast<qint64>(
        std::max(0, common::tickDiff(runtime_.clock().tickCount(), startTick_)));
    if (written_ < pcm_.size()) {
        // At 0 ms elapsed 3200 bytes are due, at 20 ms 3520. Clearing the lowest bit keeps a
        // sample from being split between two writes.
        const qsizetype due = std::min<qint64>(pcm_.size(), (elapsed + LeadMs) * BytesPerMs) & ~1;
        if (due > written_) {
            if (sink_)
                sink_->write(pcm_.mid(written_, due - written_));
            written_ = due;
        }
        if (written_ < pcm_.size())
            return;
    }
    // Everything is written but the lead may still be playing, so the timer stops and the sink
    // tells when the stream ends.
    if (sink_) {
        pacer_->setEnabled(false);
        std::weak_ptr<int> generation = generation_;
        const int expected = *generation_;
        sink_->whenPlayed([this, generation, expected] {
            // A purge or a change of output has raised the counter, and a destroyed object leaves
            // the pointer empty; either way the report is dropped.
            auto current = generation.lock();
            if (current && *current == expected)
                finishCurrent();
        });
        return;
    }
    // Played nowhere: the stream still lasts as long as its sound.
    if (elapsed * BytesPerMs >= pcm_.size()) {
        pacer_->setEnabled(false);
        finishCurrent();
    }
}

void PacedSpeech::finishCurrent() {
    const int finished = current_;
    current_ = 0;
    pcm_.clear();
    ++*generation_;
    endLater(finished);
    startNext();
}

// Posted, so that the handler does not run inside speak() or a sink's report. The counter's value
// is not compared, because a purged stream still owes its end.
void PacedSpeech::endLater(int stream) {
    std::weak_ptr<int> alive = generation_;
    runtime_.post([this, alive, stream] {
        if (alive.lock())
            endStream(stream);
    });
}

// ---- espeak-ng ----

namespace {

// Where the callback puts its samples; set only while espeak_Synth() runs.
std::vector<short>* collecting = nullptr;

int collectSamples(short* samples, int count, espeak_EVENT*) {
    if (collecting && samples && count > 0)
        collecting->insert(collecting->end(), samples, samples + count);
    return 0;
}

// Starts the engine on the first call and keeps the outcome, so a failure stays for the life of
// the program. In synchronous mode the callbacks have run by the time espeak_Synth() returns.
int espeakRate() {
    static std::once_flag once;
    static int rate = -1;
    std::call_once(once, [] {
        rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate > 0) {
            espeak_SetSynthCallback(collectSamples);
            if (espeak_SetVoiceByName("en") != EE_OK)
                rate = -1;
        }
    });
    return rate;
}

} // namespace

EspeakSynthesizer::EspeakSynthesizer() {
    if (espeakRate() <= 0)
        throw common::RuntimeError(
            5, QStringLiteral("The speech engine or its voice data is missing"));
}

QByteArray EspeakSynthesizer::synthesize(const QString& text, int volume, int rate) {
    // The speed grows by powers of 3 from the normal 175 words a minute: rate 5 gives 303, while
    // 10 would give 525 and is held at the engine's maximum of 450.
    const int wordsPerMinute =
        std::clamp(static_cast<int>(std::lround(espeakRATE_NORMAL *
                                                std::pow(3.0, std::clamp(rate, -10, 10) / 10.0))),
                   espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(volume, 0, 100), 0);

    const QByteArray utf8 = text.toUtf8();
    std::vector<short> samples;
    collecting = &samples;
    const espeak_ERROR result = espeak_Synth(utf8.constData(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8, nullptr, nullptr);
    // Cleared before the error is thrown, or it would go on pointing at a vector that is gone.
    collecting = nullptr;
    if (result != EE_OK)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("The speech engine could not speak the text"));

    QByteArray pcm(static_cast<qsizetype>(samples.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], pcm.data() + 2 * i);
    return resampleMono16(pcm, espeakRate(), SpeechSampleRate);
}

// ---- resampling ----

QByteArray resampleMono16(const QByteArray& pcm, int fromRate, int toRate) {
    if (fromRate == toRate || pcm.size() < 2)
        return pcm;
    const qsizetype inCount = pcm.size() / 2;
    std::vector<double> in(static_cast<std::size_t>(inCount));
    for (qsizetype i = 0; i < inCount; ++i)
        in[static_cast<std::size_t>(i)] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);

    // Input samples per output sample: 16000 to 8000 Hz gives 2, a cut-off of 0.225, and 500
    // samples out of 1001.
    const double step = static_cast<double>(fromRate) / toRate;
    // Cut-off in cycles per input sample, a little below the lower Nyquist frequency.
    const double cutoff = 0.45 * std::min(1.0, 1.0 / step);
    constexpr int HalfWidth = 24;
    const auto outCount = static_cast<qsizetype>(std::floor(static_cast<double>(inCount) / step));
    QByteArray out(outCount * 2, Qt::Uninitialized);
    for (qsizetype n = 0; n < outCount; ++n) {
        const double centre = static_cast<double>(n) * step;
        const auto first = static_cast<qsizetype>(std::floor(centre)) - HalfWidth + 1;
        double sum = 0;
        double weights = 0;
        for (qsizetype i = std::max<qsizetype>(0, first);
             i < std::min<qsizetype>(inCount, first + 2 * HalfWidth); ++i) {
            const double d = centre - static_cast<double>(i);
            const double x = 2 * cutoff * d;
            const double sinc =
                x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            // Blackman window: 1 at the centre and 0 at 24 samples away, so the sinc ends without
            // a step.
            const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * d / HalfWidth) +
                                  0.08 * std::cos(2 * std::numbers::pi * d / HalfWidth);
            const double w = sinc * window;
            sum += in[static_cast<std::size_t>(i)] * w;
            weights += w;
        }
        // Dividing by the weights used keeps the level at both ends of the sound, where part of
        // the kernel is missing.
        const double value = weights != 0 ? sum / weights : 0;
        // The filter can overshoot near loud peaks; unclamped, the value would wrap to the
        // opposite sign.
        qToLittleEndian<qint16>(
            static_cast<qint16>(std::clamp(std::lround(value), -32768L, 32767L)),
            out.data() + 2 * n);
    }
    return out;
}

} // namespace platform::audio
