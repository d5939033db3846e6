#pragma once

#include <QWidget>
#include <array>

namespace mainwindow {

// PictWeek(r): one row of the `WeekSchedule`. Column s is the ten-minute slot starting s x 10
// minutes after midnight; the row keeps which columns are active while its form is hidden, and
// the worker reads the slot of the current time from it. Drawn blue where active, black where
// not; mouse presses, moves and releases are handed on in column units.
class WeekScheduleRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int Slots = 144;
    static constexpr int LastColumn = 144;
    // Screen pixels a column is drawn wide.
    static constexpr int ColumnWidth = 3;
    static constexpr int RowHeight = 21;

    explicit WeekScheduleRow(QWidget* parent = nullptr);

    // Sets the columns from..to (either order, both included, clipped to the row).
    void fill(int from, int to, bool active);
    bool slotActive(int slot) const {
        return slot >= 0 && slot <= LastColumn && columns_[static_cast<std::size_t>(slot)];
    }
    // The day's slots as stored: "1" for an active slot, "0" for another.
    QString slotsText() const;
    // Draws the slots of a stored text; the column after the last slot follows the last slot.
    void setSlotsText(const QString& text);

    QSize sizeHint() const override;

signals:
    // The drawing changed.
    void changed();
    // x in columns, not clamped.
    void mousePressed(double x);
    void mouseMoved(double x);
    void mouseReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::array<bool, LastColumn + 1> columns_{};
};

} // namespace mainwindow
