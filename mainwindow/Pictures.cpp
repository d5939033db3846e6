/*
 * Renders a built-in SVG to a pixmap at the screen's pixel density and keeps the result in Qt's
 * global pixmap cache. Calls with the same name, size and density are answered from there while
 * the entry lasts. An empty size, an unknown name or an unreadable SVG gives a null pixmap, which
 * is not cached.
 */
#include "mainwindow/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

// Outside any namespace: the macro declares the resource's own init function.
static void initPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace mainwindow {

QPixmap picture(const QString& name, const QSize& size) {
    // The pictures live in a static library; naming its init function keeps them linked in.
    static const bool resourcesReady = (initPictureResources(), true);
    (void)resourcesReady;

    if (size.isEmpty())
        return {};
    const QString path = QStringLiteral(":/pictures/%1.svg").arg(name);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    // The density is part of the key, so a pixmap drawn for one ratio is not reused after the
    // primary screen's ratio changes.
    const QString key = QStringLiteral("tavix-picture:%1:%2x%3@%4")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // The pixmap is allocated in physical pixels: 24x24 at ratio 1.5 becomes 36x36. Setting the
    // ratio after painting makes it measure 24x24 again for whoever draws it.
    pixmap = QPixmap((QSizeF(size) * ratio).toSize());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace mainwindow
