#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>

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

// Moves or sizes a frameless window from a press on one of its parts: through the window
// system's own move and sizing where it offers them, else by following the mouse until the
// button is released. The end of every sizing is reported.
class WindowDrag : public QObject {
public:
    WindowDrag(QWidget& window, std::function<void()> sizingEnded);

    // A press on part at the global position: a move when edges is empty, else a sizing from
    // those edges.
    void begin(QWidget* part, Qt::Edges edges, QPointF globalPosition);
    bool active() const { return part_ != nullptr || systemSizing_; }
    // The window changed size; while the window system sizes it, the sizing ends once the size
    // stays still.
    void windowResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QPointF globalPosition);
    void finish();

    QWidget& window_;
    std::function<void()> sizingEnded_;
    QWidget* part_ = nullptr;
    Qt::Edges edges_;
    QPointF start_;
    QRect startGeometry_;
    bool systemSizing_ = false;
    QTimer settle_;
};

// One of the eight images of the window's frame: a picture stretched along its edge that starts
// a move or a sizing when pressed.
class BorderImage : public QWidget {
    Q_OBJECT
public:
    enum class Action { None, Move, Size };

    BorderImage(const QString& picture, Action action, Qt::Edges edges, WindowDrag& drag,
                QWidget* parent);

    Action action() const { return action_; }
    Qt::Edges edges() const { return edges_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString picture_;
    Action action_;
    Qt::Edges edges_;
    WindowDrag& drag_;
};

} // namespace mainwindow
