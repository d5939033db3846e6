#include "mainwindow/InstallationSettings.h"
#include "common/RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using mainwindow::InstallationSettings;

namespace {

// The codec's modular power, only to check that the delivered keys fit together.
std::int64_t modPow(std::int64_t base, std::int64_t exponent, std::int64_t modulus) {
    std::int64_t result = 1;
    // Square and multiply, taking the exponent's bits from the lowest up. For 2 to the power 5
    // modulo 13 the result becomes 2, the base goes to 4 and then 3, and the last bit gives 2 * 3
    // = 6, which is 32 modulo 13.
    for (base %= modulus; exponent > 0; exponent >>= 1) {
        if (exponent & 1)
            result = result * base % modulus;
        base = base * base % modulus;
    }
    return result;
}

TEST(InstallationSettingsTest, DeliveredCopyBesideTheProgram) {
    const InstallationSettings values =
        InstallationSettings::read(InstallationSettings::defaultPath());
    EXPECT_EQ(values.IncomingAccessCode, "6091");
    EXPECT_EQ(values.ViewerPassword, "kmw");

    // The base address decodes to an address of the service, and every product the codec forms
    // stays within 32 signed bits.
    QString address;
    // The base is a list of numbers joined by plus signs, each decoding to one character of the
    // address.
    for (const QString& number : values.WebServiceBase.split('+'))
        address += QChar(static_cast<char16_t>(
            modPow(number.toLongLong(), values.DecodeExponent, values.DecodeModulus)));
    EXPECT_TRUE(address.startsWith("http://") || address.startsWith("https://"));
    EXPECT_TRUE(address.endsWith('/'));
    // Factors stay below the modulus, so the largest product is (modulus - 1) squared. It stays
    // under 2^31 up to a modulus of 46341, where it is 2147395600.
    for (std::int32_t modulus : {values.EncodeModulus, values.DecodeModulus})
        EXPECT_LT(std::int64_t{modulus - 1} * (modulus - 1), std::int64_t{1} << 31);
}

// The delivered help is a local page holding a section for every help button's anchor, and the
// about page lies beside it.
TEST(InstallationSettingsTest, DeliveredHelpHoldsEveryAnchor) {
    const InstallationSettings values =
        InstallationSettings::read(InstallationSettings::defaultPath());
    const QUrl help(values.HelpAddress);
    ASSERT_TRUE(help.isLocalFile()) << values.HelpAddress.toStdString();
    QFile page(help.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QByteArray text = page.readAll();
    for (const char* anchor : {"MainTabs", "AudioTab", "VoicePhoneTab", "SensorTab", "CameraDialog",
                               "CameraDialogAdvTab"})
        EXPECT_TRUE(text.contains(QByteArray("id=\"") + anchor + "\"")) << anchor;
    const QUrl about(values.ProductAddress);
    ASSERT_TRUE(about.isLocalFile());
    EXPECT_TRUE(QFile::exists(about.toLocalFile())) << about.toLocalFile().toStdString();
}

TEST(InstallationSettingsTest, MissingOrBrokenValuesAreRefused) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray complete = "[installation]\nIncomingAccessCode=6091\nViewerPassword=kmw\n"
                                "WebServiceBase=1+2\nEncodeExponent=7\nEncodeModulus=43621\n"
                                "DecodeExponent=3\nDecodeModulus=44173\n"
                                "HelpPage=https://tavix.example.net/help/\n"
                                "ProductPage=https://tavix.example.net/\n";
    struct Case {
        const char* name;
        QByteArray from;
        QByteArray to;
    };
    const std::vector<Case> cases = {
        {"no access code", "IncomingAccessCode=6091\n", ""},
        {"letters in the access code", "6091", "60a1"},
        {"five-digit access code", "6091", "60910"},
        {"no viewer password", "ViewerPassword=kmw\n", ""},
        {"zero modulus", "EncodeModulus=43621", "EncodeModulus=0"},
        {"modulus too large", "DecodeModulus=44173", "DecodeModulus=70000"},
        {"no decode exponent", "DecodeExponent=3\n", ""},
        {"no help page", "HelpPage=https://tavix.example.net/help/\n", ""},
        {"help page not on the web", "https://tavix.example.net/help/", "file:///etc/passwd"},
        {"help page outside the program's folder", "https://tavix.example.net/help/",
         "../../etc/passwd"},
        {"help page by an absolute name", "https://tavix.example.net/help/", "/etc/passwd"},
        {"product page without a host", "ProductPage=https://tavix.example.net/",
         "ProductPage=https://"},
    };
    const QString path = folder.filePath("installation.ini");
    for (const Case& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(complete).replace(c.from, c.to));
        file.close();
        EXPECT_THROW(InstallationSettings::read(path), common::RuntimeError) << c.name;
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(complete);
    file.close();
    const InstallationSettings values = InstallationSettings::read(path);
    EXPECT_EQ(values.DecodeExponent, 3);
    EXPECT_EQ(values.WebServiceBase, "1+2");
    EXPECT_EQ(values.HelpAddress, "https://tavix.example.net/help/");
    EXPECT_EQ(values.ProductAddress, "https://tavix.example.net/");

    // A page beside the file is opened from the file's folder, whatever the current folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(complete).replace("https://tavix.example.net/help/", "help/index.html"));
    file.close();
    EXPECT_EQ(InstallationSettings::read(path).HelpAddress,
              QUrl::fromLocalFile(folder.filePath("help/index.html")).toString());

    EXPECT_THROW(InstallationSettings::read(folder.filePath("absent.ini")), common::RuntimeError);
}

} // namespace
