#include "platform/UserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

#include "platform/DisplayText.h"
#include "platform/QtTranslations.h"

namespace ostra {

namespace {

// The initial name is a pattern, or patterns apart by ";;" ("*.bin;;Profile set (*.json)"):
// offer each as a filter ("*.*" is every file), and every file last when none was.
QString FilterFor(const std::string& initialName) {
    QStringList filters;
    for (const QString& pattern :
         ToDisplay(initialName).split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        filters << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    if (!filters.contains(QStringLiteral("*"))) {
        filters << QStringLiteral("*");
    }
    return filters.join(QStringLiteral(";;"));
}

// The extension of a filter of one extension ("Profile set (*.json)" gives "json"), else "".
QString SuffixOf(const QString& filter) {
    const QRegularExpressionMatch only =
        QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)$")).match(filter);
    return only.hasMatch() ? only.captured(1) : QString();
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
    // The keyboard focus goes back where it was, whatever the window manager did meanwhile:
    // Enter in a window whose focus is on no push button ends the window.
    const QPointer<QWidget> before = QApplication::focusWidget();
    const int answer = box.exec();
    if (before != nullptr && before->isVisible() && before->isEnabled()) {
        // Asked of the window manager as well: under load one was seen to leave the input focus
        // on no window at all once the box had gone, and every key went nowhere.
        before->activateWindow();
        before->setFocus(Qt::OtherFocusReason);
    }
    return answer;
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

void QtUserDialogs::ShowWithPathAndReason(const std::string& text, const std::string& path,
                                          const Phrase& reason) {
    RunBox(parent_, QMessageBox::NoIcon,
           ToDisplayWithPath(text, path) + QLatin1Char('\n') + Translated(reason), QMessageBox::Ok);
}

bool QtUserDialogs::AskYesNo(const std::string& text) {
    return RunBox(parent_, QMessageBox::Warning, ToDisplay(text),
                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtUserDialogs::AskSavePath(const std::string& initialName) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(FilterFor(initialName));
    // A name typed without an extension under a filter of one extension gets it before the
    // dialog asks about replacing a file of that name.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    // The dialog asks before replacing an existing file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return Chosen(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtUserDialogs::AskOpenPath(const std::string& initialName) {
    const QString path =
        QFileDialog::getOpenFileName(parent_, QString(), QString(), FilterFor(initialName));
    return Chosen(path);
}

}  // namespace ostra
