/*
 * Builds a record as a fixed part followed by variable fields, then copies it into a caller's
 * block. addField remembers where each field's size and offset words lie, so that copyInto can
 * zero them when the fields do not fit.
 */
#include "platform/telephony/RecordImage.h"

#include <QtEndian>
#include <algorithm>

namespace platform::telephony {

RecordImage::RecordImage(std::size_t fixedSize)
    : image_(static_cast<qsizetype>(fixedSize), '\0'), fixedSize_(fixedSize) {}

void RecordImage::setWord(std::size_t offset, std::uint32_t value) {
    qToLittleEndian(value, image_.data() + offset);
}

void RecordImage::addField(std::size_t sizeWord, std::size_t offsetWord, const QByteArray& bytes,
                           bool terminate) {
    if (bytes.isEmpty() && terminate)
        return;
    QByteArray data = bytes;
    if (terminate)
        data.append('\0');
    setWord(sizeWord, static_cast<std::uint32_t>(data.size()));
    // Taken before the append, so it is the position where the data will start. With a 40-byte
    // fixed part, a first text "abc" gets size 4 with its zero and offset 40.
    setWord(offsetWord, static_cast<std::uint32_t>(image_.size()));
    image_.append(data);
    fields_.emplace_back(sizeWord, offsetWord);
}

std::int32_t RecordImage::copyInto(Record& record, std::int32_t tooSmall) const {
    const std::size_t capacity = std::min<std::size_t>(record.totalSize(), record.size());
    if (capacity < fixedSize_)
        return tooSmall;
    const std::uint32_t needed = static_cast<std::uint32_t>(image_.size());
    QByteArray out = image_;
    if (out.size() > static_cast<qsizetype>(capacity)) {
        out.truncate(static_cast<qsizetype>(fixedSize_));
        for (const auto& [sizeWord, offsetWord] : fields_) {
            qToLittleEndian<std::uint32_t>(0, out.data() + sizeWord);
            qToLittleEndian<std::uint32_t>(0, out.data() + offsetWord);
        }
    }
    // Read before setBytes overwrites word 0 with the image's own bytes; the caller's total is
    // then put back.
    const std::uint32_t total = record.totalSize();
    record.setBytes(0, out);
    record.setWord(0, total);
    record.setWord(4, needed);
    record.setWord(8, static_cast<std::uint32_t>(out.size()));
    return 0;
}

} // namespace platform::telephony
