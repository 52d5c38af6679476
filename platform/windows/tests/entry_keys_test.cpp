// What the keys do in a form's entries: Enter in a code entry is the code's, never the form's OK
// (not even when the code's list could not open), and typing into an entry the user comes to
// replaces what it holds where a spreadsheet's cell would.
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/testing/event_waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>

using namespace ptl;

namespace {

// A form with a code entry (its list opens, or fails to, as the test says), a number entry and a
// remark, and an OK button that takes Enter by default.
class EntryForm : public ProcedureWindow {
public:
  explicit EntryForm(Session& s) : ProcedureWindow(s, {"EntryForm", "Form", "Window", "PTLTEST", ""}) {
    auto* rows = new QVBoxLayout(this);
    for (QLineEdit** e : {&remark, &code, &number}) {
      *e = new QLineEdit(this);
      rows->addWidget(*e);
    }
    remark->setObjectName("remark");
    code->setObjectName("code");
    number->setObjectName("number");
    number->setAlignment(Qt::AlignRight);
    attachLookup(code, {[this] { return code->text() != "C1"; },
                        [this] {
                          ++opened;
                          return false; // the list could not open
                        },
                        false});
    ok = new QPushButton("OK", this);
    ok->setDefault(true);
    rows->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { ++posted; });
  }
  QLineEdit *remark = nullptr, *code = nullptr, *number = nullptr;
  QPushButton* ok = nullptr;
  int opened = 0;
  int posted = 0;
};

class EntryKeysTest : public ::testing::Test {
protected:
  ScriptedUserPort port;
  Session session{&port};
};

TEST_F(EntryKeysTest, EnterInACodeEntryIsTheCodesNeverTheFormsOk) {
  EntryForm form(session);
  form.show();
  QApplication::setActiveWindow(&form);
  struct Case {
    const char* code;
    int opened; // the list asked for
  };
  for (const Case& c : {Case{"X9", 1}, Case{"C1", 0}, Case{"", 1}}) {
    SCOPED_TRACE(c.code);
    form.opened = form.posted = 0;
    form.code->setText(c.code);
    form.code->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.code, Qt::Key_Return);
    QTest::keyClick(form.code, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.opened, 2 * c.opened);
    EXPECT_EQ(form.posted, 0) << "Enter in the code pressed OK";
  }
  // Elsewhere Enter is the form's.
  form.remark->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(form.remark, Qt::Key_Return);
  EXPECT_EQ(form.posted, 1);
}

// The entry a form gives the focus as it opens, filled from the form before, takes what is typed in
// its place; so does a number entry clicked into. A text entry clicked into takes the cursor where
// it was clicked, and what comes back to an entry later (from a list or a message) is no opening.
TEST_F(EntryKeysTest, TypingIntoAFilledEntryTheUserComesToReplacesIt) {
  EntryForm form(session);
  form.remark->setText("R1");
  form.number->setText("0.00");
  form.code->setText("C1");
  form.show();
  QApplication::setActiveWindow(&form);
  form.remark->setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(test::waitUntil([&] { return form.remark->hasSelectedText(); }));
  QTest::keyClicks(form.remark, "R2");
  EXPECT_EQ(form.remark->text().toStdString(), "R2");

  QTest::mouseClick(form.number, Qt::LeftButton, {}, QPoint(4, form.number->height() / 2));
  ASSERT_TRUE(form.number->hasFocus());
  ASSERT_TRUE(test::waitUntil([&] { return form.number->hasSelectedText(); }));
  QTest::keyClicks(form.number, "8");
  EXPECT_EQ(form.number->text().toStdString(), "8");

  QTest::mouseClick(form.remark, Qt::LeftButton, {}, QPoint(form.remark->width() - 4, 4));
  ASSERT_TRUE(form.remark->hasFocus());
  QApplication::processEvents();
  QTest::keyClicks(form.remark, "x");
  EXPECT_EQ(form.remark->text().toStdString(), "R2x");
}

} // namespace
