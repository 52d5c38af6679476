// The shipped language file and type files: the sources are whole, and every translated window
// of the system opens in Afrikaans with its texts, as a user who chose Afrikaans sees it.
#include "app/main_frame.h"
#include "app/main_frame_logic.h"
#include "app/set_title.h"
#include "app/shipped_data.h"
#include "data/globals.h"
#include "lang/tests/lang_test_support.h"
#include "lang/window_walk.h"
#include "masters/tables/accounts_windows.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/records/descriptor.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/testing/list_columns_check.h"
#include "transactions/out/tests/grading_fixture.h"
#include "ui/language_source.h"
#include "ui/translator_definition.h"
#include "ui/translator_windows.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace ptl {
namespace {

namespace fs = std::filesystem;
using test::artifacts;
using test::upper;

std::string id(const std::string& a, const std::string& p, const std::string& s) {
  return upper(a + " [" + p + " " + s + "]");
}

// Every English text of the shipped sources that reads otherwise in Afrikaans, with its Afrikaans:
// a list's headers one by one. A text that is itself Afrikaans somewhere ("Grade", the plural of
// "Graad") is left out.
std::map<std::string, std::string> afrikaansOfEnglish(const ShippedSources& sources) {
  std::map<std::string, std::string> out;
  std::set<std::string> afrikaans;
  auto add = [&](const std::optional<SourceText>& t, bool list) {
    if (!t || t->live || t->texts.size() < 2 || t->texts[1].empty() || t->texts[0] == t->texts[1])
      return;
    if (!list) {
      out.emplace(t->texts[0], t->texts[1]);
      afrikaans.insert(t->texts[1]);
      return;
    }
    const std::vector<std::string> en = splitHeaders(t->texts[0]), af = splitHeaders(t->texts[1]);
    for (std::size_t i = 0; i < en.size() && i < af.size(); ++i)
      if (!en[i].empty() && en[i] != af[i]) {
        out.emplace(en[i], af[i]);
        afrikaans.insert(af[i]);
      }
  };
  for (const SourceStructure& s : sources.structures) {
    if (s.single)
      add(s.singleText, false);
    for (const SourceControl& c : s.controls)
      for (std::size_t p = 0; p < c.parts.size(); ++p)
        add(c.parts[p], p == 0 && isListType(c.type));
  }
  for (const std::string& a : afrikaans)
    out.erase(a);
  return out;
}

// The words of the shipped sources' English, of four letters or more, that their Afrikaans never
// uses ("mass", "cancel", "complete"): a text in which one shows is English left in the Afrikaans
// program, wherever it came from - a window the language file knows, a dialog that speaks for
// itself, a message.
std::set<QString> englishOnlyWords(const ShippedSources& sources) {
  std::set<QString> english, afrikaans;
  auto words = [](const std::string& text, std::set<QString>& into) {
    for (const QString& w : QString::fromStdString(text).remove('&').toLower().split(
             QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
      into.insert(w);
  };
  auto add = [&](const std::optional<SourceText>& t) {
    if (!t || t->live || t->texts.size() < 2 || t->texts[1].empty())
      return;
    words(t->texts[0], english);
    words(t->texts[1], afrikaans);
  };
  for (const SourceStructure& s : sources.structures) {
    if (s.single)
      add(s.singleText);
    for (const SourceControl& c : s.controls)
      for (const std::optional<SourceText>& part : c.parts)
        add(part);
  }
  std::set<QString> out;
  for (const QString& w : english)
    if (w.size() > 3 && !afrikaans.count(w))
      out.insert(w);
  return out;
}

// The first English-only word of `text`, empty when it has none.
QString englishWordIn(const QString& text, const std::set<QString>& english) {
  for (const QString& w : QString(text).remove('&').toLower().split(
           QRegularExpression("[^\\p{L}]+"), Qt::SkipEmptyParts))
    if (english.count(w))
      return w;
  return {};
}

// What a window shows in English as the user reads it: its title, labels, buttons, group and tab
// titles and list headings, whether or not the language file has the window.
std::vector<std::string> englishWordsShown(QWidget* w, const std::set<QString>& english) {
  std::vector<QString> texts{w->windowTitle()};
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(w))
      continue;
    if (auto* l = qobject_cast<QLabel*>(c))
      texts.push_back(l->text());
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
      texts.push_back(b->text());
    else if (auto* g = qobject_cast<QGroupBox*>(c))
      texts.push_back(g->title());
    else if (auto* t = qobject_cast<QTabBar*>(c))
      for (int i = 0; i < t->count(); ++i)
        texts.push_back(t->tabText(i));
    else if (auto* h = qobject_cast<QHeaderView*>(c);
             h && h->orientation() == Qt::Horizontal && h->model())
      for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i))
          texts.push_back(h->model()->headerData(i, Qt::Horizontal).toString());
  }
  std::vector<std::string> found;
  for (const QString& t : texts)
    // A folder's path is the user's, in no language.
    if (const QString word = t.startsWith('/') ? QString() : englishWordIn(t, english);
        !word.isEmpty())
      found.push_back("shows \"" + t.toStdString() + "\" (\"" + word.toStdString() + "\")");
  return found;
}

// The texts a window shows that are English where Afrikaans has its own words: its title, its
// controls' texts, tips and status-bar texts and its lists' headers, as the user sees them.
std::vector<std::string> englishShown(QWidget* w, const std::map<std::string, std::string>& af) {
  std::vector<std::string> found;
  QtWindowControls controls(w);
  auto check = [&](LONG c, const std::string& text) {
    auto it = af.find(text);
    if (it != af.end())
      found.push_back("control " + std::to_string(c) + " shows \"" + text + "\", in Afrikaans \"" +
                      it->second + "\"");
  };
  for (LONG c = controls.lowestMenu(); c <= controls.lastControl(); ++c) {
    check(c, controls.text(c));
    check(c, controls.message(c));
    check(c, controls.tip(c));
    for (const std::string& h : formatHeaders(controls.format(c)))
      check(c, h);
  }
  return found;
}

// A log-in dialog's heading and the prompt of its user name.
std::pair<std::string, std::string> loginTexts(QWidget* w) {
  auto text = [w](const char* name) {
    auto* label = w->findChild<QLabel*>(name);
    return label ? label->text().toStdString() : std::string();
  };
  return {text("?Heading"), text("?UserName:Prompt")};
}

// Where a window stands beyond the room it opens in: its frame beyond the free area of its
// screen, and a frame in the workspace beyond the workspace. Empty where it stands wholly inside.
std::string offScreen(const QWidget* w) {
  auto place = [](const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " +
           std::to_string(r.x()) + "," + std::to_string(r.y());
  };
  std::string found;
  const QWidget* top = w->window();
  if (const QScreen* screen = top->screen();
      screen && !screen->availableGeometry().contains(top->frameGeometry()))
    found = "stands " + place(top->frameGeometry()) + " on a screen of " +
            place(screen->availableGeometry());
  if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w->parentWidget());
      sub && sub->mdiArea() && !sub->isMaximized() &&
      !sub->mdiArea()->viewport()->rect().contains(sub->geometry()))
    found += (found.empty() ? "" : "; ") + std::string("stands ") + place(sub->geometry()) +
             " in a workspace of " + place(sub->mdiArea()->viewport()->rect());
  return found;
}

// What a window cuts short: a list's heading or value, as they show over a highlighted row (a
// column narrower than its heading or than its picture's widest value, a picture shorter than its
// field), or its title.
std::vector<std::string> cutShort(QWidget* w, const WalkedWindow& what) {
  std::vector<std::string> found;
  const std::string window = what.application + " " + what.procedure + " " + what.structure;
  for (const std::string& c : test::narrowColumns(w))
    found.push_back(window + ", " + c);
  if (test::titleCut(w))
    found.push_back(window + ", the title \"" + w->windowTitle().toStdString() + "\" is cut short");
  return found;
}

TEST(ShippedSources, AreWholeInBothLanguages) {
  ShippedSources s = readShippedSources(PTL_LANG_SOURCES);
  for (const std::string& e : s.errors)
    ADD_FAILURE() << e;
  ASSERT_EQ(s.languages.size(), 2u);
  EXPECT_EQ(s.languages[0].name, "English");
  EXPECT_EQ(s.languages[1].name, "Afrikaans");
  std::vector<std::string> gaps;
  for (const SourceStructure& st : s.structures)
    for (const std::string& g : untranslatedParts(st, 2))
      gaps.push_back(g);
  EXPECT_TRUE(gaps.empty()) << gaps.size() << " texts without Afrikaans, the first: " << gaps[0];
  EXPECT_FALSE(s.languageStamp.empty());
  EXPECT_FALSE(s.typesStamp.empty());
}

TEST(ShippedSources, HaveTheTransactionCodesAndAccountTypesInBothLanguages) {
  ShippedSources s = readShippedSources(PTL_LANG_SOURCES);
  std::map<std::string, const SourceCodeTable*> tables;
  for (const SourceCodeTable& t : s.codeTables)
    tables[t.name] = &t;
  ASSERT_TRUE(tables.count("FLT90") && tables.count("FLA90"));

  std::set<int> codes;
  for (const SourceCode& row : tables["FLT90"]->rows)
    codes.insert(row.code);
  // The posting model's codes; 4 is not used.
  EXPECT_EQ(codes, (std::set<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_GE(tables["FLA90"]->rows.size(), 5u);

  for (const auto& [name, table] : tables) {
    for (std::size_t language = 0; language < 2; ++language) {
      std::set<std::string> texts;
      for (const SourceCode& row : table->rows) {
        ASSERT_EQ(row.texts.size(), 2u) << name << " " << row.code;
        const std::string& text = row.texts[language];
        EXPECT_FALSE(text.empty()) << name << " " << row.code;
        // The descriptions are 25 characters wide and unique.
        EXPECT_LE(QString::fromStdString(text).size(), 25) << text;
        EXPECT_TRUE(texts.insert(upper(text)).second) << name << " has " << text << " twice";
        EXPECT_TRUE(row.code > 0 && row.code < 256) << name << " " << row.code;
      }
    }
  }
}

// Every window the system translates, opened in Afrikaans with both warnings on: no "Not
// translated", no "Not Afrikaans", no outdated or differing definition; and each wholly on a
// laptop's screen (1366 by 768, the smallest in common use), which the test programs of this
// folder are given (lang/tests/laptop_screen.json).
TEST(ShippedLanguage, EveryWindowOpensInAfrikaansWithItsTexts) {
  ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768))
      << "run with QT_QPA_PLATFORM=offscreen:configfile=lang/tests/laptop_screen.json";
  test::TempDir dir("ptl-lang-walk");
  std::set<std::string> pictured = {
      "Main",         "Accounts",       "EditAccounts",   "Feeding",         "Calendar",
      "TrTypes",      "ViewAnimals",    "Rations",        "AnimalsOutTrans", "DataSets",
      "EditPurchase", "PurchaseForm",   "RationCompForm", "YearEndForm",     "fcBackupRestore",
      "FeedTrans",    "EditAnimalsOut", "InterestForm",   "GroupCampChange", "BuyersEdit",
      "Purchase",     "BrowseAnyTable"};
  pictured.insert({"ptlback Main", "ptlback MakeBackups", "ptlback RestoreBackups", "ptlconv Main",
                   "PrintCampList_ProgressWindow", "FeedTransPosting_ProgressWindow", "Login"});
  std::map<std::string, std::string> titles;
  // The log-in's dialogs: the texts of their heading and of their name's prompt.
  std::map<std::string, std::pair<std::string, std::string>> logIn;
  const std::map<std::string, std::string> afrikaans =
      afrikaansOfEnglish(readShippedSources(PTL_LANG_SOURCES));
  const std::set<QString> englishWords = englishOnlyWords(readShippedSources(PTL_LANG_SOURCES));
  std::vector<std::string> english;
  // The windows that open wholly or partly off the screen.
  std::vector<std::string> off;
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 2;
  settings.shippedData = PTL_LANG_SOURCES;
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    if (what.single)
      return;
    // The backup program's and the checker's windows apart from the main program's of the same
    // name.
    const std::string program = what.application == "PTLBACK"   ? "ptlback"
                                : what.application == "PTLCONV" ? "ptlconv"
                                                                : "";
    const std::string prefix = program.empty() ? "" : program + " ";
    titles[prefix + what.procedure] = w->windowTitle().toStdString();
    if (what.procedure == "Login" || what.procedure == "SupervisorSetUp")
      logIn[what.procedure] = loginTexts(w);
    if (const std::string where = offScreen(w); !where.empty())
      off.push_back(what.application + " " + what.procedure + " " + what.structure + " " + where);
    for (const std::string& e : englishShown(w, afrikaans))
      english.push_back(what.application + " " + what.procedure + " " + what.structure + ", " + e);
    for (const std::string& e : englishWordsShown(w, englishWords))
      english.push_back(what.application + " " + what.procedure + " " + what.structure + ", " + e);
    for (const std::string& c : cutShort(w, what))
      english.push_back(c);
    // A report's progress window under its structure's name: the report's name is its preview's.
    const std::string pictureName = what.structure == "ProgressWindow"
                                        ? what.procedure + "_ProgressWindow"
                                        : (program.empty() ? "" : program + "_") + what.procedure;
    if (pictured.count(prefix + what.procedure) || pictured.count(pictureName))
      w->grab().save(
          QString::fromStdString((artifacts() / ("afrikaans_" + pictureName + ".png")).string()));
  };
  WindowWalk walk(settings);
  walk.run();

  for (const std::string& p : walk.problems())
    ADD_FAILURE() << p;
  for (const auto& m : walk.translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
  // The messages the windows showed on the way speak Afrikaans too.
  for (const auto& m : walk.port.shown)
    for (const std::string& t : {m.caption, m.text})
      if (const QString word = englishWordIn(QString::fromStdString(t), englishWords);
          !word.isEmpty())
        english.push_back("the message \"" + m.caption + ": " + m.text + "\" (\"" +
                          word.toStdString() + "\")");
  // Nothing is left in English that Afrikaans has words for, and no heading, value or title is cut
  // short.
  for (const std::string& e : english)
    ADD_FAILURE() << e;
  // Every window opens wholly on the screen, as small a screen as a laptop's.
  for (const std::string& o : off)
    ADD_FAILURE() << o;

  // The sources hold exactly the structures the windows have.
  ShippedSources sources = readShippedSources(PTL_LANG_SOURCES);
  std::set<std::string> shipped, walked;
  for (const SourceStructure& s : sources.structures)
    shipped.insert(id(s.application, s.procedure, s.structure));
  for (const WalkedWindow& w : walk.windows())
    walked.insert(id(w.application, w.procedure, w.structure));
  for (const std::string& w : walked)
    EXPECT_TRUE(shipped.count(w)) << w << " has no texts: run ptllang capture";
  for (const std::string& s : shipped)
    EXPECT_TRUE(walked.count(s)) << s << " was not opened: is it still a window?";
  EXPECT_GT(walked.size(), 60u);

  // A few windows as the user sees them.
  EXPECT_EQ(titles["Accounts"], "Rekeninge");
  EXPECT_EQ(titles["EditAccounts"], "Wysig rekeninge");
  EXPECT_EQ(titles["Calendar"], "Kalender");
  EXPECT_EQ(titles["TrTypes"], "Transaksietipes");
  // Windows that open only part-way through another's work, and titles that carry a number.
  EXPECT_EQ(titles["fcBackupRestore"], "Rugsteun / Herstel");
  EXPECT_EQ(titles["EditImportedMasses"], "Wysig 'n ingevoerde massa");
  EXPECT_EQ(titles["OldEditImportedMasses"], "Wysig ingevoerde massas");
  EXPECT_EQ(titles["EditPurchase"], "Nuwe aankoop"); // opened by Insert: a new purchase
  EXPECT_EQ(titles["PurchaseForm"], "Aankoopvorm dier 1");
  EXPECT_EQ(titles["YearEndForm"], "Jaarafsluiting nommer: 0");
  EXPECT_EQ(titles["RationCompForm"], "Voeg nuwe voer in");
  // The posting forms, whose titles carry their numbers after the translated words.
  EXPECT_EQ(titles["FeedTrans"], "Voer nommer : 1");
  EXPECT_EQ(titles["EditAnimalsOut"], "Voeg Uit diere by");
  EXPECT_EQ(titles["InterestForm"], "Transaksie nommer : 1");
  EXPECT_EQ(titles["VetMixTransForm"], "Transaksie nommer : 1");
  EXPECT_EQ(titles["GroupCampChange"], "Kampverandering");
  EXPECT_EQ(titles["ViewAccTrans"], "Bekyk transaksies vir - ");
  EXPECT_EQ(titles["VetMixComposition"], "Samestelling van ");
  // A report's preview, the last of its windows, is called by the report's translated title.
  EXPECT_EQ(titles["PrnAccounts"], "Lys van rekeninge");
  EXPECT_EQ(titles["PrnProcess"], "Lys van behandelingsmengsels");
  // The backup program speaks the language the user chose in the main program.
  EXPECT_EQ(titles["ptlback Main"], "Orvanta Rugsteun / Herstel");
  EXPECT_EQ(titles["ptlback RestoreBackups"], "Herstel 'n rugsteun");
  EXPECT_EQ(titles["ptlconv Main"], "Velmoraan Lêer-integriteitstoetser");
  // The log-in's title: the program's name, then the window's words in the user's language.
  EXPECT_EQ(titles["Login"], "Velmoraan | Hoofvenster");
  // The log-in opens before the user is known, in the language the program speaks.
  EXPECT_EQ(logIn["Login"],
            (std::pair<std::string, std::string>{"Teken asseblief aan.", "&Gebruikersnaam:"}));
  EXPECT_EQ(logIn["SupervisorSetUp"].second, "&Gebruikersnaam:");
  EXPECT_EQ(logIn["SupervisorSetUp"].first.rfind("Geen gebruikers is nog opgestel nie.\n", 0), 0u)
      << logIn["SupervisorSetUp"].first;
  EXPECT_EQ(titles["SupervisorSetUp"], "Nuwe installasie");
}

// Every window the walk opens, in English: its lists' headings and values and its title whole, as
// the Afrikaans walk above finds them in Afrikaans, on the same laptop's screen.
TEST(ShippedLanguage, EveryWindowShowsItsListsAndTitleWholeInEnglish) {
  ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768))
      << "run with QT_QPA_PLATFORM=offscreen:configfile=lang/tests/laptop_screen.json";
  test::TempDir dir("ptl-lang-walk-en");
  std::vector<std::string> cut;
  std::set<std::string> walked;
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 1;
  settings.shippedData = PTL_LANG_SOURCES;
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    if (what.single)
      return;
    walked.insert(what.procedure);
    for (const std::string& c : cutShort(w, what))
      cut.push_back(c);
  };
  WindowWalk walk(settings);
  walk.run();
  for (const std::string& p : walk.problems())
    ADD_FAILURE() << p;
  for (const std::string& c : cut)
    ADD_FAILURE() << c;
  EXPECT_GT(walked.size(), 60u);
  EXPECT_TRUE(walked.count("Grading"));
}

// The lists a clerk reads most, with rows in them and the first highlighted (its headings drawn
// bold), in English and in Afrikaans: every column as wide as its heading and its picture's widest
// value, every value shown whole, the title whole. A row of capitals and digits is written into
// each list's file as the window opens.
TEST(ShippedLanguage, ListsWithRowsShowTheirHeadingsValuesAndTitlesWholeInEitherLanguage) {
  const std::set<std::string> procedures = {
      "VIEWANIMALS", "PURCHASE",     "FEEDING",          "FEEDS",           "ANIMALS",
      "ACCOUNTS",    "TRANSACTIONS", "ANIMTRANSACTIONS", "ANIMALSOUTTRANS", "BUYERS"};
  for (SHORT language : {SHORT(1), SHORT(2)}) {
    SCOPED_TRACE(language == 1 ? "English" : "Afrikaans");
    test::TempDir dir("ptl-lang-rows");
    std::vector<std::string> cut;
    std::set<std::string> filled;
    WalkSettings settings;
    settings.programDir = dir / "prog";
    settings.language = language;
    settings.shippedData = PTL_LANG_SOURCES;
    settings.shown = [&](QWidget* w, const WalkedWindow& what) {
      auto* browse = qobject_cast<BrowseWindow*>(w);
      if (what.single || !browse || !browse->isVisible() || filled.count(what.procedure))
        return;
      const std::string name = what.procedure + (language == 1 ? " (English)" : " (Afrikaans)");
      // A row whose every text is a code of capitals and digits, as wide as a code is typed,
      // unless another list of the file wrote it already.
      FileManager& file = browse->model()->file();
      const FileDesc& d = file.desc();
      browse->refresh();
      if (browse->model()->rowCount() == 0) {
        clearRecord(d, file.buffer());
        for (int f = 0; f < static_cast<int>(d.fields.size()); ++f)
          if (std::holds_alternative<std::string>(getField(d, file.buffer(), f)))
            setFieldText(d, file.buffer(), f, "WE00001");
        if (file.insert() != Level::Benign) {
          cut.push_back(name + ": its row could not be written");
          return;
        }
        browse->refresh();
      }
      browse->selectRow(0);
      QApplication::processEvents();
      if (browse->model()->rowCount() == 0)
        return;
      filled.insert(what.procedure);
      for (const std::string& c : test::narrowColumns(w))
        cut.push_back(name + ": " + c);
      if (test::titleCut(w))
        cut.push_back(name + ": the title \"" + w->windowTitle().toStdString() + "\" is cut");
      // What the rows show, whole in their cells.
      QTableView* list = browse->list();
      const int margin =
          2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
      for (int row = 0; row < browse->model()->rowCount(); ++row)
        for (int c = 0; c < browse->model()->columnCount(); ++c) {
          const QString text = browse->model()->index(row, c).data().toString().trimmed();
          if (!list->isColumnHidden(c) &&
              list->fontMetrics().horizontalAdvance(text) + margin > list->columnWidth(c))
            cut.push_back(name + ": \"" + text.toStdString() + "\" is cut in the column \"" +
                          browse->model()
                              ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                              .toString()
                              .toStdString() +
                          "\"");
        }
      if (language == 2 && (what.procedure == "ViewAnimals" || what.procedure == "Purchase"))
        w->grab().save(QString::fromStdString(
            (artifacts() / ("afrikaans_rows_" + what.procedure + ".png")).string()));
    };
    WindowWalk walk(settings);
    ASSERT_TRUE(walk.start());
    for (const std::string& procedure : procedures)
      walk.call(procedure, NoRequest);
    walk.finish();
    EXPECT_GE(filled.size(), procedures.size())
        << "the lists with a row: " << ::testing::PrintToString(filled);
    for (const std::string& c : cut)
      ADD_FAILURE() << c;
  }
}

// The grading lists over a slaughtered group awaiting its grades, in Afrikaans: the groups and
// their animals, and the group grading filled with a grade, show no English where Afrikaans has
// its words; a row completed without a slaughter mass is refused in Afrikaans in each list, and
// their other messages (a date before the out date, clearing a grading, moving the group to
// history) speak Afrikaans too.
TEST(ShippedLanguage, TheGradingListsOfAGroupToGradeTellTheirMessagesInAfrikaans) {
  test::TempDir dir("ptl-lang-grade");
  const std::map<std::string, std::string> afrikaans =
      afrikaansOfEnglish(readShippedSources(PTL_LANG_SOURCES));
  const std::set<QString> englishWords = englishOnlyWords(readShippedSources(PTL_LANG_SOURCES));
  std::vector<std::string> english;
  std::set<std::string> worked;
  // A row without its slaughter mass, told naming that column as the list heads it.
  std::map<std::string, std::string> noMass;
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 2;
  settings.shippedData = PTL_LANG_SOURCES;
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    auto* browse = qobject_cast<BrowseWindow*>(w);
    if (what.single || !browse || !browse->isVisible() ||
        (what.procedure != "Grading" && what.procedure != "GradeGroupEdit") ||
        !worked.insert(what.procedure).second)
      return;
    const int massColumn = what.procedure == "Grading" ? 5 : 3;
    noMass[what.procedure] = browse->model()
                                 ->headerData(massColumn, Qt::Horizontal, Qt::DisplayRole)
                                 .toString()
                                 .trimmed()
                                 .toStdString() +
                             ": die ry word nie daarsonder gestoor nie.";
    auto edit = [w] { return w->findChild<QLineEdit*>("?EditInPlace"); };
    auto type = [&](const std::string& text, Qt::Key then) {
      QLineEdit* e = edit();
      ASSERT_TRUE(e && e->isVisible()) << what.procedure;
      e->selectAll();
      QTest::keyClicks(e, QString::fromStdString(text));
      QTest::keyClick(e, then);
    };
    const std::string beforeOut = formatDate("@d17", test::grading::may(9));
    if (what.procedure == "Grading") {
      ASSERT_EQ(browse->model()->rowCount(), 2);
      // A date before the out date is told and put right; the grade brings its price; no
      // slaughter mass is told, and the row is taken back with Esc.
      browse->selectRow(0);
      browse->changeRecord();
      type(beforeOut, Qt::Key_Tab);
      type(formatDate("@d17", test::grading::may(10)), Qt::Key_Tab);
      type("A2", Qt::Key_Tab);
      QTest::keyClick(edit(), Qt::Key_Tab);
      type("", Qt::Key_Return);
      EXPECT_TRUE(browse->editing());
      QTest::keyClick(edit(), Qt::Key_Escape);
      // The next animal graded whole, and its grading cleared again.
      browse->selectRow(1);
      browse->changeRecord();
      QTest::keyClick(edit(), Qt::Key_Tab);
      type("A2", Qt::Key_Tab);
      QTest::keyClick(edit(), Qt::Key_Tab);
      type("250", Qt::Key_Return);
      browse->selectRow(1);
      w->findChild<QPushButton*>("?OWNDELETE")->click();
    } else {
      auto* date = w->findChild<QLineEdit*>("?LOC:GRADEDATE");
      auto* grade = w->findChild<QLineEdit*>("?LOC:GRADECODE");
      ASSERT_TRUE(date && grade);
      const QString outDate = date->text();
      grade->setText("A2");
      // A date before the out date fills nothing.
      date->setText(QString::fromStdString(beforeOut));
      w->findChild<QPushButton*>("?FILL")->click();
      date->setText(outDate);
      w->findChild<QPushButton*>("?FILL")->click();
      ASSERT_EQ(browse->model()->rowCount(), 2);
      browse->selectRow(0);
      browse->changeRecord();
      type("0", Qt::Key_Return);
      EXPECT_TRUE(browse->editing());
      QTest::keyClick(edit(), Qt::Key_Escape);
    }
    EXPECT_FALSE(browse->editing()) << what.procedure;
    QApplication::processEvents();
    for (const std::string& e : englishShown(w, afrikaans))
      english.push_back(what.procedure + ", " + e);
    for (const std::string& e : englishWordsShown(w, englishWords))
      english.push_back(what.procedure + ", " + e);
    w->grab().save(QString::fromStdString(
        (artifacts() / ("afrikaans_rows_" + what.procedure + ".png")).string()));
    if (what.procedure != "Grading")
      return;
    // The group's grading opens as its user opens it, by its button.
    w->findChild<QPushButton*>("?GroupEdit")->click();
    // Both animals graded whole, the group moves to history.
    for (int row : {0, 1}) {
      browse->selectRow(row);
      browse->changeRecord();
      QTest::keyClick(edit(), Qt::Key_Tab);
      type("A2", Qt::Key_Tab);
      QTest::keyClick(edit(), Qt::Key_Tab);
      type("250", Qt::Key_Return);
    }
    w->findChild<QPushButton*>("?MOVEOUT")->click();
    EXPECT_EQ(browse->model()->rowCount(), 0);
  };
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start()) << ::testing::PrintToString(walk.problems());
  {
    // A slaughtered group of two animals awaiting their grades, and a grade with its price.
    Session s(&walk.port, &walk.services());
    s.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
    test::grading::addSlaughteredGroup(s, 7, test::grading::may(10), "", 2);
    test::grading::addSlaughtered(s, "B1", 7);
    test::grading::addSlaughtered(s, "B2", 7);
    test::grading::addGradeRecord(s, "A2", "Prima", "28.50");
  }
  walk.call("GRADING", NoRequest);
  walk.finish();

  EXPECT_EQ(worked, (std::set<std::string>{"Grading", "GradeGroupEdit"}));
  std::vector<std::string> messages;
  for (const auto& m : walk.port.shown)
    messages.push_back(m.caption + ": " + m.text);
  const std::string title = walk.port.shown.empty() ? "" : walk.port.shown[0].caption;
  EXPECT_EQ(messages, (std::vector<std::string>{
                          title + ": Graderingsdatum kan nie voor die uitdatum wees nie!",
                          title + ": " + noMass["Grading"],
                          "Bevestig skrap: Is jy seker jy wil die gradering skoonmaak?",
                          title + ": Graderingsdatum moet ná die uitdatum wees.",
                          title + ": " + noMass["GradeGroupEdit"],
                          "Bevestig skuif: Is jy seker jy wil die diere na geskiedenis skuif?"}));
  for (const auto& m : walk.port.shown)
    for (const std::string& t : {m.caption, m.text})
      if (const QString word = englishWordIn(QString::fromStdString(t), englishWords);
          !word.isEmpty())
        ADD_FAILURE() << t << " (\"" << word.toStdString() << "\")";
  for (const auto& m : walk.translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
  for (const std::string& p : walk.problems())
    ADD_FAILURE() << p;
  for (const std::string& e : english)
    ADD_FAILURE() << e;
}

// The user who works in English chooses Afrikaans in the Language menu: the frame speaks
// Afrikaans at once, every window opened afterwards too, and the transaction and account types
// are the Afrikaans copies; choosing English again puts everything back.
TEST(ShippedLanguage, TheLanguageMenuSwitchesTheFrameTheWindowsAndTheTypeFiles) {
  test::TempDir dir("ptl-lang-switch");
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> logIn;
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 1;
  settings.shippedData = PTL_LANG_SOURCES;
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    if (what.procedure == "Accounts")
      titles.push_back(w->windowTitle().toStdString());
    if (what.procedure == "Login")
      logIn.push_back(loginTexts(w));
  };
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  MainFrame& frame = *walk.frame();
  auto menuTitles = [&] {
    std::vector<std::string> out;
    for (QAction* a : frame.menuBar()->actions())
      out.push_back(a->text().toStdString());
    return out;
  };
  auto accountTypes = [] {
    Session session;
    session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
    std::vector<std::string> out;
    for (const Choice& c : accountTypeChoices(session))
      out.push_back(c.text);
    return out;
  };
  auto choose = [&](int item) {
    ASSERT_NE(frame.languageMenu(), nullptr);
    frame.languageMenu()->actions()[item]->trigger();
    QApplication::processEvents();
  };

  ASSERT_NE(frame.languageMenu(), nullptr);
  EXPECT_EQ(frame.languageMenu()->actions().size(), 2);
  EXPECT_EQ(menuTitles().front(), "&File");
  EXPECT_EQ(menuTitles().back(), "Language");
  walk.call("ACCOUNTS", NoRequest);
  EXPECT_EQ(accountTypes().front(), "Animal purchases");

  choose(1);
  // The frame's title without a set follows the language too.
  const std::string chosenSet = setTitle();
  setSetTitle(kNoSetTitle);
  frame.afterEvent();
  EXPECT_TRUE(frame.windowTitle().endsWith("-[ Geen datastel gekies nie ]"))
      << frame.windowTitle().toStdString();
  setSetTitle(chosenSet);
  frame.afterEvent();
  EXPECT_EQ(userLanguage(), 2);
  EXPECT_EQ(menuTitles().front(), "&Lêer");
  EXPECT_EQ(menuTitles().back(), "Taal");
  EXPECT_EQ(frame.action(-3)->text(), "Data&stelle");
  EXPECT_EQ(frame.action(-3)->statusTip(), "Kies 'n ander datastel");
  walk.call("ACCOUNTS", NoRequest);
  EXPECT_EQ(accountTypes().front(), "Ander inkomste");
  EXPECT_TRUE(frame.windowTitle().startsWith("Velmoraan w"));

  choose(0);
  EXPECT_EQ(userLanguage(), 1);
  EXPECT_EQ(menuTitles().front(), "&File");
  EXPECT_EQ(menuTitles().back(), "Language");
  EXPECT_EQ(frame.action(-3)->text(), "Data &Sets");
  walk.call("ACCOUNTS", NoRequest);
  EXPECT_EQ(accountTypes().front(), "Animal purchases");

  EXPECT_EQ(titles, (std::vector<std::string>{"Accounts", "Rekeninge", "Accounts"}));
  // The log-in speaks the language the program speaks: English now, Afrikaans once chosen.
  walk.walkLogIn();
  choose(1);
  walk.walkLogIn();
  choose(0);
  EXPECT_EQ(logIn,
            (std::vector<std::pair<std::string, std::string>>{
                {"Please log in.", "&User name:"}, {"Teken asseblief aan.", "&Gebruikersnaam:"}}));
  walk.finish();
  for (const std::string& p : walk.problems())
    ADD_FAILURE() << p;
  for (const auto& m : walk.translatorPort.shown)
    ADD_FAILURE() << m.caption << ": " << m.text;
}

// Alt and a letter opens one menu of the bar, and one item of an open menu: every menu and item
// has an underlined letter, and no two menus of the bar, and no two items of one menu or submenu,
// share theirs, in English nor in Afrikaans. The Language menu's title has none: every letter of
// "Taal" is taken by the menu bar or by the windows in the workspace.
TEST(ShippedLanguage, EveryItemOfAMenuHasAnAccessKeyOfItsOwnInEitherLanguage) {
  test::TempDir dir("ptl-lang-keys");
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = 1;
  settings.shippedData = PTL_LANG_SOURCES;
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  MainFrame& frame = *walk.frame();

  auto collisions = [&] {
    std::vector<std::string> found;
    std::function<void(const QString&, const QList<QAction*>&)> check =
        [&](const QString& menu, const QList<QAction*>& actions) {
          std::map<QKeySequence, QString> taken;
          for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible())
              continue;
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            if (key.isEmpty() && a->menu() != frame.languageMenu())
              found.push_back((menu + ": " + a->text() + " has no access key").toStdString());
            else if (!key.isEmpty()) {
              auto [first, fresh] = taken.emplace(key, a->text());
              if (!fresh)
                found.push_back((menu + ": " + first->second + " and " + a->text()).toStdString());
            }
            if (a->menu())
              check(a->text(), a->menu()->actions());
          }
        };
    check("the menu bar", frame.menuBar()->actions());
    return found;
  };

  int menus = 0;
  for (QAction* a : frame.menuBar()->actions())
    menus += a->menu() ? 1 : 0;
  EXPECT_GE(menus, 7);
  for (const std::string& c : collisions())
    ADD_FAILURE() << "English, " << c;
  ASSERT_NE(frame.languageMenu(), nullptr);
  frame.languageMenu()->actions()[1]->trigger();
  QApplication::processEvents();
  ASSERT_EQ(frame.action(-3)->text(), "Data&stelle");
  for (const std::string& c : collisions())
    ADD_FAILURE() << "Afrikaans, " << c;
  walk.finish();
}

} // namespace
} // namespace ptl
