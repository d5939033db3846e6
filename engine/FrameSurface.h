#pragma once

#include "engine/cDIBSection.h"
#include "platform/capture/StillGrabber.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <vector>

namespace engine {

// Copies the frame onto the surface at the picture's top-left corner: a larger frame is clipped
// to the surface, a smaller one leaves the rest of the surface as it was. Nothing happens while
// the surface has no pixels.
void copyFrameToSurface(const platform::capture::GrabbedFrame& frame, cDIBSection& surface);

// Draws the date line at (4, 7) and the camera name at (4, 21) from the picture's top-left
// corner, each the top of its text cell, in green on a transparent background with the default
// font. Text beyond the surface's edge is cut. Each line is laid out once per text and blended
// onto every frame, so a frame costs a blend of the text's covered pixels only.
class FrameOverlay {
public:
    void draw(cDIBSection& surface, const QString& dateText, const QString& cameraName);

private:
    // A pixel the text covers: the text's colour times its coverage, and what of the picture
    // stays (255 - coverage).
    struct Ink {
        int row;
        int column;
        std::uint8_t blue, green, red, keep;
    };
    struct Line {
        QString text;
        bool rendered = false;
        std::vector<Ink> ink; // row by row
    };
    static void render(Line& line, const QString& text);
    static void blend(cDIBSection& surface, const std::vector<Ink>& ink, int left, int top);

    Line date_;
    Line name_;
};

// The general date text: the short date and the long time of the locale, the date alone at
// exactly midnight.
QString generalDateText(const QDateTime& when, const QLocale& locale = QLocale::system());

} // namespace engine
