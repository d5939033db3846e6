#pragma once

#include "platform/capture/AviFile.h"

#include <QString>

class QWidget;

namespace mainwindow {

// The "Compress Codec" button: lets the user choose the compression of AVI clips for a probe
// stream in the temporary file "ccAvi.avi" of the program folder, filling AviCompressOptions.
// The temporary file is gone afterwards, whatever happened.
void ChooseVideoCompressor(const QString& appFolder, platform::capture::CompressorDialog& dialog,
                           QWidget* owner);

} // namespace mainwindow
