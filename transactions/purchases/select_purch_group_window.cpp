/*
 * Builds a pick list of stored purchase groups: a browse over FLB10 showing group, animal count,
 * date, buyer code and name, and sale site code and description. The buyer name and site
 * description are not fields of the group; each row fills them through the session from the buyer
 * and sale site files. The picker opens those two lookups before the base browse starts, then puts
 * headings over the buyer and site column pairs. SELECTPURCHGROUP builds the window and runs it.
 */
#include "transactions/purchases/purchase_windows.h"

#include "data/numbering.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/select_browse.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <set>

namespace ptl {

// ---- the picker ----

namespace {

// Differs from the plain select browse only in its init.
class PurchGroupPicker : public SelectBrowseWindow {
public:
  using SelectBrowseWindow::SelectBrowseWindow;

protected:
  bool init() override {
    openLookUps({&session().access<FLB01>(), &session().access<FLS01>()});
    if (!SelectBrowseWindow::init())
      return false;
    // Indices are zero-based into the columns below: 3 and 4 are the buyer's code and name, 5 and
    // 6 the site's code and description.
    addColumnGroups({{3, 4, "Buyer"}, {5, 6, "Sale site"}});
    return true;
  }
};

} // namespace

std::unique_ptr<BrowseWindow> makeSelectPurchGroupWindow(Session& session) {
  const FileDesc& d = FLB10::desc();
  // Maps a FLB10 field name to its index; columns with index -1 take their text from their
  // callback instead.
  auto f = [&](const char* name) { return d.fieldIndex(name); };
  // The callbacks capture this pointer, so they need the session to outlive the window.
  Session* s = &session;
  std::vector<ListColumn> columns{
      {"Group", "@n6", f("PurchaseGroup"), 28, Qt::AlignRight, {}},
      {"#", "@n-14", f("NumberAnimals"), 30, Qt::AlignRight, {}},
      {"Date", "@D17", f("PurchaseDate"), 40, Qt::AlignRight, {}},
      {"Code", "@s4", f("BuyersCode"), 20, Qt::AlignLeft, {}},
      {"Name", "@s30", -1, 80, Qt::AlignLeft, [s](const void* r) { return buyerName(*s, r); }},
      {"Code", "@s6", f("SaleSiteCode"), 28, Qt::AlignLeft, {}},
      {"Description", "@s25", -1, 70, Qt::AlignLeft,
       [s](const void* r) { return siteDescription(*s, r); }}};
  // In the order the groups were stored.
  BrowseOrder stored;
  stored.tab = "Tab 1";
  stored.order.key = -1;
  auto w = std::make_unique<PurchGroupPicker>(
      session,
      WindowIdentity{"SelectPurchGroup", "Purchase groups", "Window", "PTL08", "SelectPurchGroup"},
      session.access<FLB10>(), std::move(columns), std::vector<BrowseOrder>{stored});
  return w;
}

void SELECTPURCHGROUP(Session& session) {
  // The window is destroyed once run returns, and the run's result is not used here.
  makeSelectPurchGroupWindow(session)->run();
}

} // namespace ptl
