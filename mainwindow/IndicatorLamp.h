#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace mainwindow {

// The picture of a lamp, drawn as it is whether enabled or not: the settings panel is locked
// while detecting, and a greyed lamp would hide the alarm it shows.
class LampPicture : public QWidget {
public:
    explicit LampPicture(QWidget* parent = nullptr) : QWidget(parent) {}

    void setPixmap(const QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap_;
};

// An indicator of the camera: a lamp picture ("WON", "WOFF", "WREC") above its caption.
class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    static constexpr int LampSize = 24;

    IndicatorLamp(const QString& caption, QWidget* parent = nullptr);

    void setLamp(const QString& lamp);
    QString lamp() const { return lamp_; }
    QWidget* picture() const { return picture_; }
    QLabel* caption() const { return caption_; }

private:
    QString lamp_;
    LampPicture* picture_;
    QLabel* caption_;
};

} // namespace mainwindow
