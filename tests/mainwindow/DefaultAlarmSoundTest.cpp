#include "mainwindow/DefaultAlarmSound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program's own alarm sound is made once, never over what is there, and a folder where it
// cannot be had says so.
TEST(DefaultAlarmSoundTest, MadeOnceOrReportedMissing) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString sound = folder + "/alarm.wav";

    ASSERT_TRUE(mainwindow::ensureDefaultAlarmSound(folder));
    QFile made(sound);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), mainwindow::defaultAlarmSound());
    made.close();

    // The user's own sound stays.
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("RIFF mine");
    made.close();
    EXPECT_TRUE(mainwindow::ensureDefaultAlarmSound(folder));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), QByteArray("RIFF mine"));

    // No folder to write into (a file stands in its place), or a folder by the sound's name.
    QFile notAFolder(folder + "/file");
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    EXPECT_FALSE(mainwindow::ensureDefaultAlarmSound(notAFolder.fileName()));
    ASSERT_TRUE(QDir(folder).mkpath("other/alarm.wav"));
    EXPECT_FALSE(mainwindow::ensureDefaultAlarmSound(folder + "/other"));
    EXPECT_TRUE(
        mainwindow::alarmSoundMissingText(folder + "/other").contains(folder + "/other/alarm.wav"));
}

} // namespace
