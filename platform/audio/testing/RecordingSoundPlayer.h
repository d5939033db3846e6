#pragma once

#include "platform/audio/SoundPlayer.h"

#include <QStringList>

namespace platform::audio {

// Remembers what it was asked to play.
class RecordingSoundPlayer : public SoundPlayer {
public:
    void play(const QString& path) override { played.append(path); }
    QStringList played;
};

} // namespace platform::audio
