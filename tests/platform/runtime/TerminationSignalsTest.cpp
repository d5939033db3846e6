#include "platform/runtime/TerminationSignals.h"
#include "tests/support/PumpUntil.h"

#include <csignal>
#include <gtest/gtest.h>
#include <vector>

namespace {

using platform::runtime::TerminationSignals;

int foreignCalls = 0;
extern "C" void foreignHandler(int) {
    ++foreignCalls;
}

// Each termination signal reaches the event loop as a call, in the order sent; once the watch
// ends, the handler that was there before is back.
TEST(TerminationSignals, EachSignalReachesTheLoopAndTheOldHandlerComesBack) {
    for (const int signal : TerminationSignals::Handled)
        std::signal(signal, foreignHandler);
    foreignCalls = 0;
    {
        std::vector<int> seen;
        TerminationSignals watch([&](int signal) { seen.push_back(signal); });
        std::raise(SIGTERM);
        std::raise(SIGINT);
        std::raise(SIGTERM);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return seen.size() == 3; }));
        EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT, SIGTERM}));
        EXPECT_EQ(foreignCalls, 0);
    }
    for (const int signal : TerminationSignals::Handled) {
        SCOPED_TRACE(signal);
        std::raise(signal);
    }
    EXPECT_EQ(foreignCalls, 2);
    for (const int signal : TerminationSignals::Handled)
        std::signal(signal, SIG_DFL);
}

} // namespace
