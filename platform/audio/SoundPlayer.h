#pragma once

#include "platform/runtime/Runtime.h"

#include <QString>
#include <memory>

namespace platform::audio {

// Plays sound files without waiting for them. A new play replaces the one playing; a file that
// is missing or cannot be played plays nothing, not even a default sound, and raises nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& path) = 0;
};

// Plays through one GStreamer playbin, kept for every play. The runtime's timer watches it and
// stops it when the sound ends or fails, so the audio device is not held between alarms.
class GstSoundPlayer : public SoundPlayer {
public:
    // audioSink names the element the sound goes to; empty takes the system's default output.
    explicit GstSoundPlayer(platform::runtime::Runtime& runtime, QString audioSink = QString());
    ~GstSoundPlayer() override;
    GstSoundPlayer(const GstSoundPlayer&) = delete;
    GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;

    void play(const QString& path) override;
    bool isPlaying() const;

private:
    struct Pipeline;
    bool makePipeline();
    void watch();
    void release();

    QString audioSink_;
    std::unique_ptr<platform::runtime::Timer> watchTimer_;
    std::unique_ptr<Pipeline> pipeline_;
    bool playing_ = false;
};

} // namespace platform::audio
