// Its own program: the service reads its configuration file at the first initialisation of the
// process, which no other test may have done before.

#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/telephony/Telephony.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::telephony;

TEST(TelephonyConfiguration, IsReadOnceForTheLifeOfTheService) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    platform::runtime::FakeRuntime runtime;
    const auto ignore = [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t, std::uint32_t) {};

    HLineApp first = 0;
    std::uint32_t lines = 99;
    ASSERT_EQ(lineInitialize(first, runtime, ignore, QStringLiteral("first"), lines), 0);
    EXPECT_EQ(lines, 0u); // no file: no lines

    // The file appears while the first application runs.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pendrix")));
    QFile file(home.filePath(QStringLiteral("Pendrix/telephony.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("provider=sim\n[line0]\nname=Late Modem\n");
    file.close();

    HLineApp second = 0;
    ASSERT_EQ(lineInitialize(second, runtime, ignore, QStringLiteral("second"), lines), 0);
    EXPECT_EQ(lines, 0u);
    // The first application was not swept away by a reconfiguration.
    EXPECT_EQ(lineShutdown(first), 0);
    EXPECT_EQ(lineShutdown(second), 0);
}
