/*
 * Exercises UpdateForm through a small animal form built over three records declared here: camps,
 * animals and auto-numbered rates. The fixture gives each test a temporary data directory, a
 * session on it and an IniManager. Its ErrorHandler reports through a ScriptedUserPort, which
 * records each message and answers with a scripted button instead of showing a box. The global
 * window services point at these objects until TearDown empties them. A test either runs the form
 * modally and drives it from a queued timer, or opens it without waiting and drives it with type,
 * historyKey and completeForm. It then checks GLOBALRESPONSE, the messages in port.shown and what
 * was stored on file.
 */
#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/update_form.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace uftest {

// Each F entry gives a field's name, its storage type, its picture and its prompt text; the field
// order here is the file's field order, which the field-check test relies on.
#define UFCAMP_FIELDS(F)                                                                           \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(CampDesc, ::ptl::String<25>, "@s25", "The camp")
// The camp code key is KeyNoCase, so looking up "k1" finds "K1".
#define UFCAMP_KEYS(K)                                                                             \
  K(CampCodeKey, "UC:CampCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, CampCode)
// The "UC" prefix matches the "?UC:" control names used below; the animal and rate records follow
// the same pattern with "UA" and "UR".
PTL_DECLARE_RECORD(UFCAMP, UFCAMP_FIELDS, UFCAMP_KEYS)
PTL_DEFINE_RECORD(UFCAMP, UFCAMP_FIELDS, UFCAMP_KEYS, {.label = "UFCAMP", .prefix = "UC"})

#define UFANIM_FIELDS(F)                                                                           \
  F(AnimalCode, ::ptl::String<10>, "@s10", "The animal code")                                      \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp")                                                 \
  F(Mass, PTL_DEC(4, 2), "@n9.2", "The mass")                                                      \
  F(BuyDate, ::ptl::LONG, "@d6", "The purchase date", ::ptl::FieldUse::Date)                       \
  F(Sex, ::ptl::String<1>, "@s1", "The sex")                                                       \
  F(Active, ::ptl::BYTE, "@n3", "Still in the yard")                                               \
  F(Grade, ::ptl::String<2>, "@s2", "The grade")
#define UFANIM_KEYS(K)                                                                             \
  K(AnimalCodeKey, "UA:AnimalCodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, AnimalCode)
PTL_DECLARE_RECORD(UFANIM, UFANIM_FIELDS, UFANIM_KEYS)
PTL_DEFINE_RECORD(UFANIM, UFANIM_FIELDS, UFANIM_KEYS, {.label = "UFANIM", .prefix = "UA"})

#define UFRATE_FIELDS(F)                                                                           \
  F(RateNumber, ::ptl::BYTE, "@n3", "The number")                                                  \
  F(RateDesc, ::ptl::String<20>, "@s20", "The rate")
#define UFRATE_KEYS(K)                                                                             \
  K(RateNumberKey, "UR:RateNumberKey", ::ptl::KeyPrimary | ::ptl::KeyAutoInc, RateNumber)
PTL_DECLARE_RECORD(UFRATE, UFRATE_FIELDS, UFRATE_KEYS)
PTL_DEFINE_RECORD(UFRATE, UFRATE_FIELDS, UFRATE_KEYS, {.label = "UFRATE", .prefix = "UR"})

} // namespace uftest

using uftest::UFANIM;
using uftest::UFCAMP;
using uftest::UFRATE;

namespace {

// Gives the zero-based position of a field in the file. Field checks number fields from 1, so the
// check on Mass compares against this index plus one.
int field(const FileDesc& d, const char* name) {
  return d.fieldIndex(name);
}

// The parse result is dereferenced without a check, so callers pass only literals that are real
// day-first dates.
int32_t date(const char* ddmmyyyy) {
  return *parseDate(Picture::parse("@d6"), ddmmyyyy);
}

// The members are destroyed in reverse order of declaration. The temporary directory is declared
// first, so it outlives the session and the INI file that use it.
class UpdateFormTest : public ::testing::Test {
protected:
  // The port must be attached before newSession copies the error handler into the session. The two
  // camps give the camp look-up a known K1 and K2 to find.
  void SetUp() override {
    errors.setUserPort(&port);
    session = newSession();
    ini = std::make_unique<IniManager>((dir.path() / "PTLTEST.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
    addCamp("K1", "Kraal one");
    addCamp("K2", "Kraal two");
  }
  // The form is destroyed first, while the services still point at live members. Emptying the
  // services afterwards stops any later code from calling lambdas that capture this destroyed
  // fixture.
  void TearDown() override {
    form.reset();
    windowServices() = {};
  }

  // Every session made here shares the same data directory, port and error handler. A second
  // session therefore acts as another user of the same files, with its own history.
  std::unique_ptr<Session> newSession() {
    auto s = std::make_unique<Session>(&port);
    s->dataDir = dir.str();
    s->errors = &errors;
    return s;
  }
  // Clearing the buffer first stops fields of an earlier record from being inserted with this one.
  // The ASSERT returns only from this helper, not from the calling test.
  void addCamp(const char* code, const char* desc) {
    auto& c = session->access<UFCAMP>();
    c.record.clear();
    c.record.CampCode = code;
    c.record.CampDesc = desc;
    ASSERT_EQ(c.insert(), Level::Benign);
  }
  // These fixed values are what later tests expect to see. Mass shows as "1,234.50", the drop list
  // shows "Lean" for B2, Sex F checks the second radio button and Active checks the box.
  void addAnimal(const char* code, const char* camp) {
    auto& a = session->access<UFANIM>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.CampCode = camp;
    a.record.Mass = *Number::parse("1234.50");
    a.record.BuyDate = date("01/02/2023");
    a.record.Sex = "F";
    a.record.Active = 1;
    a.record.Grade = "B2";
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // Makes the animal's record current, as a browse does before Change or View.
  void makeCurrent(const char* code) {
    // Only the key field is set; fetching by the primary key fills in the rest of the buffer.
    auto& a = session->access<UFANIM>();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(UFANIM::AnimalCodeKey), Level::Benign);
  }

  // The animal form: entries, a camp code with its description, an option group, a check box
  // and a drop list.
  std::unique_ptr<UpdateForm> animalForm(Session& s) {
    // Both file managers come from the session passed in, so a form built on another session reads
    // and writes through that session's buffers.
    auto& animals = s.access<UFANIM>();
    auto& camps = s.access<UFCAMP>();
    const FileDesc& d = UFANIM::desc();
    auto f = std::make_unique<UpdateForm>(
        s, WindowIdentity{"EditTestAnimals", "Edit Test Animal", "QuickWindow", "PTLTEST", ""},
        animals);
    f->addEntry("Animal Code :", "?UA:AnimalCode", field(d, "AnimalCode"), "@s6",
                "The animal code");
    // The camp code entry and its description label are bound separately and then placed on one
    // row.
    QLineEdit* camp = f->bindEntry("?UA:CampCode", field(d, "CampCode"));
    QLabel* desc = f->bindDisplay("?UC:CampDesc", camps, field(UFCAMP::desc(), "CampDesc"));
    f->addRow("Camp :", camp, desc);
    // Before each look-up the lambda copies the animal's camp code into the camp buffer; the
    // look-up then finds the camp by that code, and the description label follows it.
    f->addLookup(camps, UFCAMP::CampCodeKey, field(d, "CampCode"),
                 [&] { camps.record.CampCode = animals.record.CampCode; });
    // Rows added with this layout go inside the "Purchase Data" group instead of the main form.
    QFormLayout* more = f->addGroup("Purchase Data");
    QLineEdit* mass = f->addEntry("Mass :", "?UA:Mass", field(d, "Mass"), {}, {}, more);
    // The false turns history off for Mass. The history test expects Ctrl+' to leave Mass as it
    // was while restoring the camp code.
    f->setHistoryField(mass, false);
    f->addEntry("Date :", "?UA:BuyDate", field(d, "BuyDate"), {}, {}, more);
    // The radio buttons come out as "?UA:Sex:Radio1" for "M" and "?UA:Sex:Radio2" for "F", and the
    // tests address them by those names.
    more->addRow(
        f->bindOptions("?UA:Sex", field(d, "Sex"), "Sex", {{"&Male", "M"}, {"&Female", "F"}}));
    more->addRow(f->bindCheck("?UA:Active", field(d, "Active"), "In the yard"));
    // The drop list shows "Prime" and "Lean" but stores "A1" and "B2".
    f->addRow("Grade :",
              f->bindDropList("?UA:Grade", field(d, "Grade"), {{"Prime", "A1"}, {"Lean", "B2"}}),
              nullptr, more);
    return f;
  }

  // Opens a form without waiting, as a test can then drive it.
  UpdateForm& open(std::unique_ptr<UpdateForm> f, BYTE request) {
    // GLOBALREQUEST is set before open, which reads it to choose between insert, change, view and
    // delete.
    form = std::move(f);
    form->session().GLOBALREQUEST = request;
    form->open(nullptr);
    // With delete-on-close, Qt would delete the widget when it closes while the unique_ptr still
    // owns it, so it is turned off.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Keyboard events from QTest go to the active window, so the form is made active.
    QApplication::setActiveWindow(form.get());
    return *form;
  }
  // It uses EXPECT rather than ASSERT, so a missing control is recorded as a failure and null is
  // returned.
  template <class W = QLineEdit> W* control(const char* name) {
    W* w = form->findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  // Types into an entry and leaves it with Tab, as a user does.
  void type(const char* name, const QString& text) {
    // Select-all and Backspace empty the entry, even when it holds text.
    QLineEdit* e = control(name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Leaving with Tab runs the entry's leave-time handling, such as the look-up, the date check
    // and writing the buffer, which several tests depend on.
    QTest::keyClick(e, Qt::Key_Tab);
  }
  void historyKey(const char* name) {
    QLineEdit* e = control(name);
    e->setFocus();
    // Ctrl+' is the history key.
    QTest::keyClick(e, Qt::Key_Apostrophe, Qt::ControlModifier);
  }
  // A form that is opened without waiting ends by hiding, so visibility is the test of whether it
  // has ended.
  bool stillOpen() { return form->isVisible(); }

  test::TempDir dir{"ptl-form"};
  ScriptedUserPort port;
  ErrorHandler errors;
  std::unique_ptr<Session> session;
  std::unique_ptr<IniManager> ini;
  std::unique_ptr<UpdateForm> form;
};

} // namespace

// run() blocks in its own event loop, so the steps are queued first with a zero-delay timer and
// run once that loop starts.
TEST_F(UpdateFormTest, AnInsertThroughTheFormLandsTheRecord) {
  auto f = animalForm(*session);
  UpdateForm* raw = f.get();
  QTimer::singleShot(0, raw, [&, raw] {
    QApplication::setActiveWindow(raw);
    auto find = [raw](const char* name) { return raw->findChild<QWidget*>(name); };
    auto* code = static_cast<QLineEdit*>(find("?UA:AnimalCode"));
    // The "@s6" picture limits the entry to six characters, so typing "ABCDEFGHIJ" stores
    // "ABCDEF".
    EXPECT_EQ(code->maxLength(), 6) << "the picture lets six characters in";
    EXPECT_EQ(raw->focusWidget(), code) << "the form starts on its first control";
    auto typeInto = [&](const char* name, const char* text) {
      auto* e = static_cast<QLineEdit*>(find(name));
      e->selectAll();
      QTest::keyClicks(e, text);
    };
    typeInto("?UA:AnimalCode", "ABCDEFGHIJ");
    typeInto("?UA:CampCode", "K2");
    typeInto("?UA:Mass", "412.5");
    typeInto("?UA:BuyDate", "15/6/2024");
    // A button takes clicks on its mark and text only.
    QTest::mouseClick(find("?UA:Sex:Radio1"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(find("?UA:Active"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(find("?UA:Grade"), Qt::Key_Down);
    QTest::mouseClick(find("?OK"), Qt::LeftButton);
    // If OK did not end the form, cancelling it lets run() return, so the test fails instead of
    // hanging.
    if (raw->isVisible()) {
      ADD_FAILURE() << "OK did not end the form; focus on "
                    << raw->focusWidget()->objectName().toStdString();
      raw->cancelForm();
    }
  });
  // An insert: the form starts from an empty buffer and adds a new record on OK.
  session->GLOBALREQUEST = InsertRecord;
  EXPECT_EQ(f->run(), RequestCompleted);
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  // Once the form has finished, the request is reset to NoRequest and the result is left in
  // GLOBALRESPONSE.
  EXPECT_EQ(session->GLOBALREQUEST, NoRequest);
  // An empty list of shown messages means the form raised no error on the way.
  EXPECT_TRUE(port.shown.empty());

  auto& a = session->access<UFANIM>();
  a.record.clear();
  a.record.AnimalCode = "ABCDEF";
  ASSERT_EQ(a.fetch(UFANIM::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(a.record.AnimalCode.clip(), "ABCDEF");
  EXPECT_EQ(a.record.CampCode.clip(), "K2");
  EXPECT_EQ(a.record.Mass.toString(), "412.50");
  EXPECT_EQ(a.record.BuyDate, date("15/06/2024"));
  EXPECT_EQ(a.record.Sex.clip(), "M");
  EXPECT_EQ(a.record.Active, 1);
  EXPECT_EQ(a.record.Grade.clip(), "A1") << "Down chose the first grade";
  EXPECT_EQ(a.records(), 1);
  EXPECT_FALSE(a.opened()) << "the form closed what it opened";
}

// The key ignores case, so "a1" clashes with the stored "A1".
TEST_F(UpdateFormTest, ADuplicateKeyKeepsTheFormOpenWithTheFrameworkMessage) {
  addAnimal("A1", "K1");
  open(animalForm(*session), InsertRecord);
  type("?UA:AnimalCode", "a1");
  // completeForm is what OK does; calling it directly avoids a mouse click.
  form->completeForm();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Duplicate Key Error");
  // Named by the code typed, not by the store's name for the key.
  EXPECT_EQ(port.shown[0].text, "\"a1\" is already on file: two records cannot share it.");
  EXPECT_TRUE(stillOpen());
  // NoResponse means the form has not ended, so the user can correct the code and try again.
  EXPECT_EQ(session->GLOBALRESPONSE, NoResponse);

  type("?UA:AnimalCode", "B1");
  QTest::mouseClick(control<QPushButton>("?OK"), Qt::LeftButton);
  EXPECT_FALSE(stillOpen());
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(session->access<UFANIM>().records(), 2);
}

TEST_F(UpdateFormTest, AFailedFieldCheckKeepsTheFormOpenOnThatField) {
  auto& a = session->access<UFANIM>();
  const int mass = field(UFANIM::desc(), "Mass");
  std::vector<int> asked;
  // The check refuses field mass+1 (Mass, number 3) when its value is zero or less. Numbers 1 and
  // 2 pass, 3 fails and checking stops, so the recorded sequence is {1, 2, 3}.
  a.VALIDATEFIELDSERVER = [&](FileManager& fm, int number, bool) {
    asked.push_back(number);
    auto& r = *static_cast<UFANIM*>(fm.buffer());
    return number == mass + 1 && r.Mass.value() <= Number(0) ? Level::User : Level::Benign;
  };
  open(animalForm(*session), InsertRecord);
  type("?UA:AnimalCode", "C1");
  type("?UA:Mass", "0");
  form->completeForm();
  EXPECT_TRUE(stillOpen());
  EXPECT_EQ(form->focusWidget(), control("?UA:Mass"));
  EXPECT_EQ(a.records(), 0);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3})) << "fields are checked in form order, from 1";

  type("?UA:Mass", "7");
  form->completeForm();
  EXPECT_FALSE(stillOpen());
  EXPECT_EQ(a.records(), 1);
}

// A view loads the current record, makes every control read-only or disabled, and hides OK.
TEST_F(UpdateFormTest, AViewHasNoOkAndChangesNothing) {
  addAnimal("A1", "K1");
  makeCurrent("A1");
  open(animalForm(*session), ViewRecord);
  EXPECT_FALSE(control<QPushButton>("?OK")->isVisibleTo(form.get()));
  EXPECT_EQ(control("?UA:AnimalCode")->text(), "A1");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal one");
  for (const char* name : {"?UA:AnimalCode", "?UA:Mass", "?UA:BuyDate"})
    EXPECT_TRUE(control(name)->isReadOnly()) << name;
  for (const char* name : {"?UA:Sex", "?UA:Active", "?UA:Grade"})
    EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(control<QRadioButton>("?UA:Sex:Radio2")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("?UA:Active")->isChecked());
  EXPECT_EQ(control<QComboBox>("?UA:Grade")->currentText(), "Lean");

  // The entry is read-only, so the keys change nothing, and completeForm leaves the form open.
  QTest::keyClicks(control("?UA:Mass"), "99");
  form->completeForm();
  EXPECT_TRUE(stillOpen()) << "a view cannot be completed";
  // Esc cancels, which ends even a view, and the response is RequestCancelled.
  QTest::keyClick(control("?UA:Mass"), Qt::Key_Escape);
  EXPECT_FALSE(stillOpen());
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCancelled);
  makeCurrent("A1");
  EXPECT_EQ(session->buffer<UFANIM>().Mass.toString(), "1234.50");
}

// The number field is KeyAutoInc, so opening an insert takes the next number at once and holds it
// as a record on file.
TEST_F(UpdateFormTest, CancelOfANumberedInsertGivesTheNumberBack) {
  auto& rates = session->access<UFRATE>();
  auto rateForm = [&] {
    auto f = std::make_unique<UpdateForm>(
        *session, WindowIdentity{"EditTestRate", "Rate", "QuickWindow", "PTLTEST", ""}, rates);
    f->addRow("Number :",
              f->bindDisplay("?UR:RateNumber", rates, field(UFRATE::desc(), "RateNumber")));
    f->addEntry("Description :", "?UR:RateDesc", field(UFRATE::desc(), "RateDesc"));
    return f;
  };
  open(rateForm(), InsertRecord);
  EXPECT_EQ(control<QLabel>("?UR:RateNumber")->text(), "1") << "numbered when the form opened";
  EXPECT_EQ(rates.records(), 1) << "the number is held";
  // Cancelling removes the held record, so the next insert receives number 1 again.
  QTest::mouseClick(control<QPushButton>("?Cancel"), Qt::LeftButton);
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCancelled);
  EXPECT_EQ(rates.records(), 0);

  open(rateForm(), InsertRecord);
  EXPECT_EQ(control<QLabel>("?UR:RateNumber")->text(), "1");
  type("?UR:RateDesc", "Prime");
  form->completeForm();
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  rates.record.RateNumber = 1;
  ASSERT_EQ(rates.fetch(UFRATE::RateNumberKey), Level::Benign);
  EXPECT_EQ(rates.record.RateDesc.clip(), "Prime");
  EXPECT_EQ(rates.records(), 1);
}

// With no record saved yet, the history key finds nothing and the entry stays empty.
TEST_F(UpdateFormTest, TheHistoryKeyPutsBackTheLastSavedValue) {
  open(animalForm(*session), InsertRecord);
  historyKey("?UA:CampCode");
  EXPECT_EQ(control("?UA:CampCode")->text(), "") << "no record saved yet";
  type("?UA:AnimalCode", "A1");
  type("?UA:CampCode", "K1");
  type("?UA:Mass", "300");
  form->completeForm();
  ASSERT_FALSE(stillOpen());

  // A form that is cancelled leaves the history as it was.
  makeCurrent("A1");
  // This change is cancelled, so K2 never enters the history and K1 from the saved insert is what
  // comes back.
  open(animalForm(*session), ChangeRecord);
  type("?UA:CampCode", "K2");
  form->cancelForm();

  open(animalForm(*session), InsertRecord);
  historyKey("?UA:CampCode");
  EXPECT_EQ(control("?UA:CampCode")->text(), "K1");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal one") << "the look-up follows";
  EXPECT_EQ(session->buffer<UFANIM>().CampCode.clip(), "K1");
  // An insert starts with a cleared buffer, so Mass shows zero in its picture as "0.00".
  historyKey("?UA:Mass");
  EXPECT_EQ(control("?UA:Mass")->text(), "0.00") << "not a history field of this form";
  form->cancelForm();

  // Another session starts with a history of its own.
  auto other = newSession();
  open(animalForm(*other), InsertRecord);
  historyKey("?UA:CampCode");
  EXPECT_EQ(control("?UA:CampCode")->text(), "");
  form->cancelForm();
  // The form holds a reference to the second session, so it is destroyed before that session goes
  // out of scope.
  form.reset(); // before its session goes
}

// A code with no camp empties the description and clears the camp buffer, but the animal's own
// code is still saved as typed.
TEST_F(UpdateFormTest, ADescriptionIsBlankForAnUnknownCode) {
  addAnimal("A1", "K1");
  makeCurrent("A1");
  open(animalForm(*session), ChangeRecord);
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal one");
  type("?UA:CampCode", "K2");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal two");
  type("?UA:CampCode", "ZZ");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "");
  EXPECT_EQ(session->buffer<UFCAMP>().CampCode.clip(), "") << "the camp buffer is cleared";
  form->completeForm();
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  makeCurrent("A1");
  EXPECT_EQ(session->buffer<UFANIM>().CampCode.clip(), "ZZ") << "the code is stored all the same";
}

TEST_F(UpdateFormTest, NumbersAndDatesRoundTripThroughTheirPictures) {
  addAnimal("A1", "K1");
  makeCurrent("A1");
  open(animalForm(*session), ChangeRecord);
  // The number picture adds thousands separators; the date picture pads a one-digit day or month
  // with a space.
  EXPECT_EQ(control("?UA:Mass")->text(), "1,234.50");
  EXPECT_EQ(control("?UA:BuyDate")->text(), "1/ 2/2023");

  struct Case {
    const char* control;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"?UA:Mass", " 12.345", "12.35"},
      {"?UA:Mass", "-3", "-3.00"},
      {"?UA:BuyDate", "3/4/2024", "3/ 4/2024"},
      {"?UA:BuyDate", "29022024", "29/ 2/2024"},
      {"?UA:BuyDate", "", ""},
  };
  auto& a = session->buffer<UFANIM>();
  for (const Case& c : cases) {
    type(c.control, c.typed);
    EXPECT_EQ(control(c.control)->text(), c.shown) << c.typed;
  }
  // Leaving each entry has already written the buffer, so it holds the last values typed: -3 and a
  // zero date.
  EXPECT_EQ(a.Mass.toString(), "-3.00");
  EXPECT_EQ(a.BuyDate, 0);

  // What is not a value of the field is refused when the form is completed.
  for (const Case& c : {Case{"?UA:Mass", "abc", ""}, Case{"?UA:BuyDate", "31/02/2024", ""}}) {
    type(c.control, c.typed);
    form->completeForm();
    EXPECT_TRUE(stillOpen()) << c.typed;
    EXPECT_EQ(form->focusWidget(), control(c.control)) << c.typed;
    type(c.control, "1");
  }
  type("?UA:BuyDate", "31/12/2024");
  form->completeForm();
  EXPECT_FALSE(stillOpen());
  makeCurrent("A1");
  EXPECT_EQ(a.Mass.toString(), "1.00");
  EXPECT_EQ(a.BuyDate, date("31/12/2024"));
}

// A figure the form shows but the user did not type (in an entry that is off or read-only, or one
// not typed into) is the field's value already: OK does not read it back, so a figure too wide
// for its entry's picture, shown cut, is neither refused nor changed.
TEST_F(UpdateFormTest, OkTakesOnlyWhatTheUserTyped) {
  // The same form is built three times. In each case the Mass entry, shown as "######", must come
  // back unchanged on file, and only the camp code typed into its entry is saved.
  addAnimal("A1", "K1"); // 1,234.50 kg: too wide for "@n6.2"
  enum class Mass { Off, ReadOnly, NotTypedInto };
  for (Mass how : {Mass::Off, Mass::ReadOnly, Mass::NotTypedInto}) {
    SCOPED_TRACE(static_cast<int>(how));
    const FileDesc& d = UFANIM::desc();
    auto f = std::make_unique<UpdateForm>(
        *session, WindowIdentity{"EditTestMass", "Edit Test Mass", "QuickWindow", "PTLTEST", ""},
        session->access<UFANIM>());
    f->addEntry("Camp :", "?UA:CampCode", field(d, "CampCode"));
    QLineEdit* mass = f->addEntry("Mass :", "?UA:Mass", field(d, "Mass"), "@n6.2");
    mass->setEnabled(how != Mass::Off);
    mass->setReadOnly(how == Mass::ReadOnly);
    makeCurrent("A1");
    open(std::move(f), ChangeRecord);
    // 1234.50 needs more width than "@n6.2" allows, so the entry shows hashes instead of a
    // cut-down number.
    ASSERT_EQ(mass->text(), "######");
    const char* camp = how == Mass::ReadOnly ? "K1" : "K2";
    type("?UA:CampCode", camp);
    // Clearing the list means any message recorded after this point came from OK and counts as a
    // failure.
    port.shown.clear();
    form->completeForm();
    for (const auto& m : port.shown)
      ADD_FAILURE() << m.text;
    EXPECT_FALSE(stillOpen());
    makeCurrent("A1");
    EXPECT_EQ(session->buffer<UFANIM>().Mass.toString(), "1234.50");
    EXPECT_EQ(session->buffer<UFANIM>().CampCode.clip(), camp);
  }
}

TEST_F(UpdateFormTest, ADateInAnotherOrderIsRefusedWithAMessageShowingTheFormTheEntryReads) {
  // Today is fixed, so the example date in the message is always 1/11/2026 (or 11/1/26 month
  // first). The scope guard restores the default locale even when an ASSERT leaves the test early.
  FixedClock today(date("01/11/2026"));
  ScopedClock fixed(today);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // month first
  auto restoreLocale = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
  addAnimal("A1", "K1");
  makeCurrent("A1");
  // The entry's own picture reads the day first; a second entry reads the locale's short date.
  auto f = animalForm(*session);
  QFormLayout* rows = f->formLayout();
  // "@d17" follows the locale's short date, which the US locale set above makes month first, while
  // "@d6" stays day first.
  f->addEntry("Short date :", "?UA:ShortDate", field(UFANIM::desc(), "BuyDate"), "@d17", {}, rows);
  open(std::move(f), ChangeRecord);
  EXPECT_EQ(control("?UA:BuyDate")->placeholderText(), "DD/MM/YYYY");
  EXPECT_EQ(control("?UA:ShortDate")->placeholderText(), "MM/DD/YY");

  struct Case {
    const char* control;
    const char* message;
  } cases[] = {
      // The message names the field by its prompt.
      {"?UA:BuyDate", "Date: \"2026/11/01\" is not a date.|Type the date as DD/MM/YYYY, day first "
                      "(for example 1/11/2026)."},
      {"?UA:ShortDate", "Short date: \"2026/11/01\" is not a date.|Type the date as MM/DD/YY, "
                        "month first (for example 11/1/26)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Leaving the entry says it, and so does OK; the record keeps its date.
    port.shown.clear();
    // A year-first text fails in both entries. Leaving the entry shows one message and keeps focus
    // there.
    type(c.control, "2026/11/01");
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.message);
    EXPECT_EQ(port.shown[0].caption, "Pastrel");
    EXPECT_EQ(form->focusWidget(), control(c.control));
    // Queued events from leaving the entry are processed before OK is tried, so completion starts
    // from a settled form.
    QApplication::processEvents();
    port.shown.clear();
    form->completeForm();
    EXPECT_TRUE(stillOpen());
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.message);
    EXPECT_EQ(form->focusWidget(), control(c.control));
    if (std::string(c.control) == "?UA:BuyDate") {
      // Pictures for a person to look at: the form, and the message as the windows show it.
      QDir().mkpath(QDir::temp().filePath("ptl-artifacts"));
      form->grab().save(QDir::temp().filePath("ptl-artifacts/update_form_date.png"));
    }
    // An empty date is valid (it stores 0), so clearing the entry lets the next case start without
    // a refusal pending.
    type(c.control, "");
  }
  port.shown.clear();
  type("?UA:BuyDate", "1/11/2026");
  form->completeForm();
  EXPECT_TRUE(port.shown.empty());
  EXPECT_FALSE(stillOpen());
  makeCurrent("A1");
  EXPECT_EQ(session->buffer<UFANIM>().BuyDate, date("01/11/2026"));

  // The message is passed through messageText, the same conversion the windows use, so the saved
  // picture matches what a user sees.
  QMessageBox box(QMessageBox::Warning, "Pastrel", messageText(cases[0].message));
  box.show();
  box.grab().save(QDir::temp().filePath("ptl-artifacts/update_form_date_message.png"));
}

// Two users of one data set: a form open on an animal, and another writer (a posting, say) that
// changes the same animal meanwhile. OK must not write the form's copy over the other's change.
TEST_F(UpdateFormTest, ARecordChangedSinceTheFormReadItIsNotWrittenOver) {
  // The second session's update lands after the form has read A1, so the form's copy is out of
  // date when OK is pressed.
  addAnimal("A1", "K1");
  makeCurrent("A1");
  open(animalForm(*session), ChangeRecord);
  type("?UA:CampCode", "K2");

  auto other = newSession();
  auto& theirs = other->access<UFANIM>();
  theirs.record.AnimalCode = "A1";
  ASSERT_EQ(theirs.fetch(UFANIM::AnimalCodeKey), Level::Benign);
  theirs.record.Mass = *Number::parse("1300.25");
  ASSERT_EQ(theirs.update(), Level::Benign);

  // The form shows what is on file while the message is up.
  std::string massBehind, campBehind;
  // This hook runs while the message is up, which shows that the form was reloaded before the user
  // was told.
  port.whileShown = [&](const ScriptedUserPort::Shown&) {
    massBehind = control("?UA:Mass")->text().toStdString();
    campBehind = control("?UA:CampCode")->text().toStdString();
  };
  form->completeForm();
  port.whileShown = nullptr;
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  // The form now shows the other writer's mass, and the K2 it was about to write has gone back to
  // K1.
  EXPECT_EQ(massBehind, "1,300.25");
  EXPECT_EQ(campBehind, "K1");
  EXPECT_TRUE(stillOpen());
  EXPECT_EQ(session->GLOBALRESPONSE, NoResponse);
  // The form now shows what is on file, descriptions included.
  EXPECT_EQ(control("?UA:Mass")->text(), "1,300.25");
  EXPECT_EQ(control("?UA:CampCode")->text(), "K1");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal one");
  theirs.record.AnimalCode = "A1";
  ASSERT_EQ(theirs.fetch(UFANIM::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(theirs.record.CampCode.clip(), "K1") << "nothing was written";
  EXPECT_EQ(theirs.record.Mass.toString(), "1300.25");

  // Made again on the values now shown, the change lands and keeps the other's.
  type("?UA:CampCode", "K2");
  // Made again on the reloaded record, the change succeeds and keeps the other writer's mass. Only
  // the one earlier message was ever shown.
  form->completeForm();
  EXPECT_FALSE(stillOpen());
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  ASSERT_EQ(theirs.fetch(UFANIM::AnimalCodeKey), Level::Benign);
  EXPECT_EQ(theirs.record.CampCode.clip(), "K2");
  EXPECT_EQ(theirs.record.Mass.toString(), "1300.25");
  EXPECT_EQ(port.shown.size(), 1u);
}

// For each case the scripted port answers the confirm question. No keeps the record and gives
// RequestCancelled; Yes deletes it.
TEST_F(UpdateFormTest, ADeleteAsksAndDeletesWithoutShowingTheForm) {
  struct Case {
    Button answer;
    BYTE response;
    int left;
  } cases[] = {{ButtonNo, RequestCancelled, 1}, {ButtonYes, RequestCompleted, 0}};
  addAnimal("A1", "K1");
  for (const Case& c : cases) {
    makeCurrent("A1");
    port.shown.clear();
    port.answerButton(c.answer);
    auto f = animalForm(*session);
    bool shown = false;
    // This timer is queued while run() is in progress. It fires only when events are next
    // processed, and by then the form should be hidden, so shown stays false.
    QTimer::singleShot(0, f.get(), [&] { shown = f->isVisible(); });
    session->GLOBALREQUEST = DeleteRecord;
    EXPECT_EQ(f->run(), c.response);
    EXPECT_EQ(session->GLOBALRESPONSE, c.response);
    EXPECT_FALSE(f->isVisible());
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, "Confirm Delete");
    EXPECT_EQ(session->access<UFANIM>().records(), c.left);
    // Processing events lets the queued timer fire, so its result can be checked.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
  }

  // Opened rather than run, the form deletes all the same and ends by itself.
  addAnimal("A2", "K1");
  makeCurrent("A2");
  port.answerButton(ButtonYes);
  // Opening rather than running the form still asks the question; the delete and the closing of
  // the form happen once events are processed.
  open(animalForm(*session), DeleteRecord);
  QApplication::processEvents();
  EXPECT_FALSE(stillOpen());
  EXPECT_EQ(session->GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(session->access<UFANIM>().records(), 0);
}

// A form opened to change a record shows the record's values (with a picture for a person to
// look at).
TEST_F(UpdateFormTest, AFormOpenedToChangeShowsTheRecord) {
  // Pictures go to PTL_ARTIFACT_DIR when it is set, and otherwise to a folder inside the test's
  // temporary directory.
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir.path() / "artifacts";
  std::filesystem::create_directories(folder);
  addAnimal("A1", "K1");
  makeCurrent("A1");
  open(animalForm(*session), ChangeRecord);
  QApplication::processEvents();
  EXPECT_EQ(form->windowTitle(), "Edit Test Animal");
  EXPECT_EQ(control("?UA:AnimalCode")->text(), "A1");
  EXPECT_EQ(control("?UA:CampCode")->text(), "K1");
  EXPECT_EQ(control<QLabel>("?UC:CampDesc")->text(), "Kraal one");
  EXPECT_TRUE(control<QCheckBox>("?UA:Active")->isChecked());
  EXPECT_EQ(control<QComboBox>("?UA:Grade")->currentText(), "Lean");
  EXPECT_TRUE(form->grab().save(QString::fromStdString((folder / "update-form.png").string())));
}

namespace {

// A form with a field check of its own in front of the file's, as the set-up windows have.
class CheckedForm : public UpdateForm {
public:
  // The form's own check always refuses (User) and counts each call through the pointer, so a test
  // can see whether it ran.
  CheckedForm(Session& s, FileManager& file, int* asked)
      : UpdateForm(s, WindowIdentity{"EditChecked", "Checked", "QuickWindow", "PTLTEST", ""},
                   file) {
    checkFieldsFirst([asked](FileManager&, int, bool) {
      ++*asked;
      return Level::User;
    });
  }
};

} // namespace

// The form's own check runs first and refuses; the file's own checks are back as they were once
// the form is gone, even when it was destroyed without being ended.
TEST_F(UpdateFormTest, AFormsOwnFieldCheckStandsInFrontOfTheFilesOnlyWhileTheFormLives) {
  auto& a = session->access<UFANIM>();
  int fileAsked = 0, formAsked = 0;
  a.VALIDATEFIELDSERVER = [&](FileManager&, int, bool) {
    ++fileAsked;
    return Level::Benign;
  };
  {
    CheckedForm checked(*session, a, &formAsked);
    // While the form lives, the file's VALIDATEFIELDSERVER runs the form's check first; a refusal
    // there stops the file's own check from running.
    EXPECT_EQ(a.VALIDATEFIELDSERVER(a, 1, false), Level::User);
    EXPECT_EQ(formAsked, 1);
    EXPECT_EQ(fileAsked, 0) << "a field the form refuses goes no further";
  }
  // The form's destructor put the file's own check back, although the form was never opened or
  // ended.
  EXPECT_EQ(a.VALIDATEFIELDSERVER(a, 1, false), Level::Benign);
  EXPECT_EQ(formAsked, 1) << "the destroyed form's check is gone";
  EXPECT_EQ(fileAsked, 1);
}
