#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <functional>

class QWidget;

namespace platform::ui {

// Moves or sizes a frameless window from a press on one of its parts: through the window
// system's own move and sizing where it offers them, else by following the mouse until the
// button is released. Nothing starts before the mouse moves with the button held, so a click
// never leaves the window system moving the window. The end of every sizing is reported.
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
    // The first move far enough from the press: the window system takes over, or we follow.
    void startMoving(QPointF globalPosition);
    void follow(QPointF globalPosition);
    void finish();

    QWidget& window_;
    std::function<void()> sizingEnded_;
    QWidget* part_ = nullptr;
    Qt::Edges edges_;
    QPointF start_;
    QRect startGeometry_;
    bool following_ = false;
    bool systemSizing_ = false;
    QTimer settle_;
};

} // namespace platform::ui
