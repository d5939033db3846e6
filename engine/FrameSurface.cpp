#include "engine/FrameSurface.h"

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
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
    // Bytes of picture in a row at three per pixel, without the padding that bytesPerLine may
    // include.
    const auto rowBytes =
        static_cast<std::size_t>(std::min(frame.width(), surface.dib_width())) * 3;
    if (rows <= 0 || rowBytes == 0)
        return;
    // The same size and row length: one block.
    if (frame.width() == surface.dib_width() && frame.height() == surfaceHeight &&
        frame.bytesPerLine() == surface.BytesPerScanLine()) {
        std::memcpy(target, frame.bits(), static_cast<std::size_t>(frame.bytesPerLine()) * rows);
        return;
    }
    // Both run bottom-up: the picture's top row is the last row in memory.
    for (int fromTop = 0; fromTop < rows; ++fromTop) {
        // Counting from the top keeps the upper edges aligned when the heights differ. With a
        // frame of 240 rows and a surface of 120, the first pass copies row 239 to row 119, and
        // frame rows 0 to 119 are left out.
        const std::uint8_t* source =
            frame.bits() +
            static_cast<std::ptrdiff_t>(frame.height() - 1 - fromTop) * frame.bytesPerLine();
        std::uint8_t* destination =
            target +
            static_cast<std::ptrdiff_t>(surfaceHeight - 1 - fromTop) * surface.BytesPerScanLine();
        std::memcpy(destination, source, rowBytes);
    }
}

namespace {
// Room left of the text's origin for glyphs that reach before it.
constexpr int CellMargin = 2;
} // namespace

void FrameOverlay::render(Line& line, const QString& text) {
    line.text = text;
    const QFontMetrics metrics(QGuiApplication::font());
    const QRect bounds = metrics.boundingRect(
        QRect(0, 0, 1 << 16, 1 << 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    const int width = bounds.right() + 1 + 2 * CellMargin;
    const int height = std::max(bounds.bottom() + 1, metrics.height()) + CellMargin;
    QImage cell(width, height, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    {
        QPainter painter(&cell);
        painter.setFont(QGuiApplication::font());
        painter.setPen(QColor(0, 255, 16));
        painter.drawText(QRect(CellMargin, 0, 1 << 16, 1 << 16),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // Only the rectangle the text covers is kept: the picture stays as it is elsewhere.
    int firstRow = cell.height(), lastRow = -1, firstColumn = cell.width(), lastColumn = -1;
    for (int row = 0; row < cell.height(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(cell.constScanLine(row));
        for (int column = 0; column < cell.width(); ++column)
            if (qAlpha(source[column]) != 0) {
                firstRow = std::min(firstRow, row);
                lastRow = row;
                firstColumn = std::min(firstColumn, column);
                lastColumn = std::max(lastColumn, column);
            }
    }
    line.left = firstColumn;
    line.top = firstRow;
    line.width = std::max(lastColumn - firstColumn + 1, 0);
    line.height = std::max(lastRow - firstRow + 1, 0);
    const auto bytes = static_cast<std::size_t>(3 * line.width) * line.height;
    line.ink.assign(bytes, 0);
    line.keep.assign(bytes, 255);
    std::size_t i = 0;
    for (int row = 0; row < line.height; ++row) {
        const auto* source =
            reinterpret_cast<const QRgb*>(cell.constScanLine(firstRow + row)) + firstColumn;
        for (int column = 0; column < line.width; ++column, i += 3) {
            const QRgb pixel = source[column];
            const auto keep = static_cast<std::uint8_t>(255 - qAlpha(pixel));
            line.ink[i] = static_cast<std::uint8_t>(qBlue(pixel));
            line.ink[i + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            line.ink[i + 2] = static_cast<std::uint8_t>(qRed(pixel));
            line.keep[i] = line.keep[i + 1] = line.keep[i + 2] = keep;
        }
    }
    line.rendered = true;
}

namespace {
// target = ink + target * keep / 255, rounded; 255 keeps the byte, with ink 0.
void blendBytes(std::uint8_t* target, const std::uint8_t* ink, const std::uint8_t* keep,
                int count) {
    for (int i = 0; i < count; ++i) {
        const auto kept = static_cast<std::uint16_t>(target[i] * keep[i] + 127);
        target[i] = static_cast<std::uint8_t>(ink[i] + kept / 255);
    }
}
} // namespace

void FrameOverlay::blend(cDIBSection& surface, const Line& line, int cellLeft, int cellTop) {
    const int left = cellLeft + line.left;
    const int top = cellTop + line.top;
    std::uint8_t* bits = surface.DIBSectionBitsPtr();
    const int width = surface.dib_width();
    const int height = surface.dib_height();
    const int stride = surface.BytesPerScanLine();
    const int pixelBytes = surface.dib_channels() == 3 ? 3 : 4;
    // The cell's columns inside the surface.
    const int first = std::max(0, -left);
    const int last = std::min(line.width, width - left);
    if (first >= last)
        return;
    for (int row = std::max(0, -top); row < line.height && top + row < height; ++row) {
        // Rows run bottom-up on the surface.
        std::uint8_t* target = bits + static_cast<std::ptrdiff_t>(height - 1 - top - row) * stride +
                               static_cast<std::ptrdiff_t>(pixelBytes) * (left + first);
        const std::size_t from = (static_cast<std::size_t>(row) * line.width + first) * 3;
        if (pixelBytes == 3) {
            blendBytes(target, line.ink.data() + from, line.keep.data() + from, 3 * (last - first));
            continue;
        }
        for (int column = first; column < last; ++column, target += 4)
            blendBytes(target, line.ink.data() + from + 3 * (column - first),
                       line.keep.data() + from + 3 * (column - first), 3);
    }
}

void FrameOverlay::draw(cDIBSection& surface, const QString& dateText, const QString& cameraName) {
    if (!surface.DIBSectionBitsPtr())
        return;
    if (!date_.rendered || date_.text != dateText)
        render(date_, dateText);
    if (!name_.rendered || name_.text != cameraName)
        render(name_, cameraName);
    blend(surface, date_, 4 - CellMargin, 7);
    blend(surface, name_, 4 - CellMargin, 21);
}

QString generalDateText(const QDateTime& when, const QLocale& locale) {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    // Milliseconds are ignored, so half a second past midnight still gives the date alone.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    // The long time form without the zone name, worked out once per locale.
    thread_local QLocale formatLocale(QLocale::C);
    // Each thread has its own cache and needs no lock. The empty test matters for a first call
    // with the C locale, which already equals the initial formatLocale.
    thread_local QString format;
    if (format.isEmpty() || formatLocale != locale) {
        format = locale.timeFormat(QLocale::LongFormat);
        // Removes the zone field with its brackets and leading spaces: "HH:mm:ss (t)" becomes
        // "HH:mm:ss".
        format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
        format = format.trimmed();
        formatLocale = locale;
    }
    return date + QLatin1Char(' ') + locale.toString(time, format);
}

} // namespace engine
