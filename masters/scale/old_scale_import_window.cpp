#include "masters/scale/old_scale_import_window.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/wait_cursor.h"

#include <QPushButton>

#include <optional>

namespace ptl {

namespace {

constexpr const char* kMarkSlot = "OldScaleImport.mark";

} // namespace

std::string currentScaleImportMark(Session& session) {
  return runningImportMark(session, kMarkSlot);
}

void setCurrentScaleImportMark(Session& session, const std::string& mark) {
  setRunningImportMark(session, kMarkSlot, mark);
}

// ---- the import window ----

OldScaleImportWindow::OldScaleImportWindow(Session& session, QWidget* parent)
    : ScaleFileWindow(
          session,
          {.identity = {"OldImportRuddScale", "Import Ruddweigh Scale Weighing Data", "QuickWindow",
                        "PTL05", ""},
           .names = {"?LookupFile", "?LOC:FILENAME:Prompt", "?LOC:WEIGHDATE:Prompt", "?List", "?OK",
                     "?Cancel"},
           .markSlot = kMarkSlot,
           .validate = OLDVIEWIMPORTEDMASSES,
           .read =
               [](Session& s, const std::string& name, LONG date, const FLW90& program) {
                 OldScaleImport run(s);
                 s.access<FLW02>().setDiskNameSource([name] { return name; });
                 const OldScaleImport::ReadResult read =
                     run.importLines(scaleLayoutOf(program), date);
                 showPostingResult(oldScaleImportPort(s), {read.warning}, read.posting);
                 return read.rows > 0 ? run.mark() : std::string();
               },
           .discard =
               [](Session& s, const std::string& mark) {
                 if (!OldScaleImport(s, mark).discard())
                   if (UserPort* port = oldScaleImportPort(s))
                     port->message("The imported rows could not be removed from the work file",
                                   "Warning!", Icon::Exclamation);
               }},
          parent) {}

// ---- the validation browse ----

namespace {

class ImportedMassesWindow : public BrowseWindow {
public:
  ImportedMassesWindow(Session& session, std::vector<ListColumn> columns,
                       std::vector<BrowseOrder> orders, std::string mark)
      : BrowseWindow(session,
                     {"OldViewImportedMasses", "Validate Imported Masses", "QuickWindow", "PTL05",
                      "ViewImportedMasses"},
                     session.access<FLW01>(), std::move(columns), std::move(orders)),
        m_run(session, std::move(mark)) {}

  void update() {
    PostResult r;
    {
      WaitCursor wait;
      r = m_run.post();
    }
    if (!r.posting) {
      showPostingResult(oldScaleImportPort(session()),
                        PostingResult::failed("Transaction Error - " + r.posting.message));
      return;
    }
    if (r.remaining > 0)
      warnScaleRowsRemaining(
          session().userPort(),
          scaleRowsRemainingText("The animals remaining could not be updated", r.massless));
  }

protected:
  bool init() override {
    m_files.emplace(std::initializer_list<FileManager*>{&session().access<FLA01>()});
    if (!m_files->ok())
      return false;
    session().access<FLA02>().useFile();
    if (!BrowseWindow::init())
      return false;
    if (!m_update)
      m_update = addButton("&Update", "?Update", [this] { update(); });
    return true;
  }
  void kill() override {
    BrowseWindow::kill();
    m_files.reset();
  }

private:
  OldScaleImport m_run;
  std::optional<OpenFiles> m_files; // the animals, open while the window is
  QPushButton* m_update = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeImportedMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  std::vector<ListColumn> columns = {
      {"Code", "@s6", d.fieldIndex("ClientsCode"), 38, Qt::AlignLeft, {}},
      {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
      {"Mass", "@n4", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}};
  auto w = makeImportedRowsBrowse<ImportedMassesWindow>(
      session, std::move(columns), FLW01::ClientsCodeKey, "ClientsCode",
      currentScaleImportMark(session), OLDEDITIMPORTEDMASSES);
  w->setStatusText("Browsing Records");
  return w;
}

std::unique_ptr<UpdateForm> makeImportedMassForm(Session& session) {
  const FileDesc& d = FLW01::desc();
  auto form =
      std::make_unique<UpdateForm>(session,
                                   WindowIdentity{"OldEditImportedMasses", "Edit Imported Masses",
                                                  "QuickWindow", "PTL05", "EditImportedMasses"},
                                   session.access<FLW01>());
  form->setHistoryFields(true);
  form->addEntry("Animal Code .:", "?W01:ClientsCode", d.fieldIndex("ClientsCode"), "@s6");
  form->addEntry("Weigh date .:", "?W01:TrDate", d.fieldIndex("TrDate"), "@d17",
                 "The transaction date");
  form->addEntry("Mass .:", "?W01:SoldMass", d.fieldIndex("SoldMass"), "@n13", "The sold mass");
  return form;
}

void OLDIMPORTRUDDSCALE(Session& session) {
  OldScaleImportWindow w(session);
  w.run();
}

void OLDVIEWIMPORTEDMASSES(Session& session) {
  makeImportedMassesWindow(session)->run();
}

void OLDEDITIMPORTEDMASSES(Session& session) {
  if (session.GLOBALREQUEST == InsertRecord) {
    // The rows come from the scale file only: a typed-in row would carry no weighing of its own.
    if (UserPort* port = oldScaleImportPort(session))
      port->message("This form cannot be used to insert a record", "Invalid Request",
                    Icon::Exclamation);
    session.GLOBALRESPONSE = RequestCancelled;
    return;
  }
  makeImportedMassForm(session)->run();
}

void registerOldScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("OLDIMPORTRUDDSCALE", OLDIMPORTRUDDSCALE);
  registry.add("OLDVIEWIMPORTEDMASSES", OLDVIEWIMPORTEDMASSES);
  registry.add("OLDEDITIMPORTEDMASSES", OLDEDITIMPORTEDMASSES);
}

} // namespace ptl
