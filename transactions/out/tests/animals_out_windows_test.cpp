#include "transactions/out/animals_out_browse_window.h"
#include "transactions/out/animals_out_form_window.h"

#include "transactions/out/animals_out.h"

#include "masters/tests/masters_test.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/testing/event_waits.h"

#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/posting/tests/books_check.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

class AnimalsOutWindowsTest : public WindowTest<BrowseWindow> {
protected:
  AnimalsOutWindowsTest() : WindowTest<BrowseWindow>("ptl-animals-out-windows") {}

  void SetUp() override {
    WindowTest<BrowseWindow>::SetUp();
    addAccount("S1", "Sales");
    auto& c = session.access<FLC01>();
    c.record.clear();
    c.record.ClientsCode = "CL1";
    c.record.Name = "Abattoir Noord";
    ASSERT_EQ(c.insert(), Level::Benign);
    animal("A1", "300.60");
    animal("A2", "200.60");
    // The windows the form opens for its group are fakes that remember their calls.
    AnimalsOutCalls calls;
    calls.interest = [this](Session&, LONG group, LONG date) {
      called.push_back("interest " + std::to_string(group) + " " + std::to_string(date));
      modeWhenCalled = addOrChange();
    };
    calls.additional = [this](Session&, LONG group, LONG date) {
      called.push_back("additional " + std::to_string(group) + " " + std::to_string(date));
    };
    calls.groupWeighing = [this](Session&, LONG date) {
      called.push_back("weighing " + std::to_string(date));
    };
    services.set(calls);
  }
  void TearDown() override {
    window.reset();
    ptl::test::expectBooksAgreeUnder(dir.path());
    WindowTest<BrowseWindow>::TearDown();
  }

  void animal(const char* code, const char* lastMass, BYTE checked = 1) {
    addAnimal(session, code, "C1", march(1), lastMass);
    setAnimal(code, [&](FLA01& a) {
      a.LastMass = num(lastMass);
      a.Checked = checked;
    });
  }
  void setAnimal(const char* code, const std::function<void(FLA01&)>& change) {
    auto& a = session.access<FLA01>();
    a.useFile();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    change(a.record);
    ASSERT_EQ(a.update(), Level::Benign);
  }
  // The user tags `codes` in the form's tag list ("Select animals"): the form's list from then on.
  void selectInForm(QWidget& form, std::initializer_list<const char*> codes) {
    ScopedProcedure tagList(services.procedures(), "SELECTANIMALS", [&](Session&) {
      for (const char* code : codes)
        setAnimal(code, [](FLA01& a) { a.Checked = 1; });
    });
    click(form, "?SELECTANIMALS");
  }
  void setGroup(LONG number, const std::function<void(FLS10&)>& change) {
    auto& g = session.access<FLS10>();
    g.useFile();
    g.record.clear();
    g.record.SalesGroup = number;
    ASSERT_EQ(g.fetch(FLS10::SalesGroupKey), Level::Benign);
    change(g.record);
    ASSERT_EQ(g.update(), Level::Benign);
  }

  static AnimalsOutInput soldGroup(LONG number, BYTE outType = kOutSold) {
    AnimalsOutInput in;
    in.group.clear();
    in.group.SalesGroup = number;
    in.group.OutDate = march(20);
    in.group.OutType = outType;
    in.group.ClientsCode = "CL1";
    in.group.AccCode = "S1";
    if (outType == kOutSold) {
      in.group.PricePer = 1;
      in.group.PriceSplit = 1;
      in.group.SalesIncome = num("9000.00");
    }
    return in;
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
  static std::string cell(QTableView& list, int row, int column) {
    return list.model()->index(row, column).data().toString().toStdString();
  }
  static bool enabled(QWidget& w, const char* name) {
    auto* b = w.findChild<QWidget*>(name);
    return b && b->isEnabled();
  }
  static std::vector<bool> tabsEnabled(QWidget& form) {
    auto* sheet = form.findChild<QTabWidget*>("?SHEET1");
    std::vector<bool> out;
    for (int i = 0; sheet && i < sheet->count(); ++i)
      out.push_back(sheet->isTabEnabled(i));
    return out;
  }
  static std::string dateText(LONG date) {
    std::string s = formatDate("@d17", date);
    return s.substr(s.find_first_not_of(' '));
  }

  // Answers each price dialog as it shows with `answer`, once for each animal; the codes asked go
  // to `asked` in turn.
  static void answerPrices(QTimer& timer, std::vector<std::string>& asked,
                           std::function<void(ProcedureWindow&, const std::string&)> answer) {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&asked, answer = std::move(answer)] {
      auto* dialog = qobject_cast<ProcedureWindow*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "OutPriceForm")
        return;
      const std::string code = text(*dialog, "?LOC:ANIMALCODE");
      if (!asked.empty() && asked.back() == code)
        return; // already answered; closing
      asked.push_back(code);
      answer(*dialog, code);
    });
  }

  std::vector<std::string> called;
  PostingMode modeWhenCalled = PostingMode::Change;
};

} // namespace

TEST_F(AnimalsOutWindowsTest, InsertBooksTheTaggedAnimalsOutThroughTheForm) {
  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  EXPECT_EQ(w.windowTitle(), "Animals Out");
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_FALSE(shown(w, "?Delete")); // the group's own delete stands in for the framework's
  EXPECT_TRUE(shown(w, "?DELBUTTON"));
  EXPECT_FALSE(enabled(w, "?DELBUTTON"));
  EXPECT_FALSE(enabled(w, "?MOVEBACK"));

  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    EXPECT_EQ(form.windowTitle(), "Insert Out Animals");
    EXPECT_EQ(text(form, "?S10:SALESGROUP"), "1");
    // A new group starts with every tag cleared, the booking buttons closed and only the
    // left-herd tab open.
    EXPECT_EQ(text(form, "?LISTCOUNT"), "0");
    EXPECT_EQ(animalOf(session, "A1").Checked, 0);
    for (const char* b : {"?ADDITTRANS", "?CALCINTEREST", "?DELPREVIOUS", "?ENTERWEIGHTS"})
      EXPECT_FALSE(enabled(form, b)) << b;
    EXPECT_EQ(tabsEnabled(form), (std::vector<bool>{true, false, false}));

    // OK without an out type or without animals does nothing.
    click(form, "?OK");
    EXPECT_TRUE(form.isVisible());
    click(form, "?S10:OUTTYPE:Radio2");
    EXPECT_EQ(tabsEnabled(form), (std::vector<bool>{false, true, false}));
    set(form, "?S10:OUTDATE", dateText(march(20)));
    click(form, "?OK");
    EXPECT_EQ(port.shown.back().text, "No animals selected!");
    EXPECT_TRUE(form.isVisible());

    selectInForm(form, {"A1", "A2"});
    set(form, "?S10:CLIENTSCODE", "CL1");
    EXPECT_EQ(text(form, "?S10:CLIENTSCODE:2"), "CL1");
    set(form, "?S10:ACCCODE", "S1");
    EXPECT_TRUE(form.findChild<QCheckBox*>("?S10:PRICEPER")->isChecked());
    EXPECT_TRUE(enabled(form, "?S10:SALESINCOME"));
    set(form, "?S10:SALESINCOME", "9000");
    // Left, the price is shown through its picture, as it is taken.
    Q_EMIT form.findChild<QLineEdit*>("?S10:SALESINCOME")->editingFinished();
    EXPECT_EQ(text(form, "?S10:SALESINCOME"), "9,000.00");
    click(form, "?OK"); // no split chosen yet
    EXPECT_TRUE(form.isVisible());
    click(form, "?S10:PRICESPLIT:Radio1");
    picture(form, "animals_out_form_insert.png");
    click(form, "?OK");
  });
  click(w, "?Insert");
  ASSERT_TRUE(sawForm);
  // The user is told what was booked out, as news.
  EXPECT_EQ(port.shown.back().text, "Out group 1 posted for 2 animals. |Income : R9,000.00");
  EXPECT_EQ(port.shown.back().icon, Icon::Information);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(w.model()->text(0, 6), "9,000.00");
  EXPECT_EQ(w.model()->text(0, 8), "Sales");
  EXPECT_EQ(text(w, "?LOC:TOTAL"), "9,000.00");
  // The price split by mass, to the cent: the shares make the price.
  EXPECT_EQ(animalOf(session, "A1").AnimalIncome.value(), num("5397.85"));
  EXPECT_EQ(animalOf(session, "A2").AnimalIncome.value(), num("3602.15"));
  // Closing the form cleared the tags of the animals now out.
  EXPECT_EQ(animalOf(session, "A1").Checked, 0);
  w.selectRow(0);
  EXPECT_TRUE(enabled(w, "?Change"));
  EXPECT_TRUE(enabled(w, "?DELBUTTON"));
  picture(w, "animals_out_browse.png");
}

// OK with each required field of a sale left empty or 0 in turn, or a price that is no number,
// tells exactly one message naming the field and puts the focus on it; nothing is booked out.
TEST_F(AnimalsOutWindowsTest, EveryFieldASaleLacksIsToldNamingIt) {
  struct Case {
    const char* control;
    const char* typed;
    const char* told;
  } cases[] = {
      {"?S10:OUTDATE", "", "Date: type a date."},
      {"?S10:CLIENTSCODE", "", "Out client: it cannot be blank."},
      {"?S10:ACCCODE", "", "Account: it cannot be blank."},
      {"?S10:SALESINCOME", "0", "Price: type a value above 0."},
      {"?S10:SALESINCOME", "12x5", "Price: \"12x5\" is not a number."},
      {"?S10:SALESINCOME", "2,5",
       "Price: \"2,5\" is not a number.|The decimal point is \".\": type 2.5."},
  };
  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    selectInForm(form, {"A1", "A2"});
    click(form, "?S10:OUTTYPE:Radio2");
    click(form, "?S10:PRICESPLIT:Radio1");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.control) + " '" + c.typed + "'");
      set(form, "?S10:OUTDATE", dateText(march(20)));
      set(form, "?S10:CLIENTSCODE", "CL1");
      set(form, "?S10:ACCCODE", "S1");
      set(form, "?S10:SALESINCOME", "9000");
      set(form, c.control, c.typed);
      port.shown.clear();
      click(form, "?OK");
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(port.shown.size(), 1u) << "told once";
      if (!port.shown.empty()) {
        EXPECT_EQ(port.shown[0].text.substr(0, std::string(c.told).size()), c.told)
            << port.shown[0].text;
      }
      EXPECT_EQ(form.focusWidget(), form.findChild<QWidget*>(c.control));
      QApplication::processEvents();
    }
    click(form, "?CANCEL");
  });
  click(w, "?Insert");
  ASSERT_TRUE(sawForm);
  EXPECT_EQ(w.model()->rowCount(), 0);
  EXPECT_EQ(animalOf(session, "A1").Status, kInHerd);
}

TEST_F(AnimalsOutWindowsTest, EditShowsTheGroupsAnimalsBooksOnThemAndAsksEachPrice) {
  animal("A3", "150", 0); // not of the group
  ASSERT_TRUE(postAnimalsOut(session, soldGroup(1)).anyBookedOut());
  setAnimal("A1", [](FLA01& a) { a.Checked = 0; });

  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  w.selectRow(0);

  // Each price dialog as it shows: a 0 is refused, then A1 gets 1 000 and A2 is cancelled.
  std::vector<std::string> asked;
  QTimer prices;
  answerPrices(prices, asked, [&](ProcedureWindow& dialog, const std::string& code) {
    EXPECT_EQ(dialog.windowTitle(), "Enter cost");
    if (code == "A1") {
      set(dialog, "?LOC:AMOUNT", "0");
      port.shown.clear();
      click(dialog, "?OK");
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown.empty() ? std::string() : port.shown[0].text,
                "Cost: type a value above 0.");
      EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("?LOC:AMOUNT"));
      picture(dialog, "animals_out_price.png");
      typeInto(dialog, "?LOC:AMOUNT", "1000");
      QTest::keyClick(dialog.findChild<QLineEdit*>("?LOC:AMOUNT"), Qt::Key_Return);
    } else {
      click(dialog, "?CANCEL");
    }
  });

  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    EXPECT_EQ(form.windowTitle(), "Edit Out Animals");
    EXPECT_EQ(text(form, "?LISTCOUNT"), "2");
    EXPECT_EQ(text(form, "?LOC:TOTALMASS"), "501");
    auto* list = form.findChild<QTableView*>("?LIST");
    ASSERT_TRUE(list);
    EXPECT_EQ(cell(*list, 1, 0), "A2");
    EXPECT_EQ(cell(*list, 1, 1), "200.60");
    // Sorted by mass from its header, and back to the stored order.
    emit list->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cell(*list, 0, 0), "A2");
    emit list->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(cell(*list, 0, 0), "A1");
    EXPECT_EQ(tabsEnabled(form), (std::vector<bool>{false, true, false}));
    for (const char* frozen : {"?S10:OUTDATE", "?CAL", "?SELECTANIMALS"})
      EXPECT_FALSE(enabled(form, frozen)) << frozen;

    setAddOrChange(PostingMode::Change);
    click(form, "?CALCINTEREST");
    EXPECT_EQ(modeWhenCalled, PostingMode::Add);
    click(form, "?ADDITTRANS");
    click(form, "?ENTERWEIGHTS");
    const std::string date = std::to_string(march(20));
    EXPECT_EQ(called, (std::vector<std::string>{"interest 1 " + date, "additional 1 " + date,
                                                "weighing " + date}));
    picture(form, "animals_out_form_edit.png");

    click(form, "?S10:PRICEPER:2");
    EXPECT_FALSE(enabled(form, "?S10:SALESINCOME"));
    EXPECT_FALSE(enabled(form, "?S10:PRICESPLIT"));
    EXPECT_FALSE(form.findChild<QCheckBox*>("?S10:PRICEPER")->isChecked());
    prices.start();
    click(form, "?OK");
    prices.stop();
  });
  click(w, "?Change");
  EXPECT_EQ(asked, (std::vector<std::string>{"A1", "A2"}));
  // A2's cancelled price keeps its earlier share.
  EXPECT_EQ(animalOf(session, "A1").AnimalIncome.value(), num("1000.00"));
  EXPECT_EQ(animalOf(session, "A2").AnimalIncome.value(), num("3602.15"));
  EXPECT_EQ(w.model()->text(0, 6), "4,602.15");
  EXPECT_EQ(animalOf(session, "A3").Checked, 0);
}

// A step of the form that starts another posting (interest, additional transactions, the group's
// weighing) is told as restricted to a user denied that posting, and starts nothing.
TEST_F(AnimalsOutWindowsTest, AStepStartsNoPostingTheUserIsDenied) {
  ASSERT_TRUE(postAnimalsOut(session, soldGroup(1)).anyBookedOut());
  std::string denied;
  int refusals = 0;
  services.procedures().setRights(
      {[&](const std::string& p) { return p != denied; }, [&] { ++refusals; }});
  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  w.selectRow(0);
  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    struct Step {
      const char* button;
      const char* procedure;
    } steps[] = {{"?CALCINTEREST", "INTERESTFORM"},
                 {"?ADDITTRANS", "ADDITTRANS"},
                 {"?ENTERWEIGHTS", "GROUPWEIGHING"}};
    for (const Step& step : steps) {
      denied = step.procedure;
      refusals = 0;
      click(form, step.button);
      EXPECT_EQ(refusals, 1) << step.button;
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(called.empty());
    click(form, "?CANCEL");
  });
  click(w, "?Change");
  EXPECT_TRUE(sawForm);
}

// An animal passed over is told once, in the one message of the result, after the prices of the
// animals booked out were asked.
TEST_F(AnimalsOutWindowsTest, AnAnimalPassedOverIsToldInOneMessageWithTheResult) {
  addWeighing(session, "A1", march(21), "310"); // a line after the out date
  BrowseWindow& w = open(makeAnimalsOutWindow(session));

  std::vector<std::string> asked;
  std::vector<std::string> toldBeforeAsking;
  QTimer prices;
  answerPrices(prices, asked, [&](ProcedureWindow& dialog, const std::string&) {
    toldBeforeAsking.clear();
    for (const auto& m : port.shown)
      toldBeforeAsking.push_back(m.text);
    typeInto(dialog, "?LOC:AMOUNT", "500");
    QTest::keyClick(dialog.findChild<QLineEdit*>("?LOC:AMOUNT"), Qt::Key_Return);
  });

  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    selectInForm(form, {"A1", "A2"});
    click(form, "?S10:OUTTYPE:Radio2");
    set(form, "?S10:OUTDATE", dateText(march(20)));
    set(form, "?S10:CLIENTSCODE", "CL1");
    set(form, "?S10:ACCCODE", "S1");
    click(form, "?S10:PRICEPER:2");
    prices.start();
    click(form, "?OK");
    prices.stop();
  });
  click(w, "?Insert");
  ASSERT_TRUE(sawForm);
  EXPECT_EQ(asked, std::vector<std::string>{"A2"});
  EXPECT_TRUE(toldBeforeAsking.empty());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Pastrel");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
  EXPECT_EQ(port.shown[0].text, "Out group 1 posted for 1 animal. |Income : R500.00|Transactions "
                                "posted after 20/3/2026, animal can not be moved out - 1 animal: "
                                "A1.");
  EXPECT_EQ(animalOf(session, "A1").Status, kInHerd);
  EXPECT_EQ(animalOf(session, "A2").Status, kOutOfHerd);
}

TEST_F(AnimalsOutWindowsTest, DeleteAndMoveBackFollowTheGroupsState) {
  ASSERT_TRUE(postAnimalsOut(session, soldGroup(1)).anyBookedOut());
  animal("A3", "100");
  setAnimal("A1", [](FLA01& a) { a.Checked = 0; });
  setAnimal("A2", [](FLA01& a) { a.Checked = 0; });
  ASSERT_TRUE(postAnimalsOut(session, soldGroup(2, kOutSlaughtered)).anyBookedOut());
  setGroup(2, [](FLS10& g) { g.PricePer = 3; }); // moved to history by grading
  setAnimal("A3", [](FLA01& a) { a.Status = kOutOfHerd; });

  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  ASSERT_EQ(w.model()->rowCount(), 2);
  w.selectRow(0);
  EXPECT_FALSE(enabled(w, "?MOVEBACK"));
  w.selectRow(1);
  ASSERT_TRUE(enabled(w, "?MOVEBACK"));
  port.answerButton(ButtonYes);
  click(w, "?MOVEBACK");
  // The list follows the group moved back once it is told.
  test::letTimersDueWithin(0);
  EXPECT_EQ(port.shown.back().caption, "Confirm move");
  EXPECT_EQ(animalOf(session, "A3").Status, kAwaitingGrading);
  EXPECT_FALSE(enabled(w, "?MOVEBACK"));

  // A graded group can be neither edited nor deleted.
  setGroup(2, [](FLS10& g) { g.AnimOutCount = 1; });
  w.refresh();
  w.selectRow(1);
  EXPECT_FALSE(enabled(w, "?Change"));
  EXPECT_FALSE(enabled(w, "?DELBUTTON"));

  w.selectRow(0);
  port.answerButton(ButtonNo);
  click(w, "?DELBUTTON");
  EXPECT_EQ(w.model()->rowCount(), 2);
  EXPECT_EQ(port.shown.back().text, "Are you sure you want to delete the record?|All additional "
                                    "transactions will be deleted, but not the weights.");
  EXPECT_EQ(port.shown.back().caption, "Confirm delete");
  port.answerButton(ButtonYes);
  QTest::keyClick(w.list(), Qt::Key_Delete);
  test::letTimersDueWithin(0);
  ASSERT_EQ(w.model()->rowCount(), 1);
  EXPECT_EQ(animalOf(session, "A1").Status, kInHerd);
  EXPECT_TRUE(animalOf(session, "A1").AnimalIncome.isZero());
  EXPECT_EQ(recordsOf(session, FLT01::desc()), 0);
}

// The form's list follows the animals whoever writes them: an animal another user tags shows once
// told, with the count, the mass and the booking buttons; what a step of the form writes shows as
// the step ends, the highlighted animal staying highlighted.
// The form's list is its own: what anyone writes to its animals shows (a mass weighed by the form's
// step), but an animal another computer or window tags never joins it; the user's own choice in
// the form's tag list does.
TEST_F(AnimalsOutWindowsTest, TheFormsListFollowsItsAnimalsButNeverAnotherClerksTags) {
  Session other{&port, &services};
  other.dataDir = session.dataDir;
  other.errors = &errors;
  auto write = [](Session& s, const char* code, const std::function<void(FLA01&)>& change) {
    auto& a = s.access<FLA01>();
    ASSERT_EQ(a.useFile(), Level::Benign);
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    change(a.record);
    ASSERT_EQ(a.update(), Level::Benign);
  };
  AnimalsOutCalls calls;
  std::vector<LONG> interestBooked;
  calls.interest = [&](Session&, LONG, LONG date) { interestBooked.push_back(date); };
  // The weighing weighs A1 and the user tags A2 meanwhile, through the form's own session.
  calls.groupWeighing = [&](Session& s, LONG) {
    write(s, "A1", [](FLA01& a) { a.LastMass = num("310.40"); });
    write(s, "A2", [](FLA01& a) { a.Checked = 1; });
  };
  services.set(calls);

  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    auto* list = form.findChild<QTableView*>("?LIST");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 0) << "a new group starts with no animal tagged";

    // The other computer tags A1 for a group of its own: this form's list stays empty.
    write(other, "A1", [](FLA01& a) { a.Checked = 1; });
    test::letTimersDueWithin(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(text(form, "?LISTCOUNT"), "0");
    selectInForm(form, {"A1"});
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(cell(*list, 0, 0), "A1");
    EXPECT_EQ(cell(*list, 0, 1), "300.60");
    EXPECT_EQ(text(form, "?LISTCOUNT"), "1");
    EXPECT_EQ(text(form, "?LOC:TOTALMASS"), "301") << "300.60 kg in whole kilograms, rounded";
    EXPECT_TRUE(enabled(form, "?ENTERWEIGHTS"));

    // Without an out date nothing is booked nor weighed: the date is asked for.
    for (const char* step : {"?CALCINTEREST", "?ENTERWEIGHTS"}) {
      port.shown.clear();
      click(form, step);
      EXPECT_EQ(port.shown.size(), 1u) << step;
      const std::string told = port.shown.empty() ? std::string() : port.shown[0].text;
      EXPECT_EQ(told.rfind("Date: type the date as DD/MM/YYYY", 0), 0u) << told;
      EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("?S10:OUTDATE")) << step;
      QCoreApplication::processEvents(); // the next click is another keystroke
    }
    EXPECT_TRUE(interestBooked.empty());
    EXPECT_EQ(cell(*list, 0, 1), "300.60");

    list->setCurrentIndex(list->model()->index(0, 0));
    set(form, "?S10:OUTDATE", dateText(march(20)));
    click(form, "?ENTERWEIGHTS");
    ASSERT_EQ(list->model()->rowCount(), 1) << "A2, tagged meanwhile, does not join the list";
    EXPECT_EQ(cell(*list, 0, 1), "310.40");
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(text(form, "?LISTCOUNT"), "1");
    EXPECT_EQ(text(form, "?LOC:TOTALMASS"), "310");
    click(form, "?CANCEL");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
}

// The form's list sorts by mass from its heading, animals of equal mass in code order (not the
// order they were stored in), and a second click gives the code order back.
TEST_F(AnimalsOutWindowsTest, TheFormsListSortsByMassEqualMassesInCodeOrder) {
  animal("A0", "200.60"); // stored after A2, of A2's mass
  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    selectInForm(form, {"A2", "A1", "A0"});
    auto* list = form.findChild<QTableView*>("?LIST");
    ASSERT_TRUE(list);
    auto codes = [list] {
      std::string out;
      for (int r = 0; r < list->model()->rowCount(); ++r)
        out += cell(*list, r, 0) + " ";
      return out;
    };
    EXPECT_EQ(codes(), "A0 A1 A2 ");
    emit list->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(codes(), "A0 A2 A1 ");
    EXPECT_TRUE(list->horizontalHeader()->isSortIndicatorShown());
    emit list->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(codes(), "A0 A1 A2 ");
    EXPECT_FALSE(list->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(text(form, "?LISTCOUNT"), "3");
    click(form, "?CANCEL");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
}

// Tab from an empty client opens the clients, never the accounts of the next field; with a client
// chosen the Tab goes on to the account, whose own list opens as it is entered without a code.
// A list closed without a choice keeps the focus in its field.
TEST_F(AnimalsOutWindowsTest, TabFromAnEmptyCodeOpensItsOwnList) {
  std::vector<std::string> lists;
  bool chooseClient = true;
  ScopedProcedure clients(services.procedures(), "OUTCLIENTS", [&](Session& s) {
    lists.push_back("OUTCLIENTS");
    s.buffer<FLC01>().ClientsCode = "CL1";
    s.GLOBALRESPONSE = chooseClient ? RequestCompleted : RequestCancelled;
  });
  ScopedProcedure accounts(services.procedures(), "ACCOUNTS", [&](Session& s) {
    lists.push_back("ACCOUNTS");
    s.GLOBALRESPONSE = RequestCancelled;
  });
  BrowseWindow& w = open(makeAnimalsOutWindow(session));
  bool sawForm = false;
  whenShown<ProcedureWindow>("EditAnimalsOut", [&](ProcedureWindow& form) {
    sawForm = true;
    QApplication::setActiveWindow(&form);
    click(form, "?S10:OUTTYPE:Radio2");
    auto* client = form.findChild<QLineEdit*>("?S10:CLIENTSCODE");
    auto* account = form.findChild<QLineEdit*>("?S10:ACCCODE");
    ASSERT_TRUE(client && account);
    EXPECT_EQ(QApplication::focusWidget(), client) << "the sold type takes the focus to the client";
    EXPECT_TRUE(lists.empty()) << "the form's own focus opens nothing";

    chooseClient = false;
    QTest::keyClick(client, Qt::Key_Tab);
    EXPECT_EQ(lists, (std::vector<std::string>{"OUTCLIENTS"}));
    EXPECT_EQ(QApplication::focusWidget(), client);

    lists.clear();
    chooseClient = true;
    QTest::keyClick(client, Qt::Key_Tab);
    EXPECT_EQ(client->text(), "CL1");
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 2; }));
    EXPECT_EQ(lists, (std::vector<std::string>{"OUTCLIENTS", "ACCOUNTS"}));
    EXPECT_EQ(QApplication::focusWidget(), account);
    click(form, "?CANCEL");
  });
  click(w, "?Insert");
  EXPECT_TRUE(sawForm);
}
