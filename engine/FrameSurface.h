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
// onto every frame as one rectangle of byte rows, which the compiler turns into vector code.
class FrameOverlay {
public:
    void draw(cDIBSection& surface, const QString& dateText, const QString& cameraName);

private:
    // The part of the text's cell the text covers, from (left, top) of the cell, rows from the
    // top, 3 bytes a pixel in the surface's blue, green, red order: the text's colour times its
    // coverage, and what of the picture stays (255 minus the coverage, 255 where no text is,
    // which leaves the picture as it was).
    struct Line {
        QString text;
        bool rendered = false;
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> ink;
        std::vector<std::uint8_t> keep;
    };
    static void render(Line& line, const QString& text);
    static void blend(cDIBSection& surface, const Line& line, int cellLeft, int cellTop);

    Line date_;
    Line name_;
};

// The general date text: the short date and the long time of the locale, the date alone at
// exactly midnight.
QString generalDateText(const QDateTime& when, const QLocale& locale = QLocale::system());

} // namespace engine
