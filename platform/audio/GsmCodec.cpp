/*
 * Wraps the GSM codec so that 320 samples become one 65-byte block and back. The two frames of a
 * block are handled as an ordered pair on one codec state, because they share a byte and the codec
 * tracks which half comes next.
 */
#include "platform/audio/GsmCodec.h"

#include "platform/audio/SoundInput.h"

#include <gsm.h>
#include <new>

namespace platform::audio {

namespace {
// The first frame of a block takes 32 bytes and a half, the second the rest.
constexpr int FirstFrameBytesOut = 32;
constexpr int FirstFrameBytesIn = 33;

gsm makeWav49State() {
    gsm state = gsm_create();
    if (!state)
        throw std::bad_alloc();
    int on = 1;
    gsm_option(state, GSM_OPT_WAV49, &on);
    return state;
}
} // namespace

GsmEncoder::GsmEncoder() : state_(makeWav49State()) {}

GsmEncoder::~GsmEncoder() {
    gsm_destroy(state_);
}

QByteArray GsmEncoder::encodeBlock(const GsmSamples& samples) {
    // The second frame starts at byte 32 and adds 33 bytes, giving 65; the resize drops the extra
    // byte.
    GsmSamples input = samples; // the codec takes non-const frames
    QByteArray block(GsmBlockBytes + 1, '\0');
    auto* out = reinterpret_cast<gsm_byte*>(block.data());
    gsm_encode(state_, input.data(), out);
    gsm_encode(state_, input.data() + 160, out + FirstFrameBytesOut);
    block.resize(GsmBlockBytes);
    return block;
}

GsmDecoder::GsmDecoder() : state_(makeWav49State()) {}

GsmDecoder::~GsmDecoder() {
    gsm_destroy(state_);
}

bool GsmDecoder::decodeBlock(const QByteArray& block, GsmSamples& samples) {
    // A short block is refused before the codec state moves; a longer one is cut to its first 65
    // bytes.
    if (block.size() < GsmBlockBytes)
        return false;
    QByteArray copy = block.left(GsmBlockBytes);
    auto* in = reinterpret_cast<gsm_byte*>(copy.data());
    return gsm_decode(state_, in, samples.data()) == 0 &&
           gsm_decode(state_, in + FirstFrameBytesIn, samples.data() + 160) == 0;
}

} // namespace platform::audio
