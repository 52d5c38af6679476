// Every list of the master files shows the columns its window is designed with: the headings in
// order, each with the picture its values are shown through (a number's sign, places, blank zero),
// as wide as its heading and the widest value of its picture.

#include "masters/tables/accounts_windows.h"
#include "masters/figures/animal_query_window.h"
#include "masters/figures/animal_transactions_windows.h"
#include "masters/tables/animals_windows.h"
#include "masters/tables/buyers_clients_windows.h"
#include "masters/tables/code_tables_windows.h"
#include "masters/scale/old_scale_import_window.h"
#include "masters/tables/rations_windows.h"
#include "masters/tables/sales_groups_windows.h"
#include "masters/tables/selections_windows.h"
#include "masters/tests/masters_test.h"
#include "masters/tables/treatments_windows.h"
#include "platform/windows/testing/list_columns_check.h"

#include <QTableView>

#include <cctype>

using namespace ptl;

namespace {

using Column = test::DesignedColumn;

// One window in the table: its procedure name, which tags failures, a factory that builds it for a
// session, and the designed columns in the order they must show.
struct ListWindow {
  const char* procedure;
  std::function<std::unique_ptr<BrowseWindow>(Session&)> make;
  std::vector<Column> columns;
};

// Wraps any factory that returns a unique_ptr to a window class of its own into the one function
// type the table holds; the lambda's declared return type converts that pointer to one of
// BrowseWindow.
template <class F> std::function<std::unique_ptr<BrowseWindow>(Session&)> window(F make) {
  return [make](Session& s) -> std::unique_ptr<BrowseWindow> { return make(s); };
}

// Built on the first call and kept for the test run. Columns are compared by position, so repeated
// headings such as two Description or two Mass columns are meant; pictures are compared only after
// test::normalPicture.
const std::vector<ListWindow>& listWindows() {
  static const std::vector<ListWindow> lists = {
      {"VIEWANIMALS",
       window(makeAnimalQueryWindow),
       {{"Code", "s8"},          {"S", "s1"},
        {"Purchase", "n15.2b"},  {"Feed Costs", "n-15.2b"},
        {"Vet Costs", "n13.2b"}, {"Other", "n-15.2b"},
        {"Interest", "n-15.2b"}, {"Income", "n-15.2b"},
        {"Days", "n4b"},         {"Profit", "n(15.2)b"},
        {"Purch", "n_6b"},       {"InDate", "d17"},
        {"SaleSt", "s6"},        {"Sales", "n_6b"},
        {"Out Date", "d17"},     {"LH", "s2"},
        {"Last Intere", "D17"},  {"Purchase", "n4"},
        {"Last", "n4"},          {"ADG", "N-7.3"},
        {"KgFeed", "n13b"},      {"Grd", "s2"},
        {"Mass", "n4b"},         {"Slaug%", "n-6.1b"}}},
      {"ANIMTRANSFLT10",
       window(makeAnimalLinesWindow),
       {{"TrDate", "d17"},
        {"Doc#", "n13"},
        {"Camp Code", "s3"},
        {"Debit", "N15.2B"},
        {"Credit", "N15.2B"},
        {"Weight", "N7.2B"},
        {"Cd", "n3"},
        {"Description", "s25"},
        {"Account Code", "s6"},
        {"Description", "s25"},
        {"Camp Code", "s3"},
        {"Code", "s4"},
        {"Description", "s25"},
        {"Sale Grp", "N6B"}}},
      {"ANIMTRANSFLT01",
       window(makeAnimalSharedChargesWindow),
       {{"Date", "d17"},
        {"Transaction Type", "s25"},
        {"Description", "s25"},
        {"Kg Feed", "n8b"},
        {"Amount", "n10.2"}}},
      {"ANIMALS",
       window(makeAnimalsWindow),
       {{"Code", "s8"},
        {"Date", "d17"},
        {"Mass", "n4"},
        {"Price", "n15.2"},
        {"Group", "n_6"},
        {"Sale", "s6"},
        {"Mass", "n4"},
        {"Date", "d17"}}},
      {"SELECTFLG01", window(makeSelectGradeWindow), {{"Cd", "s2"}, {"Description", "s25"}}},
      {"SELECTFLS01", window(makeSelectSaleSiteWindow), {{"Code", "s6"}, {"Description", "s25"}}},
      {"SELECTFLB10",
       window(makeSelectPurchaseGroupWindow),
       {{"Group", "n_6"},
        {"Date", "d17"},
        {"Mass", "n13"},
        {"Price", "n15.2"},
        {"Add Costs", "n15.2b"},
        {"Buyer", "s4"},
        {"SaleSt", "s6"}}},
      {"ACCOUNTS",
       window(makeAccountsWindow),
       {{"Code", "s4"}, {"Description", "s25"}, {"Account Type", "s25"}}},
      {"VIEWACCTRANS",
       window(makeAccountTransactionsWindow),
       {{"Doc", "n13"},
        {"AnimCd", "s12"},
        {"Date", "d17"},
        {"Cd", "n3"},
        {"Description", "s25"},
        {"Debit", "N15.2B"},
        {"Credit", "N15.2B"},
        {"Kg Feed", "N8.2B"},
        {"Ration Code", "s6"},
        {"Description", "s25"},
        {"Code", "s4"},
        {"Description", "s25"}}},
      {"BUYERS", window(makeBuyersWindow), {{"Code", "s4"}, {"Name", "s30"}}},
      {"OUTCLIENTS", window(makeOutClientsWindow), {{"Code", "s6"}, {"Name", "s30"}}},
      {"SELECTFLS10",
       window(makeSalesGroupTagWindow),
       {{"Group", "n_6"},
        {"Cd", "s2"},
        {"Date", "d17"},
        {"Client", "s6"},
        {"Sold Mass", "n8"},
        {"Checked", "n3"}}},
      {"SELECTSALESGROUP",
       window(makeSelectSalesGroupWindow),
       {{"Sale Grp", "n6"},
        {"Code", "s6"},
        {"Date", "d17"},
        {"Income", "n-15.2"},
        {"Out Type", "n3"}}},
      {"SELECTFLO01",
       window(makeSelectLeftHerdReasonWindow),
       {{"Cd", "s2"}, {"Description", "s25"}}},
      {"OLDVIEWIMPORTEDMASSES",
       window(makeImportedMassesWindow),
       {{"Code", "s6"}, {"Date", "d17"}, {"Mass", "n4"}}},
      {"CAMPS", window(makeCampsWindow), {{"Code", "s3"}, {"Description", "s25"}}},
      {"GRADES",
       window(makeGradesWindow),
       {{"Code", "s2"}, {"Description", "s25"}, {"Sales Unit Price", "n15.2"}}},
      {"LEFTHERDREASONS",
       window(makeLeftHerdReasonsWindow),
       {{"Code", "s2"}, {"Description", "s25"}, {"Official Code", "s4"}}},
      {"SALESITES",
       window(makeSaleSitesWindow),
       {{"Code", "s6"}, {"Description", "s25"}, {"Contact number", "s20"}}},
      {"TREATMENTS",
       window(makeTreatmentsWindow),
       {{"Code", "s4"},
        {"Description", "s25"},
        {"Cost", "n13.2"},
        {"Units", "n8.1"},
        {"Unit Cost", "n13.2"}}},
      {"PROCESS",
       window([](Session& s) { return makeProcessWindow(s); }),
       {{"Code", "s6"},
        {"Description", "s25"},
        {"Code", "s4"},
        {"Description", "s25"},
        {"Cost per animal", "n15.2"}}},
      {"OLDRATIONS",
       window([](Session& s) { return makeOldRationsWindow(s); }),
       {{"Code", "s4"}, {"Description", "s25"}, {"Cost", "n15.2b"}}},
      {"RATIONCOMPOSITION",
       window([](Session& s) { return makeRationCompositionWindow(s); }),
       {{"Code", "s4"}, {"Description", "s25"}, {"%", "n5.1"}, {"Cost", "n15.2b"}}},
  };
  return lists;
}

// Gives each run its own data set under this tag, with the library loaded and the session the
// windows are built for.
class ListColumnsTest : public test::DataSetTest {
protected:
  ListColumnsTest() : DataSetTest("ptl-master-columns") {}
};

} // namespace

// Opens each window of the table in turn, compares the columns its list shows with the design,
// reports each column that is too narrow, and closes the window before the next.
TEST_F(ListColumnsTest, EveryListShowsItsColumnsThroughTheirPictures) {
  for (const ListWindow& l : listWindows()) {
    // Every failure inside this pass carries the procedure's name, so a mismatch points at its
    // window in the table.
    SCOPED_TRACE(l.procedure);
    // The test owns the window; openModeless turns off delete-on-close, so closing it later leaves
    // the unique_ptr the only owner.
    std::unique_ptr<BrowseWindow> w = l.make(session);
    openModeless(*w);
    // An ASSERT leaves the whole test, so a window that fails to show also stops the checks of
    // every window after it.
    ASSERT_TRUE(w->isVisible());
    std::vector<std::string> want;
    for (const Column& c : l.columns)
      want.push_back(std::string(c.header) + " " + test::normalPicture(c.picture));
    // Compared as a whole vector, so a missing, extra or reordered column fails as well as a wrong
    // heading or picture.
    EXPECT_EQ(test::shownColumns(w->list()), want);
    // Each column as wide as its heading and its picture's widest value.
    for (const std::string& c : test::narrowColumns(w.get()))
      ADD_FAILURE() << c;
    // The window is closed, and events are processed after it, while the window still exists; it
    // is destroyed only at the end of this pass.
    w->closeWindow();
    QApplication::processEvents();
  }
}
