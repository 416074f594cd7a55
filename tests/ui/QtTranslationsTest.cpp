// On a Russian system Qt's own texts are Russian: the buttons of the question before a card is
// written, and the file dialogs, follow the user's language; the program's own texts do not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include "platform/QtTranslations.h"

namespace ostra {
namespace {

TEST(QtTranslations, QuestionButtonsFollowTheSystemLanguage) {
    QTranslator* russian =
        LoadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Russian));
    ASSERT_NE(russian, nullptr) << "no qtbase_ru.qm beside the program or in Qt's folder";
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("OstraManager"),
                        QStringLiteral("Device must be formatted !!!"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
                  QStringLiteral("Да"));
        EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')),
                  QStringLiteral("Нет"));
    }
    QCoreApplication::removeTranslator(russian);
    delete russian;
    // A language Qt has no translation for leaves Qt's texts as they are.
    EXPECT_EQ(LoadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Esperanto)),
              nullptr);
}

}  // namespace
}  // namespace ostra
