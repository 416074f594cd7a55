#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace ostra {

// Qt's own texts (the standard buttons, the file dialogs) in the user's language: Qt's
// translation for locale, from a translations folder beside the program (the Windows packages
// ship Qt's there) or else from Qt's own translations folder. The program's own texts are not
// touched: they are the recorder's, and config.ini replaces them. The translator is installed
// and owned by app; nullptr when there is none for that language.
QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace ostra
