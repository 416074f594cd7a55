// RecorderApp: runs the main window modally; the program ends when it closes.
#include <QApplication>

#include "ui/AppIcon.h"
#include "ui/MainDialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraManager"));
    QApplication::setWindowIcon(ostra::ui::AppIcon());
    ostra::ui::MainDialog dialog;
    dialog.exec();
    return 0;
}
