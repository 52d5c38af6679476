// The keys of a form shared by every window: the order Tab goes through its controls, and the list
// of a code entry that opens as the user moves into it or leaves it with Tab.
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/tab_order.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/testing/tab_chain_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ptl;

namespace {

std::vector<std::string> names(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> out;
  for (QWidget* w : widgets)
    out.push_back(w->objectName().toStdString());
  return out;
}

template <class W> W* named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}

// A form made the way windows make theirs: its buttons before its rows, a row's value before the
// boxes to its left, a row put in above the others last, and a list beside the fields with pages
// of a tab widget below them.
class ShuffledForm : public ProcedureWindow {
public:
  explicit ShuffledForm(Session& s)
      : ProcedureWindow(s, {"Shuffled", "Shuffled", "QuickWindow", "PTLTEST", ""}) {}

protected:
  bool init() override {
    // The buttons first, as a form's base class makes them before the form's own rows.
    auto* ok = named<QPushButton>(this, "ok");
    auto* cancel = named<QPushButton>(this, "cancel");
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* grid = new QGridLayout;
    auto* date = named<QLineEdit>(this, "date");
    grid->addWidget(date, 1, 1);
    auto* mass = named<QLineEdit>(this, "mass");
    grid->addWidget(mass, 2, 2);
    grid->addWidget(named<QCheckBox>(this, "massPerAnimal"), 2, 0);
    grid->addWidget(named<QCheckBox>(this, "massPerGroup"), 2, 1);
    auto* camp = named<QLineEdit>(this, "camp");
    grid->addWidget(camp, 3, 2);
    grid->addWidget(named<QCheckBox>(this, "campPerAnimal"), 3, 0);
    grid->addWidget(named<QCheckBox>(this, "campPerGroup"), 3, 1);
    grid->addWidget(named<QLineEdit>(this, "group"), 0, 1);
    left->addLayout(grid);
    auto* pages = named<QTabWidget>(this, "pages");
    auto* page = new QWidget;
    auto* pageRows = new QVBoxLayout(page);
    pageRows->addWidget(named<QLineEdit>(page, "client"));
    pageRows->addWidget(named<QLineEdit>(page, "account"));
    pages->addTab(page, "Sold");
    left->addWidget(pages);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    left->addLayout(buttons);
    outer->addLayout(left, 1);
    outer->addWidget(named<QLineEdit>(this, "list"));
    // A label takes no focus; a hidden control made outside the layout is no stop.
    grid->addWidget(new QLabel("Date :", this), 1, 0);
    named<QPushButton>(this, "outside")->hide();
    return true;
  }
};

TEST(TabOrder, FollowsTheFormsRowsAndColumnsNotTheOrderItsControlsWereMade) {
  ScriptedUserPort port;
  Session session(&port);
  ShuffledForm form(session);
  QTimer::singleShot(0, &form, [&] {
    EXPECT_EQ(names(layoutTabOrder(&form)),
              (std::vector<std::string>{"group", "date", "massPerAnimal", "massPerGroup", "mass",
                                        "campPerAnimal", "campPerGroup", "camp", "pages", "client",
                                        "account", "ok", "cancel", "list"}));
    // The tab widget is met at its tab bar.
    std::vector<QWidget*> stops = test::tabStops(&form);
    EXPECT_EQ(names(stops), (std::vector<std::string>{
                                "group", "date", "massPerAnimal", "massPerGroup", "mass",
                                "campPerAnimal", "campPerGroup", "camp", "qt_tabwidget_tabbar",
                                "client", "account", "ok", "cancel", "list"}));
    EXPECT_TRUE(test::backwardTabSteps(&form).empty());
    form.finish(RequestCancelled);
  });
  form.run();
}

TEST(TabOrder, TheCheckFindsAStepBackAgainstTheReadingOrder) {
  QWidget w;
  auto* grid = new QGridLayout(&w);
  auto* value = named<QLineEdit>(&w, "value");
  auto* box = named<QCheckBox>(&w, "box");
  auto* below = named<QLineEdit>(&w, "below");
  grid->addWidget(box, 0, 0);
  grid->addWidget(value, 0, 1);
  grid->addWidget(below, 1, 1);
  w.show();
  QWidget::setTabOrder(value, box);
  QWidget::setTabOrder(box, below);
  QWidget::setTabOrder(below, value);
  std::vector<std::string> steps = test::backwardTabSteps(&w);
  ASSERT_FALSE(steps.empty());
  EXPECT_NE(steps.front().find("value -> box goes left"), std::string::npos) << steps.front();
  setTabOrderFromLayout(&w);
  EXPECT_TRUE(test::backwardTabSteps(&w).empty());
}

// A form with two code entries, each with its list, between two plain ones.
class LookupForm : public QWidget {
public:
  LookupForm() {
    auto* rows = new QVBoxLayout(this);
    for (const char* name : {"first", "client", "account", "remark"}) {
      entries[name] = named<QLineEdit>(this, name);
      rows->addWidget(entries[name]);
    }
    for (const char* name : {"client", "account"}) {
      QLineEdit* e = entries[name];
      attachLookup(e, {[e] { return e->text() != "OK"; },
                       [this, e, name] {
                         opened.push_back(name);
                         e->setText(QString::fromStdString(choice));
                         return choice == "OK";
                       }});
    }
    show();
    QApplication::setActiveWindow(this);
  }
  std::map<std::string, QLineEdit*> entries;
  std::vector<std::string> opened;
  std::string choice = "OK";
};

TEST(LookupEntry, TabFromAnEmptyCodeOpensItsOwnListAndGoesOnOnlyWithACode) {
  LookupForm form;
  // The window's own focus opens nothing.
  form.entries["client"]->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(form.opened.empty());

  // Tab from the empty client: the clients, then on to the account, whose own code is missing.
  QTest::keyClick(form.entries["client"], Qt::Key_Tab);
  ASSERT_FALSE(form.opened.empty());
  EXPECT_EQ(form.opened.front(), "client");
  EXPECT_EQ(form.entries["client"]->text(), "OK");
  ASSERT_TRUE(test::waitUntil([&] { return form.opened.size() == 2; }));
  EXPECT_EQ(form.opened, (std::vector<std::string>{"client", "account"}))
      << "moving into an account not on file opens the accounts";
  EXPECT_EQ(QApplication::focusWidget(), form.entries["account"]);

  // A list closed without a choice keeps the focus where it was.
  form.opened.clear();
  form.choice = "";
  form.entries["account"]->clear();
  QTest::keyClick(form.entries["account"], Qt::Key_Tab);
  EXPECT_EQ(form.opened, (std::vector<std::string>{"account"}));
  EXPECT_EQ(QApplication::focusWidget(), form.entries["account"]);

  // A code on file lets Tab pass; so does Shift+Tab; a read-only entry opens nothing.
  form.opened.clear();
  form.entries["account"]->setText("OK");
  QTest::keyClick(form.entries["account"], Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.entries["remark"]);
  form.entries["client"]->clear();
  form.entries["client"]->setReadOnly(true);
  form.entries["account"]->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(form.entries["account"], Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form.entries["client"]);
  QTest::keyClick(form.entries["client"], Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_TRUE(form.opened.empty());
}

} // namespace

#include "platform/windows/tests/codes_window_test.h"

#include <QTimer>

namespace {

// A form whose client code opens the list of codes as the user moves into it while it is blank.
class PickerKeysTest : public test::CodesWindowTest {
protected:
  PickerKeysTest() : CodesWindowTest("ptl-picker-keys") {}

  void SetUp() override {
    std::vector<std::pair<std::string, std::string>> codes;
    for (int i = 0; i < 40; ++i)
      codes.emplace_back("C" + std::to_string(100 + i), "Code number " + std::to_string(i));
    ASSERT_NO_FATAL_FAILURE(addCodes(codes));
    attach(session);
    auto* rows = new QVBoxLayout(&form);
    for (const char* name : {"first", "client"}) {
      entries[name] = named<QLineEdit>(&form, name);
      rows->addWidget(entries[name]);
    }
    QLineEdit* client = entries["client"];
    attachLookup(client, {[client] { return client->text().isEmpty(); },
                          [this, client] {
                            ++opened;
                            // What the clerk types while the list is read and shown: queued
                            // for the field the keyboard is still in.
                            for (QChar c : QString("c12"))
                              QCoreApplication::postEvent(
                                  client, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
                            QCoreApplication::postEvent(
                                client, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                            Session ps(&port);
                            attach(ps);
                            auto list = codesList(ps, "PkPick", {{"Code", "@s6", 0, 30, Qt::AlignLeft, {}}});
                            ps.GLOBALREQUEST = SelectRecord;
                            if (list->run() != RequestCompleted)
                              return false;
                            client->setText(QString::fromStdString(ps.access<test::TCODE>().record.Code.str()));
                            return true;
                          }});
    form.show();
    QApplication::setActiveWindow(&form);
    entries["first"]->setFocus(Qt::OtherFocusReason);
  }
  void TearDown() override {
    // A list left open (the keys lost on the way) is closed, for the next test.
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  }

  Session session{&port};
  QWidget form;
  std::map<std::string, QLineEdit*> entries;
  int opened = 0;
};

// The clerk tabs into the blank client and types the code and Enter at once, while its list is
// read and shown: the keys go to the list's locator in order, the code is found and chosen, and
// the list opened once.
TEST_F(PickerKeysTest, KeysTypedWhileAFieldsListOpensFindTheCodeInIt) {
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  });
  stuck.start(5000);
  QLineEdit* client = entries["client"];
  QTest::keyClick(entries["first"], Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), client);
  ASSERT_TRUE(test::waitUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(client->text().toStdString(), "C120");
  EXPECT_EQ(opened, 1);
  // Once the list has closed, the keys are the form's again.
  client->clear();
  entries["first"]->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(entries["first"], "ab");
  EXPECT_EQ(entries["first"]->text().toStdString(), "ab");
}

} // namespace

namespace {

// A form whose code opens a list located by the last key typed (the camps' way), as the user
// moves into it with a code not on file; what is typed ahead comes with the test's case.
class TypedAheadCodeTest : public test::CodesWindowTest {
protected:
  TypedAheadCodeTest() : CodesWindowTest("ptl-typed-ahead") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(addCodes(
        {{"ABC", "A"}, {"C1", "C one"}, {"C2", "C two"}, {"C4", "C four"}, {"K1", "K one"},
         {"K2", "K two"}}));
    auto* rows = new QVBoxLayout(&form);
    first = named<QLineEdit>(&form, "first");
    camp = named<QLineEdit>(&form, "camp");
    rows->addWidget(first);
    rows->addWidget(camp);
    attachLookup(camp, {[this] { return !onFile.contains(camp->text().toUpper().toStdString()); },
                        [this] {
                          ++opened;
                          for (QChar c : typed)
                            QCoreApplication::postEvent(
                                camp, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, c));
                          QCoreApplication::postEvent(
                              camp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
                          Session ps(&port);
                          attach(ps);
                          BrowseWindow list(
                              ps, WindowIdentity{"TaPick", "Camps", "QuickWindow", "PTLTEST", "TaPick"},
                              ps.access<test::TCODE>(), {{"Code", "@s6", 0, 30, Qt::AlignLeft, {}}},
                              {tabOrder("", test::TCODE::CodeKey, LocatorKind::Step, 0)});
                          // An Enter the list did not take leaves it open: what it shows then.
                          QTimer::singleShot(500, &list, [&list, this] {
                            if (const auto* r = list.highlighted<test::TCODE>())
                              leftOn = r->Code.str();
                            list.close();
                          });
                          ps.GLOBALREQUEST = SelectRecord;
                          if (list.run() != RequestCompleted)
                            return false;
                          camp->setText(QString::fromStdString(ps.access<test::TCODE>().record.Code.str()));
                          return true;
                        }});
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus(Qt::OtherFocusReason);
  }

  Session session{&port};
  QWidget form;
  QLineEdit* first = nullptr;
  QLineEdit* camp = nullptr;
  std::set<std::string> onFile{"ABC", "C1", "C2", "C4", "K1", "K2"};
  QString typed;
  int opened = 0;
  std::string leftOn;
};

// The code typed ahead (into the field, then while its list opens) is located as a whole and
// chosen with the Enter typed after it; a code not on file leaves the list open on the nearest
// record rather than choose another record's code.
TEST_F(TypedAheadCodeTest, ACodeTypedAheadIsLocatedWholeNeverAnotherRecords) {
  struct Case {
    const char* inField;
    const char* whileOpening;
    const char* chosen; // "" when the list stays open
    const char* leftOn; // the record it stays open on
  };
  const Case cases[] = {
      {"", "K2", "K2", ""}, {"", "C1", "C1", ""}, {"", "c2", "C2", ""},
      {"C", "4", "C4", ""},   // the field's first character, then the rest
      {"K2X", "", "", ""},    // beyond every code: the list opens on its last row, left unchosen
      {"", "C3", "", "C4"},   // not on file: the nearest shows, unchosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inField) + "|" + c.whileOpening);
    opened = 0;
    leftOn.clear();
    typed = c.whileOpening;
    camp->setText(c.inField);
    QApplication::setActiveWindow(&form);
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return opened == 1 && !QApplication::activeModalWidget(); }));
    if (*c.chosen) {
      EXPECT_EQ(camp->text().toStdString(), c.chosen);
    } else {
      EXPECT_EQ(camp->text().toStdString(), c.inField);
      if (*c.leftOn) {
        EXPECT_EQ(leftOn, c.leftOn);
      }
    }
  }
}

} // namespace
