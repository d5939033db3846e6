#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Where the built voice-modem library lies.
QString telvaroLibraryPath();

// Writes the built voice-modem library into the registry file at registryPath with the
// registration tool; a failure fails the calling test.
void registerTelvaro(const QString& registryPath);

// A suite whose tests load the built voice-modem library from a temporary registry, into which the
// registration tool writes it once per suite.
class TelvaroRegistryTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static QString registryPath() { return registryPath_; }

private:
    static inline std::unique_ptr<QTemporaryDir> registryDir_;
    static inline QString registryPath_;
};

} // namespace testsupport
