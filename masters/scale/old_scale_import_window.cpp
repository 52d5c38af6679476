/*
 * Builds the same old scale import window, validation browse and edit form from the shared
 * ScaleFileWindow and makeImportedRowsBrowse helpers. The window is configured with callbacks:
 * read runs one OldScaleImport over the chosen file, validate opens the browse, and discard
 * removes a mark's leftover rows. The window and the browse share the kept-mark slot
 * kOldScaleImportMarkSlot. The browse's Update posts the rows of that mark through
 * updateImportedMasses.
 */
#include "masters/scale/old_scale_import_window.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/base/message_texts.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/wait_cursor.h"

namespace ptl {

// ---- the import window ----

OldScaleImportWindow::OldScaleImportWindow(Session& session, QWidget* parent)
    : ScaleFileWindow(
          session,
          {.identity = {"OldImportRuddScale", "Import Scale Weighing Data", "QuickWindow",
                        "PTL05", ""},
           .names = {"?LookupFile", "?LOC:FILENAME:Prompt", "?LOC:WEIGHDATE:Prompt", "?List", "?OK",
                     "?Cancel"},
           .markSlot = kOldScaleImportMarkSlot,
           .validate = OLDVIEWIMPORTEDMASSES,
           .read =
               [](Session& s, const std::string& name, LONG date, const FLW90& program,
                  const ScaleReadProgress& progress) {
                 // A fresh run for each read creates a new mark, so each import's rows stay apart
                 // in the work file.
                 OldScaleImport run(s);
                 // The disk name must be set before importLines opens FLW02.
                 s.access<FLW02>().setDiskNameSource([name] { return name; });
                 // Progress is passed on, so a stop from it makes importLines write nothing.
                 return scaleFileTaken(run,
                                       run.importLines(scaleLayoutOf(program), date, progress));
               },
           .port = oldScaleImportPort,
           .discard =
               [](Session& s, const std::string& mark) {
                 // A run rebuilt from the mark acts only on rows carrying that mark. A failure to
                 // remove them is reported as a warning and goes no further.
                 if (!OldScaleImport(s, mark).discard())
                   if (UserPort* port = oldScaleImportPort(s))
                     port->message("The imported rows could not be removed from the work file",
                                   "Warning!", Icon::Exclamation);
               }},
          parent) {}

// ---- the validation browse ----

namespace {

// "&Update" of the validation browse.
void updateImportedMasses(Session& session, const std::string& mark) {
  PostResult r;
  {
    WaitCursor wait;
    // Rebuilt from the browse's mark, so only rows of that mark are posted. The wait cursor is
    // gone before any message appears.
    r = OldScaleImport(session, mark).post();
  }
  // A failed transaction wrote nothing; the driver's text is shown after a fixed prefix.
  if (!r.posting) {
    showPostingResult(oldScaleImportPort(session),
                      PostingResult::failed("Transaction Error - " + r.posting.message));
    return;
  }
  // Leftover rows get one warning through the session's own port. The text is built with the count
  // of rows left for lack of a mass.
  if (r.remaining > 0)
    warnScaleRowsRemaining(
        session.userPort(),
        scaleRowsRemainingText(userText("The animals remaining could not be updated"), r.massless));
}

} // namespace

std::unique_ptr<BrowseWindow> makeImportedMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  // The key gives code order, which is the order that post uses. The opening callback puts FLA02
  // in use when the browse opens.
  auto w = makeImportedRowsBrowse(
      session, {.identity = {"OldViewImportedMasses", "Validate Imported Masses", "QuickWindow",
                             "PTL05", "ViewImportedMasses"},
                .columns = {{"Code", "@s6", d.fieldIndex("ClientsCode"), 38, Qt::AlignLeft, {}},
                            {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
                            {"Mass", "@n4", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}},
                .key = FLW01::ClientsCodeKey,
                .codeField = "ClientsCode",
                .markSlot = kOldScaleImportMarkSlot,
                .form = OLDEDITIMPORTEDMASSES,
                .formProcedure = "OLDEDITIMPORTEDMASSES",
                .update = updateImportedMasses,
                .opening = [](Session& s) { s.access<FLA02>().useFile(); }});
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
  // The form runs only when refuseImportedRowInsert returns false.
  if (!refuseImportedRowInsert(session, oldScaleImportPort(session)))
    makeImportedMassForm(session)->run();
}

// Makes the three procedures callable by name.
void registerOldScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("OLDIMPORTRUDDSCALE", OLDIMPORTRUDDSCALE);
  registry.add("OLDVIEWIMPORTEDMASSES", OLDVIEWIMPORTEDMASSES);
  registry.add("OLDEDITIMPORTEDMASSES", OLDEDITIMPORTEDMASSES);
}

} // namespace ptl
