#include "transactions/feeding/feeding_windows.h"

#include "transactions/feeding/feeding.h"

#include "platform/windows/progress_window.h"

#include "masters/tests/masters_test.h"
#include "platform/windows/testing/event_waits.h"

#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/books_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QTest>

using namespace ptl;
using namespace ptl::test;

namespace {

// Whatever a scenario posts, the books must still agree.
class FeedingWindowsTest : public BooksChecked<WindowTest<BrowseWindow>> {
protected:
  FeedingWindowsTest() : BooksChecked("ptl-feeding-windows") {}

  void SetUp() override {
    BooksChecked::SetUp();
    addRation(session, "R1", "Finisher", "2450.00");
    addFeedAccount(session, "F1", "Feed");
    addAnimal(session, "A1", "C1", march(1), "300");
    addAnimal(session, "A2", "C1", march(1), "200");
  }

  static void set(QWidget& form, const char* control, const std::string& text) {
    auto* e = form.findChild<QLineEdit*>(control);
    ASSERT_TRUE(e) << control;
    e->setText(QString::fromStdString(text));
  }
  static std::string text(QWidget& form, const char* control) {
    auto* e = form.findChild<QLineEdit*>(control);
    return e ? e->text().toStdString() : "<none>";
  }
  static void click(QWidget& form, const char* control) {
    auto* b = form.findChild<QAbstractButton*>(control);
    ASSERT_TRUE(b) << control;
    b->click();
  }
  static std::string dateText(LONG date) {
    std::string s = formatDate("@d17", date);
    return s.substr(s.find_first_not_of(' '));
  }

  // Fills the form for 100 kg a day from day 10 to day 12.
  static void fill(QWidget& form) {
    set(form, "?T01:TRDATE", dateText(march(10)));
    set(form, "?T01:TRENDDATE", dateText(march(12)));
    set(form, "?T01:RATIONCODE", "R1");
    set(form, "?T01:ACCCODE", "F1");
    click(form, "?T01:FEEDSPEC:Radio1");
    set(form, "?T01:KGFEED", "100");
  }

  static bool enabled(QWidget& w, const char* name) {
    auto* b = w.findChild<QWidget*>(name);
    return b && b->isEnabled();
  }

  // A feeding of 100 kg a day on R1 from `start` to `end`, posted.
  void postHundredKgADay(LONG start, LONG end) {
    FeedingInput in;
    in.startDate = start;
    in.endDate = end;
    in.rationCode = "R1";
    in.accountCode = "F1";
    in.feedSpec = kFeedKgPerDay;
    in.kgFeed = num("100");
    ASSERT_TRUE(postFeeding(session, in).anyAnimalPosted());
  }
};

} // namespace

TEST_F(FeedingWindowsTest, InsertPostsThroughTheFormAndTheListShowsTheDocument) {
  BrowseWindow& w = open(makeFeedingWindow(session));
  EXPECT_EQ(w.windowTitle(), "Feeding transactions");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_FALSE(enabled(w, "?Change"));
  EXPECT_FALSE(enabled(w, "?Delete"));
  EXPECT_TRUE(enabled(w, "?Insert"));

  bool sawForm = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(form.windowTitle(), "Feeding number : 1");
    EXPECT_TRUE(static_cast<QCheckBox*>(form.findChild<QCheckBox*>("?LOC:CHECK"))->isChecked());
    EXPECT_FALSE(enabled(form, "?SELECTANIMALS"));
    fill(form);
    EXPECT_TRUE(enabled(form, "?PERCCALC"));
    EXPECT_FALSE(enabled(form, "?KGSCALC"));
    EXPECT_FALSE(enabled(form, "?T01:PERCENTAGE"));
    click(form, "?PERCCALC");
    EXPECT_EQ(text(form, "?LOC:PERCENTAGE"), "20.00");
    EXPECT_EQ(text(form, "?T01:NUMBERANIMALS"), "2");
    picture(form, "feeding_form.png");
    click(form, "?OK");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(column(4), std::vector<std::string>{"735.00"});
  EXPECT_EQ(port.shown.back().text, "Transaction posted for 2 animals. |Total cost : R735.00");
  EXPECT_EQ(animalOf(session, "A1").AnimalFeedCosts.value(), num("441.00"));
  w.selectRow(0);
  EXPECT_TRUE(enabled(w, "?Change"));
  picture(w, "feeding_browse.png");
}

// The list shows a document's kilograms whole as a yard feeds them: a herd fed 30 tons a day for
// three months passes two and a half million kilograms.
TEST_F(FeedingWindowsTest, TheListShowsTheKilogramsOfALongFeedingWhole) {
  FeedingInput in;
  in.startDate = march(2);
  in.endDate = march(2) + 90;
  in.rationCode = "R1";
  in.accountCode = "F1";
  in.feedSpec = kFeedKgPerDay;
  in.kgFeed = num("30000");
  ASSERT_TRUE(postFeeding(session, in).anyAnimalPosted());
  open(makeFeedingWindow(session));
  EXPECT_EQ(column(10), std::vector<std::string>{"2,730,000.00"});
}

TEST_F(FeedingWindowsTest, TheFormRefusesAnEndBeforeTheStartAndStaysOpen) {
  BrowseWindow& w = open(makeFeedingWindow(session));
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    fill(form);
    set(form, "?T01:TRENDDATE", dateText(march(9)));
    click(form, "?OK");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(port.shown.back().text, "End date before start date. Please change! ");
    EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("?T01:TRDATE"));
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(feedLinesOf(session, "A1").empty());
}

// Every value the form refuses is told, naming its field, and the field gets the focus: a number
// as the user leaves it with Tab and again on OK, a date and a code not on file on OK, and a field
// left empty or 0 on OK (never the cursor moving alone, nor the date check once per animal).
TEST_F(FeedingWindowsTest, ARefusedValueIsToldNamingItsField) {
  struct Case {
    const char* control;
    const char* typed;
    const char* told; // how the message starts
    bool tab;         // typed and left with Tab before OK
  } cases[] = {
      {"?T01:KGFEED", "12x5", "Kgs' feed: \"12x5\" is not a number.", true},
      {"?T01:KGFEED", "12x5", "Kgs' feed: \"12x5\" is not a number.", false},
      {"?T01:TRDATE", "31/02/2026", "Start date: \"31/02/2026\" is not a date.", false},
      {"?T01:TRENDDATE", "12x5", "End date: \"12x5\" is not a date.", false},
      {"?T01:RATIONCODE", "ZZ", "Ration: \"ZZ\" is not on file.", false},
      {"?T01:ACCCODE", "ZZ", "Account: \"ZZ\" is not on file.", false},
      {"?T01:KGFEED", "2,5",
       "Kgs' feed: \"2,5\" is not a number.|The decimal point is \".\": type 2.5.", true},
      {"?T01:KGFEED", "0", "Kgs' feed: type a value above 0.", false},
      {"?T01:TRDATE", "", "Start date: type a date.", false},
      {"?T01:TRENDDATE", "", "End date: type a date.", false},
  };
  BrowseWindow& w = open(makeFeedingWindow(session));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + (c.tab ? " Tab" : " OK"));
    port.shown.clear();
    whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
      // The form closes whatever the checks found.
      auto close = qScopeGuard([&form] {
        if (form.isVisible())
          click(form, "?CLOSE");
      });
      QApplication::setActiveWindow(&form);
      fill(form);
      auto* e = form.findChild<QLineEdit*>(c.control);
      ASSERT_TRUE(e);
      if (c.tab) {
        typeInto(form, c.control, c.typed);
        QTest::keyClick(e, Qt::Key_Tab);
        ASSERT_EQ(port.shown.size(), 1u) << "told as the entry is left";
        EXPECT_EQ(port.shown[0].text, c.told);
        EXPECT_EQ(form.focusWidget(), e);
        QApplication::processEvents();
      } else {
        set(form, c.control, c.typed);
      }
      port.shown.clear();
      click(form, "?OK");
      EXPECT_TRUE(form.isVisible());
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text.substr(0, std::string(c.told).size()), c.told)
          << port.shown[0].text;
      EXPECT_EQ(form.focusWidget(), e);
      EXPECT_EQ(text(form, c.control), c.typed) << "the text stays for the user to correct";
    });
    click(w, "?Insert");
  }
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(feedLinesOf(session, "A1").empty());
}

TEST_F(FeedingWindowsTest, EditOpensTheDocumentsAnimalsAndKeepsItsDates) {
  postHundredKgADay(march(10), march(12));

  BrowseWindow& w = open(makeFeedingWindow(session));
  w.selectRow(0);
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    EXPECT_EQ(text(form, "?T01:KGFEED"), "100.00"); // the group's day, not the 300 stored
    EXPECT_FALSE(form.findChild<QCheckBox*>("?LOC:CHECK")->isChecked());
    EXPECT_FALSE(enabled(form, "?LOC:CHECK"));
    EXPECT_FALSE(enabled(form, "?T01:TRDATE"));
    EXPECT_FALSE(enabled(form, "?ENDLOOKUP"));
    EXPECT_TRUE(enabled(form, "?SELECTANIMALS"));
    set(form, "?T01:KGFEED", "50");
    click(form, "?OK");
  });
  click(w, "?Change");
  // Both animals were tagged again by opening the change, and re-posted at half the feed.
  EXPECT_EQ(animalOf(session, "A1").Checked, 1);
  EXPECT_EQ(animalOf(session, "A1").AnimalFeedCosts.value(), num("220.50"));
  EXPECT_EQ(column(4), std::vector<std::string>{"367.50"});
}

TEST_F(FeedingWindowsTest, DeleteAndTheOutRule) {
  FeedingInput in;
  in.startDate = march(10);
  in.endDate = march(12);
  in.rationCode = "R1";
  in.accountCode = "F1";
  in.feedSpec = kFeedKgPerDay;
  in.kgFeed = num("100");
  FeedingResult first = postFeeding(session, in);
  in.startDate = in.endDate = march(13);
  FeedingResult second = postFeeding(session, in);
  ASSERT_TRUE(first.anyAnimalPosted() && second.anyAnimalPosted());
  // One animal of the second feeding has left the herd.
  auto& d = session.access<FLT01>();
  d.record.clear();
  d.record.DocumentNumber = second.documentNumber;
  ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
  d.record.AnimOutCount = 1;
  ASSERT_EQ(d.update(), Level::Benign);

  BrowseWindow& w = open(makeFeedingWindow(session));
  ASSERT_EQ(w.model()->rowCount(), 2);
  w.selectRow(1);
  EXPECT_FALSE(enabled(w, "?Change"));
  EXPECT_FALSE(enabled(w, "?Delete"));
  QTest::keyClick(w.list(), Qt::Key_Delete);
  EXPECT_EQ(w.model()->rowCount(), 2);

  w.selectRow(0);
  ASSERT_TRUE(enabled(w, "?Delete"));
  port.answerButton(ButtonYes);
  click(w, "?Delete");
  // The list follows the reversal once it is told.
  test::letTimersDueWithin(0);
  ASSERT_EQ(w.model()->rowCount(), 1);
  // What is left of A1's feeding is the second document's day.
  FLA01 a1 = animalOf(session, "A1");
  EXPECT_EQ(a1.KgFeedIntake.value(), num("60"));
  EXPECT_EQ(a1.AnimalFeedCosts.value(), num("147.00"));
  EXPECT_EQ(a1.LastFeedDate, march(13));
}

// The list's Delete takes a feeding back through its form only for a user who may run the form:
// denied, the user is told so and the feeding stays.
TEST_F(FeedingWindowsTest, DeleteTakesAFeedingBackOnlyForAUserWhoMayRunTheForm) {
  postHundredKgADay(march(10), march(10));
  BrowseWindow& w = open(makeFeedingWindow(session));
  w.selectRow(0);
  ASSERT_TRUE(enabled(w, "?Delete"));
  deny("FeedTrans");
  port.answerButton(ButtonYes);
  click(w, "?Delete");
  test::letTimersDueWithin(0);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(animalOf(session, "A1").LastFeedDate, march(10));
}

TEST_F(FeedingWindowsTest, ANewFeedingStartsWithTheLastOnesFigureInTheUnitOfItsOption) {
  // The list hands the highlighted feeding to Insert; its document stores the total posted.
  struct Case {
    const char* name;
    BYTE spec;
    const char* kg;
    const char* radio;
    const char* shown;
  };
  const Case cases[] = {
      {"kg a day", kFeedKgPerDay, "30", "?T01:FEEDSPEC:Radio1", "30.00"},
      {"kg for the period", kFeedKgForPeriod, "150", "?T01:FEEDSPEC:Radio3", "150.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedingInput in;
    in.startDate = march(10);
    in.endDate = march(14);
    in.rationCode = "R1";
    in.accountCode = "F1";
    in.feedSpec = c.spec;
    in.kgFeed = num(c.kg);
    FeedingResult posted = postFeeding(session, in);
    ASSERT_TRUE(posted.anyAnimalPosted());
    ASSERT_EQ(documentOf(session, posted.documentNumber).KgFeed.value(), num("150"));

    BrowseWindow& w = open(makeFeedingWindow(session));
    w.selectRow(w.model()->rowCount() - 1);
    bool sawForm = false;
    whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
      sawForm = true;
      auto* radio = form.findChild<QRadioButton*>(c.radio);
      ASSERT_TRUE(radio);
      EXPECT_TRUE(radio->isChecked());
      EXPECT_EQ(text(form, "?T01:KGFEED"), c.shown);
      // OK as it opened feeds the group as much again.
      set(form, "?T01:TRDATE", dateText(march(15)));
      set(form, "?T01:TRENDDATE", dateText(march(19)));
      click(form, "?OK");
    });
    click(w, "?Insert");
    EXPECT_TRUE(sawForm);
    EXPECT_EQ(column(10).back(), "150.00");
  }
}

// The form shows the number of animals the posting will feed, not the number the feeding it
// starts from fed: every animal in the herd, or with "All animals" off the tagged ones.
TEST_F(FeedingWindowsTest, TheFormCountsTheAnimalsThePostingWillFeed) {
  FeedingInput in;
  in.startDate = march(10);
  in.endDate = march(12);
  in.rationCode = "R1";
  in.accountCode = "F1";
  in.feedSpec = kFeedKgPerDay;
  in.kgFeed = num("100");
  ASSERT_TRUE(postFeeding(session, in).anyAnimalPosted());
  ASSERT_EQ(documentOf(session, 1).NumberAnimals, 2);
  for (const char* code : {"A1", "A2"}) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = 0;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  addAnimal(session, "A3", "C1", march(1), "250", kInHerd, 1);
  addAnimal(session, "A4", "C1", march(1), "250", kOutOfHerd, 1);
  addAnimal(session, "A5", "C1", march(1), "250");
  addAnimal(session, "A6", "C1", march(1), "250");

  BrowseWindow& w = open(makeFeedingWindow(session));
  w.selectRow(0);
  bool sawForm = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(text(form, "?T01:NUMBERANIMALS"), "5") << "A1, A2, A3, A5 and A6 are in the herd";
    click(form, "?LOC:CHECK");
    EXPECT_EQ(text(form, "?T01:NUMBERANIMALS"), "1") << "A3 alone is tagged in the herd";
    click(form, "?LOC:CHECK");
    EXPECT_EQ(text(form, "?T01:NUMBERANIMALS"), "5");
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
}

// A feeding posted from the list, then Insert again: the new form starts from the feeding just
// posted, not from the one highlighted before it, its ration and account filled in, whichever
// store the data set is on.
TEST_F(FeedingWindowsTest, TheNextFeedingStartsFromTheOneJustPosted) {
  FeedingInput earlier;
  earlier.startDate = march(2);
  earlier.endDate = march(4);
  earlier.rationCode = "R1";
  earlier.accountCode = "F1";
  earlier.feedSpec = kFeedKgPerDay;
  earlier.kgFeed = num("10");
  ASSERT_TRUE(postFeeding(session, earlier).anyAnimalPosted());

  BrowseWindow& w = open(makeFeedingWindow(session));
  w.selectRow(0);
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    EXPECT_EQ(text(form, "?T01:TRENDDATE"), dateText(march(4)));
    fill(form);
    click(form, "?OK");
  });
  click(w, "?Insert");
  ASSERT_EQ(w.model()->rowCount(), 2);

  bool sawForm = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(text(form, "?T01:RATIONCODE"), "R1");
    EXPECT_EQ(text(form, "?T01:ACCCODE"), "F1");
    EXPECT_EQ(text(form, "?T01:TRENDDATE"), dateText(march(12)));
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
}

// A posting that takes a while shows how far it has come, and its Cancel leaves every file as it
// was: the user is told once that nothing was posted and the form stays open with its values. The
// user here thinks the camp question over long enough for the window to show as soon as the
// animals post; a posting that ends at once shows no window (the other tests of the form).
TEST_F(FeedingWindowsTest, CancelWhilePostingWritesNothingAndKeepsTheForm) {
  addCampChange(session, "A1", march(11), "C1", "C2");
  port.answerChoice(1);
  port.whileChoosing = [](const ScriptedUserPort::Shown&) { QTest::qWait(700); };
  BrowseWindow& w = open(makeFeedingWindow(session));
  bool progressShown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<ProgressWindow*>(top); p && p->isVisible() && !progressShown) {
        progressShown = true;
        EXPECT_EQ(p->windowTitle(), "Posting the feeding ...");
        picture(*p, "feeding_posting_progress.png");
        if (auto* c = p->findChild<QPushButton*>("?PROGRESS:CANCEL"))
          c->click();
      }
  });
  bool formStayed = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    fill(form);
    port.shown.clear();
    watch.start(0);
    click(form, "?OK");
    watch.stop();
    formStayed = form.isVisible();
    EXPECT_EQ(text(form, "?T01:KGFEED"), "100");
    click(form, "?CLOSE");
  });
  click(w, "?Insert");
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(formStayed);
  std::vector<std::string> told;
  for (const auto& m : port.shown)
    if (m.kind != "choose")
      told.push_back(m.text);
  EXPECT_EQ(told, std::vector<std::string>{"The posting was cancelled. Nothing was posted."});
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_TRUE(feedLinesOf(session, "A1").empty());
  EXPECT_TRUE(feedLinesOf(session, "A2").empty());
  EXPECT_TRUE(animalOf(session, "A2").AnimalFeedCosts.value().isZero());
}

// The form says "Number of animals: 2" for the tagged A1 and A2; meanwhile the other computer
// untags them and tags A12 for a group of its own. OK feeds A1 and A2, as the form said, and A12
// gets no line.
TEST_F(FeedingWindowsTest, OKFeedsTheAnimalsTheFormCountedWhateverAnotherComputerTags) {
  addAnimal(session, "A12", "C1", march(1), "250");
  for (const char* code : {"A1", "A2"}) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = 1;
    ASSERT_EQ(a.update(), Level::Benign);
  }
  ScriptedUserPort otherPort;
  Session other(&otherPort);
  other.dataDir = session.dataDir;

  BrowseWindow& w = open(makeFeedingWindow(session));
  bool sawForm = false;
  whenShown<ProcedureWindow>("FeedTrans", [&](ProcedureWindow& form) {
    sawForm = true;
    click(form, "?LOC:CHECK");
    EXPECT_EQ(text(form, "?T01:NUMBERANIMALS"), "2");
    fill(form);
    auto& a = other.access<FLA01>();
    ASSERT_EQ(a.useFile(), Level::Benign);
    for (const auto& [code, tag] : {std::pair{"A1", 0}, {"A2", 0}, {"A12", 1}}) {
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = static_cast<BYTE>(tag);
      ASSERT_EQ(a.update(), Level::Benign);
    }
    click(form, "?OK");
  });
  click(w, "?Insert");
  ASSERT_TRUE(sawForm);
  EXPECT_EQ(feedLinesOf(session, "A1").size(), 3u);
  EXPECT_EQ(feedLinesOf(session, "A2").size(), 3u);
  EXPECT_TRUE(feedLinesOf(session, "A12").empty());
}
