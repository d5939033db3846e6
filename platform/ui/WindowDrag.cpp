#include "platform/ui/WindowDrag.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace platform::ui {

namespace {
// How long the size must stay still before a sizing by the window system counts as ended.
constexpr int SettleMilliseconds = 250;
} // namespace

WindowDrag::WindowDrag(QWidget& window, std::function<void()> sizingEnded)
    : QObject(&window), window_(window), sizingEnded_(std::move(sizingEnded)) {
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // Cleared before the callback, so active() is already false and a new drag can begin from
        // it.
        systemSizing_ = false;
        sizingEnded_();
    });
}

void WindowDrag::begin(QWidget* part, Qt::Edges edges, QPointF globalPosition) {
    if (active() || !part)
        return;
    edges_ = edges;
    part_ = part;
    following_ = false;
    start_ = globalPosition;
    startGeometry_ = window_.geometry();
    part_->installEventFilter(this);
}

void WindowDrag::startMoving(QPointF globalPosition) {
    if ((globalPosition - start_).manhattanLength() < QApplication::startDragDistance())
        return;
    if (QWindow* handle = window_.windowHandle()) {
        const bool sizing = edges_ != Qt::Edges();
        const bool started = sizing ? handle->startSystemResize(edges_) : handle->startSystemMove();
        if (started) {
            // The window system has the mouse now: its release never reaches the part.
            part_->removeEventFilter(this);
            part_ = nullptr;
            if (sizing) {
                systemSizing_ = true;
                settle_.start();
            }
            return;
        }
    }
    following_ = true;
    follow(globalPosition);
}

void WindowDrag::windowResized() {
    // Starting a running timer restarts it, so the full 250 ms count from the latest resize.
    if (systemSizing_)
        settle_.start();
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != part_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        if (following_)
            follow(at);
        else
            startMoving(at);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A press and release without a move is a click: the window stays where it is.
        if (following_)
            follow(static_cast<QMouseEvent*>(event)->globalPosition());
        finish();
        return true;
    }
    default:
        return false;
    }
}

void WindowDrag::follow(QPointF globalPosition) {
    // Measured from the press rather than the last event, so rounding errors do not add up.
    const QPoint delta = (globalPosition - start_).toPoint();
    if (edges_ == Qt::Edges()) {
        window_.move(startGeometry_.topLeft() + delta);
        return;
    }
    QRect geometry = startGeometry_;
    const QSize least = window_.minimumSize().expandedTo({1, 1});
    // QRect's right is inclusive, hence the 1. With left 100, right 399 and minimum width 200,
    // left may reach 399 + 1 - 200 = 200; a drag by 150 stops there, and the right edge stays put.
    if (edges_ & Qt::LeftEdge)
        geometry.setLeft(
            std::min(geometry.left() + delta.x(), geometry.right() + 1 - least.width()));
    if (edges_ & Qt::RightEdge)
        geometry.setRight(
            std::max(geometry.right() + delta.x(), geometry.left() + least.width() - 1));
    if (edges_ & Qt::TopEdge)
        geometry.setTop(
            std::min(geometry.top() + delta.y(), geometry.bottom() + 1 - least.height()));
    if (edges_ & Qt::BottomEdge)
        geometry.setBottom(
            std::max(geometry.bottom() + delta.y(), geometry.top() + least.height() - 1));
    window_.setGeometry(geometry);
}

void WindowDrag::finish() {
    part_->removeEventFilter(this);
    part_ = nullptr;
    following_ = false;
    if (edges_ != Qt::Edges())
        sizingEnded_();
}

} // namespace platform::ui
