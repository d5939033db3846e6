#pragma once

// Reading the dialing locations out of a translate-capabilities record.

#include "voicemodem/TelephonyState.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace voicemodem {

// Shows the failure box of the named procedure.
using FailureReport = std::function<void(const QString& procedure)>;

// ConvertToLong: the 32-bit little-endian word at offset; 0 after a failure box when the word
// lies outside the bytes.
std::uint32_t ConvertToLong(const QByteArray& bytes, std::int64_t offset,
                            const FailureReport& failure);
// ConvertToString: the size - 1 bytes at offset when the last of the size bytes is zero; empty
// otherwise, for a size below 2, and after a failure box when the bytes lie outside.
QString ConvertToString(const QByteArray& bytes, std::int64_t offset, std::int64_t size,
                        const FailureReport& failure);

struct LocationTable {
    std::vector<LocationInfo> list; // count + 1 entries, the last one empty
    std::int32_t count = 0;
    std::optional<std::int32_t> currentIndex; // absent when no entry is the current location
};

// The locations of a translate-capabilities record. A count beyond the entries the record can
// hold is cut to those.
LocationTable parseTranslateCaps(const QByteArray& bytes, const FailureReport& failure);

} // namespace voicemodem
