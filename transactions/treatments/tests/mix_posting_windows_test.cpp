/*
 * Drives the mix transactions browse and its posting form as a user would, with the mixes list and
 * the animal tag list replaced by scripted pickers that count their openings. Each test opens the
 * browse, registers a handler for the form with whenShown, and then clicks Insert. Inside the
 * handler it checks the form's fields, focus and messages; afterwards it checks the browse's rows,
 * buttons and total and the animals' costs. The fixture seeds account V1, the mix INTAKE and three
 * animals, and fixes the clock at march(10) so the form's default date is known.
 */
#include "transactions/treatments/mix_posting_windows.h"

#include "transactions/treatments/mix_postings.h"

#include "masters/tests/masters_test.h"

#include "platform/windows/testing/event_waits.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/books_check.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

#include <deque>

using namespace ptl;
using namespace ptl::test;

namespace {

// Whatever a scenario posts, the books must still agree.
class MixPostingWindowsTest : public BooksChecked<WindowTest<BrowseWindow>> {
protected:
  MixPostingWindowsTest() : BooksChecked("ptl-mix-windows") {}

  void SetUp() override {
    BooksChecked::SetUp();
    // The components cost 12.30 and 25.15, matching the 37.45 per animal, so a posting over the
    // three animals comes to 3 × 37.45 = 112.35.
    addFeedAccount(session, "V1", "Veterinary");
    addTreatmentMix(session, "INTAKE", "37.45", "V1",
                    {{"DIP", "1.00", "12.30"}, {"VAC", "1.00", "25.15"}});
    addAnimal(session, "A1", "C1", march(1), "300");
    addAnimal(session, "A2", "C1", march(1), "250");
    addAnimal(session, "A3", "C2", march(1), "280");
  }

  // Pickers that stand in for the mixes list and the animal tag list: the mixes list chooses the
  // codes scripted in `choices` in turn ("" closes it without a choice).
  MixPostingPickers pickers() {
    MixPostingPickers p;
    // Each opening is counted and must arrive as a SelectRecord request. The next scripted code is
    // taken off the front; if none is left or it is empty, the answer is RequestCancelled.
    // Otherwise the mix is fetched into the FLP01 record and the answer is RequestCompleted, so
    // the form reads the choice from that record.
    p.pickMix = [this](Session& s) {
      ++mixListsOpened;
      EXPECT_EQ(s.GLOBALREQUEST, SelectRecord);
      std::string code = choices.empty() ? "" : choices.front();
      if (!choices.empty())
        choices.pop_front();
      if (code.empty()) {
        s.GLOBALRESPONSE = RequestCancelled;
        return;
      }
      auto& p01 = s.access<FLP01>();
      p01.record.clear();
      p01.record.ProcessCode = code;
      ASSERT_EQ(p01.fetch(FLP01::ProcessCodeKey), Level::Benign);
      s.GLOBALRESPONSE = RequestCompleted;
    };
    // The tag list is only counted; it tags no animal.
    p.selectAnimals = [this](Session&) { ++tagListsOpened; };
    return p;
  }

  static std::string text(QWidget& w, const char* control) {
    if (auto* e = w.findChild<QLineEdit*>(control))
      return e->text().toStdString();
    if (auto* l = w.findChild<QLabel*>(control))
      return l->text().toStdString();
    return "<none>";
  }
  static void click(QWidget& w, const char* control) {
    auto* b = w.findChild<QAbstractButton*>(control);
    ASSERT_TRUE(b) << control;
    b->click();
  }
  // A missing control counts as disabled.
  static bool enabled(QWidget& w, const char* name) {
    auto* b = w.findChild<QWidget*>(name);
    return b && b->isEnabled();
  }
  // Types a process code and leaves the field as the user does.
  static void enterProcess(QWidget& form, const char* code) {
    QApplication::setActiveWindow(&form); // the focus really moves, as on a screen
    typeInto(form, "?T10:PROCESSCODE", code);
    QTest::keyClick(form.findChild<QLineEdit*>("?T10:PROCESSCODE"), Qt::Key_Tab);
  }

  // today is declared before clockInForce, so it is built first, and the scoped clock keeps it in
  // force for the whole test.
  FixedClock today{march(10)};
  ScopedClock clockInForce{today};
  // Codes the mix picker hands out, front first.
  std::deque<std::string> choices;
  int mixListsOpened = 0;
  int tagListsOpened = 0;
};

} // namespace

// A fresh browse has no rows, so only Insert is enabled and the total reads 0.00.
TEST_F(MixPostingWindowsTest, InsertPostsAMixAndTheListShowsItWithTheTotal) {
  BrowseWindow& w = open(makeMixTransactionsWindow(session, pickers()));
  EXPECT_EQ(w.windowTitle(), "Veterinary mix-treatment transactions");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(enabled(w, "?Insert"));
  EXPECT_FALSE(enabled(w, "?Change"));
  EXPECT_FALSE(enabled(w, "?Delete"));
  EXPECT_EQ(text(w, "?LOC:TOTALCOST"), "0.00");

  bool sawForm = false;
  // The handler is registered before Insert is clicked: the form runs and closes inside that
  // click, which sawForm confirms afterwards.
  whenShown<ProcedureWindow>("VetMixTransForm", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(form.windowTitle(), "Transaction number : 1");
    EXPECT_TRUE(form.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    EXPECT_FALSE(enabled(form, "?SELECTANIMALS"));
    EXPECT_TRUE(form.findChild<QProgressBar*>("?PROGRESS")->isVisible());
    EXPECT_EQ(text(form, "?LOC:DATE"), formatDate("@d6", march(10)));
    // Typed in lower case, the code is found on file and shown upper-cased with the mix's
    // description and cost.
    enterProcess(form, "intake");
    EXPECT_EQ(mixListsOpened, 0); // a code on file opens no list
    EXPECT_EQ(text(form, "?T10:PROCESSCODE"), "INTAKE");
    EXPECT_EQ(text(form, "?P01:DESCRIPTION"), "Intake mix");
    EXPECT_EQ(text(form, "?P01:COST"), "37.45");
    picture(form, "mix_posting_form.png");
    // A date left empty is asked for, in the form the entry reads; nothing is posted.
    auto* date = form.findChild<QLineEdit*>("?LOC:DATE");
    // With the date cleared, OK shows one message, keeps the form open and puts the focus back on
    // the date; a valid date then lets OK post.
    date->clear();
    port.shown.clear();
    click(form, "?OK");
    EXPECT_EQ(port.shown.size(), 1u);
    const std::string told = port.shown.empty() ? std::string() : port.shown[0].text;
    EXPECT_EQ(told.rfind("Date: type the date as DD/MM/YYYY, day first", 0), 0u) << told;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.focusWidget(), date);
    date->setText(QString::fromStdString(formatDate("@d6", march(10))));
    click(form, "?OK");
  });
  click(w, "?Insert");
  ASSERT_TRUE(sawForm);
  // 3 animals × 37.45 = 112.35, which is also the total of the one row and of the totals field.
  EXPECT_EQ(port.shown.back().text, "Transaction posted for 3 animals. |Total cost : R112.35");
  ASSERT_EQ(w.model()->rowCount(), 1);
  // Columns read here: 0 is the transaction number, 2 the mix description, 3 the total, 4 the cost
  // per animal and 6 the account description.
  EXPECT_EQ(column(0), std::vector<std::string>{"1"});
  EXPECT_EQ(column(2), std::vector<std::string>{"Intake mix"});
  EXPECT_EQ(column(3), std::vector<std::string>{"112.35"});
  EXPECT_EQ(column(4), std::vector<std::string>{"37.45"});
  EXPECT_EQ(column(6), std::vector<std::string>{"Veterinary"});
  EXPECT_EQ(text(w, "?LOC:TOTALCOST"), "112.35");
  EXPECT_EQ(animalOf(session, "A3").AnimalVetCosts.value(), num("37.45"));
  // A posted mix can be deleted but not changed.
  EXPECT_TRUE(enabled(w, "?Delete"));
  EXPECT_FALSE(enabled(w, "?Change"));

  // The Insert key does the same; the total counts both documents.
  whenShown<ProcedureWindow>("VetMixTransForm", [&](ProcedureWindow& form) {
    EXPECT_EQ(form.windowTitle(), "Transaction number : 2");
    enterProcess(form, "INTAKE");
    click(form, "?OK");
  });
  QTest::keyClick(w.list(), Qt::Key_Insert);
  EXPECT_EQ(w.model()->rowCount(), 2);
  // Two postings of 112.35 each make 224.70.
  EXPECT_EQ(text(w, "?LOC:TOTALCOST"), "224.70");
  picture(w, "mix_transactions_browse.png");
}

TEST_F(MixPostingWindowsTest, AnUnknownOrMissingMixOpensTheMixList) {
  BrowseWindow& w = open(makeMixTransactionsWindow(session, pickers()));
  // The first list is cancelled, the second chooses INTAKE, and the third serves the OK pressed
  // with the code cleared.
  choices = {"", "INTAKE", "INTAKE"};
  whenShown<ProcedureWindow>("VetMixTransForm", [&](ProcedureWindow& form) {
    // Not on file: the list opens; closed without a choice the code stays to be corrected.
    enterProcess(form, "ZZ");
    EXPECT_EQ(mixListsOpened, 1);
    EXPECT_EQ(text(form, "?T10:PROCESSCODE"), "ZZ");
    EXPECT_EQ(text(form, "?P01:DESCRIPTION"), "");
    EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("?T10:PROCESSCODE"));
    // Entered again: the code chosen replaces it.
    enterProcess(form, "ZZ");
    EXPECT_EQ(mixListsOpened, 2);
    EXPECT_EQ(text(form, "?T10:PROCESSCODE"), "INTAKE");
    EXPECT_EQ(text(form, "?P01:COST"), "37.45");
    // OK without a mix posts nothing and lets the user choose one.
    form.findChild<QLineEdit*>("?T10:PROCESSCODE")->clear();
    click(form, "?OK");
    EXPECT_EQ(mixListsOpened, 3);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(text(form, "?T10:PROCESSCODE"), "INTAKE");
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  // Closed without posting: no row, no message and no cost on A1.
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_TRUE(animalOf(session, "A1").AnimalVetCosts.isZero());
}

TEST_F(MixPostingWindowsTest, WithNoAnimalTaggedTheFormWarnsAndOpensTheTagList) {
  BrowseWindow& w = open(makeMixTransactionsWindow(session, pickers()));
  whenShown<ProcedureWindow>("VetMixTransForm", [&](ProcedureWindow& form) {
    // The check box starts ticked; clicking it clears it, which enables choosing animals and hides
    // the progress bar.
    click(form, "?LOC:CHECK");
    EXPECT_TRUE(enabled(form, "?SELECTANIMALS"));
    EXPECT_FALSE(form.findChild<QProgressBar*>("?PROGRESS")->isVisible());
    click(form, "?SELECTANIMALS");
    EXPECT_EQ(tagListsOpened, 1);
    // Moving into the empty process field opens the mix list; the mix chosen fills it.
    choices = {"INTAKE"};
    QApplication::setActiveWindow(&form);
    QTest::mouseClick(form.findChild<QLineEdit*>("?T10:PROCESSCODE"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(mixListsOpened, 1);
    EXPECT_EQ(text(form, "?T10:PROCESSCODE"), "INTAKE");
    EXPECT_EQ(text(form, "?P01:DESCRIPTION"), "Intake mix");
    click(form, "?OK");
    // OK with no animal tagged warns, opens the tag list a second time and keeps the form open.
    EXPECT_EQ(port.shown.back().text, "Warning! No animals selected");
    EXPECT_EQ(tagListsOpened, 2);
    EXPECT_TRUE(form.isVisible());
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  EXPECT_EQ(w.model()->rowCount(), 0);
}

TEST_F(MixPostingWindowsTest, DeleteTakesTheCostsBackButNotFromADocumentWithAnAnimalOut) {
  // Two postings are made outside the window; the second is dated later and marked with one animal
  // out, which bars its delete.
  MixPostingInput in;
  in.date = march(10);
  in.processCode = "INTAKE";
  MixPostingResult first = postTreatmentMix(session, in);
  in.date = march(12);
  MixPostingResult second = postTreatmentMix(session, in);
  ASSERT_TRUE(first.anyAnimalPosted() && second.anyAnimalPosted());
  auto& d = session.access<FLT01>();
  d.record.clear();
  d.record.DocumentNumber = second.documentNumber;
  ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
  d.record.AnimOutCount = 1;
  ASSERT_EQ(d.update(), Level::Benign);
  port.shown.clear();

  BrowseWindow& w = open(makeMixTransactionsWindow(session, pickers()));
  ASSERT_EQ(w.model()->rowCount(), 2); // by date
  EXPECT_EQ(text(w, "?LOC:TOTALCOST"), "224.70");
  // Row 1 is the later, marked document: Delete is disabled, and the Delete key neither removes it
  // nor shows a message.
  w.selectRow(1);
  EXPECT_FALSE(enabled(w, "?Delete"));
  QTest::keyClick(w.list(), Qt::Key_Delete);
  EXPECT_EQ(w.model()->rowCount(), 2);
  EXPECT_TRUE(port.shown.empty());

  w.selectRow(0);
  ASSERT_TRUE(enabled(w, "?Delete"));
  // Answering No keeps the row; Yes, given through the Delete key, reverses the earlier document.
  port.answerButton(ButtonNo);
  click(w, "?Delete");
  EXPECT_EQ(w.model()->rowCount(), 2);
  port.answerButton(ButtonYes);
  QTest::keyClick(w.list(), Qt::Key_Delete);
  // The list follows the reversal once it is told.
  test::letTimersDueWithin(0);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(text(w, "?LOC:TOTALCOST"), "112.35");
  // A1 keeps only the later posting's 37.45, and the earlier document is no longer found, so
  // documentOf gives number 0.
  EXPECT_EQ(animalOf(session, "A1").AnimalVetCosts.value(), num("37.45"));
  EXPECT_EQ(documentOf(session, first.documentNumber).DocumentNumber, 0u);
}
