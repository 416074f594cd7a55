#include "platform/UserDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace ostra {
namespace {

// However the focus moved while a message was up (a window manager handing it round), it is
// back on the control that had it once the message closes: Enter there must not end the window.
TEST(UserDialogsTest, FocusGoesBackWhereItWasWhenAMessageCloses) {
    QDialog window;
    auto* button = new QPushButton(QStringLiteral("Write card"), &window);
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), button);

    QTimer::singleShot(0, [&] {
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        QApplication::activeModalWidget()->close();
        // And once the box has gone, the window manager gives the focus to no window.
        QApplication::setActiveWindow(nullptr);
    });
    QtUserDialogs(&window).Show("No card found.");
    // The window is made the active one again, not left for the window manager to choose.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(window.focusWidget(), button);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

}  // namespace
}  // namespace ostra
