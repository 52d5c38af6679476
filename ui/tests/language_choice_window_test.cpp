/*
 * Drives LanguageChoiceWindow through the translator fixture. Each case fills the language table,
 * starts the program in a language and builds the window, then reads its list, its highlighted row
 * and its captions. Key presses, button clicks and a hand-built double click choose or keep a
 * language. KIESTAAL runs the window modally, and a zero-delay timer acts on it from inside the
 * dialog's event loop. The last case saves a picture of the window into the fixture's artifact
 * folder.
 */
#include "ui/language_choice_window.h"
#include "ui/tests/translator_fixture.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <ostream>

namespace ptl {
namespace {

using test::TranslatorFixture;

// The window's captions: title, list header, tab, and the three buttons.
struct Captions {
  // Compared whole through the defaulted ==, so one mismatched caption fails the comparison.
  QString title, header, tab, select, close, help;
  bool operator==(const Captions&) const = default;
};
// gtest finds this by argument-dependent lookup and prints a failing Captions as its six texts
// joined by bars.
void PrintTo(const Captions& c, std::ostream* os) {
  *os << c.title.toStdString() << "|" << c.header.toStdString() << "|" << c.tab.toStdString() << "|"
      << c.select.toStdString() << "|" << c.close.toStdString() << "|" << c.help.toStdString();
}

class LanguageChoiceTest : public TranslatorFixture {
protected:
  // Any number other than 1 or 2 gets the isiZulu name and captions, so number 5 adds a third
  // language with those texts.
  void addLanguages(std::initializer_list<SHORT> numbers) {
    for (SHORT n : numbers) {
      if (n == 1)
        addLanguage(1, "English");
      else if (n == 2)
        addLanguage(2, "Afrikaans", "Kies 'n taal", "Taal", "&Kies", "Klaar", "Hulp");
      else
        addLanguage(n, "isiZulu", "Khetha ulimi", "Ulimi", "&Khetha", "Vala", "Usizo");
    }
  }

  // Reads the captions in the order of Captions' fields, finding the tab and the buttons by their
  // object names.
  static Captions captions(LanguageChoiceWindow& w) {
    return {w.windowTitle(),
            w.list()->headerItem()->text(0),
            w.findChild<QTabWidget*>("?CURRENTTAB")->tabText(0),
            w.findChild<QPushButton*>("?SELECT")->text(),
            w.findChild<QPushButton*>("?CLOSE")->text(),
            w.findChild<QPushButton*>("?HELP")->text()};
  }
  // Gives the current item's top-level index, or -1 when the list has no current item.
  static int highlighted(LanguageChoiceWindow& w) {
    QTreeWidgetItem* item = w.list()->currentItem();
    return item ? w.list()->indexOfTopLevelItem(item) : -1;
  }
};

// A double click as a user makes it: press, release, the second press and release.
void doubleClick(QWidget* w, QPoint at) {
  // The second press goes out as MouseButtonDblClick, as Qt delivers a real double click, and each
  // release reports no buttons held.
  const QPointF local(at), global(w->mapToGlobal(at));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// kDesign is what the window shows when the current language number names no existing row;
// kEnglish is language 1's texts.
const Captions kDesign{"Kies Taal", "Taal", "Taal", "&Kies", "Klaar", "Help"};
const Captions kEnglish{"Choose Language", "Language", "Language", "&Choose", "Close", "Help"};

TEST_F(LanguageChoiceTest, TheCurrentLanguageNumberPicksTheHighlightedRow) {
  struct Case {
    std::initializer_list<SHORT> languages;
    SHORT asked; // the language the program starts with
    int row;
    Captions shown;
  } cases[] = {
      {{1, 2}, 1, 0, kEnglish},
      {{1, 2}, 2, 1, {"Kies 'n taal", "Taal", "Taal", "&Kies", "Klaar", "Hulp"}},
      // Language 5 is the third row, but its number asks for row 5, which is not there.
      {{1, 2, 5}, 5, -1, kDesign},
      // No current language: the first row, with the window as designed.
      {{1, 2}, 7, 0, kDesign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Each case clears the translator and empties the language table, so no language from the
    // previous case carries over.
    translator.KILL();
    tool<PRO100>("pro100").table().removeAll();
    addLanguages(c.languages);
    startProgram(1, c.asked);
    LanguageChoiceWindow w;
    ASSERT_EQ(w.list()->topLevelItemCount(), static_cast<int>(c.languages.size()));
    EXPECT_EQ(w.list()->topLevelItem(0)->text(0), "English");
    // The current language number is taken as a row number. Asking for 5 with three rows therefore
    // gives -1, and asking for 7 with two rows falls back to row 0.
    EXPECT_EQ(highlighted(w), c.row);
    EXPECT_EQ(captions(w), c.shown);
  }
}

TEST_F(LanguageChoiceTest, TheWindowSpeaksTheHighlightedLanguageAndChoosingMakesItCurrent) {
  addLanguages({1, 2});
  startProgram(1, 1);
  LanguageChoiceWindow w;
  w.show();
  QApplication::setActiveWindow(&w);
  w.list()->setFocus();
  // Down moves the highlight from row 0 to row 1. The window retitles in Afrikaans and the buffer
  // follows, but language 1 stays current until Select is clicked.
  QTest::keyClick(w.list(), Qt::Key_Down);
  EXPECT_EQ(highlighted(w), 1);
  EXPECT_EQ(w.windowTitle(), "Kies 'n taal");
  EXPECT_EQ(LanguageFile::instance().languageRow().TAALNO, 2); // the buffer follows the highlight
  EXPECT_EQ(translator.GETTAALNO(), 1);

  QTest::mouseClick(w.findChild<QPushButton*>("?SELECT"), Qt::LeftButton);
  // Select accepts the dialog, which hides the window and makes the highlighted language current.
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(translator.GETTAALNO(), 2);
  EXPECT_EQ(translator.GETTAALNAAM(), "Afrikaans");
}

// Each block builds a fresh window that opens on whatever language the block before left current.
// Enter chooses 2, a double click on English returns to 1, and Close after highlighting row 1
// keeps 1.
TEST_F(LanguageChoiceTest, EnterAndDoubleClickChooseAndCloseKeepsTheLanguage) {
  addLanguages({1, 2});
  startProgram(1, 1);
  {
    LanguageChoiceWindow w;
    w.show();
    w.list()->setCurrentItem(w.list()->topLevelItem(1));
    QTest::keyClick(w.list(), Qt::Key_Return);
    EXPECT_EQ(translator.GETTAALNO(), 2);
  }
  {
    LanguageChoiceWindow w;
    w.show();
    QTreeWidgetItem* english = w.list()->topLevelItem(0);
    QRect r = w.list()->visualItemRect(english);
    doubleClick(w.list()->viewport(), r.center());
    EXPECT_EQ(translator.GETTAALNO(), 1);
  }
  {
    LanguageChoiceWindow w;
    w.show();
    w.list()->setCurrentItem(w.list()->topLevelItem(1));
    QTest::mouseClick(w.findChild<QPushButton*>("?CLOSE"), Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(translator.GETTAALNO(), 1);
  }
}

TEST_F(LanguageChoiceTest, KiesTaalWaitsForTheChoice) {
  addLanguages({1, 2});
  startProgram(1, 1);
  bool seen = false;
  // KIESTAAL blocks in the modal dialog's event loop. The timer fires once that loop runs, and
  // finds the window as the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<LanguageChoiceWindow*>(QApplication::activeModalWidget());
    // Without a modal window, seen stays false and the assertion below fails.
    if (!w)
      return;
    seen = true;
    w->showHelp();
    w->list()->setCurrentItem(w->list()->topLevelItem(1));
    QTest::mouseClick(w->findChild<QPushButton*>("?SELECT"), Qt::LeftButton);
  });
  translator.KIESTAAL();
  ASSERT_TRUE(seen);
  EXPECT_EQ(translator.GETTAALNO(), 2);
  // The help is shown before Select is clicked, so it is still in English.
  EXPECT_EQ(shown(),
            std::vector<std::string>{"Help: Choose a language in the list and press Choose."});
}

TEST_F(LanguageChoiceTest, PictureOfTheWindowInAfrikaans) {
  addLanguages({1, 2, 5});
  startProgram(1, 2);
  LanguageChoiceWindow w;
  w.show();
  // Lets the shown window process its pending events before it is read and grabbed.
  QApplication::processEvents();
  // What the picture shows: the three languages, Afrikaans highlighted and the window in it.
  QStringList listed;
  for (int i = 0; i < w.list()->topLevelItemCount(); ++i)
    listed << w.list()->topLevelItem(i)->text(0);
  EXPECT_EQ(listed, (QStringList{"English", "Afrikaans", "isiZulu"}));
  EXPECT_EQ(highlighted(w), 1);
  EXPECT_TRUE(w.list()->topLevelItem(1)->isSelected());
  EXPECT_EQ(captions(w), (Captions{"Kies 'n taal", "Taal", "Taal", "&Kies", "Klaar", "Hulp"}));
  const std::filesystem::path folder = test::artifactDir(dir);
  ASSERT_TRUE(w.grab().save(QString::fromStdString((folder / "kies_taal.png").string())));
}

} // namespace
} // namespace ptl
