#include "mainwindow/MainSettings.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/WindowFrame.h"
#include "mainwindow/frmCapDev.h"
#include "mainwindow/frmSet.h"
#include "platform/ui/QtDialogs.h"
#include "tests/e2e/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace e2e;
using namespace mainwindow;

namespace {

struct MainWindowFrame : MainWindowEndToEnd {
    // The main window with the Test Pattern camera connected at a size of the size list.
    std::unique_ptr<frmDisplay> openWithCamera(int sizeIndex = -1) {
        saveTestPatternCamera();
        if (sizeIndex >= 0)
            save(QStringLiteral("VideoSize"), QString::number(sizeIndex));
        auto window = std::make_unique<frmDisplay>(services());
        EXPECT_TRUE(window->Form_Load());
        window->show();
        awaitCamera(*window);
        return window;
    }

    // Presses on part, moves the mouse by delta and releases it there, as a user drags; on an
    // X display with the server's own pointer, which the window manager sees too. during runs
    // at each step of the way.
    static void drag(QWidget* part, QPoint delta, const std::function<void()>& during = {}) {
        const QPoint grip(5, 5);
        const QPoint from = part->mapToGlobal(grip);
        constexpr int Steps = 4;
        if (!onXDisplay()) {
            QTest::mousePress(part, Qt::LeftButton, {}, grip);
            for (int step = 1; step <= Steps; ++step) {
                QTest::mouseMove(part, part->mapFromGlobal(from + delta * step / Steps));
                if (during)
                    during();
            }
            QTest::mouseRelease(part, Qt::LeftButton, {}, part->mapFromGlobal(from + delta));
            return;
        }
        pointer({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= Steps; ++step) {
            const QPoint at = from + delta * step / Steps;
            pointer(
                {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            if (during)
                during();
        }
        pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTest::qWait(400); // the end of a sizing by the window manager settles
    }

    static bool onXDisplay() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }
    // The X server's pointer, as the user's mouse moves it; then the events reach the window.
    static void pointer(const QStringList& actions) {
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), actions), 0);
        QTest::qWait(80);
    }
    // The window's size as the X server has it (what the screen shows); Qt's own otherwise.
    static QSize shownSize(QWidget& window) {
        if (!onXDisplay())
            return window.size();
        QProcess query;
        query.start(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), QString::number(window.winId())});
        query.waitForFinished();
        static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
        const QRegularExpressionMatch match =
            geometry.match(QString::fromLocal8Bit(query.readAllStandardOutput()));
        return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt())
                                : QSize();
    }
    // Where the window manager has put the window once it is done with a request.
    static void settle() { QTest::qWait(onXDisplay() ? 150 : 0); }
};

// Gives the least window height for a capture height. The bars are measured on the given window,
// so it must be built before this is called.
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
    settle();
    EXPECT_EQ(window->size(), QSize(W, H));
    EXPECT_EQ(shownSize(*window), QSize(W, H));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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
    // The window manager takes over once the mouse has moved a drag distance: the window may
    // trail the mouse by that much.
    const int slack = onXDisplay() ? QApplication::startDragDistance() : 0;
    for (const Case& c : cases) {
        window.setGeometry(start);
        settle();
        drag(c.image, delta);
        const QRect& at = window.geometry();
        const std::string name = c.image->objectName().toStdString();
        EXPECT_LE(std::abs(at.left() - c.expected.left()), slack) << name;
        EXPECT_LE(std::abs(at.top() - c.expected.top()), slack) << name;
        EXPECT_LE(std::abs(at.right() - c.expected.right()), slack) << name;
        EXPECT_LE(std::abs(at.bottom() - c.expected.bottom()), slack) << name;
        EXPECT_EQ(window.mask(), roundedWindowRegion(window.size()))
            << c.image->objectName().toStdString();
    }

    // A sizing below the least size ends at it: 5600 x 3450 twips.
    window.setGeometry(start);
    settle();
    drag(window.rightdown, {-300, -300});
    EXPECT_EQ(window.size(), QSize(static_cast<int>(std::lround(5600 / window.TwipsPerPixelX())),
                                   static_cast<int>(std::lround(3450 / window.TwipsPerPixelY()))));
    EXPECT_EQ(window.mask(), roundedWindowRegion(window.size()));
}

// With the picture connected, sizing from a side or a corner never widens the window beside
// the picture, not even while the sizing runs; a corner still makes it taller.
TEST_F(MainWindowFrame, SizingKeepsTheWidthOfThePicture) {
    auto window = openWithCamera();
    const QSize laidOut = window->size();
    const auto followsThePicture = [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(shownSize(*window).width(), laidOut.width());
        EXPECT_EQ(window->width(), laidOut.width());
        EXPECT_EQ(window->videoWindow()->geometry().right() + 1 + 20, window->width());
        EXPECT_EQ(window->rightPic->x(), window->width() - frmDisplay::BorderWidth);
    };
    drag(window->rightPic, {60, 0}, followsThePicture);
    followsThePicture();
    drag(window->rightdown, {60, 40}, followsThePicture);
    followsThePicture();
    const int slack = onXDisplay() ? QApplication::startDragDistance() : 0;
    EXPECT_LE(std::abs(window->height() - (laidOut.height() + 40)), slack);
    EXPECT_EQ(window->rightdown->geometry().bottom() + 1, window->height());
}

// A press and release on the body with no time between is a click: the window stays where it
// is, and the next click reaches the window's own buttons at once.
TEST_F(MainWindowFrame, AClickOnTheBodyLeavesTheWindowInPlace) {
    auto window = openWithCamera();
    settle();
    const QRect before = window->geometry();
    // Beside the start button, above the bottom edge.
    const QPoint body = window->mapToGlobal(QPoint(window->width() * 3 / 4, window->height() - 24));
    if (onXDisplay()) {
        pointer({QStringLiteral("mousemove"), QString::number(body.x()), QString::number(body.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"),
                 QStringLiteral("1")});
        pointer({QStringLiteral("mousemove"), QString::number(body.x() - 120),
                 QString::number(body.y() - 90)});
    } else {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->mapFromGlobal(body));
        QTest::mouseMove(window.get(), window->mapFromGlobal(body - QPoint(120, 90)));
    }
    settle();
    EXPECT_EQ(window->geometry(), before);

    const QPoint exit = window->Butt[0]->mapToGlobal(window->Butt[0]->rect().center());
    if (onXDisplay())
        pointer({QStringLiteral("mousemove"), QString::number(exit.x()), QString::number(exit.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    else
        QTest::mouseClick(window->Butt[0], Qt::LeftButton);
    EXPECT_EQ(window->Startnow(), RunClosing); // the first click asked the window to close
}

// Hiding the settings panel gives back the height that showing it added.
TEST_F(MainWindowFrame, SettingsPanelGivesBackTheHeightItTook) {
    auto window = openWithCamera();
    settle();
    const QSize before = window->size();
    window->ARButton8->click();
    settle();
    EXPECT_GT(window->height(), before.height());
    window->ARButton8->click();
    settle();
    EXPECT_EQ(window->size(), before);
}

// What a dialog looked like once it was on the screen.
struct ShownDialog {
    QString title;
    QSize size;
    QSize content;
    int colours = 0;
};

// Runs open, which shows a modal dialog; once the dialog is on the screen, looks at it as the
// screen shows it and closes it.
ShownDialog whenShown(const std::function<void()>& open) {
    ShownDialog seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(MainWindowFrame::onXDisplay() ? 300 : 0);
        seen.title = dialog->windowTitle();
        seen.size = dialog->size();
        seen.content = dialog->sizeHint();
        const QRect area(dialog->mapToGlobal(QPoint()), dialog->size());
        const QImage shot =
            MainWindowFrame::onXDisplay()
                ? dialog->screen()
                      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                      .toImage()
                : dialog->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        seen.colours = static_cast<int>(colours.size());
        dialog->reject();
    });
    poll.start();
    open();
    return seen;
}

// Every dialog is drawn as soon as it shows, at least at the size of what it holds: the camera
// name and unit code boxes, the message boxes and the camera's format and source pages.
TEST_F(MainWindowFrame, DialogsArePaintedAtTheirContentSizeWhenShown) {
    auto window = openWithCamera();
    window->Cam[0]->click();
    frmSet* form = window->frmSets(0);
    ASSERT_TRUE(form->isVisible());
    platform::ui::QtDialogs onScreen;
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"Camera Name",
         [&] { onScreen.inputBox(form, QStringLiteral("Camera Name"), QString(), QString()); }},
        {"error box",
         [&] {
             onScreen.messageBox(window.get(), QStringLiteral("Press Stop Button before exit"),
                                 platform::ui::box::Exclamation, QStringLiteral("Tavix"));
         }},
        {"Video Format", [&] { form->ARButton6->click(); }},
        {"Video Source", [&] { form->ARButton7->click(); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        const ShownDialog seen = whenShown(open);
        ASSERT_TRUE(seen.size.isValid()) << "no dialog showed";
        EXPECT_GE(seen.size.width(), seen.content.width());
        EXPECT_GE(seen.size.height(), seen.content.height());
        EXPECT_GT(seen.colours, 2) << "the dialog is not drawn";
    }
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
    window->CameraWorker(0)->setEnable(false);
    window->ARButton8->click();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(window->videoWindow()->isVisible());
    window->ARButton8->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->videoWindow()->isVisible());
    window->CameraWorker(0)->setEnable(true);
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
    // The light colour is taken from the application palette at run time, so the test does not
    // depend on the style in use.
    const QColor light = QApplication::palette().color(QPalette::Light);
    EXPECT_EQ(window->palette().color(QPalette::Window), teal);
    int labels = 0;
    int boxes = 0;
    int buttons = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // findChildren also returns the contents of child windows such as dialogs. These have
        // another top-level window and are left out.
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
    // Without these counts the test would pass on a window in which the loop found nothing to
    // check.
    EXPECT_GT(labels, 0);
    EXPECT_GT(boxes, 0);
    EXPECT_GT(buttons, 0);
    // The casts give both list entries the one pointer type that the braced list needs.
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
    // The loop must be running first, or the stop after the click would prove nothing.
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
    // The limit of ten presses ends the loop even if the wizard never closes, and the visibility
    // check below then fails instead of the test hanging.
    for (int press = 0; press < 10 && wizard.isVisible(); ++press)
        wizard.OKButton[0]->click(); // "Next" to the end
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(loop.isEnabled());
    // Going through to the end must not count as cancelling, although the same wizard object was
    // closed by its close box earlier.
    EXPECT_FALSE(wizard.cancelled());
}

// The camera's settings form opens beside the window, never over its start button.
TEST_F(MainWindowFrame, CameraSettingsFormOpensClearOfTheStartButton) {
    auto window = openWithCamera();
    window->Cam[0]->click();
    frmSet* form = window->frmSets(0);
    ASSERT_TRUE(form->isVisible());
    // The form is a window of its own, so the button's rectangle is converted to screen
    // coordinates before the two are compared. frameGeometry includes the form's title bar and
    // borders.
    const QRect start(window->Start_Button->mapToGlobal(QPoint()), window->Start_Button->size());
    EXPECT_FALSE(form->frameGeometry().intersects(start));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(form->frameGeometry()));
}

} // namespace
