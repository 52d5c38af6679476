// Alt and a letter presses one control of the window in front: every window of the system that
// the window walk opens is checked as it shows, in English and in Afrikaans. A window that opens
// in the frame's workspace shares the keyboard with the frame's menu bar, so its controls keep off
// the letters of the menu bar's titles too.
#include "app/main_frame.h"
#include "data/globals.h"
#include "lang/tests/lang_test_support.h"
#include "lang/window_walk.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/session.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/window_registry.h"
#include "ui/language_source.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ptl {
namespace {

namespace fs = std::filesystem;
using test::upper;

// A control's access key, and the pages of stacked widgets (tab pages) it lies on: two controls
// on different pages of one stack never show at the same time.
struct AccessKey {
  QKeySequence key;
  QString text;
  std::vector<std::pair<const QWidget*, int>> pages;
};

bool together(const AccessKey& a, const AccessKey& b) {
  for (const auto& [stack, page] : a.pages)
    for (const auto& [otherStack, otherPage] : b.pages)
      if (stack == otherStack && page != otherPage)
        return false;
  return true;
}

// The access keys of a window's controls that show: buttons, group boxes, prompts of a field,
// tabs and the items of a menu bar of its own. Windows opened by it and the frame's workspace
// are windows of their own.
void collectKeys(QWidget* w, std::vector<std::pair<const QWidget*, int>> pages,
                 std::vector<AccessKey>& out) {
  auto add = [&](const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (!key.isEmpty())
      out.push_back({key, text, pages});
  };
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    add(b->text());
  else if (auto* g = qobject_cast<QGroupBox*>(w))
    add(g->title());
  else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
    add(l->text());
  else if (auto* t = qobject_cast<QTabBar*>(w)) {
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabVisible(i))
        add(t->tabText(i));
  } else if (auto* m = qobject_cast<QMenuBar*>(w)) {
    for (QAction* a : m->actions())
      if (a->isVisible() && !a->isSeparator())
        add(a->text());
  } else if (qobject_cast<QMdiArea*>(w)) {
    return;
  }
  auto* stack = qobject_cast<QStackedWidget*>(w);
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow())
      continue;
    std::vector<std::pair<const QWidget*, int>> inner = pages;
    if (stack && stack->indexOf(c) >= 0)
      inner.emplace_back(stack, stack->indexOf(c));
    else if (c->isHidden())
      continue;
    collectKeys(c, std::move(inner), out);
  }
}

// The letters of the menu bar's titles.
std::vector<AccessKey> menuBarKeys(QMenuBar* bar) {
  std::vector<AccessKey> keys;
  collectKeys(bar, {}, keys);
  return keys;
}

std::vector<std::string> sharedKeys(QWidget* window, const std::vector<AccessKey>& menuBar) {
  std::vector<AccessKey> keys;
  collectKeys(window, {}, keys);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (keys[i].key == keys[j].key && together(keys[i], keys[j]))
        found.push_back("\"" + keys[i].text.toStdString() + "\" and \"" +
                        keys[j].text.toStdString() + "\" share " +
                        keys[i].key.toString().toStdString());
    for (const AccessKey& m : menuBar)
      if (keys[i].key == m.key)
        found.push_back("\"" + keys[i].text.toStdString() + "\" has the key of the menu \"" +
                        m.text.toStdString() + "\"");
  }
  return found;
}

struct Walked {
  std::vector<std::string> shared;
  std::set<std::string> checked;
  std::set<std::string> inWorkspace;
};

Walked walkKeys(SHORT language) {
  test::TempDir dir("ptl-keys-walk");
  Walked out;
  WindowWalk* walking = nullptr;
  WalkSettings settings;
  settings.programDir = dir / "prog";
  settings.language = language;
  settings.shippedData = PTL_LANG_SOURCES;
  // The procedure of the window that the frame opens in its workspace for a procedure of the
  // menu, as the window it makes says.
  std::map<std::string, std::string> workspaceWindows;
  auto workspaceWindow = [&](const std::string& called) {
    auto [it, fresh] = workspaceWindows.emplace(called, std::string());
    if (fresh)
      if (WindowFactory make = windowRegistry(walking->services()).find(called)) {
        Session session(&walking->port, &walking->services());
        session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
        if (std::unique_ptr<ProcedureWindow> made = make(session))
          it->second = upper(made->identity().procedure);
      }
    return it->second;
  };
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    if (what.single || w == walking->frame())
      return;
    // Opened from the menu, the window lies in the frame's workspace, under its menu bar: the
    // window of a procedure that the frame opens there, called as the menu calls it, and the
    // data sets window, which the frame opens itself.
    const std::string called = what.openedBy.substr(0, what.openedBy.find(','));
    const bool workspace =
        what.application != "PTLBACK" &&
        (what.procedure == "DataSets" || (what.openedBy == called + ", request 0" &&
                                          workspaceWindow(called) == upper(what.procedure)));
    const std::string name = what.application + " " + what.procedure + " " + what.structure;
    if (!out.checked.insert(name + (workspace ? " in the workspace" : "")).second)
      return;
    std::vector<AccessKey> menuBar;
    if (workspace) {
      out.inWorkspace.insert(what.procedure);
      menuBar = menuBarKeys(walking->frame()->menuBar());
    }
    for (const std::string& s : sharedKeys(w, menuBar))
      out.shared.push_back(name + (workspace ? " (in the workspace)" : "") + ": " + s);
  };
  WindowWalk walk(settings);
  walking = &walk;
  walk.run();
  for (const std::string& p : walk.problems())
    ADD_FAILURE() << p;
  return out;
}

TEST(AccessKeys, NoTwoControlsOfAWindowShareOneInEitherLanguage) {
  for (SHORT language : {SHORT(1), SHORT(2)}) {
    const Walked walked = walkKeys(language);
    const char* name = language == 2 ? "Afrikaans, " : "English, ";
    for (const std::string& s : walked.shared)
      ADD_FAILURE() << name << s;
    EXPECT_GT(walked.checked.size(), 60u) << name;
    // The lists the menu opens, each under the frame's menu bar.
    for (const char* p : {"DataSets", "Purchase", "AnimTransactions", "MainExtProgs", "Breeds"})
      EXPECT_TRUE(walked.inWorkspace.count(p)) << name << p;
  }
}

// The buttons of a window as its language file gives them: each a key of its own in either
// language, but for those Enter, Esc and F1 press (OK, Cancel, Close, Help). The windows the walk
// above cannot tell apart from what shows of them at one time: the external programs list, the
// year-end closings with their Recall and Close Off, and the ration composition with its two
// Inserts.
TEST(AccessKeys, TheButtonsOfAListHaveKeysOfTheirOwnInTheLanguageFiles) {
  const struct {
    const char* file;
    const char* procedure;
  } windows[] = {
      {"PTLAPP.lang", "MainExtProgs"}, {"PTL08.lang", "YearClosing"}, {"PTL08.lang", "Rations"}};
  const std::set<std::string> pressedOtherwise = {"?OK", "?Cancel", "?Close", "?Help"};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.procedure);
    std::ifstream in(fs::path(PTL_LANG_SOURCES) / w.file);
    std::stringstream text;
    text << in.rdbuf();
    const LanguageSource source = parseLanguageSource(text.str(), "");
    const SourceStructure* window = nullptr;
    for (const SourceStructure& s : source.structures)
      if (s.procedure == w.procedure && !s.single)
        window = &s;
    ASSERT_NE(window, nullptr);
    const std::optional<LONG> button = controlTypeOf("BUTTON");
    ASSERT_TRUE(button);
    for (std::size_t language = 0; language < 2; ++language) {
      std::map<QKeySequence, std::string> taken;
      int buttons = 0;
      for (const SourceControl& c : window->controls) {
        const std::optional<SourceText>& t = c.parts[0];
        if (c.type != *button || !t || t->live || t->texts.size() <= language)
          continue;
        ++buttons;
        const QString shown = QString::fromStdString(t->texts[language]);
        const QKeySequence key = QKeySequence::mnemonic(shown);
        if (key.isEmpty()) {
          EXPECT_TRUE(pressedOtherwise.count(c.name))
              << c.name << " \"" << t->texts[language] << "\" has no key";
          continue;
        }
        const auto [at, fresh] = taken.emplace(key, t->texts[language]);
        EXPECT_TRUE(fresh) << "\"" << t->texts[language] << "\" and \"" << at->second << "\" share "
                           << key.toString().toStdString();
      }
      EXPECT_GE(buttons, 6);
    }
  }
}

// The check itself: keys on two pages of one tab widget never show together, a prompt's key
// meets a button's, and a window in the workspace meets the menu bar's titles.
TEST(AccessKeys, TheCheckFindsKeysThatMeet) {
  QWidget window;
  QTabBar tabs(&window);
  tabs.addTab("Set &Number");
  tabs.addTab("Set N&ame");
  QStackedWidget pages(&window);
  auto* first = new QWidget;
  auto* second = new QWidget;
  pages.addWidget(first);
  pages.addWidget(second);
  QGroupBox onFirst("&Run", first);
  QGroupBox onSecond("&Run", second);
  QLabel noField("&Nothing", &window);
  EXPECT_TRUE(sharedKeys(&window, {}).empty());

  QMenuBar bar;
  bar.addMenu("&Reports");
  EXPECT_EQ(sharedKeys(&window, menuBarKeys(&bar)),
            (std::vector<std::string>{"\"&Run\" has the key of the menu \"&Reports\"",
                                      "\"&Run\" has the key of the menu \"&Reports\""}));

  QLabel prompt("&Date :", first);
  QGroupBox date("&Date", &window);
  prompt.setBuddy(&date);
  EXPECT_EQ(sharedKeys(&window, {}),
            std::vector<std::string>{"\"&Date :\" and \"&Date\" share Alt+D"});
  date.hide();
  EXPECT_TRUE(sharedKeys(&window, {}).empty());
}

} // namespace
} // namespace ptl
