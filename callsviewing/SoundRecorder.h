#pragma once

#include "callsviewing/RemoteViewerLinks.h"
#include "platform/audio/SoundInput.h"

#include <QPointer>

namespace callsviewing {

class frmVOIP;

// The program's one sound input: open from start-up to exit, capturing only while a viewer has
// asked for audio. Filled blocks go to the connection accepted last; every other block goes
// straight back to the device, so all buffers keep circulating.
class SoundRecorder : public WaveInLink {
public:
    explicit SoundRecorder(platform::audio::SoundInput& device);
    ~SoundRecorder() override;

    void SetWaveInForm(frmVOIP* form);
    bool OpenWaveIn();
    void StartWaveIn() override;
    void StopWaveIn() override;
    void CloseWaveIn();

    bool isRecording() const { return isRecording_; }
    const QString& WaveInErrorText() const { return WaveInErrorText_; }

private:
    void blockFilled(int buffer);

    platform::audio::SoundInput& device_;
    QPointer<frmVOIP> WaveInForm_;
    bool isRecording_ = false;
    QString WaveInErrorText_;
};

} // namespace callsviewing
