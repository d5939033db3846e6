// Its own program: the provider is chosen at the first initialisation of the process.

#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/telephony/SimProvider.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::telephony;

namespace {

// A provider of its own, known to the service only by the name it registers.
class NamedProvider : public SimProvider {
public:
    // Notes that the service handed over its settings, then lets SimProvider read the lines from
    // them; without the forwarded call no line would exist to open.
    bool configure(QSettings& settings) override {
        configured = true;
        return SimProvider::configure(settings);
    }
    bool configured = false;
};

// Built on first use, so the provider exists whenever the registered lambda is called, whatever
// the order of static initialisation.
NamedProvider& named() {
    static NamedProvider provider;
    return provider;
}

// Registers while the program's statics are initialised, before the test body runs. The stored
// result lets the test confirm that the name was accepted.
const bool registered = registerProvider(QStringLiteral("named"), [] { return &named(); });

} // namespace

TEST(TelephonyProvider, TheConfigurationFileNamesIt) {
    ASSERT_TRUE(registered);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Has to precede lineInitialize, since the settings are looked up below this directory when
    // the provider is chosen.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pendrix")));
    QFile file(home.filePath(QStringLiteral("Pendrix/telephony.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("provider=named\n[line0]\nname=Named Modem\n[line1]\nname=Second\n");
    file.close();

    platform::runtime::FakeRuntime runtime;
    HLineApp app = 0;
    std::uint32_t lines = 0;
    ASSERT_EQ(lineInitialize(
                  app, runtime,
                  [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t) {},
                  QStringLiteral("T"), lines),
              0);
    EXPECT_TRUE(named().configured);
    EXPECT_EQ(lines, 2u);
    // The default simulated provider stays empty, so the two lines counted above came from the
    // named one.
    EXPECT_EQ(simProvider().lineCount(), 0u);
    HLine line = 0;
    ASSERT_EQ(lineOpen(app, 1, line, TAPI_VERSION_1_4, 0, 0, LINECALLPRIVILEGE_MONITOR,
                       LINEMEDIAMODE_AUTOMATEDVOICE, nullptr),
              0);
    EXPECT_EQ(named().openLineCount(1), 1);
    EXPECT_EQ(lineShutdown(app), 0);
    EXPECT_EQ(named().openLineCount(1), 0);
}
