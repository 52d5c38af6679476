// Every list of the transactions library shows the columns its window is designed with: the
// headings in order, each with the picture its values are shown through (a number's sign, places,
// blank zero), as wide as its heading and the widest value of its picture. A window with two lists
// has both checked.

#include "masters/tests/masters_test.h"
#include "platform/windows/record_list.h"
#include "platform/windows/testing/list_columns_check.h"
#include "transactions/camps/camp_changes_windows.h"
#include "transactions/charges/interest_windows.h"
#include "transactions/feeding/feeding_windows.h"
#include "transactions/lists/animal_tags_windows.h"
#include "transactions/lists/transaction_browses_windows.h"
#include "transactions/lists/type_pickers_windows.h"
#include "transactions/out/animals_out_browse_window.h"
#include "transactions/out/grading_windows.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/purchases/purchase_windows.h"
#include "transactions/setup/breeds_units_windows.h"
#include "transactions/setup/feeds_windows.h"
#include "transactions/setup/interest_rates_windows.h"
#include "transactions/setup/ration_setup_windows.h"
#include "transactions/setup/treatment_mixes_windows.h"
#include "transactions/treatments/mix_posting_windows.h"
#include "transactions/treatments/single_treatments_windows.h"
#include "transactions/weighing/group_weighing_windows.h"
#include "transactions/weighing/scale_import_windows.h"
#include "transactions/weighing/weighings_windows.h"
#include "transactions/year_end/year_end_windows.h"

#include <QTableView>

#include <algorithm>
#include <cctype>

using namespace ptl;

namespace {

// A column as designed: its heading and picture (nullptr: an icon column, whose picture the
// design leaves open).
using Column = test::DesignedColumn;
using List = std::vector<Column>;

// One window under test: the procedure name only labels the trace, and one designed list is given
// for each record list the window holds.
struct ListWindow {
  const char* procedure;
  // Erases each factory's own window type, so that all the windows fit in one table.
  std::function<std::unique_ptr<ProcedureWindow>(Session&)> make;
  std::vector<List> lists;
};

// The lambda's declared return type converts a factory's unique_ptr to a derived window into one
// to ProcedureWindow. Entries that take more than the session are wrapped in a lambda first, so
// that only the session is passed.
template <class F> std::function<std::unique_ptr<ProcedureWindow>(Session&)> window(F make) {
  return [make](Session& s) -> std::unique_ptr<ProcedureWindow> { return make(s); };
}

// The table is built on the first call and kept for the rest of the run.
const std::vector<ListWindow>& listWindows() {
  // Each designed picture goes through normalPicture before it is compared with what shownColumns
  // reports, so pictures written here in either letter case compare in one form. The windows with
  // two lists (rations, treatments, weighing, grading) list both, and the year closing list ends
  // in an icon column.
  static const std::vector<ListWindow> lists = {
      {"SELECTANIMALS",
       window(makeSelectAnimalsWindow),
       {{{"Checked", "n3"},
         {"Animal", "s8"},
         {"Camp", "s3"},
         {"PurcGrp", "n6"},
         {"Breedcode", "s3"},
         {"Salesite", "s6"}}}},
      {"PURCHASE",
       window(makePurchaseWindow),
       {{{"Grp", "N6B"},
         {"PurcDate", "D17"},
         {"Count", "n6"},
         {"Total mass", "n13"},
         {"Purc Price", "n15.2"},
         {"Add Costs", "n15.2b"},
         {"Buyer", "s30"},
         {"Sale site", "s25"}}}},
      {"SELECTPURCHGROUP",
       window(makeSelectPurchGroupWindow),
       {{{"Group", "n6"},
         {"#", "n-14"},
         {"Date", "D17"},
         {"Code", "s4"},
         {"Name", "s30"},
         {"Code", "s6"},
         {"Description", "s25"}}}},
      {"TRTYPES",
       window(makeTrTypesWindow),
       {{{"Cd", "n3"}, {"Description", "s25"}, {"Checked", "n3"}}}},
      {"SELECTMONTHS", window(makeSelectMonthsWindow), {{{"Yy-mm", "s7"}}}},
      {"SELECTTRANTYPE", window(makeSelectTranTypeWindow), {{{"Transaction Types", "s25"}}}},
      {"BREEDS", window(makeBreedsWindow), {{{"Code", "s3"}, {"Description", "s20"}}}},
      {"UNITS",
       window(makeUnitsWindow),
       {{{"Code", "s5"}, {"Description", "s20"}, {"Units Per Ton", "n13.2"}}}},
      {"FEEDS",
       window([](Session& s) { return makeFeedsWindow(s); }),
       {{{"Code", "s4"},
         {"Description", "s25"},
         {"Protein Perc", "N5.2B"},
         {"Calcium%", "N6.3B"},
         {"Phosphate%", "N6.3B"},
         {"Fibre%", "N5.2B"},
         {"Moisture", "N5.2B"},
         {"Mega Joules", "N10.2B"},
         {"Unit Code", "s5"},
         {"Cost Per Unit", "N13.2B"},
         {"Cost per ton", "n15.2b"}}}},
      {"RATIONS",
       window([](Session& s) { return makeRationSetupWindow(s); }),
       {{{"Code", "s4"}, {"Description", "s25"}, {"Own", "n3"}, {"Cost", "N15.2B"}},
        {{"Code", "s4"}, {"Description", "s25"}, {"%", "N5.1B"}, {"Cost", "n15.2b"}}}},
      {"VETMIX",
       window([](Session& s) { return makeVetMixWindow(s); }),
       {{{"Code", "s6"},
         {"Description", "s25"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Cost per animal", "n15.2"}}}},
      {"VETMIXCOMPOSITION",
       window([](Session& s) { return makeVetMixCompositionWindow(s); }),
       {{{"Code", "s4"},
         {"Treatment description", "s25"},
         {"Unit Cost", "n13.2"},
         {"Dosage", "n-7"},
         {"Cost", "N-13.2B"}}}},
      {"INTERESTRATES",
       window([](Session& s) { return makeInterestRatesWindow(s); }),
       {{{"#", "N4"}, {"Int%", "N5.2"}, {"Code", "s4"}, {"Description", "s25"}}}},
      {"FEEDING",
       window(makeFeedingWindow),
       {{{"Doc#", "n13"},
         {"Start date", "d17"},
         {"End date", "d17"},
         {"#", "n6"},
         {"Cost", "n15.2"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Spec", "n3"},
         {"Kg Feed", "N15.2"},
         {"Perc", "N5.2"}}}},
      {"VETMIXTRANSACTIONS",
       window([](Session& s) { return makeMixTransactionsWindow(s); }),
       {{{"Tr#", "N10B"},
         {"Date", "d17"},
         {"Description", "s25"},
         {"Total cost", "n15.2"},
         {"Cost per animal", "N15.2B"},
         {"Code", "s4"},
         {"Description", "s25"}}}},
      {"ANIMTREATTRANSACTIONS",
       window(makeAnimalTreatmentWindow),
       {{{"Animal Code", "s8"},
         {"Cmp", "s3"},
         {"PurcDate", "d17"},
         {"Grp", "n6"},
         {"Vet Costs", "N13.2B"}},
        {{"Date", "d17"},
         {"Code", "s6"},
         {"Description", "s25"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Unit Cost", "N13.2B"},
         {"Dosage", "N8.2B"},
         {"Debit", "N15.2B"}}}},
      {"ANIMALWEIGHING",
       window(makeAnimalWeighingWindow),
       {{{"Animal Code", "s8"},
         {"Date", "d17"},
         {"Group", "n6"},
         {"Mass", "N7.2B"},
         {"Date", "d17"},
         {"Mass", "N7.2B"}},
        // The mass as stored, with its decimals (a scale's or a group's share of a total).
        {{"Date", "d17"}, {"Mass", "n9.2"}, {"ADG (kg)", "N-7.3"}, {"PDG (kg)", "N-7.3"}}}},
      {"GROUPWEIGHING",
       window([](Session& s) { return makeGroupWeighingWindow(s); }),
       {{{"Animal Cd", "s12"}, {"LastMass", "N7.2B"}, {"Weight", "N7.2B"}}}},
      {"VIEWIMPORTEDMASSES",
       window(makeValidateMassesWindow),
       // Room for a scale's mass of thousands, grouped.
       {{{"AnimCd", "s8"}, {"Date", "d17"}, {"Mass", "n6"}}}},
      {"CHANGECAMPS",
       window(makeChangeCampsWindow),
       {{{"Animal Code", "s8"},
         {"Camp", "s3"},
         {"Last change", "D17B"},
         {"Date", "d17"},
         {"Group", "n6"},
         {"Mass", "N7.2B"}}}},
      {"GROUPCMPCHGTRANS",
       window([](Session& s) { return std::make_unique<CampChangeLinesWindow>(s); }),
       {{{"Date", "d17"}, {"Animal Code", "s12"}, {"Current camp", "s3"}, {"Changed from", "s3"}}}},
      {"INTEREST",
       window(makeInterestWindow),
       {{{"#", "N10B"},
         {"Date", "d17"},
         {"%", "N5.2"},
         {"# Animals", "n6"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Debit", "n15.2"}}}},
      {"ANIMALSOUTTRANS",
       window(makeAnimalsOutWindow),
       {{{"Group", "n6"},
         {"Out Date", "d17"},
         {"Client", "s6"},
         {"# Animals", "n6"},
         {"Type", "n3"},
         {"Sold Mass", "n8"},
         {"Income", "n-15.2"},
         {"Code", "s4"},
         {"Description", "s25"}}}},
      {"GRADING",
       window([](Session& s) { return makeGradingWindow(s); }),
       {{{"Group", "n_6"},
         {"OutDate", "d17"},
         {"Count", "n6"},
         {"Graded", "n6"},
         {"Code", "s4"},
         {"Description", "s25"},
         {"Income", "n-15.2"}},
        {{"Animal", "s8"},
         {"Mass", "n4"},
         {"Date", "D17B"},
         {"Grd", "s2"},
         {"Price/kg", "n15.2b"},
         {"Slaughtered", "N7.2B"},
         {"Income", "N15.2B"}}}},
      {"GRADEGROUPEDIT",
       window([](Session& s) { return makeGradeGroupEditWindow(s, 0); }),
       {{{"Animal Code", "s8"},
         {"Date", "D17B"},
         {"Last", "N7.2B"},
         {"Slaughter", "N7.2B"},
         {"Sales Unit Price", "n15.2"},
         {"Income", "N15.2B"}}}},
      {"TRANSACTIONS",
       window(makeTransactionsWindow),
       {{{"#", "n13"},
         {"Date", "d17"},
         {"Description", "s25"},
         {"Transaction Type", "s25"},
         {"Debit", "n15.2b"},
         {"Credit", "n15.2b"},
         {"Count", "n6b"},
         {"Mass", "n13b"},
         {"Code", "s4"},
         {"Description", "s25"}}}},
      {"ANIMTRANSACTIONS",
       window(makeAnimalTransactionsWindow),
       {{{"Date", "D17"},
         {"Animal Code", "s12"},
         {"Cmp", "s3"},
         {"Debit", "N15.2B"},
         {"Credit", "N15.2B"},
         {"Weight", "N7.2B"},
         {"Kg Feed", "N8.2B"},
         {"TCr", "s3"},
         {"Description", "s25"},
         {"Account Code", "s6"},
         {"Description", "s25"},
         {"CCh", "s3"},
         {"Vet", "s4"},
         {"Description", "s25"},
         {"SGrp", "N6B"}}}},
      {"YEARCLOSING",
       window(makeYearClosingWindow),
       {{{"Number", "n13"}, {"Start date", "d17"}, {"End date", "d17"}, {"CO", nullptr}}}},
  };
  // Returned by reference, so each caller reads the same static table.
  return lists;
}

class ListColumnsTest : public test::DataSetTest {
protected:
  // Gives the data set these windows open against its own name.
  ListColumnsTest() : DataSetTest("ptl-transaction-columns") {}
};

} // namespace

TEST_F(ListColumnsTest, EveryListShowsItsColumnsThroughTheirPictures) {
  for (const ListWindow& l : listWindows()) {
    SCOPED_TRACE(l.procedure);
    // The posting mode belongs to the process, so each window is made in add mode whatever an
    // earlier one left.
    setAddOrChange(PostingMode::Add);
    std::unique_ptr<ProcedureWindow> w = l.make(session);
    w->open(nullptr);
    // Keeps close at the end of the loop from deleting a window that the unique_ptr still owns.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // Lets the lists fill and lay out before their columns are read and measured.
    QApplication::processEvents();
    std::vector<std::vector<std::string>> shown;
    // Only tables whose model is a RecordListModel count; any other table view in the window is
    // left out of both the count and the match.
    for (QTableView* view : w->findChildren<QTableView*>())
      if (qobject_cast<RecordListModel*>(view->model()))
        shown.push_back(test::shownColumns(view));
    // A window must show exactly as many record lists as were designed for it.
    EXPECT_EQ(shown.size(), l.lists.size());
    for (const List& list : l.lists) {
      std::vector<std::string> want;
      // Builds "heading picture" strings, with "*" standing for the icon column's open picture.
      for (const Column& c : list)
        want.push_back(std::string(c.header) + " " +
                       (c.picture ? test::normalPicture(c.picture) : "*"));
      // An icon column's picture is whatever the window gives it.
      auto matches = [&want](std::vector<std::string> got) {
        if (got.size() != want.size())
          return false;
        for (std::size_t i = 0; i < got.size(); ++i)
          if (want[i].ends_with(" *") ? !got[i].starts_with(want[i].substr(0, want[i].size() - 1))
                                      : got[i] != want[i])
            return false;
        return true;
      };
      // Any shown list may match, so the designed lists need not follow the order in which the
      // window's tables are found. On failure, both sides are printed.
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), matches))
          << "designed: " << ::testing::PrintToString(want)
          << "\nshown: " << ::testing::PrintToString(shown);
    }
    // Each column as wide as its heading and its picture's widest value.
    for (const std::string& c : test::narrowColumns(w.get()))
      ADD_FAILURE() << c;
    w->close();
    // Delivers the close before the next window opens; the window itself is destroyed when w
    // leaves scope.
    QApplication::processEvents();
  }
}
