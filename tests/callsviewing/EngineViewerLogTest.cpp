#include "callsviewing/EngineViewerLog.h"

#include "engine/TraceLog.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Status : engine::StatusLineLink {
    QStringList shown;
    void showStatus(const QString& text) override { shown.append(text); }
};

TEST(EngineViewerLogTest, LinesGoToTheSentivLogOnlyWhileRecording) {
    QTemporaryDir folder;
    platform::runtime::FakeRuntime runtime;
    // A fixed clock makes the time stamp in the file predictable.
    runtime.setLocalDateTime(QDateTime(QDate(2026, 5, 1), QTime(13, 45, 10)));
    engine::ActivityLog log(runtime.clock(), folder.path());
    Status status;
    bool recording = false;
    // The flag is asked for at the time of writing, so changing the local variable takes effect on
    // the same object.
    callsviewing::EngineViewerLog viewerLog(log, status, [&] { return recording; });

    viewerLog.WriteActivityLog(QStringLiteral("Remote"), QStringLiteral(" HangUp"),
                               QStringLiteral("Sentiv"));
    EXPECT_FALSE(QFile::exists(log.logPath(QStringLiteral("Sentiv"))));
    recording = true;
    viewerLog.WriteActivityLog(QStringLiteral("Remote"), QStringLiteral("WRONG PASSWORD"),
                               QStringLiteral("Sentiv"));
    QFile file(log.logPath(QStringLiteral("Sentiv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the second message alone, while the status display below has both.
    EXPECT_EQ(file.readAll(),
              QByteArray("#2026-05-01 13:45:10#,\"Remote\",\"WRONG PASSWORD\"\r\n"));
    EXPECT_EQ(status.shown,
              (QStringList{QStringLiteral(" HangUp"), QStringLiteral("WRONG PASSWORD")}));

    viewerLog.TraceLine(QStringLiteral("In=>24,101"));
    // Looks for the line inside the text, since the trace may hold others.
    EXPECT_TRUE(engine::traceLog().text().contains(QStringLiteral("In=>24,101")));
}

} // namespace
