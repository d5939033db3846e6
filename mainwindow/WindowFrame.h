#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace platform::ui {
class WindowDrag;
}

namespace mainwindow {

// The window's shape: its interior rectangle with the corners rounded at radius 10.
QRegion roundedWindowRegion(const QSize& interior);

// Moves a window to the middle of its screen's available area, at the size its showing gives it.
void centreInAvailableArea(QWidget& window);

// Where a form opens beside the main window's frame: to its right when the available area has
// room, else to its left, below or above it; a form that fits nowhere beside it still leaves
// keepClear (the main window's start button) uncovered. Always within the available area as far
// as the form's size allows.
QPoint besideWindow(const QRect& mainFrame, const QSize& form, const QRect& available,
                    const QRect& keepClear);

// One of the eight images of the window's frame: a picture stretched along its edge that starts
// a move or a sizing when pressed.
class BorderImage : public QWidget {
    Q_OBJECT
public:
    enum class Action { None, Move, Size };

    BorderImage(const QString& picture, Action action, Qt::Edges edges,
                platform::ui::WindowDrag& drag, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString picture_;
    Action action_;
    Qt::Edges edges_;
    platform::ui::WindowDrag& drag_;
};

} // namespace mainwindow
