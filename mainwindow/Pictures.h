#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace mainwindow {

// The program's own pictures, drawn from the SVG files built into it.
// A picture of that name at that size (in device-independent pixels, sharp on high-density
// screens); a null pixmap for a name the set does not have.
QPixmap picture(const QString& name, const QSize& size);

} // namespace mainwindow
