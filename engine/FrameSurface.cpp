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
    line.ink.clear();
    for (int row = 0; row < cell.height(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(cell.constScanLine(row));
        for (int column = 0; column < cell.width(); ++column) {
            const QRgb pixel = source[column];
            const int alpha = qAlpha(pixel);
            if (alpha != 0)
                line.ink.push_back({row, column, std::uint8_t(qBlue(pixel)),
                                    std::uint8_t(qGreen(pixel)), std::uint8_t(qRed(pixel)),
                                    std::uint8_t(255 - alpha)});
        }
    }
    line.rendered = true;
}

void FrameOverlay::blend(cDIBSection& surface, const std::vector<Ink>& ink, int left, int top) {
    std::uint8_t* bits = surface.DIBSectionBitsPtr();
    const int width = surface.dib_width();
    const int height = surface.dib_height();
    const int stride = surface.BytesPerScanLine();
    const int pixelBytes = surface.dib_channels() == 3 ? 3 : 4;
    for (const Ink& dot : ink) {
        const int y = top + dot.row;
        if (y >= height)
            break; // the rest lies lower still
        const int x = left + dot.column;
        if (x < 0 || x >= width)
            continue;
        // Rows run bottom-up on the surface.
        std::uint8_t* target =
            bits + static_cast<std::ptrdiff_t>(height - 1 - y) * stride + pixelBytes * x;
        const int keep = dot.keep;
        target[0] = static_cast<std::uint8_t>(dot.blue + (target[0] * keep + 127) / 255);
        target[1] = static_cast<std::uint8_t>(dot.green + (target[1] * keep + 127) / 255);
        target[2] = static_cast<std::uint8_t>(dot.red + (target[2] * keep + 127) / 255);
    }
}

void FrameOverlay::draw(cDIBSection& surface, const QString& dateText, const QString& cameraName) {
    if (!surface.DIBSectionBitsPtr())
        return;
    if (!date_.rendered || date_.text != dateText)
        render(date_, dateText);
    if (!name_.rendered || name_.text != cameraName)
        render(name_, cameraName);
    blend(surface, date_.ink, 4 - CellMargin, 7);
    blend(surface, name_.ink, 4 - CellMargin, 21);
}

QString generalDateText(const QDateTime& when, const QLocale& locale) {
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime time = when.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    // The long time form without the zone name, worked out once per locale.
    thread_local QLocale formatLocale(QLocale::C);
    thread_local QString format;
    if (format.isEmpty() || formatLocale != locale) {
        format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
        format = format.trimmed();
        formatLocale = locale;
    }
    return date + QLatin1Char(' ') + locale.toString(time, format);
}

} // namespace engine
