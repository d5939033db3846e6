#include "mainwindow/PictureButton.h"

#include "mainwindow/Pictures.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFocusRect>

namespace mainwindow {

namespace {
constexpr int Padding = 4;
constexpr int Gap = 4;
} // namespace

PictureButton::PictureButton(const QString& picture, const QString& caption, QSize pictureSize,
                             CaptionPlace place, QWidget* parent)
    : QAbstractButton(parent), picture_(picture), pictureSize_(pictureSize), place_(place),
      backColor_(palette().color(QPalette::Button)), backColorOnMouse_(backColor_) {
    // The caption has to be set before setCaptionPlace runs, because a hidden caption is copied
    // from the text into the tool tip at that moment. A later setText alone leaves that tool tip
    // unchanged.
    setText(caption);
    setAccessibleName(caption);
    setCaptionPlace(place);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setCaptionPlace(CaptionPlace place) {
    place_ = place;
    setToolTip(place == CaptionPlace::Hidden ? text() : QString());
    // The place changes the size hint, so the layout around the button has to be told as well as
    // the painting.
    updateGeometry();
    update();
}

void PictureButton::setPicture(const QString& picture) {
    picture_ = picture;
    update();
}

void PictureButton::setBackColor(const QColor& colour) {
    backColor_ = colour;
    update();
}

void PictureButton::setBackColorOnMouse(const QColor& colour) {
    backColorOnMouse_ = colour;
    update();
}

QSize PictureButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const QSize caption = metrics.size(Qt::TextShowMnemonic, text());
    switch (place_) {
    case CaptionPlace::Beside:
        // A 32x32 picture beside a 60x14 caption gives 32 + 4 + 60 + 8 = 104 wide and 32 + 8 = 40
        // high.
        return {pictureSize_.width() + Gap + caption.width() + 2 * Padding,
                std::max(pictureSize_.height(), caption.height()) + 2 * Padding};
    case CaptionPlace::Below:
        return {std::max(pictureSize_.width(), caption.width()) + 2 * Padding,
                pictureSize_.height() + Gap + caption.height() + 2 * Padding};
    case CaptionPlace::Hidden:
        break;
    }
    return pictureSize_ + QSize(2 * Padding, 2 * Padding);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    mouseOver_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    const QColor back = mouseOver_ && isEnabled() ? backColorOnMouse_ : backColor_;
    painter.fillRect(area, isChecked() ? back.lighter(130) : back);
    if (isDown() || isChecked()) {
        painter.setPen(QPen(palette().color(QPalette::Light), 1));
        painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    // A pressed button's picture sinks by a pixel.
    const QPoint sink = isDown() ? QPoint(1, 1) : QPoint();
    const QRect inner = area.adjusted(Padding, Padding, -Padding, -Padding).translated(sink);

    QRect pictureRect(QPoint(), pictureSize_);
    QRect captionRect;
    switch (place_) {
    case CaptionPlace::Beside:
        pictureRect.moveTopLeft({inner.left(), inner.center().y() - pictureSize_.height() / 2});
        captionRect = QRect(pictureRect.right() + 1 + Gap, inner.top(),
                            inner.right() - pictureRect.right() - Gap, inner.height());
        break;
    case CaptionPlace::Below:
        pictureRect.moveTopLeft({inner.center().x() - pictureSize_.width() / 2, inner.top()});
        captionRect = QRect(inner.left(), pictureRect.bottom() + 1 + Gap, inner.width(),
                            inner.bottom() - pictureRect.bottom() - Gap);
        break;
    case CaptionPlace::Hidden:
        pictureRect.moveCenter(inner.center());
        break;
    }
    QPixmap pixmap = picture(picture_, pictureSize_);
    if (!isEnabled()) {
        // The style greys the picture with the button's own palette.
        QStyleOption option;
        option.initFrom(this);
        pixmap = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    painter.drawPixmap(pictureRect, pixmap);

    if (!captionRect.isEmpty()) {
        // The caption stays readable on whatever back colour the window gives the button.
        const QPalette::ColorRole role =
            back.lightness() < 128 ? QPalette::Light : QPalette::ButtonText;
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, role));
        const int align = place_ == CaptionPlace::Beside ? Qt::AlignLeft | Qt::AlignVCenter
                                                         : Qt::AlignHCenter | Qt::AlignTop;
        painter.drawText(captionRect, align | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace mainwindow
