#include "platform/audio/SoundPlayer.h"

#include "platform/runtime/testing/FakeRuntime.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A mono 16-bit 8 kHz wave file of a short tone.
void writeTone(const QString& path, int milliseconds) {
    const int samples = 8 * milliseconds;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(8000 * std::sin(i * 0.3));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class SoundPlayerTest : public testing::Test {
protected:
    // Lets the player's watch timer run until the sound is over, within a bound.
    bool waitUntilIdle() {
        for (int i = 0; i < 200 && player.isPlaying(); ++i) {
            QThread::msleep(20);
            runtime.advance(250);
        }
        return !player.isPlaying();
    }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::audio::GstSoundPlayer player{runtime, QStringLiteral("fakesink")};
};

TEST_F(SoundPlayerTest, PlaysAToneAndLetsGoWhenItEnds) {
    const QString tone = dir.filePath("alarm.wav");
    writeTone(tone, 200);
    player.play(tone);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(SoundPlayerTest, ANewPlayReplacesTheOnePlaying) {
    const QString tone = dir.filePath("tone.wav");
    writeTone(tone, 2000);
    player.play(tone);
    player.play(tone);
    EXPECT_TRUE(player.isPlaying());
    // Even a play of nothing ends the sound before it.
    player.play(dir.filePath("missing.wav"));
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundPlayerTest, FilesThatCannotBePlayedPlayNothingAndRaiseNothing) {
    QFile junk(dir.filePath("junk.wav"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, '\x5a'));
    junk.close();

    for (const QString& path :
         {dir.filePath("missing.wav"), dir.path(), QString(), junk.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_NO_THROW(player.play(path));
        EXPECT_TRUE(waitUntilIdle());
    }
}

// The one pipeline plays again after each sound has ended: nothing of the last play is left to
// stop the next.
TEST_F(SoundPlayerTest, PlaysAgainAfterEachSoundEnded) {
    const QString tone = dir.filePath("alarm.wav");
    writeTone(tone, 600);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        player.play(tone);
        EXPECT_TRUE(player.isPlaying());
        runtime.advance(250); // a watch before the sound can have ended
        EXPECT_TRUE(player.isPlaying());
        EXPECT_TRUE(waitUntilIdle());
    }
}

} // namespace
