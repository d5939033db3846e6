/*
 * Claims the device's filled-block callback for its own lifetime and settles, block by block, who
 * returns the buffer: the form's WaveInDone while recording with a live form, otherwise this
 * class, as long as the device is open.
 */
#include "callsviewing/SoundRecorder.h"

#include "callsviewing/frmVOIP.h"

#include <exception>

namespace callsviewing {

SoundRecorder::SoundRecorder(platform::audio::SoundInput& device) : device_(device) {
    device_.setFilledHandler([this](int buffer) { blockFilled(buffer); });
}

SoundRecorder::~SoundRecorder() {
    // The handler captures this object, so the device must drop it first.
    device_.setFilledHandler({});
}

void SoundRecorder::SetWaveInForm(frmVOIP* form) {
    WaveInForm_ = form;
}

bool SoundRecorder::OpenWaveIn() {
    if (device_.open())
        return true;
    WaveInErrorText_ = device_.errorText();
    return false;
}

void SoundRecorder::StartWaveIn() {
    isRecording_ = true;
    device_.start();
}

void SoundRecorder::StopWaveIn() {
    isRecording_ = false;
    device_.stop();
}

void SoundRecorder::CloseWaveIn() {
    // Cleared before the close, so a block delivered meanwhile no longer reaches the form.
    isRecording_ = false;
    WaveInForm_ = nullptr;
    device_.close();
}

void SoundRecorder::blockFilled(int buffer) {
    try {
        if (isRecording_ && WaveInForm_)
            WaveInForm_->WaveInDone(device_, buffer);
        else if (device_.isOpen())
            device_.handBack(buffer);
    } catch (const std::exception&) {
        // A block the device no longer takes is simply gone.
    }
}

} // namespace callsviewing
