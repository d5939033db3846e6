#include "platform/telephony/Telephony.h"

#include "common/RuntimeError.h"

#include <QtEndian>

namespace platform::telephony {

Record::Record(std::uint32_t size) : bytes_(static_cast<qsizetype>(size), '\0') {
    if (size >= 4)
        setWord(0, size);
}

void Record::check(std::size_t offset, std::size_t length) const {
    const std::size_t size = static_cast<std::size_t>(bytes_.size());
    if (offset > size || length > size - offset)
        throw common::RuntimeError(common::ErrSubscript, QStringLiteral("Subscript out of range"));
}

std::uint32_t Record::word(std::size_t offset) const {
    check(offset, 4);
    return qFromLittleEndian<std::uint32_t>(bytes_.constData() + offset);
}

void Record::setWord(std::size_t offset, std::uint32_t value) {
    check(offset, 4);
    qToLittleEndian(value, bytes_.data() + offset);
}

std::uint16_t Record::halfWord(std::size_t offset) const {
    check(offset, 2);
    return qFromLittleEndian<std::uint16_t>(bytes_.constData() + offset);
}

std::uint8_t Record::byte(std::size_t offset) const {
    check(offset, 1);
    return static_cast<std::uint8_t>(bytes_.at(static_cast<qsizetype>(offset)));
}

QByteArray Record::bytes(std::size_t offset, std::size_t length) const {
    check(offset, length);
    return bytes_.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
}

void Record::setBytes(std::size_t offset, const QByteArray& data) {
    check(offset, static_cast<std::size_t>(data.size()));
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<qsizetype>(offset));
}

// Both words come from the block itself, so bytes checks the range they describe; a size of zero
// at offset zero gives an empty array.
QByteArray Record::field(std::size_t sizeWordOffset, std::size_t offsetWordOffset) const {
    return bytes(word(offsetWordOffset), word(sizeWordOffset));
}

} // namespace platform::telephony
