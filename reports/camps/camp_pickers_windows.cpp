/*
 * Shows the camps (FLC10) as a two-column browse list with an incremental locator on the camp
 * code, and turns picking a camp into printing one report. The Select button, Enter in the list
 * and a double click all lead to printCamp. printCamp copies the highlighted camp into the
 * session's camp buffer, where the report reads it, runs the report, and then closes the picker.
 * Each factory binds a picker to its procedure name, caption and report function, and
 * registerCampPickers makes the three launchers callable by the menu's names.
 */
#include "reports/camps/camp_pickers_windows.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/list_columns.h"
#include "reports/camps/camp_reports.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace ptl {

CampPickerWindow::CampPickerWindow(Session& session, WindowIdentity identity,
                                   std::function<int(Session&)> report, QWidget* parent)
    : BrowseWindow(session, std::move(identity), session.access<FLC10>(),
                   {fieldColumn(FLC10::desc(), "Code", "CampCode", "@s3", 30),
                    fieldColumn(FLC10::desc(), "Description", "CampDesc", "@s25", 106)},
                   {tabOrder("", FLC10::CampCodeKey, LocatorKind::Incremental,
                             FLC10::desc().fieldIndex("CampCode"))},
                   parent),
      m_report(std::move(report)) {
  BrowseButtons buttons;
  buttons.close = "Cancel";
  buttons.names = {{BrowseButton::Close, "?CANCEL"}};
  // A picker neither keeps the camps nor hands one back: it prints.
  buttons.hidden = {BrowseButton::Select, BrowseButton::Insert, BrowseButton::Change,
                    BrowseButton::Delete, BrowseButton::Help};
  setButtons(std::move(buttons));
}

bool CampPickerWindow::init() {
  // If the base window fails to set up, no buttons are added and the failure is passed on.
  if (!BrowseWindow::init())
    return false;
  QPushButton* select = addButton("&Select", "?SELECT", [this] { printCamp(); });
  select->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  select->setDefault(true);
  button(BrowseButton::Close)->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  return true;
}

bool CampPickerWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the list itself are taken here; every other event goes to the base filter.
  if (watched == list() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      printCamp();
      // Returning true keeps the list from also acting on the same Enter.
      return true;
    }
  }
  return BrowseWindow::eventFilter(watched, event);
}

void CampPickerWindow::printCamp() {
  if (m_printing)
    return;
  const int row = currentRow();
  // With no current row (-1) or no record behind it, nothing prints and the picker stays open.
  const void* camp = row < 0 ? nullptr : model()->record(row);
  if (!camp)
    return;
  // This copy must come before the report runs, because the report takes its camp from this
  // buffer.
  session().buffer<FLC10>() = *static_cast<const FLC10*>(camp);
  // The report runs on the picker's session and is waited for; then the picker has done its job.
  m_printing = true;
  m_report(session());
  m_printing = false;
  // The report's response is not looked at: the picker finishes as completed even when the report
  // found no records.
  finish(RequestCompleted);
}

namespace {

std::unique_ptr<CampPickerWindow> makePicker(Session& session, const char* procedure,
                                             const char* caption,
                                             std::function<int(Session&)> report) {
  return std::make_unique<CampPickerWindow>(
      session, WindowIdentity{procedure, caption, "QuickWindow", "PTL02", ""}, std::move(report));
}

} // namespace

std::unique_ptr<CampPickerWindow> makeCampWeighListPicker(Session& session) {
  return makePicker(session, "PrnCampWeighList", "Select a Camp to Weigh", PRINTCAMPWEIGHLIST);
}

std::unique_ptr<CampPickerWindow> makeCampAdgPicker(Session& session) {
  auto w = makePicker(session, "PrnCampADG", "Select which Camp to Print", PRINTCAMPADG);
  // This one reads every camp into its list at once.
  w->setFileLoaded(true);
  return w;
}

std::unique_ptr<CampPickerWindow> makeCampListPicker(Session& session) {
  return makePicker(session, "PrnCampList", "Select which Camp to Print", PRINTCAMPLIST);
}

void PRNCAMPWEIGHLIST(Session& session) {
  // The picker lives only for this call and is destroyed when run returns.
  makeCampWeighListPicker(session)->run();
}
void PRNCAMPADG(Session& session) {
  makeCampAdgPicker(session)->run();
}
void PRNCAMPLIST(Session& session) {
  makeCampListPicker(session)->run();
}

void registerCampPickers(ProcedureRegistry& registry) {
  registry.add("PRNCAMPWEIGHLIST", PRNCAMPWEIGHLIST);
  registry.add("PRNCAMPADG", PRNCAMPADG);
  registry.add("PRNCAMPLIST", PRNCAMPLIST);
}

} // namespace ptl
