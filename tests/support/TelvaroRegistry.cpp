/*
 * Runs the registration tool once per suite against a temporary directory, which the tests reach
 * through static members.
 */
#include "TelvaroRegistry.h"

#include <QProcess>

namespace testsupport {

QString telvaroLibraryPath() {
    return QStringLiteral(TELVARO_LIBRARY_PATH);
}

void registerTelvaro(const QString& registryPath) {
    QProcess tool;
    tool.start(QStringLiteral(TAVIX_REGSVR_PATH),
               {QStringLiteral("--registry"), registryPath, telvaroLibraryPath()});
    // A failed assertion leaves only this function, so the caller runs on. False means the tool
    // did not start or outlasted 30 seconds.
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

void TelvaroRegistryTest::SetUpTestSuite() {
    registryDir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(registryDir_->isValid());
    registryPath_ = registryDir_->filePath(QStringLiteral("components.ini"));
    registerTelvaro(registryPath_);
}

void TelvaroRegistryTest::TearDownTestSuite() {
    registryDir_.reset();
    registryPath_.clear();
}

} // namespace testsupport
