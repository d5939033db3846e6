/*
 * Works out the main window's outline and the places where windows open, and provides the image
 * widgets that make up its frame. The placement functions work in screen coordinates. A frame
 * image only paints itself and passes a press to the shared WindowDrag, which it holds by
 * reference and which must therefore outlive it.
 */
#include "mainwindow/WindowFrame.h"

#include "mainwindow/Pictures.h"
#include "platform/ui/WindowDrag.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>

namespace mainwindow {

namespace {
constexpr int CornerRadius = 10;
constexpr int Gap = 8;

Qt::CursorShape cursorFor(BorderImage::Action action, Qt::Edges edges) {
    if (action == BorderImage::Action::Move)
        return Qt::SizeAllCursor;
    if (action == BorderImage::Action::None)
        return Qt::ArrowCursor;
    if (edges == Qt::LeftEdge || edges == Qt::RightEdge)
        return Qt::SizeHorCursor;
    // Top left and bottom right lie on the same falling diagonal, so they share a cursor.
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
    // Taking away the upright band, the level band and four circles of diameter 20 leaves just the
    // corner tips. For 200 x 100 the bands are 180 wide and 80 high.
    corners -= QRegion(CornerRadius, 0, w - d, h);
    corners -= QRegion(0, CornerRadius, w, h - d);
    corners -= QRegion(0, 0, d, d, QRegion::Ellipse);
    corners -= QRegion(0, h - d, d, d, QRegion::Ellipse);
    corners -= QRegion(w - d, 0, d, d, QRegion::Ellipse);
    corners -= QRegion(w - d, h - d, d, d, QRegion::Ellipse);
    return whole - corners;
}

void centreInAvailableArea(QWidget& window) {
    // A window that was never given a size has no final width or height before it is shown, and
    // centring would use the wrong ones.
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // The area's own left and top are added because a screen need not start at 0,0 and a taskbar
    // may take part of it.
    const QRect area = screen->availableGeometry();
    window.move(area.left() + (area.width() - window.width()) / 2,
                area.top() + (area.height() - window.height()) / 2);
}

QPoint besideWindow(const QRect& mainFrame, const QSize& form, const QRect& available,
                    const QRect& keepClear) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a form wider than the area is put at its left edge.
    const auto clampInto = [&](QPoint at) {
        at.setX(std::clamp(at.x(), available.left(),
                           std::max(available.left(), available.right() + 1 - form.width())));
        at.setY(std::clamp(at.y(), available.top(),
                           std::max(available.top(), available.bottom() + 1 - form.height())));
        return at;
    };
    // In order of preference: right, left, below, above. QRect's right() and bottom() are the last
    // pixel inside, hence the + 1.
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
        // A clamp that moved the form towards the window means that side lacks room. With the
        // frame's right() at 899 the form wants x 908; if the area ends at 1279, a width of 300
        // may go up to 980 and fits, while 400 is pulled back to 880 and the side is skipped.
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
        // With keepClear's top at 500 and a form 300 high, above is 192, which is used if the area
        // starts no lower than that.
        at.setY(above >= available.top() ? above : below);
        at = clampInto(at);
    }
    return at;
}

BorderImage::BorderImage(const QString& picture, Action action, Qt::Edges edges,
                         platform::ui::WindowDrag& drag, QWidget* parent)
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
        // Empty edges stand for a move; a sizing passes the edges to be dragged.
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
