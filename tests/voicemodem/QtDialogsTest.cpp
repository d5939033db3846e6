/*
 * Checks the Qt dialogs by showing them for real and working their widgets from inside. Each test
 * first queues a check, then makes the dialog call, which holds the test until the check presses
 * the button. The check runs inside the dialog's own event loop, so it must be queued before the
 * dialog opens.
 */
#include "voicemodem/LineDeckDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace voicemodem::test {
namespace {

// Runs check on the modal window once it is up; check closes it.
void whenModalShows(std::function<void(QWidget&)> check) {
    // The zero delay only queues the check. It fires once an event loop runs, which here is the
    // modal dialog's.
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        check(*modal);
    });
}

TEST(QtLineDeckDialogs, AboutBoxShowsTheVersionAndClosesWithOk) {
    const auto dialogs = makeQtLineDeckDialogs();
    // The second round proves that the same dialogs object can show the box again after it was
    // closed.
    for (int shown = 0; shown < 2; ++shown) {
        QString version;
        whenModalShows([&version](QWidget& box) {
            version = box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text();
            EXPECT_FALSE(box.findChild<QLabel*>(QStringLiteral("lblCopy"))->text().isEmpty());
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("cmdOk"));
            // Without the button nothing could be clicked, so the check stops here.
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), QStringLiteral("&Ok"));
            ok->click();
        });
        dialogs->showAbout(product::aboutText());
        EXPECT_EQ(version, QStringLiteral("Line Deck Ocx V 1.2.0"));
    }
}

TEST(QtLineDeckDialogs, FailureBoxHasOnlyAnOkButton) {
    const auto dialogs = makeQtLineDeckDialogs();
    whenModalShows([](QWidget& widget) {
        auto* box = qobject_cast<QMessageBox*>(&widget);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Line Deck OCX"));
        EXPECT_EQ(box->text(), product::failureBoxText(QStringLiteral("rlineOpen")));
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    dialogs->messageBox(product::failureBoxTitle(),
                        product::failureBoxText(QStringLiteral("rlineOpen")));
}

} // namespace
} // namespace voicemodem::test
