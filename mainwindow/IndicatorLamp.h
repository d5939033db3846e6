#pragma once

#include <QWidget>

class QLabel;

namespace mainwindow {

// An indicator of the camera: a lamp picture ("WON", "WOFF", "WREC") above its caption.
class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    static constexpr int LampSize = 24;

    IndicatorLamp(const QString& caption, QWidget* parent = nullptr);

    void setLamp(const QString& lamp);
    QString lamp() const { return lamp_; }
    QLabel* picture() const { return picture_; }
    QLabel* caption() const { return caption_; }

private:
    QString lamp_;
    QLabel* picture_;
    QLabel* caption_;
};

} // namespace mainwindow
