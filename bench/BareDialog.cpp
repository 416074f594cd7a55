// The least a Qt window program can do: an empty dialog of the given size, shown. The start-up
// benchmark holds the application's window against it.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    if (args.size() == 3) {
        dialog.setFixedSize(args[1].toInt(), args[2].toInt());
    }
    dialog.exec();
    return 0;
}
