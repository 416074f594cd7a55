// RecorderApp: runs the main window modally; the program ends when it closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "Version.h"
#include "platform/DisplayText.h"
#include "platform/QtTranslations.h"
#include "platform/UserDialogs.h"
#include "system/NativePath.h"
#include "system/StartupFolder.h"
#include "ui/AppIcon.h"
#include "ui/MainDialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    QApplication::setApplicationVersion(QStringLiteral(OSTRA_VERSION));
    ostra::LoadQtTranslations(app);
    QCommandLineParser parser;
    const std::string perUser = ostra::PerUserFolder();
    parser.setApplicationDescription(QString::fromStdString(
        "Configuration manager for the recorder's card.\n\n"
        "The recorder's files (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, config.ini "
        "and the firmware set) are read from FOLDER; without it, from the working directory "
        "when it holds any of " +
        ostra::StartupMarkerList() + " as an ordinary file, otherwise from the per-user folder (" +
        (perUser.empty() ? std::string("none here: XDG_DATA_HOME or HOME must be a full path")
                         : perUser) +
        "), created on first use."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption filesFolder(
        QStringLiteral("files-folder"),
        QStringLiteral("Opens the per-user folder for the recorder's files in the file manager "
                       "(creating it first), and ends."));
    parser.addOption(filesFolder);
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("the folder that holds the recorder's files"),
                                 QStringLiteral("[FOLDER]"));
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        parser.showHelp(2);
    }
    QApplication::setWindowIcon(ostra::ui::AppIcon());
    if (parser.isSet(filesFolder)) {
        // The Start menu's "Recorder files": shows the user where a start from the menu looks.
        const std::string perUser = ostra::PerUserFolder();
        if (perUser.empty()) {
            ostra::QtUserDialogs(nullptr).Show(ostra::NoPerUserFolderMessage());
            return 2;
        }
        std::error_code ignored;  // a folder that cannot be made is said by the file manager
        std::filesystem::create_directories(ostra::FsPath(perUser), ignored);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ostra::ToDisplay(perUser))) ? 0 : 1;
    }
    // A folder that cannot serve is said before any window opens: a window on built-in texts
    // and profiles would hide the mistake.
    ostra::QtUserDialogs dialogs(nullptr);
    const auto refuse = [&](const std::string& text) {
        std::cerr << "OstraManager: " << text << "\n";
        dialogs.Show(text);
        return 2;
    };
    const ostra::StartupFolderChoice startup = ostra::ResolveStartupFolder(
        folders.isEmpty() ? std::nullopt
                          : std::optional<std::string>(ostra::PathBytes(folders.front())));
    if (!startup.refusal.empty()) {
        return refuse(startup.refusal);
    }
    ostra::ui::MainDialogServices services;
    services.startupDir = startup.folder;
    ostra::ui::MainDialog dialog(services);
    dialog.exec();
    return 0;
}
