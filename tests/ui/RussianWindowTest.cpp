// On a Russian system every text of the program's own is Russian: the dialogs it adds to the
// recorder's window with their states and counts, its menu entries, its messages. The
// recorder's own texts (the window's controls, which config.ini replaces) are not among them.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

#include "card/WholeCardFormat.h"
#include "platform/QtTranslations.h"
#include "ui/CardRunDialog.h"
#include "ui/CheckDialog.h"
#include "ui/FormatDialog.h"
#include "ui/SystemMenu.h"
#include "ui/UiFixture.h"

namespace ostra::test {

namespace {

const WholeCard kCard{"/dev/sdx", "REC", 31'914'983'424ULL, 512, "1A2B-3C4D", CardTask::Format};

// The English words in text: words of Latin letters, leaving out paths and what no language
// changes (file systems, speed classes, the test card's label, a file extension).
QStringList EnglishWords(const QString& text) {
    static const QRegularExpression path(QStringLiteral(R"([/\\]\S*)"));
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z][A-Za-z0-9]+)"));
    static const QStringList names = {QStringLiteral("FAT32"), QStringLiteral("FAT"),
                                      QStringLiteral("exFAT"), QStringLiteral("REC"),
                                      QStringLiteral("json"),  QStringLiteral("V10"),
                                      QStringLiteral("U1")};
    QStringList english;
    QString rest = text;
    rest.remove(path);
    for (const QRegularExpressionMatch& m : word.globalMatch(rest)) {
        if (!names.contains(m.captured())) {
            english << m.captured();
        }
    }
    return english;
}

// Every text of root and its children that a user reads or a screen reader says.
QStringList TextsOf(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QStringList texts;
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->accessibleName() << w->accessibleDescription()
              << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            texts << button->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts << combo->itemText(i);
            }
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            texts << spin->specialValueText() << spin->suffix();
        } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
            texts << bar->format();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            texts << plain->toPlainText();
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int c = 0; c < tree->columnCount(); ++c) {
                texts << tree->headerItem()->text(c);
                for (int r = 0; r < tree->topLevelItemCount(); ++r) {
                    texts << tree->topLevelItem(r)->text(c);
                }
            }
        }
    }
    return texts;
}

#define EXPECT_RUSSIAN(texts)                                                       \
    for (const QString& text : (texts)) {                                           \
        EXPECT_TRUE(EnglishWords(text).isEmpty())                                   \
            << "English " << EnglishWords(text).join(' ').toStdString() << " in \"" \
            << text.toStdString() << "\"";                                          \
    }

}  // namespace

class RussianWindowTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        for (QTranslator* loaded : {LoadOwnTranslations(*QCoreApplication::instance(), russian),
                                    LoadQtTranslations(*QCoreApplication::instance(), russian)}) {
            ASSERT_NE(loaded, nullptr);
            translators_.push_back(loaded);
        }
        findWholeCard = [](const std::string&, CardTask task) {
            WholeCard card = kCard;
            card.task = task;
            return card;
        };
    }
    void TearDown() override {
        dialog.reset();
        for (QTranslator* t : translators_) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        UiTest::TearDown();
    }
    // Runs the events until done says so (boundedly).
    static void Until(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(done());
    }

  private:
    std::vector<QTranslator*> translators_;
};

// The run of many cards: the dialog as it opens, running, and after a card was written.
TEST_F(RussianWindowTest, TheManyCardDialogSpeaksRussian) {
    TempDir card;
    drives = {};
    Open();
    dialog->OpenCardRun();
    auto* run = dialog->findChild<ui::CardRunDialog*>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->windowTitle(), QStringLiteral("Запись каждой вставленной карты"));
    EXPECT_RUSSIAN(TextsOf(run));
    run->StartStop().click();
    ASSERT_TRUE(run->Running());
    EXPECT_EQ(run->Count().text(), QStringLiteral("Записано: 0, с ошибкой: 0"));
    drives = {Card(card.File(""), "REC", 2ULL << 30)};
    run->LookForCards();
    Until([run] {
        return run->Rows().topLevelItemCount() == 1 &&
               run->Rows().topLevelItem(0)->text(3).startsWith(QStringLiteral("готово"));
    });
    EXPECT_EQ(run->Rows().topLevelItem(0)->text(1), QStringLiteral("2.0 ГБ"));
    EXPECT_RUSSIAN(TextsOf(run));
    run->StartStop().click();
    Until([this] { return !dialogs.shown.empty(); });
    EXPECT_RUSSIAN(QStringList(ToDisplay(dialogs.shown.back())));
}

// A card the run could not take: its row says why, in Russian through and through.
TEST_F(RussianWindowTest, AFailedCardsStateSpeaksRussian) {
    TempDir card;
    // The format refuses the card as too large to format, as its planning would.
    formatWholeCard = [](const WholeCard& whole, const FormatOptions& options,
                         const FormatProgress&) -> WholeCardFormatted {
        WholeCard huge = whole;
        huge.bytes = 1ULL << 45;
        CheckCardFormat(huge, options);
        return {};
    };
    Open();
    dialog->OpenCardRun();
    auto* run = dialog->findChild<ui::CardRunDialog*>();
    ASSERT_NE(run, nullptr);
    run->FormatFirst().setChecked(true);
    run->StartStop().click();
    drives = {Card(card.File(""), "REC", 2ULL << 30)};
    run->LookForCards();
    Until([run] {
        return run->Rows().topLevelItemCount() == 1 &&
               run->Rows().topLevelItem(0)->text(3).startsWith(QStringLiteral("ошибка"));
    });
    EXPECT_TRUE(run->Rows().topLevelItem(0)->text(3).contains(QStringLiteral("не отформатирована")))
        << run->Rows().topLevelItem(0)->text(3).toStdString();
    EXPECT_RUSSIAN(TextsOf(run));
}

// The window's menu entries, what the window says when no card is picked for them, and what
// a screen reader calls the controls that show no text of their own.
TEST_F(RussianWindowTest, TheMenuAndItsMessagesSpeakRussian) {
    Open();
    QStringList heard;
    for (const int id : {main_dialog::kTabs, main_dialog::kDriveList, main_dialog::kProgress,
                         main_dialog::kCorrection, main_dialog::kDate, main_dialog::kSign}) {
        heard << Main().Control(id)->accessibleName();
    }
    heard << dialog->Page().accessibleName();
    EXPECT_EQ(Main().Control(main_dialog::kDriveList)->accessibleName(),
              QStringLiteral("Диск карты"));
    EXPECT_RUSSIAN(heard);
    if (!ui::kHasSystemMenu) {
        QStringList entries;
        QTimer::singleShot(0, [&entries] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions()) {
                    entries << action->text();
                }
                menu->close();
            }
        });
        emit dialog->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(entries.contains(QStringLiteral("Установить текущее время")))
            << entries.join('|').toStdString();
        entries.removeAll(QString::fromUtf8(kBuiltInAboutMenuText));  // the recorder's own
        EXPECT_RUSSIAN(entries);
    }
    dialog->OpenFormat();
    dialog->OpenCheck();
    ASSERT_EQ(dialogs.shown.size(), 2U);
    EXPECT_EQ(dialogs.shown[0], "Сначала выберите в списке дисков карту для форматирования.");
    for (const std::string& shown : dialogs.shown) {
        EXPECT_RUSSIAN(QStringList(ToDisplay(shown)));
    }
}

// A file the window will not write says why in Russian, after the recorder's own text.
TEST_F(RussianWindowTest, WhyAFileIsNotWrittenIsRussian) {
    Open();
    dialogs.savePath = startup.File("SecFlow.bin");
    Click(Main(), main_dialog::kSaveProfiles);
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_EQ(dialogs.shown[0], "Can not create file" + startup.File("SecFlow.bin") +
                                    "\nэто SecFlow.bin, один из файлов, из которых составляется "
                                    "образ");
}

// The format and check dialogs as they open, with the card's size in Russian units, and a
// refused label's message.
TEST_F(RussianWindowTest, TheFormatAndCheckDialogsSpeakRussian) {
    drives = {Card("/media/u/REC/", "REC", kCard.bytes)};
    Open();
    dialog->OpenFormat();
    auto* format = dialog->findChild<ui::FormatDialog*>();
    ASSERT_NE(format, nullptr);
    EXPECT_RUSSIAN(TextsOf(format));
    EXPECT_TRUE(TextsOf(format).join('|').contains(QStringLiteral("29.7 ГБ")))
        << TextsOf(format).join('|').toStdString();
    format->Label().setText(QStringLiteral("a*b"));
    format->FileSystem().setCurrentIndex(1);  // FAT32
    format->FormatButton().click();
    ASSERT_EQ(dialogs.shown.size(), 1U);
    EXPECT_RUSSIAN(QStringList(ToDisplay(dialogs.shown[0])));
    format->close();
    delete format;

    dialog->OpenCheck();
    auto* check = dialog->findChild<ui::CheckDialog*>();
    ASSERT_NE(check, nullptr);
    EXPECT_RUSSIAN(TextsOf(check));
}

}  // namespace ostra::test
