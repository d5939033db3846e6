#pragma once

#include "platform/audio/PcmSink.h"
#include "platform/runtime/Runtime.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace platform::audio {

// Turns a text into 8 kHz 16-bit mono PCM.
class TextSynthesizer {
public:
    virtual ~TextSynthesizer() = default;
    // volume 0-100; rate -10 (slowest) to 10 (fastest), 0 normal.
    virtual QByteArray synthesize(const QString& text, int volume, int rate) = 0;
};

// A text-to-speech voice speaking asynchronously into a sound sink. Every text handed to speak()
// is one stream and ends with exactly one end-of-stream, reported on a later turn of the main
// loop: when its sound has played, or at once when it is purged or has nothing to say.
class Speech {
public:
    virtual ~Speech() = default;
    // Where the sound goes; nullptr plays it nowhere (the streams still take their time).
    virtual void setOutput(PcmSink* sink) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setRate(int rate) = 0;
    // Queues the text behind what is playing, or first ends everything queued or playing when
    // purgeFirst is set. Returns the new stream's number, counted from 1.
    virtual int speak(const QString& text, bool purgeFirst) = 0;
    void setEndStreamHandler(std::function<void(int stream)> handler) {
        endStream_ = std::move(handler);
    }

protected:
    void endStream(int stream) {
        if (endStream_)
            endStream_(stream);
    }

private:
    std::function<void(int)> endStream_;
};

// Speech that writes the synthesized sound into its sink at the pace it plays, a little ahead,
// so that a purge silences it at once.
class PacedSpeech : public Speech {
public:
    PacedSpeech(platform::runtime::Runtime& runtime, std::unique_ptr<TextSynthesizer> synthesizer);
    ~PacedSpeech() override;
    PacedSpeech(const PacedSpeech&) = delete;
    PacedSpeech& operator=(const PacedSpeech&) = delete;

    void setOutput(PcmSink* sink) override;
    void setVolume(int volume) override { volume_ = volume; }
    void setRate(int rate) override { rate_ = rate; }
    int speak(const QString& text, bool purgeFirst) override;

    // How far ahead of its playing the sound is written, and in what steps.
    static constexpr int LeadMs = 200;
    static constexpr int StepMs = 20;

private:
    struct Stream {
        int number = 0;
        QString text;
    };
    void startNext();
    void pace();
    void finishCurrent();
    void endLater(int stream);

    platform::runtime::Runtime& runtime_;
    std::unique_ptr<TextSynthesizer> synthesizer_;
    std::unique_ptr<platform::runtime::Timer> pacer_;
    PcmSink* sink_ = nullptr;
    int volume_ = 100;
    int rate_ = 0;
    int lastStream_ = 0;
    std::deque<Stream> queued_;
    // The stream being written, its sound and how much of it is out.
    int current_ = 0;
    QByteArray pcm_;
    qsizetype written_ = 0;
    common::Tick startTick_ = 0;
    // Sink reports of a stream that was purged meanwhile are stale.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

// Text-to-speech through espeak-ng, resampled from its own rate to 8 kHz.
class EspeakSynthesizer : public TextSynthesizer {
public:
    // Throws common::RuntimeError when the speech engine or its voice data cannot be loaded.
    EspeakSynthesizer();
    QByteArray synthesize(const QString& text, int volume, int rate) override;
};

// Resamples 16-bit mono sound with a windowed-sinc low-pass, so nothing above the new Nyquist
// frequency folds back.
QByteArray resampleMono16(const QByteArray& pcm, int fromRate, int toRate);

} // namespace platform::audio
