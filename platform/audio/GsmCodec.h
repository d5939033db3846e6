#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

struct gsm_state;

namespace platform::audio {

using GsmSamples = std::array<std::int16_t, 320>;

// GSM 6.10 in the 49 wave packing: two 160-sample frames in one 65-byte block. Each object keeps
// the codec's state from block to block, so one stream uses one object.
class GsmEncoder {
public:
    GsmEncoder();
    ~GsmEncoder();
    GsmEncoder(const GsmEncoder&) = delete;
    GsmEncoder& operator=(const GsmEncoder&) = delete;

    // 65 bytes.
    QByteArray encodeBlock(const GsmSamples& samples);

private:
    gsm_state* state_;
};

class GsmDecoder {
public:
    GsmDecoder();
    ~GsmDecoder();
    GsmDecoder(const GsmDecoder&) = delete;
    GsmDecoder& operator=(const GsmDecoder&) = delete;

    // block must hold 65 bytes; false when the codec refuses them.
    bool decodeBlock(const QByteArray& block, GsmSamples& samples);

private:
    gsm_state* state_;
};

} // namespace platform::audio
