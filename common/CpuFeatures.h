#pragma once

namespace common {

// Whether the processor permutes bytes across 512 bits (AVX-512 BW, VL and VBMI): the frame pack
// and the motion scan take their wide paths only then. Checked once.
bool hasWideBytePermutes();

// With false, hasWideBytePermutes() answers false on any processor, so the tests can run the
// baseline paths beside the wide ones. On by default.
void allowWideBytePermutes(bool allowed);

} // namespace common
