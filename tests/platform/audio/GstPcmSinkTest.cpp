/*
 * Writes PCM bytes to the sink and pumps the event loop until the whenPlayed() callback runs, for
 * normal output, a reset and an output that cannot be made.
 */
#include "platform/audio/GstPcmSink.h"

#include "platform/runtime/QtRuntime.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

namespace {

TEST(GstPcmSink, ReportsWhatWasWrittenAsPlayedOnceTheOutputHasPlayedIt) {
    platform::runtime::QtRuntime runtime;
    platform::audio::GstPcmSink sink(runtime, QStringLiteral("fakesink"));
    // 8000 samples a second of 2 bytes each, so a fifth of a second is 3200 bytes.
    sink.write(QByteArray(8000 * 2 / 5, '\x10')); // 200 ms
    int played = 0;
    sink.whenPlayed([&] { ++played; });
    EXPECT_EQ(played, 0) << "never inside the call";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return played > 0; }));
    EXPECT_EQ(played, 1);

    sink.write(QByteArray(8000 * 2 * 10, '\x10')); // 10 s, reset long before its end
    sink.whenPlayed([&] { ++played; });
    sink.reset();
    // Nothing is pumped after reset(), so the callback has to run inside that call.
    EXPECT_EQ(played, 2) << "a reset ends the wait";
}

TEST(GstPcmSink, AnOutputThatCannotBeMadeStillEndsTheWait) {
    platform::runtime::QtRuntime runtime;
    platform::audio::GstPcmSink sink(runtime, QStringLiteral("no-such-output-element"));
    sink.write(QByteArray(800, '\x10')); // 50 ms
    bool played = false;
    sink.whenPlayed([&] { played = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return played; }));
}

} // namespace
