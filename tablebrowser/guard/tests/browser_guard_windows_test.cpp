#include "browser_guard_support.h"
#include "data/globals.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/window_services.h"
#include "tablebrowser/catalogue/password_window.h"
#include "tablebrowser/catalogue/table_chooser_window.h"
#include "tablebrowser/guard/one_time_password_windows.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ptl;

namespace {

// Answers the next modal window named `name` with `act`, once, as soon as it shows. Keep the timer
// alive until the window is done.
std::unique_ptr<QTimer> whenModal(const QString& name, std::function<void(QWidget*)> act) {
  // The timer is handed to the caller rather than kept by the lambda, so the caller decides how
  // long it lives. If it died before the window showed, `act` would never run. An interval of 0
  // makes it look on every pass of the event loop.
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(0);
  QTimer* t = timer.get();
  // The lambda captures the raw pointer, which stays valid after the unique_ptr moves to the
  // caller. Using the timer as the connection's context ends the connection when the timer is
  // destroyed.
  QObject::connect(t, &QTimer::timeout, t, [t, name, act = std::move(act)] {
    QWidget* w = QApplication::activeModalWidget();
    // A tick is ignored while no window or another window is modal. This lets several timers wait
    // at once for windows that open nested inside one another, such as the password window, then
    // Change Code, then the chooser.
    if (!w || !w->isVisible() || w->objectName() != name)
      return;
    // The timer stops before `act` runs, because `act` may block in a nested modal loop (clicking
    // OK can open the chooser). A timer still running would act on the same window again, so each
    // timer answers one showing only.
    t->stop();
    act(w);
  });
  timer->start();
  return timer;
}

void typeInto(QWidget* window, const char* control, const QString& text) {
  auto* e = window->findChild<QLineEdit*>(control);
  // `ASSERT_NE` in a void helper ends only the helper; the calling test goes on with the failure
  // recorded under the control's name.
  ASSERT_NE(e, nullptr) << control;
  // The window is made active and the entry focused so the key events reach it as a user's would.
  // The entry is cleared first so the new text replaces an earlier step's, as when the change test
  // retypes the same fields.
  QApplication::setActiveWindow(window);
  e->setFocus();
  e->clear();
  QTest::keyClicks(e, text);
}

void click(QWidget* window, const char* control) {
  // Taking `QAbstractButton` lets one helper click both push buttons and radio buttons such as
  // ?OPTION1:RADIO2.
  auto* b = window->findChild<QAbstractButton*>(control);
  ASSERT_NE(b, nullptr) << control;
  QTest::mouseClick(b, Qt::LeftButton);
}

void screenshot(QWidget* w, const std::string& name) {
  // Pictures go to the folder named by PTL_ARTIFACT_DIR, or to ptl-artifacts under the system temp
  // folder when the variable is unset or empty.
  QByteArray where = qgetenv("PTL_ARTIFACT_DIR");
  std::filesystem::path dir = where.isEmpty()
                                  ? std::filesystem::temp_directory_path() / "ptl-artifacts"
                                  : std::filesystem::path(where.toStdString());
  std::filesystem::create_directories(dir);
  w->grab().save(QString::fromStdString((dir / (name + ".png")).string()));
}

std::string selectedLabel(QWidget* chooser) {
  // Column 1 of the current row holds the table label the tests compare, such as "FLA01". A
  // missing list or current row gives an empty string, so the comparison fails instead of
  // crashing.
  auto* list = chooser->findChild<QTreeWidget*>("?FILEQ");
  QTreeWidgetItem* item = list ? list->currentItem() : nullptr;
  return item ? item->text(1).toStdString() : std::string();
}

class BrowserGuardWindows : public ::testing::Test {
protected:
  void SetUp() override {
    // The window services are pointed at this test's ini, so window places and remembered tables
    // land in the temporary installation. TearDown resets every service so no later test sees this
    // fixture's objects.
    windowServices().iniManager = [this] { return &ini; };
    // The opener records each label it is asked to browse and the object name of the window it was
    // opened over. Tests check these instead of a real browse.
    services.set(TableOpener{[this](Session&, const std::string& label, QWidget* parent) {
      opened.push_back(label);
      openedOver = parent ? parent->objectName().toStdString() : std::string();
    }});
    tellUserLanguage(1);
    session.setUserPort(&port);
    // The data folder is where the chooser keeps its settings file; the chooser test later expects
    // setting_browse.xml there.
    std::filesystem::create_directories(dir / "data");
    // The installation's code, which its supervisor set on first use.
    test::setAccessCode(dir.str(), "471903");
  }
  void TearDown() override {
    windowServices() = {};
    tellUserLanguage(0);
  }

  // The sleeper records each wait instead of sleeping, so wrong codes cost no real time and their
  // delays can be read from `waits`. The throttle is the fixture's own, so failures counted here
  // never touch the program's shared one.
  CheckPasswordSetup setup(LONG handle) {
    CheckPasswordSetup s;
    s.access = &users.access;
    s.handle = handle;
    s.programDir = dir.str();
    s.throttle = &throttle;
    s.sleeper = [this](std::chrono::milliseconds d) { waits.push_back(d); };
    s.chooser = chooserSetup();
    return s;
  }
  TableChooserSetup chooserSetup() {
    TableChooserSetup s;
    s.ini = &ini;
    s.settingsFolder = (dir / "data").string();
    return s;
  }

  // Members are built in declaration order: the folder exists before `users` and `ini` use its
  // path, and `services` exists before `session` takes its address.
  test::TempDir dir{"ptl-browser-guard"};
  test::BrowserUsers users{dir.str()};
  IniManager ini{(dir / "PTLAPP.INI").string()};
  CodeAttemptThrottle throttle;
  std::vector<std::chrono::milliseconds> waits;
  ScriptedUserPort port;
  Services services;
  Session session{nullptr, &services};
  std::vector<std::string> opened;
  std::string openedOver;
};

} // namespace

TEST_F(BrowserGuardWindows, AUserWithoutTheRightIsRefusedBeforeAnyCodeIsAsked) {
  bool shown = false;
  auto never = whenModal("CheckPassword", [&](QWidget* w) {
    shown = true;
    w->close();
  });
  CheckPasswordWindow window(session, setup(users.clerk));
  EXPECT_EQ(window.run(), RequestCancelled);
  // Letting pending events run gives the timer a tick, so a password window shown late would still
  // set `shown`.
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  ASSERT_EQ(users.port.shown.size(), 1u) << "the access component's own refusal";
  EXPECT_TRUE(opened.empty());
}

TEST_F(BrowserGuardWindows, TheRightCodeAndOkOpenTheChooserWhereTypeAheadPicksATable) {
  std::string pickedByTyping, afterF3, afterBackspace;
  bool searchShown = false, searchClearedByCtrlHome = false;
  auto chooser = whenModal("BrowseAnyTable", [&](QWidget* w) {
    auto* list = w->findChild<QTreeWidget*>("?FILEQ");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(w->windowTitle(), "Browse Any Dictionary Table");
    // The setup passes no rows, so the list holds the chooser's full table list, and with nothing
    // remembered row 1 is selected.
    EXPECT_EQ(list->topLevelItemCount(), 37);
    EXPECT_EQ(selectedLabel(w), "FLA01") << "row 1 without a remembered table";
    QTest::keyClicks(list, "t1");
    pickedByTyping = selectedLabel(w);
    searchShown = w->findChild<QLabel*>("?SEARCHSTR")->text() == "t1" &&
                  w->findChild<QLabel*>("?PROMPT:SEARCH")->isEnabled();
    screenshot(w, "tablebrowser_chooser_type_ahead");
    QTest::keyClick(list, Qt::Key_F3);
    afterF3 = selectedLabel(w);
    QTest::keyClick(list, Qt::Key_Backspace);
    afterBackspace = selectedLabel(w);
    // Ctrl+Home is expected to empty the search string, disable its prompt and return to the first
    // row, all checked together in one flag.
    QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
    searchClearedByCtrlHome = w->findChild<QLabel*>("?SEARCHSTR")->text().isEmpty() &&
                              !w->findChild<QLabel*>("?PROMPT:SEARCH")->isEnabled() &&
                              selectedLabel(w) == "FLA01";
    // Typing the whole label and pressing Return browses it. The opener receives the label in
    // upper case, then ?CLOSE ends the chooser.
    QTest::keyClicks(list, "flt01");
    QTest::keyClick(list, Qt::Key_Return);
    click(w, "?CLOSE");
  });
  auto password = whenModal("CheckPassword", [&](QWidget* w) {
    auto* entry = w->findChild<QLineEdit*>("?LOC:DATEPASS");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->windowTitle(), "Password to protect Browse Any Table");
    // The leading blank and zero are typed on purpose: the code is read as a number, so " 0471903"
    // matches the stored 471903.
    typeInto(w, "?LOC:DATEPASS", " 0471903");
    screenshot(w, "tablebrowser_password_window");
    click(w, "?OK");
  });
  CheckPasswordWindow window(session, setup(users.helper));
  // `RequestCompleted` comes back only after the chooser opened from OK has been closed; the
  // password window has closed with it.
  EXPECT_EQ(window.run(), RequestCompleted);
  EXPECT_TRUE(window.codeMatched());
  EXPECT_FALSE(window.isVisible()) << "the password window closes with the chooser";

  // "t" stops at FLHT01, which holds no "t1": on to FLHT10; F3 steps to the next, FLT10.
  EXPECT_EQ(pickedByTyping, "FLHT10");
  EXPECT_TRUE(searchShown);
  EXPECT_EQ(afterF3, "FLT10");
  EXPECT_EQ(afterBackspace, "FLT10") << "\"t\" still matches where the selection stands";
  EXPECT_TRUE(searchClearedByCtrlHome);
  EXPECT_EQ(opened, (std::vector<std::string>{"FLT01"}));
  EXPECT_EQ(openedOver, "BrowseAnyTable");
  // A right code at the first try costs no wait and shows no message on the session's port.
  EXPECT_TRUE(waits.empty());
  EXPECT_TRUE(port.shown.empty());
  // Browsing FLT01 leaves its label in the ini, so the next chooser can offer it.
  EXPECT_EQ(ini.fetch("PreviousBrowseTable", "PTL01_BrowseAnyTable"), "FLT01");
  // The window's place is kept under its procedure name.
  WindowPlace place;
  EXPECT_TRUE(ini.fetchWindow("CheckPassword", place));
  EXPECT_GT(place.width, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "setting_browse.xml"));
}

TEST_F(BrowserGuardWindows, AWrongCodeIsWarnedAfterAWaitAndClosesTheWindow) {
  struct Case {
    SHORT language;
    const char* typed;
    const char* text;
    const char* caption;
  };
  const Case cases[] = {
      {1, "528164", "The password is incorrect ...", "Warning!"},
      {2, "abc", "Die wagwoord is nie reg nie ...", "Waarskuwing!"},
  };
  // The count runs across both cases because the fixture's throttle keeps its failures between
  // windows, so the second case expects `delayAfter(2)`.
  int failures = 0;
  for (const Case& c : cases) {
    // Switching the language per case changes both the warning's text and its caption.
    tellUserLanguage(c.language);
    port.shown.clear();
    waits.clear();
    auto password = whenModal("CheckPassword", [&](QWidget* w) {
      typeInto(w, "?LOC:DATEPASS", c.typed);
      // Return in the entry acts as OK. "abc" is no number, and counts as one more wrong code.
      QTest::keyClick(w->findChild<QLineEdit*>("?LOC:DATEPASS"), Qt::Key_Return);
    });
    CheckPasswordWindow window(session, setup(users.boss));
    window.run();
    EXPECT_FALSE(window.codeMatched());
    ASSERT_EQ(port.shown.size(), 1u) << c.typed;
    EXPECT_EQ(port.shown[0].text, c.text);
    EXPECT_EQ(port.shown[0].caption, c.caption);
    // The answer comes after a wait that grows with each wrong code (a check also waits out
    // what is left of the previous one's).
    ASSERT_FALSE(waits.empty());
    // The last recorded wait is the wrong code's own delay. An earlier entry may be what was left
    // of the previous failure's wait.
    EXPECT_EQ(waits.back(), CodeAttemptThrottle::delayAfter(++failures)) << c.typed;
    EXPECT_TRUE(opened.empty());
  }
  EXPECT_EQ(throttle.failures(), 2);
}

TEST_F(BrowserGuardWindows, OkWithoutACodeAndCancelAfterARightCodeOpenNothing) {
  // OK on an empty entry leaves nothing shown and no wait recorded, as the checks at the end show.
  auto empty = whenModal("CheckPassword", [&](QWidget* w) { click(w, "?OK"); });
  CheckPasswordWindow first(session, setup(users.boss));
  first.run();
  auto cancel = whenModal("CheckPassword", [&](QWidget* w) {
    typeInto(w, "?LOC:DATEPASS", "471903");
    // Tab is pressed to leave the entry; afterwards `codeMatched` is expected true, yet Cancel
    // still opens nothing.
    QTest::keyClick(w->findChild<QLineEdit*>("?LOC:DATEPASS"), Qt::Key_Tab); // leaves the entry
    click(w, "?CANCEL");
  });
  CheckPasswordWindow second(session, setup(users.boss));
  EXPECT_EQ(second.run(), RequestCancelled);
  EXPECT_TRUE(second.codeMatched());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(waits.empty());
}

// Change Code checks the typed code as OK does; the new code, typed twice alike, is stored as a
// hash only and replaces the old one. The password window then stays, and OK opens the chooser
// with the password window out of its way.
TEST_F(BrowserGuardWindows, ChangeCodeAfterTheRightCodeStoresTheNewCodeTypedTwiceAsAHash) {
  bool offered = false, masked = false, stayedAfterChange = false, hiddenUnderChooser = false;
  std::vector<std::string> changeMessages;
  std::set<std::string> captions;
  // The messages' caption is a text of the window, in the user's language.
  const auto translateText = windowServices().translateText;
  windowServices().translateText = [](const std::string& text, const std::string& name,
                                      const std::string& procedure, const std::string&) {
    return procedure == "ChangeAccessCode" && name == "Caption" ? "Verander toegangskode" : text;
  };
  auto change = whenModal("ChangeAccessCode", [&](QWidget* w) {
    masked = w->findChild<QLineEdit*>("?NEWCODE")->echoMode() == QLineEdit::Password &&
             w->findChild<QLineEdit*>("?REPEATCODE")->echoMode() == QLineEdit::Password;
    EXPECT_FALSE(w->findChild<QLabel*>("?FIRSTUSE")->isVisible()) << "not a first code";
    typeInto(w, "?NEWCODE", "90817263");
    // A repeat that differs by one digit must keep the window open and only warn.
    typeInto(w, "?REPEATCODE", "90817264");
    screenshot(w, "tablebrowser_change_code");
    click(w, "?OK");
    EXPECT_TRUE(w->isVisible()) << "two different codes change nothing";
    // Four digits are too short for the 6-to-20 rule, so this pair is refused although both
    // entries agree.
    typeInto(w, "?NEWCODE", "1234");
    typeInto(w, "?REPEATCODE", "1234");
    click(w, "?OK");
    typeInto(w, "?NEWCODE", "90817263");
    typeInto(w, "?REPEATCODE", "90817263");
    click(w, "?OK");
    // The messages are read inside the handler, while the window is still up. By then `port.shown`
    // holds all three: mismatch, bad length, and changed.
    for (const auto& m : port.shown) {
      changeMessages.push_back(m.text);
      captions.insert(m.caption);
    }
  });
  QWidget* passwordWindow = nullptr;
  auto chooser = whenModal("BrowseAnyTable", [&](QWidget* w) {
    // `passwordWindow` is set by the password handler before it opens the chooser, so this checks
    // that the password window is hidden while the chooser shows.
    hiddenUnderChooser = passwordWindow && !passwordWindow->isVisible();
    click(w, "?CLOSE");
  });
  auto password = whenModal("CheckPassword", [&](QWidget* w) {
    passwordWindow = w;
    auto* changeButton = w->findChild<QPushButton*>("?CHANGECODE");
    offered = changeButton && changeButton->isVisible() && changeButton->isEnabled() &&
              changeButton->text() == "&Change Code";
    typeInto(w, "?LOC:DATEPASS", "471903");
    screenshot(w, "tablebrowser_password_change_code");
    // Change Code first checks the old code typed above, then opens ChangeAccessCode nested in
    // this click. The password window is still shown when it returns.
    click(w, "?CHANGECODE");
    stayedAfterChange = w->isVisible();
    typeInto(w, "?LOC:DATEPASS", "90817263");
    click(w, "?OK");
  });
  CheckPasswordWindow window(session, setup(users.boss));
  EXPECT_EQ(window.run(), RequestCompleted);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(masked);
  EXPECT_EQ(changeMessages,
            (std::vector<std::string>{"The two new codes differ.|Type the new code again.",
                                      "The new code must be a number of 6 to 20 digits.",
                                      "The access code has been changed."}));
  EXPECT_EQ(captions, std::set<std::string>{"Verander toegangskode"});
  windowServices().translateText = translateText;
  EXPECT_TRUE(stayedAfterChange) << "the password window waits for OK after a change";
  EXPECT_TRUE(hiddenUnderChooser) << "the chooser is the only window while it is open";
  EXPECT_FALSE(window.isVisible()) << "closing the chooser closes the password window";

  // A separate checker with its own throttle and a no-op sleeper reads what was stored. The wrong
  // old code then costs no real wait and adds no failures to the fixture's throttle.
  CodeAttemptThrottle quick;
  AccessCodeCheck check(dir.str(), quick);
  check.setSleeper([](std::chrono::milliseconds) {});
  EXPECT_TRUE(check.check("90817263"));
  EXPECT_FALSE(check.check("471903"));
  const std::string stored = test::readAll(check.settingsPath());
  // The settings file holds an argon2id hash and never the new code in clear text.
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("90817263"), std::string::npos) << "never in clear";
}

TEST_F(BrowserGuardWindows, ChangeCodeWithAWrongCodeIsWarnedAndOpensNothing) {
  bool changeShown = false;
  auto change = whenModal("ChangeAccessCode", [&](QWidget* w) {
    changeShown = true;
    w->close();
  });
  auto password = whenModal("CheckPassword", [&](QWidget* w) {
    typeInto(w, "?LOC:DATEPASS", "111111");
    click(w, "?CHANGECODE");
  });
  CheckPasswordWindow window(session, setup(users.boss));
  window.run();
  QApplication::processEvents();
  EXPECT_FALSE(changeShown);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The password is incorrect ...");
  EXPECT_TRUE(opened.empty());
}

// A new installation has no code: its supervisor sets the first one, typed twice, before the
// password window asks for it; anyone else is told the supervisor must set it, and nothing opens.
TEST_F(BrowserGuardWindows, OnANewInstallationTheSupervisorSetsTheFirstCode) {
  test::TempDir fresh("ptl-browser-new");
  auto freshSetup = [&](LONG handle) {
    CheckPasswordSetup s = setup(handle);
    // The fresh folder has no code yet, while the users still come from the fixture's access
    // tables.
    s.programDir = fresh.str();
    return s;
  };
  struct Case {
    SHORT language;
    const char* text;
    const char* caption;
  };
  const Case refusals[] = {
      {1,
       "The access code of the table browser has not been set yet.|The supervisor must set it "
       "first.",
       "Browse Any Table"},
      {2,
       "Die toegangskode van die tabelblaaier is nog nie gestel nie.|Die toesighouer moet dit "
       "eers stel.",
       "Blaai deur enige tabel"},
  };
  // Anyone but the supervisor is refused before the password window, in each language, with one
  // message.
  for (const Case& c : refusals) {
    tellUserLanguage(c.language);
    port.shown.clear();
    bool shown = false;
    auto never = whenModal("CheckPassword", [&](QWidget* w) {
      shown = true;
      w->close();
    });
    CheckPasswordWindow window(session, freshSetup(users.helper));
    EXPECT_EQ(window.run(), RequestCancelled);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.text);
    EXPECT_EQ(port.shown[0].caption, c.caption);
  }
  tellUserLanguage(1);
  port.shown.clear();

  // The supervisor who cancels sets nothing, and the password window does not open.
  {
    bool passwordShown = false;
    // Cancelling the first-code window must store nothing. `codeSet` below confirms it and no
    // password window follows.
    auto cancel = whenModal("ChangeAccessCode", [&](QWidget* w) { click(w, "?CANCEL"); });
    auto never = whenModal("CheckPassword", [&](QWidget* w) {
      passwordShown = true;
      w->close();
    });
    CheckPasswordWindow window(session, freshSetup(users.boss));
    EXPECT_EQ(window.run(), RequestCancelled);
    QApplication::processEvents();
    EXPECT_FALSE(passwordShown);
  }
  CodeAttemptThrottle quick;
  AccessCodeCheck check(fresh.str(), quick);
  check.setSleeper([](std::chrono::milliseconds) {});
  EXPECT_FALSE(check.codeSet());

  bool noteShown = false;
  std::string note, title;
  // On first use the code window shows the ?FIRSTUSE note and its own title before asking for the
  // code twice.
  auto first = whenModal("ChangeAccessCode", [&](QWidget* w) {
    noteShown = w->findChild<QLabel*>("?FIRSTUSE")->isVisible();
    note = w->findChild<QLabel*>("?FIRSTUSE")->text().toStdString();
    title = w->windowTitle().toStdString();
    typeInto(w, "?NEWCODE", "55443322");
    typeInto(w, "?REPEATCODE", "55443322");
    screenshot(w, "tablebrowser_password_first_use");
    click(w, "?OK");
  });
  auto password = whenModal("CheckPassword", [&](QWidget* w) {
    typeInto(w, "?LOC:DATEPASS", "55443322");
    click(w, "?OK");
  });
  auto chooser = whenModal("BrowseAnyTable", [&](QWidget* w) { click(w, "?CLOSE"); });
  CheckPasswordWindow window(session, freshSetup(users.boss));
  EXPECT_EQ(window.run(), RequestCompleted);
  EXPECT_TRUE(noteShown);
  // The first code is set, and the window says why before it asks for one.
  EXPECT_EQ(title, "Set Access Code");
  EXPECT_EQ(note, "The table browser opens only with its access code, and none has been set yet. "
                  "Set it now, once: choose a code of 6 to 20 digits and type it twice. The "
                  "browser asks for it each time it opens.");
  EXPECT_TRUE(window.codeMatched());
  // The only message is the confirmation. The password window then asks for the new code and OK
  // opens the chooser.
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "The access code has been set.");
  EXPECT_TRUE(check.check("55443322"));
  EXPECT_EQ(test::readAll(check.settingsPath()).find("55443322"), std::string::npos);
}

TEST_F(BrowserGuardWindows, TheChooserOffersTheRememberedTableOrBrowsesANamedOneHidden) {
  // The remembered label is stored in lower case. The chooser still selects FLA10, and closing
  // without browsing writes the same lower-case text back.
  ini.update("PreviousBrowseTable", "PTL01_BrowseAnyTable", "fla10");
  std::string selected;
  auto remembered = whenModal("BrowseAnyTable", [&](QWidget* w) {
    selected = selectedLabel(w);
    click(w, "?CLOSE");
  });
  // "XYZ" names no table in the list, so the chooser is shown with the remembered table selected.
  BrowseAnyTable(session, "XYZ", nullptr, chooserSetup());
  EXPECT_EQ(selected, "FLA10");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ini.fetch("PreviousBrowseTable", "PTL01_BrowseAnyTable"), "fla10")
      << "closing without browsing writes back the label read";

  bool shown = false;
  auto hidden = whenModal("BrowseAnyTable", [&](QWidget* w) {
    shown = true;
    w->close();
  });
  // A name that matches a table, trailing blank and case aside, is browsed at once without showing
  // the chooser. The stored label becomes the upper-case one.
  BrowseAnyTable(session, "fla01 ", nullptr, chooserSetup());
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_EQ(opened, (std::vector<std::string>{"FLA01"}));
  EXPECT_EQ(ini.fetch("PreviousBrowseTable", "PTL01_BrowseAnyTable"), "FLA01");

  TableChooserSetup none = chooserSetup();
  // An empty row list shows the "No files to Browse" message instead of a chooser.
  none.rows = std::vector<FILEQROW>{};
  BrowseAnyTable(session, "", nullptr, none);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No files to Browse");
  EXPECT_EQ(port.shown[0].caption, "Browse Any Table");
}

TEST_F(BrowserGuardWindows, TheOneTimeLockTakesOnlyTheReplyComputedByTheGivingWindow) {
  PROONETIMEPASSWORDCLASS lock;
  lock.RANDOMMIN = 10000;
  lock.RANDOMMAX = 99999;
  // The clipboard is preset so the end of the test can show that neither window put the reply
  // there.
  QApplication::clipboard()->setText("untouched");

  // Support staff compute the reply for the challenge the user reads to them.
  PROONETIMEPASSWORDCLASS support;
  std::string reply;
  // `give` opens the giving window nested inside the ask window's handler. Its timer is local to
  // `give` and lives until `giveOneTimePassword` returns.
  auto give = [&](LONG challenge, int minutes) {
    auto answer = whenModal("P4$ONETIMEWINDOW", [&](QWidget* w) {
      typeInto(w, "?ONETIMEVALUE", QString::number(challenge));
      if (minutes > 0) {
        click(w, "?OPTION1:RADIO2");
        typeInto(w, "?NOOFMINUTES", QString::number(minutes));
      }
      reply = w->findChild<QLineEdit*>("?ONETIMECODE")->text().toStdString();
      screenshot(w, "tablebrowser_onetime_give");
      click(w, "?CLOSEBUTTON");
    });
    giveOneTimePassword(support, &port, nullptr, dir.str());
  };

  LONG challenge = 0;
  bool minutesNeeded = false;
  auto ask = whenModal("P3$ONETIMEWINDOW", [&](QWidget* w) {
    challenge = w->findChild<QLineEdit*>("?ONETIMEVALUE")->text().toInt();
    EXPECT_NE(w->findChild<QLabel*>("?WARNINGPROMPT")->text().indexOf("Browse Any Table"), -1);
    // 12345 lies in the challenge range but is not the computed reply. The window must stay open
    // and keep its challenge.
    typeInto(w, "?ONETIMECODE", "12345");
    click(w, "?CHECKBUTTON");
    // A wrong reply keeps the window and its challenge.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChild<QLineEdit*>("?ONETIMEVALUE")->text().toInt(), challenge);
    // Minutes chosen but none given: the focus goes to the minutes, nothing else.
    click(w, "?OPTION1:RADIO2");
    click(w, "?CHECKBUTTON");
    // A size of 1 means the only message is still the earlier "Password incorrect". Missing
    // minutes add no message.
    minutesNeeded = w->isVisible() && port.shown.size() == 1;
    // The reply is computed for 20 minutes, so the ask side must also choose timed use with 20
    // minutes for it to match.
    give(challenge, 20);
    typeInto(w, "?NOOFMINUTES", "20");
    typeInto(w, "?ONETIMECODE", QString::fromStdString(reply));
    screenshot(w, "tablebrowser_onetime_ask");
    click(w, "?CHECKBUTTON");
  });
  EXPECT_EQ(askOneTimePassword(lock, "Browse Any Table", &port, nullptr, dir.str()), 1);
  EXPECT_TRUE(minutesNeeded);
  ASSERT_GE(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Password incorrect");
  EXPECT_EQ(port.shown[0].caption, "Try again");
  EXPECT_EQ(lock.NOOFMINUTES, 20);
  EXPECT_EQ(QApplication::clipboard()->text(), "untouched");

  // While the grant holds, asking passes without a window.
  EXPECT_EQ(askOneTimePassword(lock, "Browse Any Table", &port, nullptr, dir.str()), 1);

  // After it ran out the window asks again, with the minutes preset; Cancel refuses.
  lock.EXPIRETIME = PROONETIMEPASSWORDCLASS::Clock::now() - std::chrono::seconds(1);
  bool preset = false;
  auto again = whenModal("P3$ONETIMEWINDOW", [&](QWidget* w) {
    preset = w->findChild<QRadioButton*>("?OPTION1:RADIO2")->isChecked() &&
             w->findChild<QLineEdit*>("?NOOFMINUTES")->text() == "20";
    click(w, "?CANCELBUTTON");
  });
  EXPECT_EQ(askOneTimePassword(lock, "Browse Any Table", &port, nullptr, dir.str()), 0);
  EXPECT_TRUE(preset);
}

TEST_F(BrowserGuardWindows, KeysThatCannotBeHadAreToldOnceAndOpenNoWindow) {
  // Nine bytes cannot be a key file, so both windows must report it as damaged.
  std::ofstream((std::filesystem::path(dir.str()) / kOneTimeKeyFile).string(), std::ios::binary)
      << "too short";
  bool opened = false;
  auto watch = whenModal("P3$ONETIMEWINDOW", [&](QWidget* w) {
    opened = true;
    click(w, "?CANCELBUTTON");
  });
  auto watchGive = whenModal("P4$ONETIMEWINDOW", [&](QWidget* w) {
    opened = true;
    click(w, "?CLOSEBUTTON");
  });
  struct Case {
    const char* window;
    std::function<void(PROONETIMEPASSWORDCLASS&)> open;
  } cases[] = {
      {"ask",
       [&](PROONETIMEPASSWORDCLASS& lock) {
         EXPECT_EQ(askOneTimePassword(lock, "Browse Any Table", &port, nullptr, dir.str()), 0);
       }},
      {"give",
       [&](PROONETIMEPASSWORDCLASS& lock) {
         giveOneTimePassword(lock, &port, nullptr, dir.str());
       }},
  };
  // Each case uses a fresh lock and clears the port, so each reports the damage exactly once.
  for (const Case& c : cases) {
    PROONETIMEPASSWORDCLASS lock;
    port.shown.clear();
    c.open(lock);
    ASSERT_EQ(port.shown.size(), 1u) << c.window;
    EXPECT_EQ(port.shown[0].caption, "Onetime Password") << c.window;
    EXPECT_NE(port.shown[0].text.find("is damaged"), std::string::npos) << port.shown[0].text;
  }
  EXPECT_FALSE(opened);
}
