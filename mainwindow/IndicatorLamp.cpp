/*
 * Shows a picture above a caption and swaps the picture by name. The constructor and later changes
 * go through the same setter, which keeps the stored name, the pixmap and the tooltip in step.
 */
#include "mainwindow/IndicatorLamp.h"

#include "mainwindow/Pictures.h"

#include <QLabel>
#include <QVBoxLayout>

namespace mainwindow {

IndicatorLamp::IndicatorLamp(const QString& caption, QWidget* parent)
    : QWidget(parent), picture_(new QLabel(this)), caption_(new QLabel(caption, this)) {
    picture_->setAlignment(Qt::AlignCenter);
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
