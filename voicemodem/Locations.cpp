/*
 * Turns a raw translate-capabilities record into a LocationTable. parseTranslateCaps takes the
 * list offset, count and current id from the header, then walks the fixed-size entries, reading
 * numbers through ConvertToLong and names through ConvertToString. Both check their range first; a
 * read outside the record is reported through the callback and yields 0 or an empty string, so
 * parsing carries on with the next field.
 */
#include "voicemodem/Locations.h"

#include "platform/telephony/Telephony.h"

#include <algorithm>

namespace voicemodem {

namespace tel = platform::telephony;

namespace {
// The 64-bit sum cannot wrap for offsets and sizes that come from 32-bit words.
bool inside(const QByteArray& bytes, std::int64_t offset, std::int64_t length) {
    return offset >= 0 && length >= 0 && offset + length <= bytes.size();
}
} // namespace

std::uint32_t ConvertToLong(const QByteArray& bytes, std::int64_t offset,
                            const FailureReport& failure) {
    if (!inside(bytes, offset, 4)) {
        failure(QStringLiteral("ConvertToLong"));
        return 0;
    }
    std::uint32_t value = 0;
    // Starts at the highest byte, so 78 56 34 12 gives 0x12345678. The unsigned cast stops bytes
    // from 0x80 up from sign-extending over the rest.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(offset + i)]);
    return value;
}

QString ConvertToString(const QByteArray& bytes, std::int64_t offset, std::int64_t size,
                        const FailureReport& failure) {
    // Comes before the range check, so a name of size 0 raises no failure whatever its offset.
    if (size <= 1)
        return {};
    if (!inside(bytes, offset, size)) {
        failure(QStringLiteral("ConvertToString"));
        return {};
    }
    if (bytes[static_cast<qsizetype>(offset + size - 1)] != '\0')
        return {};
    return QString::fromLatin1(
        bytes.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(size - 1)));
}

LocationTable parseTranslateCaps(const QByteArray& bytes, const FailureReport& failure) {
    using L = tel::LineTranslateCapsLayout;
    using E = tel::LineLocationEntryLayout;
    const std::int64_t listOffset = ConvertToLong(bytes, L::LocationListOffset, failure);
    const auto declared = static_cast<std::int32_t>(ConvertToLong(bytes, L::NumLocations, failure));
    const std::uint32_t currentID = ConvertToLong(bytes, L::CurrentLocationID, failure);

    // Whole entries that fit after listOffset. An offset past the end must give 0, since a
    // negative upper bound would break std::clamp.
    const std::int64_t room =
        listOffset <= bytes.size() ? (bytes.size() - listOffset) / std::int64_t{E::Size} : 0;
    LocationTable table;
    // With room for 2 entries, a declared 5 becomes 2, and 0xFFFFFFFF, read as -1, becomes 0.
    table.count = static_cast<std::int32_t>(std::clamp<std::int64_t>(declared, 0, room));
    table.list.resize(static_cast<std::size_t>(table.count) + 1);
    for (std::int32_t i = 0; i < table.count; ++i) {
        const std::int64_t entry = listOffset + std::int64_t{i} * E::Size;
        LocationInfo& info = table.list[static_cast<std::size_t>(i)];
        info.PermanentLocationID = ConvertToLong(bytes, entry + E::PermanentLocationID, failure);
        // If several entries carry the current id, the last one wins.
        if (info.PermanentLocationID == currentID)
            table.currentIndex = i;
        const std::int64_t nameSize = ConvertToLong(bytes, entry + E::LocationNameSize, failure);
        const std::int64_t nameOffset =
            ConvertToLong(bytes, entry + E::LocationNameOffset, failure);
        // The name offset counts from the start of the record, not of the entry.
        info.Name = ConvertToString(bytes, nameOffset, nameSize, failure);
    }
    return table;
}

} // namespace voicemodem
