/*
 * Sets up the three windows of the scale import and makes them callable as procedures. The import
 * window reads a file through a new ScaleImport and keeps its mark in the session slot
 * kScaleImportMarkSlot. The validation browse, set up with that same slot, lists the imported rows
 * in animal code and date order. Its "&Update" posts them through ScaleImport::update, and each
 * row opens in the edit form. The form refuses a blank code, a zero date or a mass of 0, since
 * update never posts such a row.
 */
#include "transactions/weighing/scale_import_windows.h"
#include "platform/base/user_language.h"

#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/base/message_texts.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/posting/camp_question_window.h"

#include <QLineEdit>

namespace ptl {

ScaleImportWindow::ScaleImportWindow(Session& session, QWidget* parent)
    : ScaleFileWindow(
          session,
          {.identity = {"ImportRuddScale", "Import Scale Weighing Data", "QuickWindow",
                        "PTL08", "ImportRuddScale"},
           .names = {"?LOOKUPFILE", "?LOC:FILENAME:PROMPT", "?LOC:WEIGHDATE:PROMPT", "?LIST",
                     "?UPDATEMASS", "?CANCEL"},
           .markSlot = kScaleImportMarkSlot,
           .validate = VIEWIMPORTEDMASSES,
           .read =
               [](Session& s, const std::string& name, LONG date, const FLW90& program,
                  const ScaleReadProgress& progress) {
                 // Each read builds a fresh ScaleImport, so every file read gets a new mark from
                 // newScaleImportMark. The import and its read result go together to
                 // scaleFileTaken.
                 ScaleImport run(s);
                 return scaleFileTaken(
                     run, run.readFile(name, scaleFileSpecOf(program), date, progress));
               },
           .discard =
               [](Session& s, const std::string& mark) {
                 // The import is built over the given mark, so discarding touches only the rows
                 // that carry it; the result is shown through the session's user port.
                 showPostingResult(s.userPort(), ScaleImport(s, mark).discard());
               },
           .dateRequired = true,
           .showFileOnListFocus = true,
           .holdsWorkFile = true},
          parent) {}

namespace {

// "&Update" of the validation browse: how many animals were weighed, with what was passed over,
// in one message.
void updateImportedMasses(Session& session, const std::string& mark) {
  // The mark ties this update to the rows of the running import. The date check's camp question is
  // asked in a window before posting begins, once for each weigh date.
  ScaleUpdateResult r = ScaleImport(session, mark).update(campQuestionInWindow(session));
  showPostingResult(session.userPort(), r.passedOver, r.posting);
}

} // namespace

std::unique_ptr<BrowseWindow> makeValidateMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  // The column field indexes come from the FLW01 description, so they follow the record layout.
  // dateColumn 1 is "Date", the second of the three columns, and inserting is hidden because the
  // rows only come from a file.
  return makeImportedRowsBrowse(
      session, {.identity = {"ViewImportedMasses", "Validate Imported Masses", "QuickWindow",
                             "PTL08", "ViewImportedMasses"},
                .columns = {{"AnimCd", "@s8", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
                            {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
                            {"Mass", "@n6", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}},
                .key = FLW01::AnimCodeTrDateKey,
                .codeField = "AnimalCode",
                .markSlot = kScaleImportMarkSlot,
                .form = EDITIMPORTEDMASSES,
                .formProcedure = "EDITIMPORTEDMASSES",
                .update = updateImportedMasses,
                .dateColumn = 1,
                .hideInsert = true});
}

namespace {

// The largest whole mass a weighing line (T10:Weight) carries.
constexpr std::int64_t kLargestWeighedMass = 99'999;

// The row's form. A row without an animal code, a date or a mass of more than 0 kg is refused on
// OK: "&Update" never posts it, so the row could only stay behind.
class EditImportedMassForm : public UpdateForm {
public:
  explicit EditImportedMassForm(Session& session)
      : UpdateForm(session,
                   WindowIdentity{"EditImportedMasses", "Changing an Imported Mass",
                                  "QuickWindow", "PTL08", "EditImportedMasses"},
                   session.access<FLW01>()) {
    const FileDesc& d = FLW01::desc();
    // The three indexes are kept for formReady, whose check numbers fields from 1, so it compares
    // against each index plus one.
    m_codeField = d.fieldIndex("AnimalCode");
    m_dateField = d.fieldIndex("TrDate");
    m_massField = d.fieldIndex("SoldMass");
    m_code = addEntry("Animal Code .:", "?W01:AnimalCode", m_codeField, "@s8");
    m_date = addEntry("Weigh date .:", "?W01:TrDate", m_dateField, "@d17");
    QLineEdit* mass = addEntry("Mass .:", "?W01:SoldMass", m_massField, "@n13");
    // The row becomes a weighing: a mass no weighing line can carry is refused as it is typed.
    limitNumber(mass, 0, kLargestWeighedMass);
  }

protected:
  bool formReady() override {
    // Checked as each field's check, so that a refusal leaves the focus there and the form open.
    checkFieldsFirst([this](FileManager&, int field, bool) {
      // The check reads the session's FLW01 buffer, the record this form edits, rather than the
      // entry texts.
      const FLW01& row = session().buffer<FLW01>();
      std::string refusal;
      if (field == m_codeField + 1 && row.AnimalCode.blank())
        refusal = blankMessage(nameOfField(m_code), userReadsAfrikaans());
      else if (field == m_dateField + 1 && row.TrDate == 0)
        refusal =
            notADateMessage("", Picture::parse("@d17"), userReadsAfrikaans(), nameOfField(m_date));
      else if (field == m_massField + 1 && row.SoldMass == 0)
        refusal = userText("A mass must be more than 0 kg.");
      if (refusal.empty())
        return Level::Benign;
      // Without a user port the refusal still holds; it is only not shown.
      if (UserPort* port = session().userPort())
        port->message(refusal, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
      return Level::Notify;
    });
    // The return value is always true, so the refusals come only from the field checks set up
    // above.
    return true;
  }

private:
  int m_codeField = 0;
  int m_dateField = 0;
  int m_massField = 0;
  // The code and date entries are kept so their messages can name the field; the mass message
  // names none.
  QLineEdit* m_code = nullptr;
  QLineEdit* m_date = nullptr;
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
  // The form opens only when refuseImportedRowInsert did not refuse the request as an insert.
  if (!refuseImportedRowInsert(session, session.userPort()))
    makeEditImportedMassForm(session)->run();
}

// These names match the procedure names the windows refer to, such as .validate and .formProcedure
// above.
void registerScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("IMPORTRUDDSCALE", IMPORTRUDDSCALE);
  registry.add("VIEWIMPORTEDMASSES", VIEWIMPORTEDMASSES);
  registry.add("EDITIMPORTEDMASSES", EDITIMPORTEDMASSES);
}

} // namespace ptl
