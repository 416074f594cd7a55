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

namespace {

// What the command line asked for.
struct Request {
    bool openFilesFolder = false;       // --files-folder
    std::optional<std::string> folder;  // FOLDER, as the file system's bytes
};

// What --help says, with where the recorder's files are read from on this computer.
QString Description(const std::string& perUser) {
    return QCoreApplication::translate(
               "main",
               "Configuration manager for the recorder's card.\n\n"
               "The recorder's files (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, "
               "config.ini and the firmware set) are read from FOLDER; without it, from the "
               "working directory when it holds any of %1 as an ordinary file, otherwise from "
               "the per-user folder (%2), created on first use.")
        .arg(ostra::Translated(ostra::StartupMarkerList()),
             perUser.empty() ? QCoreApplication::translate(
                                   "main", "none here: XDG_DATA_HOME or HOME must be a full path")
                             : ostra::PathText(perUser));
}

// Reads the command line; --help, --version and a usage mistake end the program here.
Request ReadCommandLine(const QApplication& app, const std::string& perUser) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description(perUser));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption filesFolder(
        QStringLiteral("files-folder"),
        QCoreApplication::translate("main",
                                    "Opens the per-user folder for the recorder's files in the "
                                    "file manager (creating it first), and ends."));
    parser.addOption(filesFolder);
    parser.addPositionalArgument(
        QStringLiteral("FOLDER"),
        QCoreApplication::translate("main", "the folder that holds the recorder's files"),
        QStringLiteral("[FOLDER]"));
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        parser.showHelp(2);
    }
    Request request;
    request.openFilesFolder = parser.isSet(filesFolder);
    if (!folders.isEmpty()) {
        request.folder = ostra::PathBytes(folders.front());
    }
    return request;
}

// The Start menu's "Recorder files": shows the user where a start from the menu looks.
int OpenFilesFolder(const std::string& perUser) {
    if (perUser.empty()) {
        ostra::QtUserDialogs(nullptr).Show(ostra::InUserLanguage(ostra::NoPerUserFolderMessage()));
        return 2;
    }
    std::error_code ignored;  // a folder that cannot be made is said by the file manager
    std::filesystem::create_directories(ostra::FsPath(perUser), ignored);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ostra::ToDisplay(perUser))) ? 0 : 1;
}

// Runs the window on the start-up folder. A folder that cannot serve is said before any window
// opens: a window on built-in texts and profiles would hide the mistake.
int RunWindow(const std::optional<std::string>& folder) {
    const ostra::StartupFolderChoice startup = ostra::ResolveStartupFolder(folder);
    if (!startup.refusal.Empty()) {
        std::cerr << "OstraManager: " << startup.refusal.English() << "\n";
        ostra::QtUserDialogs(nullptr).Show(ostra::InUserLanguage(startup.refusal));
        return 2;
    }
    ostra::ui::MainDialogServices services;
    services.startupDir = startup.folder;
    ostra::ui::MainDialog dialog(services);
    dialog.exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    QApplication::setApplicationVersion(QStringLiteral(OSTRA_VERSION));
    ostra::LoadQtTranslations(app);
    ostra::LoadOwnTranslations(app);
    const std::string perUser = ostra::PerUserFolder();
    const Request request = ReadCommandLine(app, perUser);
    QApplication::setWindowIcon(ostra::ui::AppIcon());
    return request.openFilesFolder ? OpenFilesFolder(perUser) : RunWindow(request.folder);
}
