/*
 * Exercises the transaction and animal transaction browses and the additional transactions form
 * over a data set that holds an "Other costs" account, three transaction types of which only the
 * additional debit is tagged, and animals A1 and A2. The helpers insert documents and animal lines
 * and book their amounts on the animals' totals as they go, so the check in TearDown that the
 * books agree holds for the test's own data. The window helpers find controls by name and set or
 * click them as a user would. A form shown modally is handled in a callback registered with
 * whenShown, or in a zero-interval timer, before the call that shows it, because that call blocks
 * until the form closes.
 */
#include "transactions/lists/transaction_browses_windows.h"

#include "data/transaction_codes.h"
#include "transactions/charges/additional_windows.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_mode.h"

#include "masters/tests/masters_test.h"

#include "platform/windows/testing/event_waits.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/books_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

using namespace ptl;
using namespace ptl::test;

namespace {

class TransactionBrowsesTest : public WindowTest<BrowseWindow> {
protected:
  // Gives this test's data set its own name.
  TransactionBrowsesTest() : WindowTest<BrowseWindow>("ptl-transaction-browses") {}

  void SetUp() override {
    WindowTest<BrowseWindow>::SetUp();
    addAccount("OC", "Other costs");
    for (auto [code, desc, tagged] :
         {std::tuple{6, "Feeding", 0}, std::tuple{10, "Additional debit", 1},
          std::tuple{11, "Additional credit", 0}}) {
      auto& t = session.access<FLT90>();
      t.record.clear();
      t.record.TrCode = static_cast<BYTE>(code);
      t.record.Description = desc;
      t.record.Checked = static_cast<BYTE>(tagged);
      ASSERT_EQ(t.insert(), Level::Benign);
    }
    // Both animals are put in camp C1 with the same date, so the camp tab can tell a line in C2
    // apart.
    addAnimal(session, "A1", "C1", march(1), "300");
    addAnimal(session, "A2", "C1", march(1), "250");
  }

  // The flag is the process's: the next test starts in add mode, as the program does.
  void TearDown() override {
    // The window goes before the books are checked, and the check runs after every test on
    // whatever the test posted.
    window.reset();
    ptl::test::expectBooksAgreeUnder(dir.path());
    // Edit leaves the mode in change; resetting it here keeps the next test from inheriting that.
    setAddOrChange(PostingMode::Add);
    WindowTest<BrowseWindow>::TearDown();
  }

  // A document with its line on A1, booked on A1's totals.
  void addDocument(ULONG number, BYTE code, const char* debit, LONG out = 0, ULONG group = 0) {
    auto& d = session.access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = number;
    d.record.TrCode = code;
    // Each document is dated by its number, so documents 1 and 2 fall on different days in number
    // order.
    d.record.TrDate = march(static_cast<int>(number));
    d.record.TrDebit = num(debit);
    d.record.AnimOutCount = out;
    d.record.SalesGroup = group;
    d.record.AccCode = "OC";
    d.record.MonthDesc = "2026-03";
    d.record.LookUpdate = lookUpdateText(d.record.TrDate);
    ASSERT_EQ(d.insert(), Level::Benign);
    // Books the debit on A1's totals with a zero credit, so the document and A1's totals agree
    // when TearDown checks them.
    bookEarlier(session, "A1", code, d.record.TrDate, debit, "0", number);
  }

  void addLine(const char* animal, LONG date, BYTE code, const char* debit, BYTE removable = 0,
               const char* camp = "C1") {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.Date = date;
    t.record.TrCode = code;
    t.record.CampCode = camp;
    t.record.Debit = num(debit);
    t.record.Removable = removable;
    ASSERT_EQ(t.insert(), Level::Benign);
    // Adds the line's debit to the animal's totals, for the same agreement.
    addToTotals(session, animal, code, debit);
  }

  static void click(QWidget& w, const char* control) {
    // Looks for any QAbstractButton, so that push buttons, radio buttons and check boxes are all
    // clicked through this helper.
    auto* b = w.findChild<QAbstractButton*>(control);
    ASSERT_TRUE(b) << control;
    b->click();
  }
  static bool enabled(QWidget& w, const char* name) {
    auto* b = w.findChild<QWidget*>(name);
    // A missing control counts as disabled rather than failing here.
    return b && b->isEnabled();
  }
  static std::string text(QWidget& w, const char* name) {
    auto* e = w.findChild<QLineEdit*>(name);
    return e ? e->text().toStdString() : "<none>";
  }
  static void set(QWidget& form, const char* control, const std::string& value) {
    auto* e = form.findChild<QLineEdit*>(control);
    ASSERT_TRUE(e) << control;
    e->setText(QString::fromStdString(value));
  }
  static void chooseType(QWidget& form, const char* description) {
    auto* type = form.findChild<QComboBox*>("?T90:DESCRIPTION");
    ASSERT_TRUE(type);
    int at = type->findText(description);
    ASSERT_GE(at, 0) << description;
    type->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so it is
    // emitted by hand; the form then reacts, for example by enabling the debit field.
    emit type->activated(at);
  }
  static std::string dateText(LONG date) {
    std::string s = formatDate("@d17", date);
    // The formatted date comes padded with leading spaces, and they are dropped so that it
    // compares with the edit's text.
    return s.substr(s.find_first_not_of(' '));
  }
  void showTab(int tab) { window->findChild<QTabBar*>("?CURRENTTAB")->setCurrentIndex(tab); }
};

} // namespace

TEST_F(TransactionBrowsesTest, TransactionsListsEveryDocumentWithTotalsToTheCent) {
  addDocument(1, kTrFeeding, "10.60");
  addDocument(2, kTrAdditionalDebit, "20.70");
  BrowseWindow& w = open(makeTransactionsWindow(session));
  EXPECT_EQ(w.windowTitle(), "Transactions#");
  ASSERT_EQ(w.model()->rowCount(), 2);
  EXPECT_EQ(column(3), (std::vector<std::string>{"Feeding", "Additional debit"}));
  EXPECT_EQ(column(9), (std::vector<std::string>{"Other costs", "Other costs"}));
  // 10.60 plus 20.70 gives 31.30 to the cent; with no credits the credit total is blank rather
  // than zero.
  EXPECT_EQ(text(w, "?LOC:DEBITS"), "31.30");
  EXPECT_EQ(text(w, "?LOC:CREDIT"), "");
  EXPECT_FALSE(shown(w, "?SELECT:2"));

  // The month tab shows the month in the months buffer; the type tab the type in its buffer.
  session.buffer<FLT90>().TrCode = kTrAdditionalDebit;
  showTab(2);
  EXPECT_EQ(column(0), std::vector<std::string>{"2"});
  EXPECT_EQ(text(w, "?LOC:DEBITS"), "20.70");
  // Both documents carry the month 2026-03, so the month tab set to 2026-04 lists nothing and its
  // total is blank.
  session.buffer<FLM01>().MonthDesc = "2026-04";
  showTab(1);
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_EQ(text(w, "?LOC:DEBITS"), "");
  showTab(0);
  picture(w, "transactions_browse.png");
}

TEST_F(TransactionBrowsesTest, EditAndDeleteOnlyForAdditionalDocumentsStillInTheHerd) {
  struct Row {
    ULONG number;
    BYTE code;
    LONG out;
    bool editable;
  } rows[] = {{1, kTrFeeding, 0, false},
              {2, kTrAdditionalDebit, 0, true},
              {3, kTrAdditionalCredit, 0, true},
              {4, kTrAdditionalDebit, 1, false}};
  // Every document is first added with nothing out; document 4's out count is set afterwards by an
  // update.
  for (const Row& r : rows)
    addDocument(r.number, r.code, "1");
  for (const Row& r : rows)
    if (r.out) {
      auto& d = session.access<FLT01>();
      d.record.clear();
      d.record.DocumentNumber = r.number;
      ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
      d.record.AnimOutCount = r.out;
      ASSERT_EQ(d.update(), Level::Benign);
    }
  BrowseWindow& w = open(makeTransactionsWindow(session));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    w.selectRow(i);
    // Edit and delete are on only for additional debits and credits with no animals out; insert is
    // on for every row.
    EXPECT_EQ(enabled(w, "?EDIT"), rows[i].editable);
    EXPECT_EQ(enabled(w, "?DELETE"), rows[i].editable);
    EXPECT_TRUE(enabled(w, "?INSERT"));
  }
  // The Delete key on the additional document whose animal has left asks, and the delete refuses
  // it in words: what its animals were charged is what they left with.
  w.selectRow(3);
  // The answer is queued before the key press, because the confirm question shows during it.
  port.answerButton(ButtonYes);
  QTest::keyClick(w.list(), Qt::Key_Delete);
  test::letTimersDueWithin(0);
  ASSERT_GE(port.shown.size(), 2u);
  // The confirmation comes first and the refusal after it, so the question is the second to last
  // message shown.
  EXPECT_EQ(port.shown[port.shown.size() - 2].text,
            "Are you sure you want to delete this record?");
  EXPECT_EQ(port.shown[port.shown.size() - 2].caption, "Confirm delete");
  EXPECT_EQ(port.shown[port.shown.size() - 2].icon, Icon::Question);
  EXPECT_EQ(port.shown.back().text,
            "Animals of transaction 4 have left the herd: the transaction can no longer be "
            "deleted.");
  // All four documents are still listed after the refused delete.
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
  // ... and a feeding document never: no question, nothing deleted.
  const std::size_t messages = port.shown.size();
  w.selectRow(0);
  QTest::keyClick(w.list(), Qt::Key_Delete);
  // No message count change shows that the feeding document was not even asked about.
  EXPECT_EQ(port.shown.size(), messages);
  EXPECT_EQ(w.model()->rowCount(), 4);
}

TEST_F(TransactionBrowsesTest, ADocumentOfASalesGroupIsNotDeletedHere) {
  // Document 1 carries sales group 12; document 2 has none.
  addDocument(1, kTrAdditionalDebit, "5", 0, 12);
  addDocument(2, kTrAdditionalDebit, "5");
  BrowseWindow& w = open(makeTransactionsWindow(session));
  w.selectRow(0);
  ASSERT_TRUE(enabled(w, "?DELETE"));
  click(w, "?DELETE");
  // Deleting the sales group's document shows no message and removes nothing, though its delete
  // button is on.
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w.model()->rowCount(), 2);
  // Answering no keeps the other one too.
  w.selectRow(1);
  port.answerButton(ButtonNo);
  click(w, "?DELETE");
  // The single message is the confirmation that was answered no.
  EXPECT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(w.model()->rowCount(), 2);
}

TEST_F(TransactionBrowsesTest, InsertAndEditPostThroughTheForm) {
  BrowseWindow& w = open(makeTransactionsWindow(session));
  bool sawForm = false;
  // Registered before the click because the insert blocks while the form is open.
  whenShown<ProcedureWindow>("AdditTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(form.windowTitle(), "Additional transactions");
    // An empty data set proposes document number 1.
    EXPECT_EQ(text(form, "?T01:DOCUMENTNUMBER"), "1");
    EXPECT_TRUE(form.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    EXPECT_FALSE(enabled(form, "?SELECTANIMALS"));
    EXPECT_FALSE(enabled(form, "?T01:TRDEBIT"));
    EXPECT_FALSE(enabled(form, "?T01:TRCREDIT"));
    // OK without a split stays open with the focus on the split.
    click(form, "?OK");
    EXPECT_TRUE(form.isVisible());
    // The split is not chosen yet, so OK refuses to post and hands the focus to the first split
    // option.
    EXPECT_EQ(form.focusWidget(), form.findChild<QRadioButton*>("?SPLITOPTION:RADIO1"));
    click(form, "?SPLITOPTION:RADIO1");
    chooseType(form, "Additional debit");
    // Choosing an additional debit enables the debit field only.
    EXPECT_TRUE(enabled(form, "?T01:TRDEBIT"));
    EXPECT_FALSE(enabled(form, "?T01:TRCREDIT"));
    set(form, "?T01:TRDATE", dateText(march(10)));
    set(form, "?T01:DESCRIPTION", "Transport");
    set(form, "?T01:ACCCODE", "OC");
    set(form, "?T01:TRDEBIT", "100.00");
    picture(form, "additional_form.png");
    click(form, "?OK");
  });
  click(w, "?INSERT");
  ASSERT_TRUE(sawForm);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(column(4), std::vector<std::string>{"100.00"});
  EXPECT_EQ(text(w, "?LOC:DEBITS"), "100.00");
  // 100.00 over the two animals in the herd gives A1 50.00.
  EXPECT_EQ(animalOf(session, "A1").AnimalOtherCosts.value(), num("50.00"));
  EXPECT_EQ(addOrChange(), PostingMode::Add);

  // Edit: the document's animals are tagged again and the form keeps its choices.
  w.selectRow(0);
  sawForm = false;
  whenShown<ProcedureWindow>("AdditTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    // In change mode, the check box is cleared and fixed, and the split and type stay as they were
    // posted.
    EXPECT_FALSE(form.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    EXPECT_FALSE(enabled(form, "?LOC:CHECK"));
    EXPECT_FALSE(enabled(form, "?SELECTANIMALS"));
    EXPECT_TRUE(enabled(form, "?T01:TRDATE"));
    EXPECT_TRUE(form.findChild<QRadioButton*>("?SPLITOPTION:RADIO1")->isChecked());
    EXPECT_EQ(form.findChild<QComboBox*>("?T90:DESCRIPTION")->currentText(), "Additional debit");
    EXPECT_EQ(text(form, "?T01:TRDEBIT"), "100.00");
    set(form, "?T01:TRDEBIT", "60");
    click(form, "?OK");
  });
  click(w, "?EDIT");
  ASSERT_TRUE(sawForm);
  EXPECT_EQ(addOrChange(), PostingMode::Change);
  EXPECT_EQ(animalOf(session, "A1").Checked, 1);
  // Lowering the debit to 60 leaves A1 30.00, and the edit rewrites the one document rather than
  // adding another.
  EXPECT_EQ(animalOf(session, "A1").AnimalOtherCosts.value(), num("30.00"));
  EXPECT_EQ(column(4), std::vector<std::string>{"60.00"});
  EXPECT_EQ(recordsOf(session, FLT01::desc()), 1);
}

TEST_F(TransactionBrowsesTest, PerAnimalAsksEachAmountInTheEnterCostDialog) {
  // Answers each "Enter cost" dialog as it shows: A1 gets 12.50, A2 is cancelled.
  std::vector<std::string> askedFor;
  const std::vector<const char*> answers = {"12.50", ""};
  // Remembers the dialog already answered, since the timer fires again while that dialog is still
  // open; QPointer turns null once the dialog is deleted.
  QPointer<QWidget> handled;
  QTimer answerer;
  answerer.setInterval(0);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* ask = qobject_cast<ProcedureWindow*>(QApplication::activeModalWidget());
    if (!ask || ask->objectName() != "AskAmount" || ask == handled || !ask->isVisible())
      return;
    handled = ask;
    EXPECT_EQ(ask->windowTitle(), "Enter cost");
    auto* code = ask->findChild<QLabel*>("?LOC:ANIMALCODE");
    askedFor.push_back(code ? code->text().toStdString() : "?");
    // A dialog beyond the prepared answers is cancelled rather than left open, so the test cannot
    // hang.
    if (askedFor.size() > answers.size()) {
      click(*ask, "?CANCEL");
      return;
    }
    const char* answer = answers[askedFor.size() - 1];
    if (*answer == 0) {
      click(*ask, "?CANCEL");
      return;
    }
    // A zero amount is refused and the dialog stays.
    set(*ask, "?LOC:AMOUNT", "0");
    click(*ask, "?OK");
    EXPECT_TRUE(ask->isVisible());
    set(*ask, "?LOC:AMOUNT", answer);
    picture(*ask, "enter_cost.png");
    click(*ask, "?OK");
  });
  setAddOrChange(PostingMode::Add);
  whenShown<ProcedureWindow>("AdditTrans", [&](ProcedureWindow& form) {
    click(form, "?SPLITOPTION:RADIO2");
    chooseType(form, "Additional credit");
    EXPECT_FALSE(enabled(form, "?T01:TRDEBIT"));
    EXPECT_FALSE(enabled(form, "?T01:TRCREDIT"));
    set(form, "?T01:TRDATE", dateText(march(10)));
    set(form, "?T01:ACCCODE", "OC");
    // The amount dialogs show from inside the OK click, so the timer runs only while that click is
    // handled.
    answerer.start();
    click(form, "?OK");
    answerer.stop();
  });
  // Opens the form directly in add mode, without a browse.
  ADDITTRANS(session);
  EXPECT_EQ(askedFor, (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(animalOf(session, "A1").AnimalIncome.value(), num("12.50"));
  // A2's dialog was cancelled, so A2 gets nothing and the document counts one animal for a credit
  // of 12.50.
  EXPECT_EQ(animalOf(session, "A2").AnimalIncome.value(), num("0"));
  FLT01 d = documentOf(session, 1);
  EXPECT_EQ(d.TrCredit.value(), num("12.50"));
  EXPECT_EQ(d.NumberAnimals, 1);
}

TEST_F(TransactionBrowsesTest, AFormForASalesGroupFixesTheDateAndTakesTheTaggedAnimals) {
  auto& a = session.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = "A2";
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.Checked = 1;
  // A2 is tagged and marked out of the herd, as the animals of a sales group are.
  a.record.Status = kOutOfHerd;
  ASSERT_EQ(a.update(), Level::Benign);
  setAddOrChange(PostingMode::Add);
  whenShown<ProcedureWindow>("AdditTrans", [&](ProcedureWindow& form) {
    EXPECT_EQ(text(form, "?T01:TRDATE"), dateText(march(20)));
    // For a sales group the animals and the date come from the caller, so the controls that would
    // change them are disabled.
    for (const char* fixed : {"?LOC:CHECK", "?SELECTANIMALS", "?T01:TRDATE", "?BUTTON3"})
      EXPECT_FALSE(enabled(form, fixed)) << fixed;
    click(form, "?SPLITOPTION:RADIO1");
    chooseType(form, "Additional debit");
    set(form, "?T01:ACCCODE", "OC");
    set(form, "?T01:TRDEBIT", "8");
    click(form, "?OK");
  });
  // Sales group 4 and its date are passed to the form, and the document keeps both.
  ADDITTRANS(session, 4, march(20));
  FLT01 d = documentOf(session, 1);
  EXPECT_EQ(d.SalesGroup, 4u);
  EXPECT_EQ(d.TrDate, march(20));
  EXPECT_EQ(d.NumberAnimals, 1);
  // The whole 8 is posted on A2, the one animal the document counts.
  EXPECT_EQ(animalOf(session, "A2").AnimalOtherCosts.value(), num("8.00"));
}

TEST_F(TransactionBrowsesTest, AnimalTransactionsFilterByTabAndTotalToTheCent) {
  addLine("A1", march(5), kTrAdditionalDebit, "10.60");
  addLine("A2", march(6), kTrFeeding, "20.70", 0, "C2");
  // The line on the 7th is marked removable.
  addLine("A2", march(7), kTrAdditionalDebit, "4.00", 1);
  BrowseWindow& w = open(makeAnimalTransactionsWindow(session));
  EXPECT_EQ(w.windowTitle(), "Animal transactions");
  EXPECT_FALSE(shown(w, "?Insert"));
  EXPECT_FALSE(shown(w, "?Delete"));
  EXPECT_TRUE(shown(w, "?CLOSE"));

  struct Case {
    int tab;
    std::function<void()> pickBefore;
    // The days are compared after their leading spaces are stripped.
    std::vector<std::string> days; // the dates listed
    const char* debit;
  } cases[] = {
      // The purchase lines of addAnimal carry no debit.
      {0,
       {},
       {dateText(march(1)), dateText(march(1)), dateText(march(5)), dateText(march(6))},
       "31.30"},
      {2, [&] { session.buffer<FLC10>().CampCode = "C2"; }, {dateText(march(6))}, "20.70"},
      {3, {}, {dateText(march(5))}, "10.60"}, // only the tagged type 10 of the herd
      {5, {}, {dateText(march(7))}, "4.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // A tab's pick goes into its buffer before the tab is shown, so the list is read with it.
    if (c.pickBefore)
      c.pickBefore();
    showTab(c.tab);
    std::vector<std::string> days;
    for (const std::string& t : column(0))
      days.push_back(t.substr(std::min(t.size(), t.find_first_not_of(' '))));
    EXPECT_EQ(days, c.days);
    EXPECT_EQ(text(w, "?LOC:DEBIT"), c.debit);
  }
  showTab(0);
  picture(w, "animal_transactions_browse.png");
}
