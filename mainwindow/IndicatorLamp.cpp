#include "mainwindow/IndicatorLamp.h"

#include "mainwindow/Pictures.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace mainwindow {

void LampPicture::setPixmap(const QPixmap& pixmap) {
    pixmap_ = pixmap;
    update();
}

void LampPicture::paintEvent(QPaintEvent*) {
    if (pixmap_.isNull())
        return;
    QPainter painter(this);
    const QSize size = pixmap_.deviceIndependentSize().toSize();
    painter.drawPixmap(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), pixmap_);
}

IndicatorLamp::IndicatorLamp(const QString& caption, QWidget* parent)
    : QWidget(parent), picture_(new LampPicture(this)), caption_(new QLabel(caption, this)) {
    picture_->setFixedSize(LampSize, LampSize);
    caption_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    layout->addWidget(caption_);
    setAccessibleName(caption);
    setLamp(QStringLiteral("WOFF"));
}

void IndicatorLamp::setLamp(const QString& lamp) {
    lamp_ = lamp;
    picture_->setPixmap(mainwindow::picture(lamp, {LampSize, LampSize}));
    // Any name but "WOFF" reads as on: "WREC" under the caption "Record" gives "Record: on".
    setToolTip(caption_->text() + QStringLiteral(": ") +
               (lamp == QLatin1String("WOFF") ? QStringLiteral("off") : QStringLiteral("on")));
}

} // namespace mainwindow
