#include "engine/FrameSurface.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace engine {

void copyFrameToSurface(const platform::capture::GrabbedFrame& frame, cDIBSection& surface) {
    std::uint8_t* target = surface.DIBSectionBitsPtr();
    if (!target)
        return;
    const int surfaceHeight = surface.dib_height();
    const int rows = std::min(frame.height(), surfaceHeight);
    const auto rowBytes =
        static_cast<std::size_t>(std::min(frame.width(), surface.dib_width())) * 3;
    if (rows <= 0 || rowBytes == 0)
        return;
    // Both run bottom-up: the picture's top row is the last row in memory.
    for (int fromTop = 0; fromTop < rows; ++fromTop) {
        const std::uint8_t* source =
            frame.bits() +
            static_cast<std::ptrdiff_t>(frame.height() - 1 - fromTop) * frame.bytesPerLine();
        std::uint8_t* destination =
            target +
            static_cast<std::ptrdiff_t>(surfaceHeight - 1 - fromTop) * surface.BytesPerScanLine();
        std::memcpy(destination, source, rowBytes);
    }
}

void drawFrameOverlay(cDIBSection& surface, const QString& dateText, const QString& cameraName) {
    QImage image = surface.image();
    if (image.isNull())
        return;
    QPainter painter(&image);
    // The image holds the rows bottom-up; the flip stands the text upright in the picture.
    painter.translate(0, image.height());
    painter.scale(1, -1);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QColor(0, 255, 16));
    const QRect unbounded(0, 0, 1 << 16, 1 << 16);
    painter.drawText(unbounded.translated(4, 7), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     dateText);
    painter.drawText(unbounded.translated(4, 21), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     cameraName);
}

QString generalDateText(const QDateTime& when, const QLocale& locale) {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    // The long time form without the zone name.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
    return date + QLatin1Char(' ') + locale.toString(time, format.trimmed());
}

} // namespace engine
