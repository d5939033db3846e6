#include "mainwindow/WindowFrame.h"

#include "mainwindow/Pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <array>

namespace mainwindow {

namespace {
constexpr int CornerRadius = 10;
constexpr int Gap = 8;
// How long the size must stay still before a sizing by the window system counts as ended.
constexpr int SettleMilliseconds = 250;

Qt::CursorShape cursorFor(BorderImage::Action action, Qt::Edges edges) {
    if (action == BorderImage::Action::Move)
        return Qt::SizeAllCursor;
    if (action == BorderImage::Action::None)
        return Qt::ArrowCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    const bool falling =
        edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
}
} // namespace

QRegion roundedWindowRegion(const QSize& interior) {
    const int w = interior.width();
    const int h = interior.height();
    const int d = 2 * CornerRadius;
    const QRegion whole(0, 0, w, h);
    // The four pieces outside the corners' quarter circles.
    QRegion corners = whole;
    corners -= QRegion(CornerRadius, 0, w - d, h);
    corners -= QRegion(0, CornerRadius, w, h - d);
    corners -= QRegion(0, 0, d, d, QRegion::Ellipse);
    corners -= QRegion(0, h - d, d, d, QRegion::Ellipse);
    corners -= QRegion(w - d, 0, d, d, QRegion::Ellipse);
    corners -= QRegion(w - d, h - d, d, d, QRegion::Ellipse);
    return whole - corners;
}

void centreInAvailableArea(QWidget& window) {
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window.move(area.left() + (area.width() - window.width()) / 2,
                area.top() + (area.height() - window.height()) / 2);
}

QPoint besideWindow(const QRect& mainFrame, const QSize& form, const QRect& available,
                    const QRect& keepClear) {
    const auto clampInto = [&](QPoint at) {
        at.setX(std::clamp(at.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - form.width())));
        at.setY(std::clamp(at.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - form.height())));
        return at;
    };
    const std::array<QPoint, 4> sides = {
        QPoint(mainFrame.right() + 1 + Gap, mainFrame.top()),
        QPoint(mainFrame.left() - Gap - form.width(), mainFrame.top()),
        QPoint(mainFrame.left(), mainFrame.bottom() + 1 + Gap),
        QPoint(mainFrame.left(), mainFrame.top() - Gap - form.height()),
    };
    for (std::size_t side = 0; side < sides.size(); ++side) {
        // Beside the window the form may slide along it, never over it.
        QPoint at = clampInto(sides[side]);
        const bool leftOrRight = side < 2;
        if (leftOrRight ? at.x() != sides[side].x() : at.y() != sides[side].y())
            continue;
        if (!QRect(at, form).intersects(mainFrame))
            return at;
    }
    // No side has room: over the window, but clear of the start button, above or below it.
    QPoint at = clampInto(sides[0]);
    if (QRect(at, form).intersects(keepClear)) {
        const int above = keepClear.top() - Gap - form.height();
        const int below = keepClear.bottom() + 1 + Gap;
        at.setY(above >= available.top() ? above : below);
        at = clampInto(at);
    }
    return at;
}

WindowDrag::WindowDrag(QWidget& window, std::function<void()> sizingEnded)
    : QObject(&window), window_(window), sizingEnded_(std::move(sizingEnded)) {
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        systemSizing_ = false;
        sizingEnded_();
    });
}

void WindowDrag::begin(QWidget* part, Qt::Edges edges, QPointF globalPosition) {
    if (active() || !part)
        return;
    edges_ = edges;
    if (QWindow* handle = window_.windowHandle()) {
        const bool sizing = edges != Qt::Edges();
        const bool started = sizing ? handle->startSystemResize(edges) : handle->startSystemMove();
        if (started) {
            if (sizing) {
                systemSizing_ = true;
                settle_.start();
            }
            return;
        }
    }
    part_ = part;
    start_ = globalPosition;
    startGeometry_ = window_.geometry();
    part_->installEventFilter(this);
}

void WindowDrag::windowResized() {
    if (systemSizing_)
        settle_.start();
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != part_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        follow(static_cast<QMouseEvent*>(event)->globalPosition());
        return true;
    case QEvent::MouseButtonRelease:
        follow(static_cast<QMouseEvent*>(event)->globalPosition());
        finish();
        return true;
    default:
        return false;
    }
}

void WindowDrag::follow(QPointF globalPosition) {
    const QPoint delta = (globalPosition - start_).toPoint();
    if (edges_ == Qt::Edges()) {
        window_.move(startGeometry_.topLeft() + delta);
        return;
    }
    QRect geometry = startGeometry_;
    const QSize least = window_.minimumSize().expandedTo({1, 1});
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
    if (edges_ != Qt::Edges())
        sizingEnded_();
}

BorderImage::BorderImage(const QString& picture, Action action, Qt::Edges edges, WindowDrag& drag,
                         QWidget* parent)
    : QWidget(parent), picture_(picture), action_(action), edges_(edges), drag_(drag) {
    setObjectName(picture);
    setCursor(cursorFor(action, edges));
}

void BorderImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), mainwindow::picture(picture_, size()));
}

void BorderImage::mousePressEvent(QMouseEvent* event) {
    switch (action_) {
    case Action::Move:
        drag_.begin(this, {}, event->globalPosition());
        break;
    case Action::Size:
        drag_.begin(this, edges_, event->globalPosition());
        break;
    case Action::None: // the bottom edge neither moves nor sizes the window
        break;
    }
    event->accept();
}

} // namespace mainwindow
