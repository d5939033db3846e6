#include "mainwindow/frmArea.h"

#include "common/Conversions.h"
#include "engine/cCheck.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace mainwindow {

namespace {
constexpr QRgb Green = 0xFF00FF00u;

// Clamping first keeps the value within 16 bits, as a drag can leave the picture: 40000 becomes
// 32767.
std::int16_t corner(double value) {
    return common::toInt16(std::clamp(value, double(std::numeric_limits<std::int16_t>::min()),
                                      double(std::numeric_limits<std::int16_t>::max())));
}
} // namespace

AreaPicture::AreaPicture(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
}

void AreaPicture::setImage(const QImage& image) {
    image_ = image;
    // The widget is exactly as large as the image, so mouse positions in it are also picture
    // coordinates.
    setFixedSize(image_.size());
    update();
}

void AreaPicture::setOutline(std::optional<QRectF> outline) {
    outline_ = outline;
    update();
}

void AreaPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
    if (!outline_)
        return;
    // A drag up or to the left gives a negative width or height, which normalized() turns round
    // before drawing.
    const QRectF box = outline_->normalized();
    // Black under white dots: visible over any picture.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.drawRect(box);
}

// The filter leaves the old picture before it joins the new one, and a drag in progress is dropped
// without Selected.
void CLasso::setClient(AreaPicture* client) {
    if (client_)
        client_->removeEventFilter(this);
    client_ = client;
    selecting_ = false;
    if (client_)
        client_->installEventFilter(this);
}

void CLasso::drawOutline() {
    if (client_)
        client_->setOutline(QRectF(QPointF(x1_, y1_), QPointF(x2_, y2_)));
}

// Mouse presses, moves and releases on the picture are consumed even while the lasso is disabled;
// other events pass through. The corners stay in the order drawn, so the receiver has to sort
// them.
bool CLasso::eventFilter(QObject* watched, QEvent* event) {
    if (watched != client_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (enabled_) {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            x1_ = x2_ = at.x();
            y1_ = y2_ = at.y();
            selecting_ = true;
            drawOutline();
            emit Selecting();
        }
        return true;
    case QEvent::MouseMove:
        if (selecting_) {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            x2_ = at.x();
            y2_ = at.y();
            drawOutline();
            emit Selecting();
        }
        return true;
    case QEvent::MouseButtonRelease:
        // The release position is not read: the last move set the second corner. A click without a
        // move therefore selects a single point.
        if (selecting_) {
            selecting_ = false;
            emit Selected();
        }
        return true;
    default:
        return false;
    }
}

frmArea::frmArea(engine::cCheck& worker, QString snapshotPath, platform::ui::Dialogs& dialogs,
                 QWidget* owner)
    : QDialog(owner), worker_(worker), snapshotPath_(std::move(snapshotPath)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmArea"));
    setWindowTitle(QStringLiteral("Masked Area"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Picture1 = new AreaPicture;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    layout->addWidget(Picture1, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* line = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("X :"));
    Label2 = new QLabel(QStringLiteral("Y :"));
    Command1 = new QPushButton(QStringLiteral("Clear"));
    Command2 = new QPushButton(QStringLiteral("OK"));
    for (QLabel* label : {Label1, Label2})
        label->setMinimumWidth(48);
    line->addWidget(Label1);
    line->addWidget(Label2);
    line->addWidget(Command1);
    line->addWidget(Command2);
    line->addStretch();
    layout->addLayout(line);
    // The dialog follows the picture's size, which is not known until Form_Load sets the image.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { accept(); });
    connect(&m_Lasso, &CLasso::Selecting, this, [this] { m_Lasso_Selecting(); });
    connect(&m_Lasso, &CLasso::Selected, this, [this] { m_Lasso_Selected(); });
}

frmArea::~frmArea() {
    removeSnapshot();
}

bool frmArea::Form_Load() {
    QImageReader reader(snapshotPath_);
    // The snapshot is JPEG data whatever its name says.
    reader.setDecideFormatFromContent(true);
    snapshot_ = reader.read().convertToFormat(QImage::Format_RGB32);
    const engine::DetectionMask& mask = worker_.mask();
    QString problem;
    // A worker with a picture always encodes it: a missing snapshot then means the folder
    // would not take the file.
    const bool pictureLive = worker_.surface().DIBSectionBitsPtr() != nullptr;
    if (snapshot_.isNull() && pictureLive && !QFileInfo(snapshotPath_).isFile())
        problem = QStringLiteral("The program folder %1 cannot be written, so the camera's picture "
                                 "could not be stored for the mask area. Allow writing to the "
                                 "folder and try again.")
                      .arg(QDir::toNativeSeparators(QFileInfo(snapshotPath_).absolutePath()));
    else if (snapshot_.isNull())
        problem = QStringLiteral("No picture of the camera could be taken, so the mask area "
                                 "cannot be selected now. Connect the camera and try again.");
    else if (!mask.isSized() || mask.width() != snapshot_.width() ||
             mask.height() != snapshot_.height())
        problem = QStringLiteral("The camera has no mask of this picture's size, so the mask "
                                 "area cannot be selected now.");
    if (!problem.isEmpty()) {
        removeSnapshot();
        dialogs_.messageBox(parentWidget(), problem, platform::ui::box::Exclamation,
                            QStringLiteral("Masked Area"));
        return false;
    }
    Picture1->setImage(snapshot_);
    paintMask();
    m_Lasso.setClient(Picture1);
    m_Lasso.setEnabled(true);
    return true;
}

void frmArea::showModal() {
    if (Form_Load())
        exec();
}

// Only adds green and never takes it away, so a cleared mask needs the plain image set again
// first.
void frmArea::paintMask() {
    const engine::DetectionMask& mask = worker_.mask();
    QImage& image = Picture1->image();
    const int w = std::min(image.width(), mask.width());
    const int h = std::min(image.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(image.height() - 1 - y));
        for (int x = 0; x < w; ++x)
            if (mask.excludes(x, y))
                line[x] = Green;
    }
    Picture1->update();
}

void frmArea::m_Lasso_Selecting() {
    Label1->setText(QStringLiteral("x: ") + QString::number(m_Lasso.X2()));
    Label2->setText(QStringLiteral("y: ") + QString::number(m_Lasso.Y2()));
}

// Sorts the corners, so a drag from (200, 150) to (50, 30) sends (50, 30) as the start and (200,
// 150) as the end. The repaint reads the worker's mask rather than the rectangle, so it shows what
// the worker holds.
void frmArea::m_Lasso_Selected() {
    const double left = std::min(m_Lasso.X1(), m_Lasso.X2());
    const double right = std::max(m_Lasso.X1(), m_Lasso.X2());
    const double top = std::min(m_Lasso.Y1(), m_Lasso.Y2());
    const double bottom = std::max(m_Lasso.Y1(), m_Lasso.Y2());
    worker_.putpstart(corner(left), corner(top));
    worker_.putpend(corner(right), corner(bottom));
    worker_.SaveMask();
    paintMask();
}

// Writes 255 to each mask point and saves, then puts back the unpainted snapshot and removes the
// outline.
void frmArea::Command1_Click() {
    const engine::DetectionMask& mask = worker_.mask();
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            worker_.setpicmask(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 255);
    worker_.SaveMask();
    Picture1->setImage(snapshot_);
    Picture1->setOutline(std::nullopt);
}

// QDialog brings accept, reject and closing the window through here, so the file goes whichever
// way the dialog ends.
void frmArea::done(int result) {
    removeSnapshot();
    QDialog::done(result);
}

// May run more than once, as done() and the destructor both call it; the destructor covers a
// dialog that was never shown.
void frmArea::removeSnapshot() {
    if (QFile::exists(snapshotPath_))
        QFile::remove(snapshotPath_);
}

} // namespace mainwindow
