// Arbitrary bytes as "installation.ini": the reader either throws its run-time error or gives
// values inside their rules, and the web address decoded from them never runs past the text.
#include "common/RuntimeError.h"
#include "fuzz/FuzzChecks.h"
#include "mainwindow/InstallationSettings.h"
#include "mainwindow/PxRSA_Encode.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Memory-backed, so disk syncs do not set the pace.
    static const QString path = QStringLiteral("/dev/shm/tavix-fuzz-installation.ini");
    if (!fuzz::writeInput(path, QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                        static_cast<qsizetype>(size))))
        return 0;
    try {
        const auto values = mainwindow::InstallationSettings::read(path);
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        check(fourDigits.match(values.IncomingAccessCode).hasMatch());
        for (const std::int32_t key : {values.EncodeExponent, values.EncodeModulus,
                                       values.DecodeExponent, values.DecodeModulus})
            check(key >= 1 && key <= 65535);
        const QString base = mainwindow::PxRSA_Encode::DecodeNumbers(
            values.WebServiceBase, values.DecodeExponent, values.DecodeModulus);
        check(base.size() <= values.WebServiceBase.size());
    } catch (const common::RuntimeError&) {
        // A file that breaks the rules is refused with its own error.
    }
    return 0;
}
