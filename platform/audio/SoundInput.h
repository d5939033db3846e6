#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform::audio {

// GSM 6.10 blocks in the packing of the 49 wave format: 320 samples of 8 kHz mono in 65 bytes.
inline constexpr int GsmBlockBytes = 65;
inline constexpr int GsmBlockSamples = 320;
inline constexpr int GsmSampleRate = 8000;
// Buffers that circulate between the device and the program, one block each.
inline constexpr int SoundInputBuffers = 25;

// The sound-input device. While open it owns every buffer it has not reported filled; a filled
// buffer stays with the program until it is handed back, and goes to the end of the device's
// queue then. Filled buffers are reported on the main thread, one at a time.
class SoundInput {
public:
    virtual ~SoundInput() = default;

    // Opens the device in GSM 6.10 and hands it all buffers; false with errorText() set.
    virtual bool open() = 0;
    virtual QString errorText() const = 0;
    virtual bool isOpen() const = 0;
    virtual void start() = 0;
    // Stops filling; the block being filled is given up and its buffer stays queued.
    virtual void stop() = 0;
    // Takes back every buffer and closes the device.
    virtual void close() = 0;

    virtual void setFilledHandler(std::function<void(int buffer)> handler) = 0;
    // The 65 bytes of a filled buffer.
    virtual QByteArray bufferData(int buffer) const = 0;
    // Returns a filled buffer to the device; throws common::RuntimeError when the device is
    // closed or the buffer is not out.
    virtual void handBack(int buffer) = 0;
};

} // namespace platform::audio
