#pragma once

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace engine {
class cCheck;
}
namespace platform::ui {
class Dialogs;
}

namespace mainwindow {

// Picture1: the camera's snapshot at its own size, with the rubber band's dotted outline over it.
class AreaPicture : public QWidget {
    Q_OBJECT
public:
    explicit AreaPicture(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    QImage& image() { return image_; }
    // Corners in picture pixels, either order; none for no outline.
    void setOutline(std::optional<QRectF> outline);

    QSize sizeHint() const override { return image_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    std::optional<QRectF> outline_;
};

// CLasso: the rubber band that follows a picture's mouse from button down to button up.
class CLasso : public QObject {
    Q_OBJECT
public:
    explicit CLasso(QObject* parent = nullptr) : QObject(parent) {}

    // The picture whose mouse the lasso follows; nullptr detaches it.
    void setClient(AreaPicture* client);
    // Off ignores button presses; a selection already running goes on.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    // X1, Y1 where the button went down; X2, Y2 the pointer's latest position.
    double X1() const { return x1_; }
    double Y1() const { return y1_; }
    double X2() const { return x2_; }
    double Y2() const { return y2_; }

signals:
    void Selecting();
    void Selected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawOutline();

    AreaPicture* client_ = nullptr;
    bool enabled_ = false;
    bool selecting_ = false;
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// The masked-area editor "Masked Area": the snapshot of one camera with the pixels its worker's
// mask excludes painted green; each finished rectangle is excluded in the worker's mask at once
// and the mask file written, "Clear" watches every pixel again. The snapshot file is deleted
// whichever way the editor closes.
class frmArea : public QDialog {
    Q_OBJECT
public:
    frmArea(engine::cCheck& worker, QString snapshotPath, platform::ui::Dialogs& dialogs,
            QWidget* owner = nullptr);
    ~frmArea() override;

    // Loads the snapshot and paints the mask; false after telling the user when there is no
    // snapshot or no mask to edit, the snapshot deleted and the mask untouched.
    bool Form_Load();
    // Form_Load, then the modal editor.
    void showModal();

    AreaPicture* Picture1; // the snapshot with the mask
    QLabel* Label1;        // "X :", then "x: " and the mouse position
    QLabel* Label2;        // "Y :", then "y: " and the mouse position
    QPushButton* Command1; // "Clear"
    QPushButton* Command2; // "OK"
    CLasso& lasso() { return m_Lasso; }

    void done(int result) override;

private:
    void m_Lasso_Selecting();
    void m_Lasso_Selected();
    void Command1_Click();
    void paintMask();
    void removeSnapshot();

    engine::cCheck& worker_;
    QString snapshotPath_;
    platform::ui::Dialogs& dialogs_;
    QImage snapshot_;
    CLasso m_Lasso;
};

} // namespace mainwindow
