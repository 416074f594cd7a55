// On a Russian system Qt's own texts are Russian: the buttons of the question before a card is
// written, and the file dialogs, follow the user's language; the program's own texts do not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cstdlib>

#include "common/Phrase.h"
#include "platform/QtTranslations.h"
#include "system/CardEject.h"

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

// The program's own texts follow the system's language: on Windows the user's, under wine the
// one LANG names. Run by the test set once with a Russian system and once with an English one.
TEST(SystemLanguage, TheProgramsTextsFollowIt) {
    const char* expected = std::getenv("OSTRA_EXPECT_LANGUAGE");
    if (expected == nullptr) {
        GTEST_SKIP() << "run with a system language set (ctest's system_language_* tests)";
    }
    QTranslator* own = LoadOwnTranslations(*QCoreApplication::instance());
    const QString said =
        QCoreApplication::translate("ostra::ui::MainDialog", "Set the clock to now");
    if (std::string(expected) == "ru") {
        EXPECT_NE(own, nullptr) << QLocale::system().uiLanguages().join(' ').toStdString();
        EXPECT_EQ(said, QStringLiteral("Установить текущее время"));
    } else {
        EXPECT_EQ(own, nullptr) << QLocale::system().uiLanguages().join(' ').toStdString();
        EXPECT_EQ(said, QStringLiteral("Set the clock to now"));
    }
    if (own != nullptr) {
        QCoreApplication::removeTranslator(own);
        delete own;
    }
}

// A phrase of the core said in Russian: its pattern and each nested pattern translated, the
// data as it is, the places filled where the translation put them.
TEST(SystemLanguage, PhrasesOfTheCoreAreSaidInTheUsersLanguage) {
    EjectOutcome busy = EjectOutcome::Failed("target is busy", EjectFailure::Busy);
    busy.users = {"a", "b", "c", "d", "e", "f", "g"};
    const Phrase said = EjectFailedMessage(busy);
    ASSERT_EQ(said.English(),
              "The card was written, but it could not be ejected: it is in use by a, b, c, d, e "
              "and 2 more.\nClose these programs (or leave the card's folders in them), then "
              "eject the card with the system's own command before you pull it out.");
    EXPECT_EQ(InUserLanguage(said), said.English()) << "no translation loaded: English";
    QTranslator* russian =
        LoadOwnTranslations(*QCoreApplication::instance(), QLocale(QLocale::Russian));
    ASSERT_NE(russian, nullptr);
    EXPECT_EQ(Translated(said), QStringLiteral("Карта записана, но извлечь её не удалось: её "
                                               "используют: a, b, c, d, e и ещё 2.\nЗакройте "
                                               "эти программы (или выйдите в них из папок "
                                               "карты), затем извлеките карту средствами "
                                               "системы, прежде чем вынуть её."));
    EXPECT_EQ(Translated(Phrase::Verbatim("Set the clock to now")),
              QStringLiteral("Set the clock to now"));
    // A label in the recorder's code page among translated words: all of it readable.
    EXPECT_EQ(
        Translated(Say("card", "not written: %1").With(Phrase::Verbatim("\xCA\xC0\xD0\xD2\xC0"))),
        QStringLiteral("не записана: КАРТА"));
    QCoreApplication::removeTranslator(russian);
    delete russian;
}

// A user who put English before Russian gets English, though there is a Russian translation;
// one whose first language has none gets the next that has one.
TEST(SystemLanguage, TheFirstOfTheUsersLanguagesWithTextsWins) {
    const struct {
        QLocale locale;
        bool russian;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), true},
        {QLocale(QLocale::Russian, QLocale::Ukraine), true},
        {QLocale(QLocale::English, QLocale::UnitedStates), false},
        {QLocale(QLocale::German, QLocale::Germany), false},
        {QLocale::c(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QTranslator* own = LoadOwnTranslations(*QCoreApplication::instance(), c.locale);
        EXPECT_EQ(own != nullptr, c.russian);
        if (own != nullptr) {
            QCoreApplication::removeTranslator(own);
            delete own;
        }
    }
}

}  // namespace
}  // namespace ostra
