// RecorderApp: runs the main window modally; the program ends when it closes.
#include <QApplication>
#include <QCommandLineParser>

#include "Version.h"
#include "platform/DisplayText.h"
#include "system/StartupFolder.h"
#include "ui/AppIcon.h"
#include "ui/MainDialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    QApplication::setApplicationVersion(QStringLiteral(OSTRA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configuration manager for the recorder's card.\n\n"
                       "The recorder's files (SecProfile.bin, SecFlow.bin, SecVideo.bin, def.bin, "
                       "config.ini and "
                       "the firmware set) are read from FOLDER; without it, from the working "
                       "directory when it "
                       "holds any of them, otherwise from the per-user folder (") +
        QString::fromStdString(ostra::PerUserFolder()) +
        QStringLiteral("), created on first use."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("the folder that holds the recorder's files"),
                                 QStringLiteral("[FOLDER]"));
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        parser.showHelp(2);
    }
    QApplication::setWindowIcon(ostra::ui::AppIcon());
    ostra::ui::MainDialogServices services;
    services.startupDir = ostra::ChooseStartupFolder(
        folders.isEmpty() ? std::nullopt
                          : std::optional<std::string>(ostra::PathBytes(folders.front())));
    ostra::ui::MainDialog dialog(services);
    dialog.exec();
    return 0;
}
