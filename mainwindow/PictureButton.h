#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSize>

namespace mainwindow {

// A picture button: one of the program's own pictures with its caption beside or below it, on a
// back colour that changes while the mouse is over the button.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class CaptionPlace { Beside, Below, Hidden };

    PictureButton(const QString& picture, const QString& caption, QSize pictureSize,
                  CaptionPlace place, QWidget* parent = nullptr);

    QString pictureName() const { return picture_; }
    // Where the caption goes; hidden, it becomes the button's tool tip.
    void setCaptionPlace(CaptionPlace place);
    // Another picture of the set; the caption stays.
    void setPicture(const QString& picture);

    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& colour);
    // BackColorOnMouse.
    QColor backColorOnMouse() const { return backColorOnMouse_; }
    void setBackColorOnMouse(const QColor& colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString picture_;
    QSize pictureSize_;
    CaptionPlace place_;
    QColor backColor_;
    QColor backColorOnMouse_;
    bool mouseOver_ = false;
};

} // namespace mainwindow
