/*
 * Builds the browse windows of the four code tables from one template. Each factory fills a
 * CodeTable with its identity, columns, completeness check and message, and makeCodeTable turns
 * that into a BrowseWindow edited in place and ordered by the code key. Rows are checked through
 * the EditInPlace settings: the required first columns, the complete test and its message, and,
 * for grades only, a refusal that names the price field.
 */
#include "masters/tables/code_tables_windows.h"

#include "masters/tables/code_tables.h"

#include "data/input_checks.h"
#include "platform/windows/browse_window.h"

namespace ptl {

namespace {

// What one member of the family has of its own.
struct CodeTable {
  WindowIdentity identity;
  std::string statusText;
  // How typing finds a row in the code order: Step for camps, Incremental for the others.
  LocatorKind locator;
  // Whether typed codes are upper-cased. Camps are the only table that leaves them as typed.
  bool upperCaseCode;
  // Whether the buttons get kTips. Camps leave the default tips.
  bool tips;
  std::vector<ListColumn> columns;
  // Called with the row's record; when it returns false, incompleteMessage is handed on with it.
  std::function<bool(const void*)> complete;
  std::string incompleteMessage;
  // The first columns a row may not be written without.
  int required = 2;
  // Why a complete row may still not be written, and the field it names.
  std::function<std::optional<std::string>(const void*)> refusal = {};
  // −1 means no field is named, so refusedField is left unset.
  int refusedField = -1;
};

// In button order: select, insert, change, delete, close, help.
const std::vector<std::string> kTips = {
    "Select the highlighted record", "Add a new record",  "Edit the highlighted record",
    "Delete the highlighted record", "Close this window", "Help on this topic"};

template <class R>
std::unique_ptr<BrowseWindow> makeCodeTable(Session& session, CodeTable t, int key, int codeField) {
  auto& file = session.access<R>();
  BrowseOrder order = tabOrder("", key, t.locator, codeField);
  auto w = std::make_unique<BrowseWindow>(session, t.identity, file, t.columns,
                                          std::vector<BrowseOrder>{order});
  EditInPlace eip;
  // The code is the first column; upper-cased where the member says so.
  eip.columns.assign(t.columns.size(), ColumnEdit{});
  eip.columns[0].upperCase = t.upperCaseCode;
  // The required count is clamped to the number of columns. With the default of 2 over three
  // columns, the code and description are required. Grades ask for 3, so the price is required
  // too.
  for (int c = 0; c < t.required && c < static_cast<int>(eip.columns.size()); ++c)
    eip.columns[static_cast<std::size_t>(c)].required = true;
  eip.complete = t.complete;
  eip.incompleteMessage = t.incompleteMessage;
  eip.refusal = t.refusal;
  // The lambda ignores the row and always names the same field.
  if (t.refusedField >= 0)
    eip.refusedField = [field = t.refusedField](const void*) { return field; };
  w->setEditInPlace(std::move(eip));
  BrowseButtons buttons;
  buttons.change = "&Edit";
  if (t.tips)
    buttons.tips = kTips;
  w->setButtons(buttons);
  w->setStatusText(t.statusText);
  return w;
}

// A left-aligned column of the given field, picture and width.
ListColumn text(const FileDesc& d, const char* header, const char* field, const char* picture,
                int width) {
  return {header, picture, d.fieldIndex(field), width, Qt::AlignLeft, {}};
}

} // namespace

std::unique_ptr<BrowseWindow> makeCampsWindow(Session& session) {
  const FileDesc& d = FLC10::desc();
  // Camps have only the code and description columns, so the default of two required columns
  // covers both.
  CodeTable t{
      {"Camps", "Pastrel Camps", "QuickWindow", "PTL05", "Camps"},
      "Browsing Records",
      LocatorKind::Step,
      false,
      false,
      {text(d, "Code", "CampCode", "@s3", 30), text(d, "Description", "CampDesc", "@s25", 106)},
      [](const void* r) { return campComplete(*static_cast<const FLC10*>(r)); },
      "No Campcode/description inserted. Action cancelled"};
  return makeCodeTable<FLC10>(session, std::move(t), FLC10::CampCodeKey, d.fieldIndex("CampCode"));
}

std::unique_ptr<BrowseWindow> makeGradesWindow(Session& session) {
  const FileDesc& d = FLG01::desc();
  // The price is right-aligned like the other numbers, so it is built directly rather than through
  // text().
  ListColumn price{"Sales Unit Price", "@n15.2", d.fieldIndex("SalesUnitPrice"), 40,
                   Qt::AlignRight,     {}};
  // Grades are the only table that passes a required count, a refusal and a refused field. The
  // refusal turns gradeRefusal's result into text and names the SalesUnitPrice field.
  CodeTable t{{"Grades", "Grades", "QuickWindow", "PTL05", "Grades"},
              "List of grades",
              LocatorKind::Incremental,
              true,
              true,
              {text(d, "Code", "GradeCode", "@s2", 19),
               text(d, "Description", "Description", "@s25", 80), price},
              [](const void* r) { return gradeComplete(*static_cast<const FLG01*>(r)); },
              "No Gradecode/description/unit price inserted. Action cancelled",
              3,
              [](const void* r) { return refusalText(gradeRefusal(*static_cast<const FLG01*>(r))); },
              d.fieldIndex("SalesUnitPrice")};
  return makeCodeTable<FLG01>(session, std::move(t), FLG01::GradeCodeKey,
                              d.fieldIndex("GradeCode"));
}

std::unique_ptr<BrowseWindow> makeLeftHerdReasonsWindow(Session& session) {
  const FileDesc& d = FLO01::desc();
  CodeTable t{{"LeftHerdReasons", "Left Herd Reasons", "QuickWindow", "PTL05", "LeftHerd"},
              "List of Left Herd Reasons",
              LocatorKind::Incremental,
              true,
              true,
              {text(d, "Code", "OutCode", "@s2", 23),
               text(d, "Description", "Description", "@s25", 80),
               text(d, "Official Code", "OfficialCode", "@s4", 16)},
              [](const void* r) { return leftHerdReasonComplete(*static_cast<const FLO01*>(r)); },
              "No Outcode/description inserted. Action cancelled"};
  return makeCodeTable<FLO01>(session, std::move(t), FLO01::OutCodeKey, d.fieldIndex("OutCode"));
}

std::unique_ptr<BrowseWindow> makeSaleSitesWindow(Session& session) {
  const FileDesc& d = FLS01::desc();
  CodeTable t{{"SaleSites", "Sale Sites", "QuickWindow", "PTL05", "SaleSites"},
              "List of Sale Sites where animals are bought",
              LocatorKind::Incremental,
              true,
              true,
              {text(d, "Code", "SaleSiteCode", "@s6", 21),
               text(d, "Description", "Description", "@s25", 70),
               text(d, "Contact number", "ContactNumber", "@s20", 80)},
              [](const void* r) { return saleSiteComplete(*static_cast<const FLS01*>(r)); },
              "No Sitecode/description inserted. Action cancelled"};
  return makeCodeTable<FLS01>(session, std::move(t), FLS01::SaleSiteCodeKey,
                              d.fieldIndex("SaleSiteCode"));
}

// Each procedure builds its window and runs it with the session's request.
void CAMPS(Session& session) {
  makeCampsWindow(session)->run();
}
void GRADES(Session& session) {
  makeGradesWindow(session)->run();
}
void LEFTHERDREASONS(Session& session) {
  makeLeftHerdReasonsWindow(session)->run();
}
void SALESITES(Session& session) {
  makeSaleSitesWindow(session)->run();
}

} // namespace ptl
