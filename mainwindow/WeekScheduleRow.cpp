#include "mainwindow/WeekScheduleRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace mainwindow {

WeekScheduleRow::WeekScheduleRow(QWidget* parent) : QWidget(parent) {
    // Moves without a button pressed show the time under the pointer too.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
}

void WeekScheduleRow::fill(int from, int to, bool active) {
    const int left = std::max(std::min(from, to), 0);
    const int right = std::min(std::max(from, to), LastColumn);
    if (left > right)
        return;
    std::fill(columns_.begin() + left, columns_.begin() + right + 1, active);
    update();
    emit changed();
}

QString WeekScheduleRow::slotsText() const {
    QString text(Slots, u'0');
    for (int slot = 0; slot < Slots; ++slot)
        if (columns_[static_cast<std::size_t>(slot)])
            text[slot] = u'1';
    return text;
}

void WeekScheduleRow::setSlotsText(const QString& text) {
    for (int slot = 0; slot < Slots; ++slot)
        columns_[static_cast<std::size_t>(slot)] = slot < text.size() && text[slot] == u'1';
    columns_[LastColumn] = columns_[LastColumn - 1];
    update();
    emit changed();
}

QSize WeekScheduleRow::sizeHint() const {
    return {(LastColumn + 1) * ColumnWidth, RowHeight};
}

void WeekScheduleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    int column = 0;
    while (column <= LastColumn) {
        int end = column;
        // Extends end over equal neighbours, so each run is painted as one rectangle.
        while (end + 1 <= LastColumn && columns_[end + 1] == columns_[column])
            ++end;
        if (columns_[column])
            painter.fillRect(column * ColumnWidth, 0, (end - column + 1) * ColumnWidth, RowHeight,
                             QColor(0, 0, 255));
        column = end + 1;
    }
}

void WeekScheduleRow::mousePressEvent(QMouseEvent* event) {
    // A fractional column: pixel 10 gives 3.33.
    emit mousePressed(event->position().x() / ColumnWidth);
}

void WeekScheduleRow::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().x() / ColumnWidth);
}

void WeekScheduleRow::mouseReleaseEvent(QMouseEvent*) {
    emit mouseReleased();
}

} // namespace mainwindow
