#pragma once

#include "platform/capture/GstCaptureSystem.h"

#include <QImage>
#include <QString>

namespace platform::capture {

enum class ScriptedCoding { Raw, MotionJpeg, RawOrMotionJpeg };

// Adds a device that sends the picture over and over at 15 frames a second in the coding the
// graph asks for among those it offers, or, when the picture is null, never sends a frame.
void addScriptedDevice(GstCaptureSystem& system, const QString& name, const QImage& picture,
                       ScriptedCoding coding = ScriptedCoding::Raw);

} // namespace platform::capture
