// The keys of a form shared by every window: the list of a code entry that opens as the user moves
// into it or leaves it with Tab.
#include "platform/windows/lookup_entry.h"
#include "platform/windows/testing/event_waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ptl;

namespace {

template <class W> W* named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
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
