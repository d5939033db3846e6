#pragma once

#include <QImage>
#include <QWidget>

namespace mainwindow {

// One row of the `WeekSchedule`: a picture strip whose pixel column s is the ten-minute slot
// starting s x 10 minutes after midnight. A slot is active while its column is pure blue. The
// strip keeps what is drawn on it while its form is hidden.
class WeekScheduleRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int Slots = 144;
    static constexpr int LastColumn = 144;
    static constexpr int LastLine = 20;
    static const QRgb Active;
    static const QRgb Inactive;

    explicit WeekScheduleRow(QWidget* parent = nullptr);

    // Fills the columns from..to (either order, both included, clipped to the strip) over the
    // lines 0..20.
    void fill(int from, int to, QRgb colour);
    QRgb pixel(int x, int y) const;
    // The worker reads the colour of the slot's column on line 1.
    bool slotActive(int slot) const { return pixel(slot, 1) == Active; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage strip_;
};

} // namespace mainwindow
