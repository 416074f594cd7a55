#pragma once

#include <QLocale>
#include <QString>
#include <exception>
#include <string>
#include <vector>

class QCoreApplication;
class QTranslator;

namespace ostra {

class Phrase;

// Qt's own texts (the standard buttons, the file dialogs) in the user's language: Qt's
// translation for locale, from a translations folder beside the program (the Windows packages
// ship Qt's there) or else from Qt's own translations folder. The translator is installed and
// owned by app; nullptr when there is none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

// The program's own texts in the user's language, from the translations built into it; nullptr
// when there is none for that language, and the texts stay English. The recorder's texts (the
// controls, the five messages) are not among them: config.ini replaces those.
QTranslator* LoadOwnTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

// A phrase of the core in the user's language, as the core keeps texts (UTF-8) and for display.
std::string InUserLanguage(const Phrase& phrase);
QString Translated(const Phrase& phrase);

// Notes after a verdict or an outcome: each on a line of its own, each a sentence.
QString NoteLines(const std::vector<Phrase>& notes);

// What a failure says, in the user's language where it was kept as a phrase.
QString FailureText(const std::exception& failure);

}  // namespace ostra
