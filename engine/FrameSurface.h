#pragma once

#include "engine/cDIBSection.h"
#include "platform/capture/StillGrabber.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace engine {

// Copies the frame onto the surface at the picture's top-left corner: a larger frame is clipped
// to the surface, a smaller one leaves the rest of the surface as it was. Nothing happens while
// the surface has no pixels.
void copyFrameToSurface(const platform::capture::GrabbedFrame& frame, cDIBSection& surface);

// Draws the date line at (4, 7) and the camera name at (4, 21) from the picture's top-left
// corner, each the top of its text cell, in green on a transparent background with the default
// font. Text beyond the surface's edge is cut.
void drawFrameOverlay(cDIBSection& surface, const QString& dateText, const QString& cameraName);

// The general date text: the short date and the long time of the locale, the date alone at
// exactly midnight.
QString generalDateText(const QDateTime& when, const QLocale& locale = QLocale::system());

} // namespace engine
