/*
 * Checks how a text becomes the URL to open, and which shell is the current one. The first test
 * compares shellTarget's results with a table; the second swaps the shell that the whole program
 * shares and puts the default back.
 */
#include "platform/ui/Shell.h"
#include "platform/ui/testing/RecordingShell.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ShellTargetTest, WebAddressesStayAddressesEverythingElseIsALocalFile) {
    const struct {
        QString text;
        QUrl target;
    } cases[] = {
        {"https://help.example.org/tavix.html#CameraDialog",
         QUrl("https://help.example.org/tavix.html#CameraDialog")},
        {"HTTP://EXAMPLE.ORG/", QUrl("HTTP://EXAMPLE.ORG/")},
        {"ftp://example.org/file", QUrl("ftp://example.org/file")},
        {"mailto:someone@example.org", QUrl("mailto:someone@example.org")},
        {"www.example.org/help", QUrl("http://www.example.org/help")},
        {"/home/user/Tavix/Sentiv.log", QUrl::fromLocalFile("/home/user/Tavix/Sentiv.log")},
        {"/tmp/a folder/x#1.txt", QUrl::fromLocalFile("/tmp/a folder/x#1.txt")},
        {"Sentiv.log", QUrl::fromLocalFile(QDir::current().absoluteFilePath("Sentiv.log"))},
        // Other schemes are not handed to the desktop as addresses.
        {"javascript:alert(1)",
         QUrl::fromLocalFile(QDir::current().absoluteFilePath("javascript:alert(1)"))},
    };
    // A file name must not be parsed as a URL: in "x#1.txt" the part from '#' on would become a
    // fragment. Relative names are resolved against the working directory.
    for (const auto& c : cases)
        EXPECT_EQ(platform::ui::shellTarget(c.text), c.target) << c.text.toStdString();
}

TEST(ShellTargetTest, InstalledShellIsUsedUntilRemoved) {
    platform::ui::RecordingShell recording;
    platform::ui::setCurrentShell(&recording);
    EXPECT_EQ(&platform::ui::currentShell(), &recording);
    // Must run before recording goes out of scope, since the installed pointer refers to it.
    platform::ui::setCurrentShell(nullptr);
    EXPECT_NE(dynamic_cast<platform::ui::DesktopShell*>(&platform::ui::currentShell()), nullptr);
}

} // namespace
