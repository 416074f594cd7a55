#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/DisplayText.h"

namespace ostra {

namespace {

// The initial name is a pattern ("*.bin", "*.*"): offer it as the filter, and every file too.
QString FilterFor(const std::string& initialName) {
    return initialName == "*.*" ? QStringLiteral("*")
                                : ToDisplay(initialName) + QStringLiteral(";;*");
}

// The program file's name without its extension.
QString Title() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
           QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, Title(), text, buttons, parent);
    // Texts come from config.ini: never markup, never links.
    box.setTextFormat(Qt::PlainText);
    // The text is read once, from the box's own label: a description as well would be read
    // a second time.
    box.setAccessibleName(Title());
    return box.exec();
}

// The chosen file as the program names paths; nullopt when the dialog was cancelled.
std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return PathBytes(path);
}

}  // namespace

void QtUserDialogs::Show(const std::string& text) {
    RunBox(parent_, QMessageBox::NoIcon, ToDisplay(text), QMessageBox::Ok);
}

void QtUserDialogs::ShowWithPath(const std::string& text, const std::string& path) {
    RunBox(parent_, QMessageBox::NoIcon, ToDisplayWithPath(text, path), QMessageBox::Ok);
}

bool QtUserDialogs::AskYesNo(const std::string& text) {
    return RunBox(parent_, QMessageBox::Warning, ToDisplay(text),
                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtUserDialogs::AskSavePath(const std::string& initialName) {
    // The dialog asks before replacing an existing file.
    const QString path =
        QFileDialog::getSaveFileName(parent_, QString(), QString(), FilterFor(initialName));
    return Chosen(path);
}

std::optional<std::string> QtUserDialogs::AskOpenPath(const std::string& initialName) {
    const QString path =
        QFileDialog::getOpenFileName(parent_, QString(), QString(), FilterFor(initialName));
    return Chosen(path);
}

}  // namespace ostra
