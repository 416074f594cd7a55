// The About entry in the real Windows system menu: run on the windows platform (a real HWND),
// which only a Windows build has.
#include <gtest/gtest.h>

#include <windows.h>
#include <QApplication>
#include <QTimer>

#include "support/TempDir.h"
#include "ui/AboutDialog.h"
#include "ui/MainDialog.h"
#include "ui/SystemMenu.h"

namespace ostra {
namespace {

// Shows a main dialog, then reads its native system menu back through Win32 into plain entries
// kept in menu order, so the checks don't rely on what the dialog reports about itself. One test
// sends the menu command and catches the modal box it opens; the other sets an empty menu text in
// the startup folder's config and expects the command id to be absent.
struct MenuEntry {
    UINT id;
    std::wstring text;
    bool separator;
};

std::vector<MenuEntry> SystemMenuOf(QWidget& window) {
    // FALSE returns the window's current menu; TRUE would reset it to the default and lose added
    // entries.
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window.winId()), FALSE);
    std::vector<MenuEntry> entries;
    for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        MENUITEMINFOW info{};
        // Windows requires the structure size to be set before the call.
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        entries.push_back({info.wID, text, (info.fType & MFT_SEPARATOR) != 0});
    }
    return entries;
}

ui::MainDialogServices ServicesFor(const test::TempDir& startup) {
    ui::MainDialogServices services;
    services.startupDir = startup.File("");
    services.findDrives = [] { return std::vector<Drive>{}; };
    return services;
}

TEST(SystemMenu, AboutEntryAfterASeparatorOpensTheAboutBox) {
    test::TempDir startup;
    ui::MainDialog dialog(ServicesFor(startup));
    dialog.show();
    ASSERT_NE(dialog.winId(), 0U) << "no real window: this test needs a display";
    const auto entries = SystemMenuOf(dialog);
    // Guards the unsigned size() - 2 below, which would wrap round on a shorter list.
    ASSERT_GE(entries.size(), 2U);
    EXPECT_TRUE(entries[entries.size() - 2].separator);
    EXPECT_EQ(entries.back().id, ui::kAboutCommand);
    EXPECT_EQ(entries.back().text, L"About Ostra Manager");

    // Choosing it opens the About box; it is closed as soon as it shows.
    QString caption;
    // Queued before the send because SendMessageW returns only after the command is handled; the
    // timer fires inside the modal box's own event loop.
    QTimer::singleShot(0, [&] {
        if (auto* about = qobject_cast<ui::AboutDialog*>(QApplication::activeModalWidget())) {
            caption = about->windowTitle();
            about->reject();
        }
    });
    SendMessageW(reinterpret_cast<HWND>(dialog.winId()), WM_SYSCOMMAND, ui::kAboutCommand, 0);
    EXPECT_EQ(caption, "About Ostra Manager");
}

TEST(SystemMenu, NoEntryWhenTheTextIsEmpty) {
    test::TempDir startup;
    // Written before the dialog is constructed with this startup folder.
    test::WriteText(startup.File("config.ini"), "[Total]\r\nMenuItemAbout=\r\n");
    ui::MainDialog dialog(ServicesFor(startup));
    dialog.show();
    ASSERT_NE(dialog.winId(), 0U) << "no real window: this test needs a display";
    for (const auto& entry : SystemMenuOf(dialog)) {
        EXPECT_NE(entry.id, ui::kAboutCommand);
    }
}

}  // namespace
}  // namespace ostra

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
