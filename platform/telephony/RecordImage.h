#pragma once

// Building the records the service fills: a record's image (fixed part, then variable fields)
// and the copy of what fits into the caller's block. Internal to the library.

#include "platform/telephony/Telephony.h"

#include <QByteArray>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::telephony {

class RecordImage {
public:
    explicit RecordImage(std::size_t fixedSize);

    void setWord(std::size_t offset, std::uint32_t value);
    // Appends a variable field and sets its size and offset words. A text is stored with its
    // terminating zero unless told otherwise; an empty text is left out.
    void addField(std::size_t sizeWord, std::size_t offsetWord, const QByteArray& bytes,
                  bool terminate = true);
    std::size_t size() const { return static_cast<std::size_t>(image_.size()); }
    void append(const QByteArray& bytes) { image_.append(bytes); }

    // Everything when the block is large enough, else the fixed part with empty variable
    // fields; the needed and used sizes are set either way. The caller's total-size word and the
    // block's real size both bound the copy. 0, or tooSmall when even the fixed part does not
    // fit.
    std::int32_t copyInto(Record& record, std::int32_t tooSmall) const;

private:
    QByteArray image_;
    std::size_t fixedSize_;
    std::vector<std::pair<std::size_t, std::size_t>> fields_;
};

} // namespace platform::telephony
