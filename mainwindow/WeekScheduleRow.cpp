#include "mainwindow/WeekScheduleRow.h"

#include <QPainter>
#include <algorithm>

namespace mainwindow {

const QRgb WeekScheduleRow::Active = qRgb(0, 0, 255);
const QRgb WeekScheduleRow::Inactive = qRgb(0, 0, 0);

WeekScheduleRow::WeekScheduleRow(QWidget* parent)
    : QWidget(parent), strip_(LastColumn + 1, LastLine + 1, QImage::Format_RGB32) {
    strip_.fill(Inactive);
    setMinimumSize(strip_.size());
}

void WeekScheduleRow::fill(int from, int to, QRgb colour) {
    const int left = std::clamp(std::min(from, to), 0, LastColumn);
    const int right = std::clamp(std::max(from, to), 0, LastColumn);
    if (std::max(from, to) < 0 || std::min(from, to) > LastColumn)
        return;
    for (int y = 0; y <= LastLine; ++y)
        for (int x = left; x <= right; ++x)
            strip_.setPixel(x, y, colour);
    update();
}

QRgb WeekScheduleRow::pixel(int x, int y) const {
    if (!strip_.valid(x, y))
        return Inactive;
    return strip_.pixel(x, y) | 0xFF000000u;
}

QSize WeekScheduleRow::sizeHint() const {
    return strip_.size();
}

void WeekScheduleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), strip_);
}

} // namespace mainwindow
