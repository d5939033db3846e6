/*
 * Checks how ChooseVideoCompressor() fills the global AviCompressOptions through a compressor
 * dialog, for which it first creates a probe AVI file. The scripted dialog records what it was
 * offered and whether the probe existed at that moment, then answers or throws as the test has set
 * it. The tests then look at the options left behind and at whether the probe file is gone again.
 */
#include "mainwindow/CaptureCompressorChoice.h"
#include "engine/cAVI.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace mainwindow {

using engine::AviCompressOptions;
namespace {

using platform::capture::CompressOptions;

class ScriptedCompressorDialog : public platform::capture::CompressorDialog {
public:
    int choose(QWidget*, CompressOptions& options) override {
        ++shown;
        // Copied before the answer overwrites the same object, so that a test can tell what came
        // in from what went out.
        offered = options;
        probeExisted = QFile::exists(probe);
        if (fail)
            throw std::runtime_error("dialog failed");
        options.handler = platform::capture::HandlerMotionJpeg;
        options.quality = 7500;
        options.format = &options; // any buffer the choice came with
        options.formatSize = 4;
        return result;
    }
    QString probe;
    int result = 1;
    bool fail = false;
    int shown = 0;
    CompressOptions offered;
    bool probeExisted = false;
};

class CaptureCompressorChoiceTest : public ::testing::Test {
protected:
    // The options are global, so they are cleared before and after each test to keep one choice
    // from leaking into the next.
    void SetUp() override {
        AviCompressOptions = {};
        dialog.probe = probe();
    }
    void TearDown() override { AviCompressOptions = {}; }
    QString probe() const { return folder.filePath(QStringLiteral("ccAvi.avi")); }

    QTemporaryDir folder;
    ScriptedCompressorDialog dialog;
};

TEST_F(CaptureCompressorChoiceTest, ConfirmedChoiceFillsTheOptions) {
    ChooseVideoCompressor(folder.path(), dialog, nullptr);
    ASSERT_EQ(dialog.shown, 1);
    EXPECT_TRUE(dialog.probeExisted);
    EXPECT_EQ(dialog.offered.type, 0u);
    EXPECT_EQ(dialog.offered.handler, platform::capture::HandlerUncompressed);
    EXPECT_EQ(dialog.offered.flags, platform::capture::CompressOptionsValid);
    EXPECT_EQ(dialog.offered.quality, 0u);
    EXPECT_EQ(AviCompressOptions.handler, platform::capture::HandlerMotionJpeg);
    EXPECT_EQ(AviCompressOptions.quality, 7500u);
    EXPECT_EQ(AviCompressOptions.formatSize, 4u);
    EXPECT_FALSE(QFile::exists(probe()));
}

TEST_F(CaptureCompressorChoiceTest, UnconfirmedChoiceDropsItsBuffers) {
    // The dialog fills in its choice whatever it returns, so the null buffer and zero size below
    // show that the caller cleared them for result 2.
    dialog.result = 2;
    ChooseVideoCompressor(folder.path(), dialog, nullptr);
    EXPECT_EQ(AviCompressOptions.format, nullptr);
    EXPECT_EQ(AviCompressOptions.formatSize, 0u);
    EXPECT_FALSE(QFile::exists(probe()));
}

TEST_F(CaptureCompressorChoiceTest, ProbeFileIsGoneWhenTheDialogFails) {
    dialog.fail = true;
    EXPECT_THROW(ChooseVideoCompressor(folder.path(), dialog, nullptr), std::runtime_error);
    EXPECT_FALSE(QFile::exists(probe()));
}

TEST_F(CaptureCompressorChoiceTest, NoDialogWithoutAProbeFile) {
    // The probe cannot be created in a folder that does not exist, so the dialog is skipped and
    // the options keep their zeroes.
    ChooseVideoCompressor(folder.filePath(QStringLiteral("missing")), dialog, nullptr);
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(AviCompressOptions.handler, 0u);
}

} // namespace
} // namespace mainwindow
