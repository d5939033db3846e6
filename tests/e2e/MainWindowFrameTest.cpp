#include "mainwindow/MainSettings.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/WindowFrame.h"
#include "mainwindow/frmCapDev.h"
#include "mainwindow/frmSet.h"
#include "tests/e2e/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

using namespace e2e;
using namespace mainwindow;

namespace {

struct MainWindowFrame : MainWindowEndToEnd {
    // The main window with the Test Pattern camera connected at a size of the size list.
    std::unique_ptr<frmDisplay> openWithCamera(int sizeIndex = -1) {
        save(QStringLiteral("start_detect"), QStringLiteral("2"));
        save(QStringLiteral("cap_driver_index0"), QStringLiteral("Test Pattern"));
        if (sizeIndex >= 0)
            save(QStringLiteral("VideoSize"), QString::number(sizeIndex));
        auto window = std::make_unique<frmDisplay>(services());
        EXPECT_TRUE(window->Form_Load());
        window->show();
        awaitCamera(*window);
        return window;
    }

    // Presses on part, moves the mouse by delta and releases it there, as a user drags.
    static void drag(QWidget* part, QPoint delta) {
        const QPoint grip(5, 5);
        const QPoint target = part->mapToGlobal(grip) + delta;
        QTest::mousePress(part, Qt::LeftButton, {}, grip);
        QTest::mouseMove(part, part->mapFromGlobal(target));
        QTest::mouseRelease(part, Qt::LeftButton, {}, part->mapFromGlobal(target));
    }
};

int need(const frmDisplay& window, int captureHeight) {
    return captureHeight + 30 + window.MenuHeight() + window.CaptionHeight() +
           window.Frame5->height() + window.FrameBan->height();
}

struct Layout {
    int sizeIndex;
    int width;
    int height;
};

class LayoutBySize : public MainWindowFrame, public ::testing::WithParamInterface<Layout> {};

// The window is laid out around the capture size; a wider window snaps back, a taller one
// stays, a lower one grows again, and a minimised or maximised one is left alone.
TEST_P(LayoutBySize, WindowFollowsTheCaptureSize) {
    const Layout size = GetParam();
    auto window = openWithCamera(size.sizeIndex);
    const int W = size.width + 30;
    const int H = need(*window, size.height);
    EXPECT_EQ(window->size(), QSize(W, H));
    const int videoTop = 10 + window->FrameBan->y() + window->FrameBan->height();
    EXPECT_EQ(window->videoWindow()->geometry(), QRect(10, videoTop, size.width, size.height));
    EXPECT_TRUE(window->videoWindow()->isVisible());
    EXPECT_FALSE(window->ControlTab().isVisible()); // the connection hides the panel
    EXPECT_EQ(window->Frame5->geometry().left(), 10);
    EXPECT_EQ(window->Frame5->width(), W - 20);

    // The window buttons and the status line, in twips.
    const double tpp = window->TwipsPerPixelX();
    const double exitLeft = window->Frame5->width() * tpp - window->Butt[0]->width() * tpp - 10;
    const double minLeft = exitLeft - window->Butt[1]->width() * tpp - 69;
    EXPECT_EQ(window->Butt[0]->x(), std::lround(exitLeft / tpp));
    EXPECT_EQ(window->Butt[1]->x(), std::lround(minLeft / tpp));
    EXPECT_EQ(window->Label5->x() + window->Label5->width(), std::lround(minLeft / tpp));

    const std::vector<std::pair<QWidget*, QRect>> borders = {
        {window->leftup, {0, 0, 15, 15}},
        {window->upperPic, {15, 0, W - 30, 15}},
        {window->rightup, {W - 15, 0, 15, 15}},
        {window->rightPic, {W - 15, 15, 15, H - 30}},
        {window->rightdown, {W - 15, H - 15, 15, 15}},
        {window->DownPic, {15, H - 15, W - 30, 15}},
        {window->leftdown, {0, H - 15, 15, 15}},
        {window->leftpic, {0, 15, 15, H - 30}},
    };
    for (const auto& [image, place] : borders)
        EXPECT_EQ(image->geometry(), place) << image->objectName().toStdString();

    window->resize(W + 40, H);
    EXPECT_EQ(window->width(), W);
    window->resize(W, H + 50);
    EXPECT_EQ(window->size(), QSize(W, H + 50));
    EXPECT_EQ(window->rightdown->geometry(), QRect(W - 15, H + 35, 15, 15));
    window->resize(W, H - 30);
    EXPECT_EQ(window->size(), QSize(W, H));
    EXPECT_EQ(window->mask(), roundedWindowRegion({W, H}));

    // The settings panel shows whole; a window too low for it grows.
    window->ARButton8->click();
    const QRect panel = window->ControlTab().geometry();
    EXPECT_EQ(panel.height(), window->ControlTab().sizeHint().height());
    EXPECT_TRUE(window->rect().contains(panel));
    EXPECT_FALSE(panel.intersects(window->Start_Button->geometry()));
    EXPECT_EQ(window->width(), W);
    window->ARButton8->click();

    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        window->setWindowState(state);
        window->resize(W + 40, H + 40);
        const QSize before = window->size();
        window->Myresize();
        EXPECT_EQ(window->size(), before) << state;
    }
}

INSTANTIATE_TEST_SUITE_P(CaptureSizes, LayoutBySize,
                         ::testing::Values(Layout{2, 160, 120}, Layout{3, 176, 144},
                                           Layout{4, 320, 240}));

// Each border image moves or sizes the window from its own edge; the bottom edge does nothing.
// Without a connected camera the window keeps the size it is dragged to.
TEST_F(MainWindowFrame, BorderImagesMoveAndSizeFromTheirEdges) {
    frmDisplay window(services());
    window.show();
    const QRect start(100, 100, 500, 420);
    struct Case {
        QWidget* image;
        QRect expected;
    };
    const QPoint delta(24, 16);
    const std::vector<Case> cases = {
        {window.leftpic, {124, 100, 476, 420}},  {window.rightPic, {100, 100, 524, 420}},
        {window.leftup, {124, 116, 476, 404}},   {window.rightup, {100, 116, 524, 404}},
        {window.leftdown, {124, 100, 476, 436}}, {window.rightdown, {100, 100, 524, 436}},
        {window.upperPic, {124, 116, 500, 420}}, {window.DownPic, start},
        {window.Label5, {124, 116, 500, 420}},
    };
    for (const Case& c : cases) {
        window.setGeometry(start);
        drag(c.image, delta);
        EXPECT_EQ(window.geometry(), c.expected) << c.image->objectName().toStdString();
        EXPECT_EQ(window.mask(), roundedWindowRegion(window.size()))
            << c.image->objectName().toStdString();
    }

    // A sizing below the least size ends at it: 5600 x 3450 twips.
    window.setGeometry(start);
    drag(window.rightdown, {-300, -300});
    EXPECT_EQ(window.size(), QSize(static_cast<int>(std::lround(5600 / window.TwipsPerPixelX())),
                                   static_cast<int>(std::lround(3450 / window.TwipsPerPixelY()))));
    EXPECT_EQ(window.mask(), roundedWindowRegion(window.size()));
}

TEST_F(MainWindowFrame, SettingsPanelTakesThePlaceOfTheLiveVideo) {
    auto window = openWithCamera();
    MainSettings& panel = window->ControlTab();
    window->ARButton8->click();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(window->videoWindow()->isVisible());
    EXPECT_EQ(panel.x(), window->width() / 2 - panel.width() / 2);
    EXPECT_TRUE(window->rect().contains(panel.geometry()));
    EXPECT_FALSE(panel.geometry().intersects(window->Start_Button->geometry()));
    window->ARButton8->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->videoWindow()->isVisible());

    // With the camera disabled only the panel changes.
    window->CameraWorker(0)->isEnable = false;
    window->ARButton8->click();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(window->videoWindow()->isVisible());
    window->ARButton8->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->videoWindow()->isVisible());
    window->CameraWorker(0)->isEnable = true;
}

// Detection disables the whole panel: the panel paints with its disabled picture buttons
// whether it is opened after the count-down or was open when the count-down ended.
TEST_F(MainWindowFrame, SettingsPanelPaintsWhileDetectingInEitherOrder) {
    for (const bool panelFirst : {false, true}) {
        SCOPED_TRACE(panelFirst ? "panel, then Start" : "Start, then panel");
        auto window = openWithCamera();
        if (panelFirst)
            window->ARButton8->click();
        window->Start_Button->click();
        for (int i = 0; i < 12 && window->Startnow() != RunDetecting; ++i) {
            tick();
            window->grab();
        }
        ASSERT_EQ(window->Startnow(), RunDetecting);
        if (!panelFirst)
            window->ARButton8->click();
        MainSettings& panel = window->ControlTab();
        ASSERT_TRUE(panel.isVisible());
        EXPECT_FALSE(panel.isEnabled());
        EXPECT_FALSE(window->grab().isNull());
        QCoreApplication::processEvents();
        window->Start_Button->click(); // Stop
        tick();
    }
}

TEST_F(MainWindowFrame, ColourSchemeCoversEveryControlKind) {
    auto window = openWithCamera();
    const QColor teal(9, 95, 127);
    const QColor light = QApplication::palette().color(QPalette::Light);
    EXPECT_EQ(window->palette().color(QPalette::Window), teal);
    int labels = 0;
    int boxes = 0;
    int buttons = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window.get())
            continue;
        const std::string name = control->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(control)) {
            ++labels;
            EXPECT_EQ(label->palette().color(QPalette::WindowText), light) << name;
            EXPECT_FALSE(label->autoFillBackground()) << name;
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            ++boxes;
            EXPECT_EQ(box->palette().color(QPalette::WindowText), light) << name;
            EXPECT_EQ(box->palette().color(QPalette::Window), teal) << name;
        } else if (auto* button = qobject_cast<PictureButton*>(control)) {
            ++buttons;
            EXPECT_EQ(button->backColor(), teal) << name;
            EXPECT_EQ(button->backColorOnMouse(), teal) << name;
        }
    }
    EXPECT_GT(labels, 0);
    EXPECT_GT(boxes, 0);
    EXPECT_GT(buttons, 0);
    for (QWidget* frame :
         {static_cast<QWidget*>(&window->ControlTab()), static_cast<QWidget*>(window->Frame5)})
        EXPECT_EQ(frame->palette().color(QPalette::Window), teal);
    for (QFrame* page : window->ControlTab().sf) {
        EXPECT_EQ(page->palette().color(QPalette::Window), teal);
        EXPECT_EQ(page->palette().color(QPalette::WindowText), light);
    }
}

// The wizard from the side bar stops the main loop until it is finished or closed.
TEST_F(MainWindowFrame, WizardFromTheSideBarNeverLeavesTheMainLoopStopped) {
    auto window = openWithCamera();
    platform::runtime::Timer& loop = window->runControl().VideoTimer();
    frmCapDev& wizard = *window->wizard();
    MainSettings& panel = window->ControlTab();
    ASSERT_TRUE(loop.isEnabled());

    panel.Sb[8]->click();
    EXPECT_FALSE(loop.isEnabled());
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentPage(), 1);
    wizard.close(); // the close box
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(loop.isEnabled());

    panel.Sb[8]->click();
    EXPECT_FALSE(loop.isEnabled());
    for (int press = 0; press < 10 && wizard.isVisible(); ++press)
        wizard.OKButton[0]->click(); // "Next" to the end
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(loop.isEnabled());
    EXPECT_FALSE(wizard.cancelled());
}

// The camera's settings form opens beside the window, never over its start button.
TEST_F(MainWindowFrame, CameraSettingsFormOpensClearOfTheStartButton) {
    auto window = openWithCamera();
    window->Cam[0]->click();
    frmSet* form = window->frmSets(0);
    ASSERT_TRUE(form->isVisible());
    const QRect start(window->Start_Button->mapToGlobal(QPoint()), window->Start_Button->size());
    EXPECT_FALSE(form->frameGeometry().intersects(start));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(form->frameGeometry()));
}

} // namespace
