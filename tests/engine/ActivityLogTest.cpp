#include "engine/ActivityLog.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using engine::ActivityLog;

namespace {

class RecordingStatus : public engine::StatusLineLink {
public:
    explicit RecordingStatus(std::function<void()> onShow = {}) : onShow_(std::move(onShow)) {}
    void showStatus(const QString& text) override {
        // The text is stored before the callback runs, so the callback already finds it in shown.
        shown.append(text);
        if (onShow_)
            onShow_();
    }
    QStringList shown;

private:
    std::function<void()> onShow_;
};

// A file that cannot be opened gives the same empty result as an empty one. Tests that care about
// the difference ask QFile::exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// At midnight the time part is dropped and the date stands alone; one second later it is back.
// Quotes inside a message are written as they are, not doubled, and a percent sign passes through
// unchanged.
TEST(ActivityLogLineTest, Format) {
    const struct {
        QDateTime when;
        QString category, message;
        QString line;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)), "Video1", "Error when saving to JPEG",
         "#2024-05-01 13:45:10#,\"Video1\",\"Error when saving to JPEG\"\r\n"},
        {QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0)), "Video1", "m",
         "#2024-05-01#,\"Video1\",\"m\"\r\n"},
        // The fraction of a second does not count: this is still midnight.
        {QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 500)), "c", "m",
         "#2024-05-01#,\"c\",\"m\"\r\n"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1)), "c", "m",
         "#2024-12-31 00:00:01#,\"c\",\"m\"\r\n"},
        {QDateTime(QDate(2009, 1, 2), QTime(9, 5, 7)), "Video", "said \"hi\", 100%",
         "#2009-01-02 09:05:07#,\"Video\",\"said \"hi\", 100%\"\r\n"},
        {QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59)), "", "",
         "#2024-05-01 23:59:59#,\"\",\"\"\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ActivityLog::lineText(c.when, c.category, c.message).toStdString(),
                  c.line.toStdString());
}

class ActivityLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        runtime_.setLocalDateTime(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)));
    }

    QTemporaryDir dir_;
    platform::runtime::FakeRuntime runtime_;
};

TEST_F(ActivityLogTest, RecordingAppendsUtf8LinesAfterShowingTheMessage) {
    ActivityLog log(runtime_.clock(), dir_.path());
    const QString path = dir_.filePath("Sentiv.log");
    QFile seed(path);
    // The earlier line shows that writing appends to an existing log and does not replace it.
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("earlier\r\n");
    seed.close();

    QByteArray atShow;
    RecordingStatus status([&] { atShow = readAll(path); });
    log.WriteActivityLog("Video1", QString::fromUtf8("Küche"), "Sentiv", status, true);
    EXPECT_EQ(atShow, "earlier\r\n"); // the message is shown before the line is written
    runtime_.setLocalDateTime(QDateTime(QDate(2024, 5, 2), QTime(0, 0, 0)));
    log.WriteActivityLog("Video2", "second", "Sentiv", status, true);

    EXPECT_EQ(status.shown, QStringList({QString::fromUtf8("Küche"), "second"}));
    // The literal is split after \xBC because the next letter, c, is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(readAll(path), QByteArray("earlier\r\n"
                                        "#2024-05-01 13:45:10#,\"Video1\",\"K\xC3\xBC"
                                        "che\"\r\n"
                                        "#2024-05-02#,\"Video2\",\"second\"\r\n"));
}

TEST_F(ActivityLogTest, RecordingOffShowsButLeavesTheFileAlone) {
    ActivityLog log(runtime_.clock(), dir_.path());
    RecordingStatus status;
    log.WriteActivityLog("Video1", "not recorded", "Sentiv", status, false);
    EXPECT_EQ(status.shown, QStringList{"not recorded"});
    EXPECT_FALSE(QFile::exists(dir_.filePath("Sentiv.log")));

    // The third argument names the file: "Logfile" gives Logfile.log, and Sentiv.log is still not
    // created.
    log.WriteActivityLog("Phone", "call", "Logfile", status, true);
    EXPECT_TRUE(QFile::exists(dir_.filePath("Logfile.log")));
    EXPECT_FALSE(QFile::exists(dir_.filePath("Sentiv.log")));
}

TEST_F(ActivityLogTest, UnwritableLogIsSkippedSilently) {
    RecordingStatus status;
    ActivityLog missingFolder(runtime_.clock(), dir_.filePath("no/such/folder"));
    EXPECT_NO_THROW(missingFolder.WriteActivityLog("Video1", "a", "Sentiv", status, true));

    // A folder where the log file should be cannot be opened for appending.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Sentiv.log"));
    ActivityLog blocked(runtime_.clock(), dir_.path());
    EXPECT_NO_THROW(blocked.WriteActivityLog("Video1", "b", "Sentiv", status, true));
    // Both messages reached the display although neither could be written.
    EXPECT_EQ(status.shown, QStringList({"a", "b"}));
    // The missing folders are not created on the way.
    EXPECT_FALSE(QFile::exists(dir_.filePath("no")));
}

} // namespace
