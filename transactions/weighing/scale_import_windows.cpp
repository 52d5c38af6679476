#include "transactions/weighing/scale_import_windows.h"

#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/wait_cursor.h"

#include <QPushButton>

namespace ptl {

namespace {

constexpr const char* kMarkSlot = "ScaleImport.mark";

} // namespace

std::string runningScaleImportMark(Session& session) {
  return runningImportMark(session, kMarkSlot);
}

void setRunningScaleImportMark(Session& session, const std::string& mark) {
  setRunningImportMark(session, kMarkSlot, mark);
}

ScaleImportWindow::ScaleImportWindow(Session& session, QWidget* parent)
    : ScaleFileWindow(
          session,
          {.identity = {"ImportRuddScale", "Import Ruddweigh Scale Weighing Data", "QuickWindow",
                        "PTL08", "ImportRuddScale"},
           .names = {"?LOOKUPFILE", "?LOC:FILENAME:PROMPT", "?LOC:WEIGHDATE:PROMPT", "?LIST",
                     "?UPDATEMASS", "?CANCEL"},
           .markSlot = kMarkSlot,
           .validate = VIEWIMPORTEDMASSES,
           .read =
               [](Session& s, const std::string& name, LONG date, const FLW90& program) {
                 ScaleImport run(s);
                 const ScaleReadResult read = run.readFile(name, scaleFileSpecOf(program), date);
                 showPostingResult(s.userPort(), {read.warning}, read.posting);
                 return read.rows > 0 ? run.mark() : std::string();
               },
           .discard =
               [](Session& s, const std::string& mark) {
                 showPostingResult(s.userPort(), ScaleImport(s, mark).discard());
               },
           .dateRequired = true,
           .showFileOnListFocus = true,
           .holdsWorkFile = true},
          parent) {}

namespace {

class ImportedMassesWindow : public BrowseWindow {
public:
  ImportedMassesWindow(Session& session, std::vector<ListColumn> columns,
                       std::vector<BrowseOrder> orders, std::string mark)
      : BrowseWindow(session,
                     {"ViewImportedMasses", "Validate Imported Masses", "QuickWindow", "PTL08",
                      "ViewImportedMasses"},
                     session.access<FLW01>(), std::move(columns), std::move(orders)),
        m_run(session, std::move(mark)) {}

  void update() {
    ScaleUpdateResult r;
    {
      WaitCursor wait;
      r = m_run.update();
    }
    warnScaleRowsRemaining(session().userPort(), r.warning);
    showPostingResult(session().userPort(), r.posting);
  }

protected:
  bool init() override {
    if (session().access<FLA01>().open() != Level::Benign)
      return false;
    m_a01Opened = true;
    if (!BrowseWindow::init())
      return false;
    button(BrowseButton::Insert)->hide(); // the rows come from the scale file only
    fitColumn(this, list(), 1, longestDate());
    addButton("&Update", "?Update", [this] { update(); });
    return true;
  }
  void kill() override {
    BrowseWindow::kill();
    if (m_a01Opened)
      session().access<FLA01>().close();
    m_a01Opened = false;
  }

private:
  ScaleImport m_run;
  bool m_a01Opened = false;
};

} // namespace

std::unique_ptr<BrowseWindow> makeValidateMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  std::vector<ListColumn> columns = {
      {"AnimCd", "@s8", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
      {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
      {"Mass", "@n4", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}};
  return makeImportedRowsBrowse<ImportedMassesWindow>(
      session, std::move(columns), FLW01::AnimCodeTrDateKey, "AnimalCode",
      runningScaleImportMark(session), EDITIMPORTEDMASSES);
}

namespace {

// The row's form. A mass of 0 kg is refused on OK: "&Update" never posts it, so the row could
// only stay behind.
class EditImportedMassForm : public UpdateForm {
public:
  explicit EditImportedMassForm(Session& session)
      : UpdateForm(session,
                   WindowIdentity{"EditImportedMasses", "Changing a FLW01 Record", "QuickWindow",
                                  "PTL08", "EditImportedMasses"},
                   session.access<FLW01>()) {
    const FileDesc& d = FLW01::desc();
    m_massField = d.fieldIndex("SoldMass");
    addEntry("Animal Code .:", "?W01:AnimalCode", d.fieldIndex("AnimalCode"), "@s8");
    addEntry("Weigh date .:", "?W01:TrDate", d.fieldIndex("TrDate"), "@d17");
    addEntry("Mass .:", "?W01:SoldMass", m_massField, "@n13");
  }

protected:
  bool init() override {
    if (!UpdateForm::init())
      return false;
    if (request() == DeleteRecord)
      return true;
    // Checked as the mass's field check, so that a refusal leaves the focus there and the form
    // open.
    checkFieldsFirst([this](FileManager&, int field, bool) {
      if (field == m_massField + 1 && session().buffer<FLW01>().SoldMass == 0) {
        if (UserPort* port = session().userPort())
          port->message("A mass must be more than 0 kg.", productTitle(), Icon::Exclamation,
                        ButtonOk, ButtonOk);
        return Level::Notify;
      }
      return Level::Benign;
    });
    return true;
  }

private:
  int m_massField = 0;
};

} // namespace

std::unique_ptr<UpdateForm> makeEditImportedMassForm(Session& session) {
  return std::make_unique<EditImportedMassForm>(session);
}

void IMPORTRUDDSCALE(Session& session) {
  ScaleImportWindow w(session);
  w.run();
}

void VIEWIMPORTEDMASSES(Session& session) {
  makeValidateMassesWindow(session)->run();
}

void EDITIMPORTEDMASSES(Session& session) {
  if (session.GLOBALREQUEST == InsertRecord) {
    session.GLOBALREQUEST = NoRequest;
    if (UserPort* port = session.userPort())
      port->message("This form cannot be used to insert a record", "Invalid Request",
                    Icon::Exclamation, ButtonOk, ButtonOk);
    session.GLOBALRESPONSE = RequestCancelled;
    return;
  }
  makeEditImportedMassForm(session)->run();
}

void registerScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("IMPORTRUDDSCALE", IMPORTRUDDSCALE);
  registry.add("VIEWIMPORTEDMASSES", VIEWIMPORTEDMASSES);
  registry.add("EDITIMPORTEDMASSES", EDITIMPORTEDMASSES);
}

} // namespace ptl
