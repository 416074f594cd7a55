#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/SaidError.h"
#include "config/TextEncoding.h"

namespace ostra {

namespace {

// Tries each of the user's languages in order ("ru_RU", then "ru") in each folder.
QTranslator* Load(QCoreApplication& app, const QLocale& locale, const QString& name,
                  std::initializer_list<QString> folders) {
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

}  // namespace

QTranslator* LoadQtTranslations(QCoreApplication& app, const QLocale& locale) {
    return Load(app, locale, QStringLiteral("qtbase"),
                {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
}

QTranslator* LoadOwnTranslations(QCoreApplication& app, const QLocale& locale) {
    // The user's languages in their order, up to English, the texts' own language: a user who
    // put English before Russian gets English, though a Russian translation is there.
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C) {
            return nullptr;
        }
        if (QTranslator* translator = Load(app, language, QStringLiteral("ostramanager"),
                                           {QStringLiteral(":/translations")})) {
            return translator;
        }
    }
    return nullptr;
}

std::string InUserLanguage(const Phrase& phrase) {
    std::vector<std::string> pieces;
    pieces.reserve(phrase.Pieces().size());
    for (const Phrase::Piece& piece : phrase.Pieces()) {
        // Data by the display rule (UTF-8, else the recorder's code page), so that the whole
        // stays UTF-8 around a translated pattern.
        pieces.push_back(piece.phrase ? InUserLanguage(*piece.phrase) : TextAsUtf8(piece.data));
    }
    const std::string pattern =
        phrase.IsTranslated()
            ? QCoreApplication::translate(phrase.Context().c_str(), phrase.Pattern().c_str())
                  .toStdString()
            : phrase.Pattern();
    return FillPlaces(pattern, pieces);
}

QString Translated(const Phrase& phrase) {
    return QString::fromStdString(InUserLanguage(phrase));
}

QString NoteLines(const std::vector<Phrase>& notes) {
    QString text;
    for (const Phrase& note : notes) {
        QString line = Translated(note);
        if (line.isEmpty()) {
            continue;
        }
        line[0] = line[0].toUpper();
        text += QLatin1Char('\n') + line + (line.endsWith(QLatin1Char('.')) ? "" : ".");
    }
    return text;
}

QString FailureText(const std::exception& failure) {
    return Translated(FailureSaid(failure));
}

}  // namespace ostra
