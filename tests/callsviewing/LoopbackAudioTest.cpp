#include "ConnectionFakes.h"
#include "ViewerClient.h"
#include "callsviewing/RemoteListener.h"
#include "callsviewing/SoundRecorder.h"
#include "platform/audio/GsmCodec.h"
#include "platform/audio/GsmSoundInput.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "tests/support/PortPair.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace callsviewing;

namespace {

const QHostAddress loopback(QHostAddress::LocalHost);

// Share of the signal's energy at `hz`.
double toneShare(const std::vector<std::int16_t>& samples, double hz) {
    // Correlating with both sine and cosine makes the result independent of the tone's phase. A
    // pure tone of amplitude A over N samples gives A*A*N/2 above and below the line, so a share
    // of about 1.
    double s = 0, c = 0, total = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * hz * double(i) / platform::audio::GsmSampleRate;
        s += samples[i] * std::sin(phase);
        c += samples[i] * std::cos(phase);
        total += double(samples[i]) * samples[i];
    }
    // Silence gives 0 instead of a division by zero.
    return total > 0 ? (2 * (s * s + c * c) / double(samples.size())) / total : 0;
}

// The microphone path end to end: a test tone captured, encoded, packed eight blocks to a
// packet and sent on the audio link decodes back to the tone at the viewer.
TEST(LoopbackAudioTest, ViewerHearsTheTestTone) {
    const quint16 port = testsupport::freePortPair();
    ASSERT_NE(port, 0);

    platform::runtime::FakeRuntime runtime;
    runtime.setTick(1'000'000);
    FakeHost host;
    FakeCameras cameras;
    cameras.frame = QByteArray(100, 'j');
    FakeAppliances appliances;
    FakeLog log;
    FakePanel panel;
    panel.port = QString::number(port);
    panel.audio = true;
    platform::audio::GsmSoundInput device({"audiotestsrc", 440});
    SoundRecorder recorder(device);
    panel.soundOpen = recorder.OpenWaveIn();
    ASSERT_TRUE(panel.soundOpen) << recorder.WaveInErrorText().toStdString();
    RemoteListener listener(
        {runtime, host, cameras, appliances, log, &recorder}, panel,
        std::make_unique<platform::net::TcpStreamSocket>(loopback),
        [] { return std::make_unique<platform::net::TcpStreamSocket>(loopback); }, &recorder);
    ASSERT_TRUE(listener.StartRemoteListener());

    ViewerClient viewer([&] { runtime.pumpEvents(); });
    ASSERT_TRUE(viewer.connectVideo(port));
    const auto reply = viewer.connectRequest();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->mid(2, 1), QStringLiteral("1"));
    ASSERT_TRUE(viewer.connectAudio(port + 1));
    viewer.sendText(CmdAudio, QStringLiteral("1"));
    ASSERT_TRUE(viewer.logIn(host.key, 60, 1000).has_value());

    platform::audio::GsmDecoder decoder;
    std::vector<std::int16_t> heard;
    for (int packets = 0; packets < 5; ++packets) {
        const auto packet = viewer.nextAudioPacket(10000);
        ASSERT_TRUE(packet.has_value());
        ASSERT_EQ(packet->command, CmdAudio);
        ASSERT_EQ(packet->payload.size(), 520);
        for (int block = 0; block < 8; ++block) {
            platform::audio::GsmSamples samples;
            ASSERT_TRUE(decoder.decodeBlock(packet->payload.mid(block * 65, 65), samples));
            heard.insert(heard.end(), samples.begin(), samples.end());
        }
    }
    heard.erase(heard.begin(), heard.begin() + 4 * platform::audio::GsmBlockSamples);
    EXPECT_GT(toneShare(heard, 440), 0.8);

    listener.HangupNetwork();
    EXPECT_FALSE(recorder.isRecording());
    recorder.CloseWaveIn();
}

} // namespace
