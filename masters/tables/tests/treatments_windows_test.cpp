/*
 * Drives the treatments and processing windows with keystrokes and checks what reaches the files,
 * the list and the status bar. The fixture's helpers insert a row and type its cells, fetch a
 * treatment back by its code, and read the status bar. Each test opens a window from its factory,
 * edits in place or runs it as a look-up, then reads records through session.access and compares
 * the messages the port showed.
 */
#include "masters/tables/treatments_windows.h"
#include "masters/tests/masters_test.h"
#include "platform/windows/window_services.h"

#include <QStatusBar>
#include <QTableView>

using namespace ptl;

namespace {

class TreatmentsTest : public test::WindowTest<> {
protected:
  TreatmentsTest() : WindowTest("ptl-treat") {}

  // Tab after the units, the default, lands on the unit cost, which cannot be edited, so the row
  // is completed and saved; Return from the units saves it as well.
  void addTreatment(const char* code, const char* desc, const char* cost, const char* units,
                    Qt::Key last = Qt::Key_Tab) {
    window->insertRecord();
    typeRow({code, desc, cost, units}, last);
  }
  // Looks a treatment up by its key and returns a copy of the record. The code must be given
  // upper-cased, since the code column upper-cases what is typed ("dip" is stored as DIP). A
  // failed fetch is reported with the code, but the record is still returned.
  FLV01 treatment(const char* code) {
    auto& v = session.access<FLV01>();
    // Clearing first leaves only the key set, so no field of an earlier fetch carries over into
    // this one.
    v.record.clear();
    v.record.TreatmentCode = code;
    EXPECT_EQ(v.fetch(FLV01::TreatmentCodeKey), Level::Benign) << code;
    return v.record;
  }
  // The status bar is found by its object name; it carries the prompt of the cell being edited, or
  // the browsing text.
  std::string statusText() {
    return window->findChild<QStatusBar*>("?StatusBar")->currentMessage().toStdString();
  }
};

} // namespace

TEST_F(TreatmentsTest, ATreatmentGetsItsUnitCostAndIsSavedWhenTheUnitCostIsReached) {
  open(makeTreatmentsWindow(session));
  EXPECT_EQ(window->windowTitle(), "Veterinary Treatments");
  // 300 / 12 gives a unit cost of 25.00; the units column shows one decimal, 12.0, and the unit
  // cost shows two.
  addTreatment("dip", "Cattle dip", "300", "12");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_FALSE(window->editing()) << "Tab from the units reaches the unit cost and saves the row";
  FLV01 t = treatment("DIP");
  EXPECT_EQ(t.TreatmentCode.str(), "DIP");
  EXPECT_EQ(t.UnitCost.toString(), "25.00");
  EXPECT_EQ(window->model()->text(0, 4), "25.00");
  EXPECT_EQ(window->model()->text(0, 3), "12.0");

  // Enter in the units cell computes the unit cost as well.
  addTreatment("VAC", "Vaccine", "100", "3", Qt::Key_Return);
  // 100 / 3 is 33.333..., rounded once to 33.33.
  EXPECT_EQ(treatment("VAC").UnitCost.toString(), "33.33");
}

TEST_F(TreatmentsTest, AnIncompleteRowIsRefusedWithTheMessageAndEscIsSilent) {
  // A refused row names what is wrong and stays as typed, with the user in the cell it lacks;
  // a cost below 0 would be a debit below 0 on every animal treated.
  struct Case {
    const char* cost;
    const char* units;
    const char* refusal; // nullptr: saved
    int cell;            // the cell the user is put in; -1: where the user was
  } cases[] = {{"300", "0", "Units: the row is not saved without it.", 3},
               {"0", "12", "Cost: the row is not saved without it.", 2},
               {"-30", "-3", "Cost: -30 cannot be below 0.", -1},
               {"30", "3", nullptr, -1}};
  open(makeTreatmentsWindow(session));
  // The saved case is last, so until then no record exists and each refusal can expect a count of
  // 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cost) + "/" + c.units);
    port.shown.clear();
    // Refused rows are typed as BAD and the one saved row as NEG, which the count and the fetch
    // below rely on.
    addTreatment(c.refusal ? "BAD" : "NEG", "Something", c.cost, c.units);
    EXPECT_EQ(session.access<FLV01>().records(), c.refusal ? 0 : 1);
    if (!c.refusal) {
      EXPECT_TRUE(port.shown.empty());
      EXPECT_EQ(treatment("NEG").UnitCost.toString(), "10.00");
      continue;
    }
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.refusal);
    EXPECT_EQ(port.shown[0].caption, "Pastrel");
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    ASSERT_TRUE(window->editing());
    // -1 skips this check; with the cost and units both below 0, the cost is the one named.
    if (c.cell >= 0) {
      EXPECT_EQ(editColumn(), c.cell);
    }
    // Esc drops the refused row, so the next case starts again from browsing.
    QTest::keyClick(editor(), Qt::Key_Escape);
  }
  port.shown.clear();
  // A started row left with Esc is dropped without a message, and the count stays at the one saved
  // row.
  window->insertRecord();
  type("X", Qt::Key_Tab);
  QTest::keyClick(editor(), Qt::Key_Escape);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(session.access<FLV01>().records(), 1);
}

TEST_F(TreatmentsTest, AChangedPriceNeverLeavesAStaleUnitCost) {
  open(makeTreatmentsWindow(session));
  addTreatment("DIP", "Cattle dip", "300", "12");
  // The price changed, and the row is completed from the cost cell without passing the units.
  window->selectRow(0);
  window->changeRecord();
  // Finished with Return from the cost cell, the units cell is never left, so only the recompute
  // at the end of the row can give 360 / 12 = 30.00.
  typeRow({"DIP", "Cattle dip", "360"}, Qt::Key_Return);
  EXPECT_FALSE(window->editing());
  EXPECT_EQ(treatment("DIP").UnitCost.toString(), "30.00");
  EXPECT_EQ(window->model()->text(0, 4), "30.00");

  // A record whose units are 0 shows no unit cost at all.
  auto& v = session.access<FLV01>();
  // Written straight to the file, not through the list, with the units left as clear() leaves
  // them.
  v.record.clear();
  v.record.TreatmentCode = "ZZZ";
  v.record.TreatDesc = "Nothing yet";
  v.record.Cost = 50;
  ASSERT_EQ(v.insert(), Level::Benign);
  // refresh reloads the rows; ZZZ sorts last by code, so it is the last row.
  window->refresh();
  int row = window->model()->rowCount() - 1;
  EXPECT_EQ(window->model()->text(row, 0), "ZZZ");
  EXPECT_EQ(window->model()->text(row, 4), "");
}

TEST_F(TreatmentsTest, EachCellPromptsInTheStatusBar) {
  open(makeTreatmentsWindow(session));
  EXPECT_EQ(statusText(), "Browsing Records");
  window->insertRecord();
  // Each cell shows its prompt followed by ", {Esc} to cancel"; the code cell's prompt appears as
  // soon as the row is inserted.
  EXPECT_EQ(statusText(), "Enter a Treatment Code, {Esc} to cancel");
  typeRow({"DIP", "Dip"});
  EXPECT_EQ(statusText(), "The price of the packaging, {Esc} to cancel");
  type("300", Qt::Key_Tab);
  EXPECT_EQ(statusText(), "For how many units is the price?, {Esc} to cancel");
  QTest::keyClick(editor(), Qt::Key_Escape);
  // Esc cancels the new row and brings back the browsing text.
  EXPECT_EQ(statusText(), "Browsing Records");
}

TEST_F(TreatmentsTest, EachCellsPromptIsATextOfTheWindowInTheUsersLanguage) {
  // A translator that knows the first column's line in Afrikaans.
  std::vector<std::string> asked;
  // The hook is saved and put back right after open: prompts are translated only while the window
  // opens, so the insertions below still see the translation.
  const auto before = windowServices().translateText;
  windowServices().translateText = [&](const std::string& text, const std::string& name,
                                       const std::string& procedure, const std::string&) {
    // Only the cell prompts are recorded, as procedure, name and text; every other text passes
    // through unchanged.
    if (name.rfind("CellPrompt", 0) == 0)
      asked.push_back(procedure + " " + name + ": " + text);
    return name == "CellPrompt1" ? std::string("Tik 'n behandelingskode, {Esc} om te kanselleer")
                                 : text;
  };
  open(makeTreatmentsWindow(session));
  windowServices().translateText = before;
  // The unit cost's prompt is empty and is not asked for, so four lines are expected.
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "Treatments CellPrompt1: Enter a Treatment Code, {Esc} to cancel",
                       "Treatments CellPrompt2: A description please, {Esc} to cancel",
                       "Treatments CellPrompt3: The price of the packaging, {Esc} to cancel",
                       "Treatments CellPrompt4: For how many units is the price?, {Esc} to "
                       "cancel"}))
      << "asked once, as the window opens, for each column with a prompt";
  window->insertRecord();
  EXPECT_EQ(statusText(), "Tik 'n behandelingskode, {Esc} om te kanselleer");
  typeRow({"DIP"});
  // The second prompt was returned as it came, so it stays in English.
  EXPECT_EQ(statusText(), "A description please, {Esc} to cancel");
}

TEST_F(TreatmentsTest, APickerLeavesTheChosenTreatmentInTheCallersBuffer) {
  // Two treatments, each costing 10 for 2 units, with a stored unit cost of 5.
  for (const char* code : {"AAA", "BBB"}) {
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = code;
    v.record.TreatDesc = "Treatment";
    v.record.Cost = 10;
    v.record.Units = 2;
    v.record.UnitCost = Number(5);
    ASSERT_EQ(v.insert(), Level::Benign);
  }
  // The buffer is cleared, so the code and unit cost asserted below can only come from the chosen
  // row.
  session.buffer<FLV01>().clear();
  // The look-up positions on "b" and completes, so BBB and its unit cost are left in the file's
  // buffer.
  EXPECT_EQ(lookUp(makeTreatmentsWindow(session), "b", true), RequestCompleted);
  EXPECT_EQ(session.GLOBALRESPONSE, RequestCompleted);
  EXPECT_EQ(session.buffer<FLV01>().TreatmentCode.str(), "BBB");
  EXPECT_EQ(session.buffer<FLV01>().UnitCost.toString(), "5.00");
}

TEST_F(TreatmentsTest, ATreatmentInUseCannotBeDeletedAndARenameIsCarried) {
  open(makeTreatmentsWindow(session));
  addTreatment("DIP", "Cattle dip", "300", "12");
  addTreatment("VAC", "Vaccine", "100", "4");
  // DIP is put in use by an animal's treatment line, and VAC by a process's mix line.
  auto& used = session.access<FLA03>();
  used.record.clear();
  used.record.AnimalCode = "A1";
  used.record.TreatmentCode = "DIP";
  ASSERT_EQ(used.insert(), Level::Benign);
  auto& mix = session.access<FLP02>();
  mix.record.clear();
  mix.record.ProcessCode = "MIX";
  mix.record.TreatCode = "VAC";
  ASSERT_EQ(mix.insert(), Level::Benign);

  window->selectRow(0);
  port.shown.clear();
  // Row 0 is DIP: its delete is refused with the integrity error, and both treatments remain.
  QTest::keyClick(window->list(), Qt::Key_Delete);
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(session.access<FLV01>().records(), 2);

  window->selectRow(1);
  window->changeRecord();
  // The changed row starts in the code cell; "vc2" is upper-cased to VC2, and Return saves it.
  type("vc2", Qt::Key_Return);
  mix.record.clear();
  mix.record.ProcessCode = "MIX";
  mix.record.TreatCode = "VC2";
  EXPECT_EQ(mix.fetch(FLP02::KeyProcessComp), Level::Benign) << "the mix line follows the code";
}

TEST_F(TreatmentsTest, AProcessingRowTakesItsAccountsStoredCodeOrOneChosenFromTheList) {
  addAccount("Bk01", "Bank");
  addAccount("VET", "Veterinary costs");
  int picks = 0;
  bool choose = false;
  // Given to the processing window as its accounts look-up: it counts its calls, checks it was
  // asked to select, and either cancels or leaves account VET in the accounts record with the
  // request completed.
  auto pick = [&](Session& s) {
    ++picks;
    EXPECT_EQ(s.GLOBALREQUEST, SelectRecord);
    if (!choose) {
      s.GLOBALRESPONSE = RequestCancelled;
      return;
    }
    auto& a = s.access<FLA10>();
    a.record.clear();
    a.record.AccCode = "VET";
    ASSERT_EQ(a.fetch(FLA10::AccCodeKey), Level::Benign);
    s.GLOBALRESPONSE = RequestCompleted;
  };
  open(makeProcessWindow(session, pick));
  EXPECT_EQ(window->windowTitle(), "Processing");
  window->insertRecord();
  // "bk01" matches the stored account Bk01 without the list being opened; the stored code keeps
  // the account's own case.
  typeRow({"proc1", "Processing at arrival", "bk01"});
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(editColumn(), 4) << "the account's description is passed over";
  EXPECT_EQ(window->model()->text(0, 3), "Bank");
  // Shift+Tab lands on the account's description, which moves on to the cost again.
  type("12.50", Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(editColumn(), 4);
  QTest::keyClick(editor(), Qt::Key_Return);
  auto& p = session.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = "PROC1";
  ASSERT_EQ(p.fetch(FLP01::ProcessCodeKey), Level::Benign);
  EXPECT_EQ(p.record.ProcessCode.str(), "PROC1");
  EXPECT_EQ(p.record.AccCode.str(), "Bk01") << "the account's own code is stored";
  EXPECT_EQ(p.record.Cost.toString(), "12.50");

  // A code of no account opens the accounts list; closing it blanks the code and stays there.
  window->selectRow(0);
  window->changeRecord();
  // "?" is no account's code, so the list opens; it is cancelled, the cell is emptied, and the
  // user stays in column 2 with the request reset to NoRequest.
  typeRow({"PROC1", "Processing at arrival", "?"});
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(editColumn(), 2);
  EXPECT_EQ(editor()->text(), "");
  EXPECT_EQ(session.GLOBALREQUEST, NoRequest);
  choose = true;
  // This time the list completes with VET, and editing moves past the description to the cost.
  type("?", Qt::Key_Tab);
  EXPECT_EQ(picks, 2);
  EXPECT_EQ(editColumn(), 4);
  QTest::keyClick(editor(), Qt::Key_Return);
  p.record.ProcessCode = "PROC1";
  ASSERT_EQ(p.fetch(FLP01::ProcessCodeKey), Level::Benign);
  EXPECT_EQ(p.record.AccCode.str(), "VET");
  EXPECT_EQ(window->model()->text(0, 3), "Veterinary costs");

  // Completed from the description, without visiting the account, the row has none.
  window->insertRecord();
  // P2 is finished with Return from the description cell, so the account cell never runs its
  // look-up.
  typeRow({"P2", "No account"}, Qt::Key_Return);
  p.record.ProcessCode = "P2";
  ASSERT_EQ(p.fetch(FLP01::ProcessCodeKey), Level::Benign);
  EXPECT_TRUE(p.record.AccCode.blank());
  EXPECT_EQ(picks, 2);
}

TEST_F(TreatmentsTest, AProcessingRowWhoseAccountIsGoneStillShows) {
  auto& p = session.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = "OLD";
  p.record.Description = "Old processing";
  p.record.AccCode = "GONE";
  ASSERT_EQ(p.insert(), Level::Benign);
  // A look-up that does nothing is enough here, since no account cell is edited.
  open(makeProcessWindow(session, [](Session&) {}));
  ASSERT_EQ(window->model()->rowCount(), 1);
  // The stored code still shows even though no account GONE exists, while its description column
  // stays blank.
  EXPECT_EQ(window->model()->text(0, 2), "GONE");
  EXPECT_EQ(window->model()->text(0, 3), "");
  // The Insert button's tip is the second of the processing list's tips.
  auto tips = window->findChild<QPushButton*>("?Insert")->toolTip();
  EXPECT_EQ(tips.toStdString(), "Add a new record");
}

// The treatments and the processing records show their rows, the processing list its account's
// description under "Account" (with pictures for a person to look at).
TEST_F(TreatmentsTest, TheTwoWindowsShowTheirRows) {
  auto& v = session.access<FLV01>();
  struct T {
    const char* code;
    const char* desc;
    double cost;
    float units;
  } rows[] = {{"DIP", "Cattle dip 5 l", 300, 12},
              {"IVM", "Ivermectin 500 ml", 845.5, 50},
              {"VAC", "Three-day stiff sickness", 120, 0}};
  for (const auto& r : rows) {
    v.record.clear();
    v.record.TreatmentCode = r.code;
    v.record.TreatDesc = r.desc;
    v.record.Cost = r.cost;
    v.record.Units = r.units;
    // Fills the stored unit cost as the window would: 300 / 12 = 25.00, 845.5 / 50 = 16.91, and
    // 120 / 0 gives no quotient, which the list shows as blank.
    computeUnitCost(v.record);
    v.insert();
  }
  addAccount("VET", "Veterinary costs");
  auto& p = session.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = "ARRIVE";
  p.record.Description = "Processing at arrival";
  p.record.AccCode = "VET";
  p.record.Cost = *Number::parse("85.40");
  p.insert();

  open(makeTreatmentsWindow(session));
  EXPECT_EQ(column(0), (std::vector<std::string>{"DIP", "IVM", "VAC"}));
  EXPECT_EQ(column(4), (std::vector<std::string>{"25.00", "16.91", ""}));
  window->resize(560, 300);
  window->selectRow(1);
  window->changeRecord();
  // Two Tabs from the code cell reach the cost, column 2, for the picture.
  QTest::keyClick(editor(), Qt::Key_Tab);
  QTest::keyClick(editor(), Qt::Key_Tab);
  EXPECT_EQ(editColumn(), 2);
  picture(*window, "treatments.png");
  QTest::keyClick(editor(), Qt::Key_Escape);
  window->closeWindow();

  open(makeProcessWindow(session, [](Session&) {}));
  EXPECT_EQ(window->windowTitle(), "Processing");
  EXPECT_EQ(column(0), (std::vector<std::string>{"ARRIVE"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"Veterinary costs"}));
  // The account's code and description columns share one heading, "Account".
  EXPECT_EQ(
      window->findChild<QWidget*>("?ColumnGroups")->property(kHeadingsProperty).toStringList(),
      QStringList{"Account"});
  window->resize(700, 300);
  picture(*window, "process.png");
}
