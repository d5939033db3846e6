// The atmodem provider's modems from the configuration, and what it puts on a modem's line:
// voice samples and dial strings.

#include "platform/telephony/AtModemProvider.h"

#include "platform/serial/SerialPort.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace platform::telephony;

namespace {

// Builds the input as 16-bit little-endian samples whatever the machine's byte order. The buffer
// starts uninitialised because the loop fills it completely, two bytes per sample.
QByteArray pcm(std::initializer_list<std::int16_t> samples) {
    QByteArray out(static_cast<qsizetype>(samples.size()) * 2, Qt::Uninitialized);
    int i = 0;
    for (const std::int16_t s : samples)
        qToLittleEndian(s, out.data() + 2 * i++);
    return out;
}

} // namespace

TEST(AtModemVoiceData, SixteenBitSamplesBecomeUnsignedBytesWithDleDoubled) {
    struct Case {
        const char* name;
        QByteArray pcm;
        QByteArray data;
    };
    // The high byte of a sample plus 128 becomes the output byte. So 255 gives 0 + 128 = 0x80, and
    // -1 gives -1 + 128 = 0x7F. Both -28672 and -28417 have the high byte -112 and give 16, which
    // is DLE and must be doubled: two samples make four bytes. The explicit lengths keep zero
    // bytes that would otherwise end the literal.
    const Case cases[] = {
        {"silence is the mid value", pcm({0, 255, -1}), QByteArray("\x80\x80\x7F")},
        {"the extremes", pcm({-32768, 32767}), QByteArray("\x00\xFF", 2)},
        {"a sample that reads as DLE is sent twice", pcm({-28672, -28417}),
         QByteArray("\x10\x10\x10\x10", 4)},
        {"ETX needs no shield", pcm({-32000}), QByteArray("\x03")},
        {"an odd last byte is no sample", pcm({0}) + '\x12', QByteArray("\x80")},
        {"nothing", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as hex so that a failure shows unprintable bytes legibly.
        EXPECT_EQ(voiceDataFromPcm(c.pcm).toHex(' '), c.data.toHex(' '));
    }
}

TEST(AtModemDialString, OnlyDialableCharactersReachTheCommandLine) {
    struct Case {
        QString address;
        QByteArray dialled; // empty: refused
    };
    // Blanks, brackets and hyphens are dropped as mere formatting, but any other foreign character
    // refuses the whole address. Dropping it would dial a different number, and a semicolon or
    // carriage return would end the dial command and let "ATH" or "ATZ" act as a command. An
    // address with nothing left to dial is refused as well.
    const Case cases[] = {
        {QStringLiteral("5551234"), "5551234"},
        {QStringLiteral("+1 (555) 123-4567"), "+15551234567"},
        {QStringLiteral("9,,555*12#"), "9,,555*12#"},
        {QStringLiteral("555;ATH"), ""},
        {QStringLiteral("555\rATZ"), ""},
        {QStringLiteral("555W123"), ""},
        {QStringLiteral("55\u0665"), ""}, // a digit of another script
        {QStringLiteral(" - "), ""},
        {QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(modemDialString(c.address), c.dialled);
    }
}

TEST(AtModemConfiguration, EachModemWithADeviceIsOneLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings file(dir.filePath(QStringLiteral("telephony.ini")), QSettings::IniFormat);
    file.setValue(QStringLiteral("modem0/device"), QStringLiteral("/dev/ttyACM0"));
    file.setValue(QStringLiteral("modem0/name"), QStringLiteral("Desk Voice Modem"));
    file.setValue(QStringLiteral("modem1/name"), QStringLiteral("No Device"));
    file.setValue(QStringLiteral("modem2/device"), QStringLiteral("/dev/ttyUSB1"));
    // The search ends at the missing modem3, so this one is not found. modem1 has an entry but no
    // device: it is skipped without ending the search, which leaves modem0 and modem2.
    file.setValue(QStringLiteral("modem4/device"), QStringLiteral("/dev/ttyUSB4")); // after a gap
    file.sync();
    QStringList opened;
    AtModemProvider provider([&](const QString& device) {
        opened << device;
        return std::unique_ptr<platform::serial::SerialPort>();
    });
    ASSERT_TRUE(provider.configure(file));
    ASSERT_EQ(provider.lineCount(), 2u);
    EXPECT_EQ(provider.phoneCount(), 2u);
    EXPECT_EQ(provider.lineCaps(0)->name, "Desk Voice Modem");
    // Without a name, the device is the name.
    EXPECT_EQ(provider.lineCaps(1)->name, "/dev/ttyUSB1");
    // The number follows the line's position, 1, and not the 2 in "modem2".
    EXPECT_EQ(provider.lineCaps(1)->waveOutID, 1u);
    EXPECT_FALSE(provider.lineCaps(1)->waveInID);
    EXPECT_EQ(provider.lineCaps(2), nullptr);
    EXPECT_TRUE(opened.isEmpty()); // nothing is opened before a line is

    QSettings empty(dir.filePath(QStringLiteral("none.ini")), QSettings::IniFormat);
    // A configuration without modems returns false and also clears the lines of the earlier one.
    EXPECT_FALSE(provider.configure(empty));
    EXPECT_EQ(provider.lineCount(), 0u);
}
