#include <sys/mount.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <cstring>

#include "ui/UiFixture.h"

namespace ostra {
namespace {

using test::UiTest;

// A mount while the window is open fills the list again, without the user opening it.
TEST_F(UiTest, MountTableChangeFillsTheListAgain) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    Open();
    auto* list = Main().Get<QComboBox>(main_dialog::kDriveList);
    ASSERT_EQ(list->count(), 1);
    drives = {test::Card("/media/new/")};
    test::TempDir at;
    ASSERT_EQ(::mount("tmpfs", at.Text().c_str(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    QElapsedTimer clock;
    clock.start();
    while (list->findData(QByteArray("/media/new/")) < 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ::umount2(at.Text().c_str(), MNT_DETACH);
    EXPECT_GE(list->findData(QByteArray("/media/new/")), 0);
    EXPECT_EQ(list->currentText(), "Empty");
}

}  // namespace
}  // namespace ostra
