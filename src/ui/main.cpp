// RecorderApp: runs the main window modally; the program ends when it closes.
#include <QApplication>
#include <QCommandLineParser>

#include "Version.h"
#include "ui/AppIcon.h"
#include "ui/MainDialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    QApplication::setApplicationVersion(QStringLiteral(OSTRA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configuration manager for the recorder's card. Start it from the folder "
                       "that holds the recorder's files."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    QApplication::setWindowIcon(ostra::ui::AppIcon());
    ostra::ui::MainDialog dialog;
    dialog.exec();
    return 0;
}
