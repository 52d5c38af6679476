/*
 * Builds two read-only browse windows over one animal's records: its transaction lines, with debit
 * and credit totals under the list, and its entries in shared charges. Both derive from a base
 * that opens the joined files before the browse initialises and then hides the Select, Insert,
 * Change, Delete and Help buttons. Each factory sets out its columns, some filled row by row from
 * other files, and an order limited to the animal read from the animals buffer when the window is
 * made. The two procedures clear the global request and run a freshly made window.
 */
#include "masters/figures/animal_transactions_windows.h"

#include "masters/figures/line_totals_window.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/user_language.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_columns.h"

#include "data/globals.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/browse_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <functional>

namespace ptl {

namespace {

// What the two views share: only Close shows, the list's Insert and Delete keys do nothing, and
// the animals file is open while the window is.
class AnimalRecordsWindow : public BrowseWindow {
public:
  // Keeps the joined files for init, which opens them.
  AnimalRecordsWindow(Session& session, WindowIdentity identity, FileManager& file,
                      std::vector<ListColumn> columns, std::vector<BrowseOrder> orders,
                      std::vector<FileManager*> joined)
      : BrowseWindow(session, std::move(identity), file, std::move(columns), std::move(orders)),
        m_joined(std::move(joined)) {}

protected:
  bool init() override {
    // Opened ahead of the base initialisation, which builds the list whose description columns
    // read these files.
    openLookUps(m_joined);
    if (!BrowseWindow::init())
      return false;
    for (const char* name : {"?Select", "?Insert", "?Change", "?Delete", "?Help"})
      if (auto* b = findChild<QPushButton*>(name))
        b->hide();
    return true;
  }

private:
  std::vector<FileManager*> m_joined;
};

class AnimalLinesWindow : public AnimalRecordsWindow {
public:
  // Lists FLT10 with the animals file joined, along with the treatment, account and type files
  // that its description columns read.
  AnimalLinesWindow(Session& session, std::vector<ListColumn> columns,
                    std::vector<BrowseOrder> orders, std::string animal)
      : AnimalRecordsWindow(session, {"AnimTransFLT10", "Transactions for ", "Window", "PTL05", ""},
                            session.access<FLT10>(), std::move(columns), std::move(orders),
                            {&session.access<FLA01>(), &session.access<FLV01>(),
                             &session.access<FLA10>(), &session.access<FLT90>()}),
        m_animal(std::move(animal)) {}

protected:
  bool init() override {
    if (!AnimalRecordsWindow::init())
      return false;
    // The title names the animal; set before the window is translated.
    setWindowTitle(QString::fromStdString(animalLinesCaption(m_animal, userLanguage())));
    // Column 0 is the date, widened to fit the longest date text.
    fitColumn(this, list(), 0, longestDate());
    // Indices 3 and 4 are the Debit and Credit columns of makeAnimalLinesWindow's list, so
    // reordering those columns would put the totals under other columns.
    m_totals.place(*addColumnFields(), 3, 4);
    return true;
  }
  // Every reset of the list recomputes the totals over all the animal's lines.
  void listReset() override { m_totals.take(animalLineTotals(model()->file(), m_animal)); }

private:
  // The animal code as copied at construction; the title and every recount of the totals use it.
  std::string m_animal;
  LineTotalsFields m_totals;
};

// Lists FLT02 entries with the animals, document and type files joined, and has no totals.
class SharedChargesWindow : public AnimalRecordsWindow {
public:
  SharedChargesWindow(Session& session, std::vector<ListColumn> columns,
                      std::vector<BrowseOrder> orders, std::string animal)
      : AnimalRecordsWindow(
            session,
            {"AnimTransFLT01", "Transactions for -", "QuickWindow", "PTL05", "AnimalTransactions"},
            session.access<FLT02>(), std::move(columns), std::move(orders),
            {&session.access<FLA01>(), &session.access<FLT01>(), &session.access<FLT90>()}),
        m_animal(std::move(animal)) {}

protected:
  bool init() override {
    if (!AnimalRecordsWindow::init())
      return false;
    // The padded code follows the title, so a short code still fills 8 places.
    setTitleValue(sharedChargesTitleValue(m_animal));
    fitColumn(this, list(), 0, longestDate());
    return true;
  }

private:
  std::string m_animal;
};

} // namespace

std::unique_ptr<BrowseWindow> makeAnimalLinesWindow(Session& session) {
  const FileDesc& d = FLT10::desc();
  auto field = [&](const char* name) { return d.fieldIndex(name); };
  auto& types = session.access<FLT90>();
  auto& accounts = session.access<FLA10>();
  auto& treatments = session.access<FLV01>();
  // With field index -1, the cell's text comes from the function, which looks the line's TrCode up
  // in the type file and takes its Description.
  ListColumn typeDesc{"Description", "@s25", -1, 42, Qt::AlignLeft, [&types](const void* r) {
                        BYTE code = static_cast<const FLT10*>(r)->TrCode;
                        return lookedUp<FLT90>(
                            types, FLT90::TrCodeKey, [code](FLT90& t) { t.TrCode = code; },
                            FLT90::desc().fieldIndex("Description"));
                      }};
  // The account and treatment descriptions are looked up by the codes that the function reads from
  // the line.
  ListColumn accountDesc = accountDescriptionColumn(
      accounts, 34, [](const void* r) { return static_cast<const FLT10*>(r)->AccountCode.str(); });
  ListColumn treatmentDesc = descriptionColumn<FLV01>(
      treatments, FLV01::TreatmentCodeKey, "TreatDesc", 34,
      [](const void* r) { return static_cast<const FLT10*>(r)->VetTreatCode.str(); },
      [](FLV01& v, const std::string& code) { v.TreatmentCode = code; });
  // Debit and Credit must stay at indices 3 and 4, and the date at 0, because init places the
  // totals and fits the width there.
  std::vector<ListColumn> columns{
      {"TrDate", "@d17", field("Date"), 36, Qt::AlignRight, {}},
      {"Doc#", "@n13", field("DocumentNumber"), 13, Qt::AlignRight, {}},
      {"Camp Code", "@s3", field("CampCode"), 23, Qt::AlignLeft, {}},
      {"Debit", "@N15.2B", field("Debit"), 40, Qt::AlignRight, {}},
      {"Credit", "@N15.2B", field("Credit"), 40, Qt::AlignRight, {}},
      {"Weight", "@N7.2B", field("Weight"), 30, Qt::AlignRight, {}},
      {"Cd", "@n3", field("TrCode"), 15, Qt::AlignRight, {}},
      typeDesc,
      {"Account Code", "@s6", field("AccountCode"), 18, Qt::AlignLeft, {}},
      accountDesc,
      {"Camp Code", "@s3", field("CampChangedFrom"), 14, Qt::AlignLeft, {}},
      {"Code", "@s4", field("VetTreatCode"), 16, Qt::AlignLeft, {}},
      treatmentDesc,
      {"Sale Grp", "@N6B", field("SalesGroup"), 24, Qt::AlignRight, {}}};

  // Copied now, so a later change to the animals buffer does not reach this window's range, title
  // or totals.
  std::string animal(session.buffer<FLA01>().AnimalCode.clip());
  // The AnimKey order, restricted to keys whose animal part is this code; its locator steps on the
  // AnimalCode field.
  BrowseOrder order =
      keyRange<FLT10>(tabOrder("", FLT10::AnimKey, LocatorKind::Step, field("AnimalCode")),
                      [animal](FLT10& l) { l.AnimalCode = animal; });
  // The same code goes to the window for the title and the totals.
  auto w = std::make_unique<AnimalLinesWindow>(session, std::move(columns),
                                               std::vector<BrowseOrder>{order}, animal);
  w->setStatusText("Browsing Records");
  w->setFileLoaded(true);
  return w;
}

std::unique_ptr<BrowseWindow> makeAnimalSharedChargesWindow(Session& session) {
  const FileDesc& d = FLT02::desc();
  auto field = [&](const char* name) { return d.fieldIndex(name); };
  auto& documents = session.access<FLT01>();
  auto& types = session.access<FLT90>();
  // The type shown is that of the entry's document, so it is looked up through the document.
  ListColumn typeDesc{
      "Transaction Type", "@s25", -1, 80, Qt::AlignLeft, [&documents, &types](const void* r) {
        ULONG doc = static_cast<const FLT02*>(r)->DocumentNumber;
        std::string code = lookedUp<FLT01>(
            documents, FLT01::DocumentNoKey, [doc](FLT01& t) { t.DocumentNumber = doc; },
            FLT01::desc().fieldIndex("TrCode"));
        // An empty code leaves the cell empty; testing first keeps std::stoi from throwing
        // std::invalid_argument on empty text.
        if (code.empty())
          return std::string();
        // The document's TrCode, read as text, is turned back into the byte that the type key
        // holds.
        BYTE trCode = static_cast<BYTE>(std::stoi(code));
        return lookedUp<FLT90>(
            types, FLT90::TrCodeKey, [trCode](FLT90& t) { t.TrCode = trCode; },
            FLT90::desc().fieldIndex("Description"));
      }};
  ListColumn documentDesc{
      "Description", "@s25", -1, 100, Qt::AlignLeft, [&documents](const void* r) {
        ULONG doc = static_cast<const FLT02*>(r)->DocumentNumber;
        return lookedUp<FLT01>(
            documents, FLT01::DocumentNoKey, [doc](FLT01& t) { t.DocumentNumber = doc; },
            FLT01::desc().fieldIndex("Description"));
      }};
  std::vector<ListColumn> columns{{"Date", "@d17", field("TrDate"), 40, Qt::AlignRight, {}},
                                  typeDesc,
                                  documentDesc,
                                  {"Kg Feed", "@n8b", field("KgFeed"), 36, Qt::AlignRight, {}},
                                  {"Amount", "@n10.2", field("Amount"), 44, Qt::AlignRight, {}}};

  // Taken with view(), where the lines window uses clip(); sharedChargesTitleValue pads it to 8
  // for the title.
  std::string animal(session.buffer<FLA01>().AnimalCode.view());
  // Ordered by animal and then date, limited to this animal; the incremental locator searches on
  // LookUpDate.
  BrowseOrder order = keyRange<FLT02>(
      tabOrder("", FLT02::AnimalDateKey, LocatorKind::Incremental, field("LookUpDate")),
      [animal](FLT02& l) { l.AnimalCode = animal; });
  auto w = std::make_unique<SharedChargesWindow>(session, std::move(columns),
                                                 std::vector<BrowseOrder>{order}, animal);
  // Only the fifth of the six tips has text, and the others stay blank.
  BrowseButtons buttons;
  buttons.tips = {"", "", "", "", "To close this window", ""};
  w->setButtons(buttons);
  w->setStatusText("Browsing Records");
  return w;
}

void ANIMTRANSFLT10(Session& session) {
  // Nothing is chosen here, whatever the caller asked.
  session.GLOBALREQUEST = NoRequest;
  // The window is made here, so it shows the animal that is in the buffer at the moment the
  // procedure runs.
  makeAnimalLinesWindow(session)->run();
}

void ANIMTRANSFLT01(Session& session) {
  session.GLOBALREQUEST = NoRequest;
  makeAnimalSharedChargesWindow(session)->run();
}

void registerAnimalTransactionProcedures(ProcedureRegistry& registry) {
  registry.add("ANIMTRANSFLT10", ANIMTRANSFLT10);
  registry.add("ANIMTRANSFLT01", ANIMTRANSFLT01);
}

} // namespace ptl
