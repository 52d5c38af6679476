/*
 * Builds the browse list of the animals file and the form that edits one animal, and the two
 * procedures that run them. The list opens its look-up files, then lets the base window build
 * itself, then sizes its code and date columns and puts group headings over them. The form ties
 * each code entry to a look-up that fills the matching file's buffer from the animal in the
 * session buffer, and shows that record's description beside the entry. The list opens the form
 * through the EDITANIMALS procedure and takes the session's response as the form's result.
 */
#include "masters/tables/animals_windows.h"

#include "platform/windows/column_strips.h"

#include "platform/base/date_time.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/browse_window.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

#include <functional>

namespace ptl {

namespace {

// The list of every animal, with a purchase heading and a last-mass heading over its columns.
class AnimalsWindow : public BrowseWindow {
public:
  AnimalsWindow(Session& session, std::vector<ListColumn> columns, std::vector<BrowseOrder> orders)
      : BrowseWindow(session, {"Animals", "Animals", "QuickWindow", "PTL05", "Animals"},
                     session.access<FLA01>(), std::move(columns), std::move(orders)) {}

protected:
  // openLookUps is given the purchase-group, grade, left-herd reason, sale-site and sales-group
  // files, and this happens before BrowseWindow::init builds the list. Column widths and headings
  // are set only after that init succeeds. If it fails, false is passed on and nothing is sized.
  bool init() override {
    Session& s = session();
    openLookUps({&s.access<FLB10>(), &s.access<FLG01>(), &s.access<FLO01>(), &s.access<FLS01>(),
                 &s.access<FLS10>()});
    if (!BrowseWindow::init())
      return false;
    // Column 0, the animal code, is widened to hold six 'W' characters, a wide letter, so codes of
    // that length show in full.
    fitColumn(this, list(), 0, QString(6, 'W'));
    // Columns 1 and 7 are the purchase date and the last-mass date. Both get the width of the
    // longest date text.
    for (int column : {1, 7})
      fitColumn(this, list(), column, longestDate());
    // Columns 1 to 5 (purchase date, mass, price, group and sale site) go under "Purchase".
    // Columns 6 and 7 (last mass and its date) go under "Last".
    addColumnGroups({{1, 5, "Purchase"}, {6, 7, "Last"}});
    return true;
  }
};

// The form checks the animal's codes against their files when OK is pressed, on top of whatever
// check the animals file has of its own.
class EditAnimalsForm : public UpdateForm {
public:
  EditAnimalsForm(Session& session)
      : UpdateForm(session,
                   {"EditAnimals", "Edit Herd Animals", "QuickWindow", "PTL05", "EditAnimals"},
                   session.access<FLA01>()) {}

protected:
  // The base form is set up first. Only then is checkAnimalField handed to checkFieldsFirst, so
  // the codes are checked against their files.
  bool init() override {
    if (!UpdateForm::init())
      return false;
    checkFieldsFirst(checkAnimalField);
    return true;
  }
};

} // namespace

std::unique_ptr<BrowseWindow> makeAnimalsWindow(Session& session) {
  const FileDesc& d = FLA01::desc();
  // Turns a field name of the animals file into the index the columns and order need.
  auto field = [&](const char* name) { return d.fieldIndex(name); };
  std::vector<ListColumn> columns{
      {"Code", "@s8", field("AnimalCode"), 30, Qt::AlignLeft, {}},
      {"Date", "@d17", field("PurchaseDate"), 40, Qt::AlignRight, {}},
      {"Mass", "@n4", field("PurchaseMass"), 22, Qt::AlignRight, {}},
      {"Price", "@n15.2", field("PurchasePrice"), 44, Qt::AlignRight, {}},
      {"Group", "@n_6", field("PurchaseGroup"), 30, Qt::AlignRight, {}},
      {"Sale", "@s6", field("SaleSiteCode"), 28, Qt::AlignLeft, {}},
      {"Mass", "@n4", field("LastMass"), 40, Qt::AlignRight, {}},
      {"Date", "@d17", field("LastMassDate"), 40, Qt::AlignRight, {}}};
  // Every animal of every status, in code order.
  BrowseOrder order =
      tabOrder("", FLA01::AnimalCodeKey, LocatorKind::Incremental, field("AnimalCode"));
  auto w =
      std::make_unique<AnimalsWindow>(session, std::move(columns), std::vector<BrowseOrder>{order});
  // Only the change button is renamed. The first tip is left blank; in the code tables' order that
  // slot belongs to the select button.
  BrowseButtons buttons;
  buttons.change = "&Edit";
  buttons.tips = {"",
                  "Add a new record",
                  "Edit the highlighted record",
                  "Delete the highlighted record",
                  "Close this window",
                  "Help on this topic"};
  w->setButtons(buttons);
  w->setStatusText("List of Pastrel Animals");
  // The form is opened by running the EDITANIMALS procedure on the session. The session's global
  // response is what the list reads back as the form's outcome.
  w->setUpdateForm(
      [](Session& s) {
        EDITANIMALS(s);
        return s.GLOBALRESPONSE;
      },
      "EDITANIMALS");
  return w;
}

std::unique_ptr<UpdateForm> makeEditAnimalsForm(Session& session) {
  const FileDesc& d = FLA01::desc();
  auto field = [&](const char* name) { return d.fieldIndex(name); };
  auto form = std::make_unique<EditAnimalsForm>(session);
  // Every lambda below keeps this raw pointer. It stays valid after the form is returned, because
  // moving the unique_ptr does not move the form itself.
  UpdateForm* f = form.get();

  // Pointers, as the look-ups outlive this function.
  auto* camps = &session.access<FLC10>();
  auto* purchaseGroups = &session.access<FLB10>();
  auto* buyers = &session.access<FLB01>();
  auto* salesGroups = &session.access<FLS10>();
  auto* clients = &session.access<FLC01>();
  auto* grades = &session.access<FLG01>();
  auto* reasons = &session.access<FLO01>();
  auto* sites = &session.access<FLS01>();
  FLA01* animal = &session.buffer<FLA01>();
  // Before every redisplay: each code's record, or a cleared buffer when there is none. The buyer
  // and client are fetched for callers that read them, not shown.
  f->addLookup(*camps, FLC10::CampCodeKey, field("CampCode"),
               [=] { camps->record.CampCode = animal->CampCode.view(); });
  // The purchase group is a number, so its key is copied as it stands rather than through a text
  // view.
  f->addLookup(*purchaseGroups, FLB10::PurchaseGroupKey, field("PurchaseGroup"),
               [=] { purchaseGroups->record.PurchaseGroup = animal->PurchaseGroup; });
  // The buyer's key comes from the purchase-group record's BuyersCode, not from the animal. It is
  // added after the purchase-group look-up, which fills that buffer, and both are tied to the
  // PurchaseGroup field.
  f->addLookup(*buyers, FLB01::BuyersCodeKey, field("PurchaseGroup"),
               [=] { buyers->record.BuyersCode = purchaseGroups->record.BuyersCode.view(); });
  // The sales group is cast to LONG for the sales-group key.
  f->addLookup(*salesGroups, FLS10::SalesGroupKey, field("SalesGroup"),
               [=] { salesGroups->record.SalesGroup = static_cast<LONG>(animal->SalesGroup); });
  // Like the buyer, the client's key comes from the sales-group record's ClientsCode. It is added
  // after the sales-group look-up.
  f->addLookup(*clients, FLC01::ClientsCodeKey, field("SalesGroup"),
               [=] { clients->record.ClientsCode = salesGroups->record.ClientsCode.view(); });
  f->addLookup(*grades, FLG01::GradeCodeKey, field("GradeCode"),
               [=] { grades->record.GradeCode = animal->GradeCode.view(); });
  f->addLookup(*reasons, FLO01::OutCodeKey, field("OutCode"),
               [=] { reasons->record.OutCode = animal->OutCode.view(); });
  f->addLookup(*sites, FLS01::SaleSiteCodeKey, field("SaleSiteCode"),
               [=] { sites->record.SaleSiteCode = animal->SaleSiteCode.view(); });

  // Binds an entry that sits in a row with a description label, and gives it its tool tip.
  auto entry = [f](const char* control, int fieldNo, const char* picture, const char* tip) {
    QLineEdit* e = f->bindEntry(control, fieldNo, picture);
    e->setToolTip(QString(tip));
    return e;
  };
  // Binds a label to a field of a look-up file, so it shows whatever record that file's look-up
  // last left in its buffer. The label's minimum width is half the advance of 25 'M's. For
  // example, with 10-pixel Ms the width is 250 / 2 = 125 pixels.
  auto description = [f](const char* control, FileManager& file, const char* name,
                         const char* tip) {
    QLabel* l = f->bindDisplay(control, file, file.desc().fieldIndex(name), "@s25");
    l->setToolTip(QString(tip));
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(25, 'M')) / 2);
    return l;
  };

  // The code is as wide as the animals file holds it.
  QLineEdit* code = f->addEntry("Animal Code :", "?A01:AnimalCode", field("AnimalCode"), "@s8",
                                "The animal code");
  // Eight 'W's plus 12 pixels of margin, to match the eight characters of the code picture.
  code->setMinimumWidth(code->fontMetrics().horizontalAdvance(QString(8, 'W')) + 12);
  f->addEntry("Last Mass :", "?A01:LastMass", field("LastMass"), "@N7.2B", "The animals last mass");
  f->addEntry("Date :", "?A01:LastMassDate", field("LastMassDate"), "@d17",
              "The last date weighed");

  QFormLayout* purchase = f->addGroup("Purchase Data");
  // The purchase group has no description label (nullptr), although its look-up is still filled.
  f->addRow("Purchase Group :",
            entry("?A01:PurchaseGroup", field("PurchaseGroup"), "@n6",
                  "The purchase group, ?{tab} to Select, blank to clear"),
            nullptr, purchase);
  f->addRow("Sale Site Code :",
            entry("?A01:SaleSiteCode", field("SaleSiteCode"), "@s6",
                  "The Sale Site Code, ?{tab} to Select, blank to clear"),
            description("?S01:Description", *sites, "Description", "A description"), purchase);
  f->addRow("Camp :", entry("?A01:CampCode", field("CampCode"), "@s3", "The camp animal is in"),
            description("?C10:CampDesc", *camps, "CampDesc", "The camp description"), purchase);
  f->addEntry("Date :", "?A01:PurchaseDate", field("PurchaseDate"), "@d17", "The purchase date",
              purchase);
  f->addEntry("Mass :", "?A01:PurchaseMass", field("PurchaseMass"), "@N7.2B", "The purchase mass",
              purchase);
  f->addEntry("Price :", "?A01:PurchasePrice", field("PurchasePrice"), "@n15.2",
              "The animals purchase price", purchase);

  QFormLayout* sales = f->addGroup("Sales Data");
  f->addRow("Left Herd :",
            entry("?A01:OutCode", field("OutCode"), "@s2",
                  "The out of herd code, ?{tab} to Select, blank to clear"),
            description("?O01:Description", *reasons, "Description", "A description"), sales);
  // The out date is shown and typed as a day number.
  f->addEntry("Date :", "?A01:OutDate", field("OutDate"), "@n-13",
              "The day the animal left the pastrel", sales);
  // The sales group is a plain entry with no description label beside it.
  f->addEntry("Sales Group :", "?A01:SalesGroup", field("SalesGroup"), "@n6",
              "The Sales Group Code, ?{tab} to Select, blank to clear", sales);
  f->addRow("Grade :",
            entry("?A01:GradeCode", field("GradeCode"), "@s2",
                  "The Grade Code, ?{tab} to Select, blank to clear"),
            description("?G01:Description", *grades, "Description", "A description"), sales);
  f->addEntry("Slaugter Mass :", "?A01:SlaughterMass", field("SlaughterMass"), "@n4",
              "The slaughter mass", sales);
  return form;
}

void ANIMALS(Session& session) {
  makeAnimalsWindow(session)->run();
}
void EDITANIMALS(Session& session) {
  makeEditAnimalsForm(session)->run();
}

// Registers both procedures under the names the list and menus run them by.
void registerAnimalsProcedures(ProcedureRegistry& registry) {
  registry.add("ANIMALS", ANIMALS);
  registry.add("EDITANIMALS", EDITANIMALS);
}

} // namespace ptl
