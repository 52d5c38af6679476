/*
 * Builds the window that tags transaction types and two lookup pickers, one over months in FLM01
 * and one over transaction types in FLT90. The tag window hands its three tag actions to a
 * TransactionTypeTags it owns, which reads and writes the Checked flag. Each picker is a
 * RowPickerWindow made by makeLookUpWindow, sorted by one key with an incremental locator. The
 * three procedures build their window and run it, and registerTypePickerProcedures adds them under
 * their own names.
 */
#include "transactions/lists/type_pickers_windows.h"

#include "data/dictionary.h"
#include "platform/framework/procedure_registry.h"
#include "platform/windows/tag_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <cstring>

namespace ptl {

namespace {

// Index of the third list column, the Checked column the constructor lists last.
constexpr int kCheckedColumn = 2;

template <class R>
ListColumn column(const char* header, const char* field, const char* picture, int width,
                  Qt::Alignment align = Qt::AlignLeft) {
  // The field is found by name in R's descriptor, so a misspelt name reaches the list as whatever
  // index fieldIndex returns.
  return {header, picture, R::desc().fieldIndex(field), width, align, {}};
}

BrowseButtons pickerButtons() {
  BrowseButtons buttons;
  buttons.tips = kSelectTips;
  // Only Select and Close are named, so the pickers offer no other buttons.
  buttons.names = {{BrowseButton::Select, "?SELECT:2"}, {BrowseButton::Close, "?CLOSE"}};
  return buttons;
}

} // namespace

TransactionTypeTagWindow::TransactionTypeTagWindow(Session& session)
    : TagBrowseWindow(session,
                      WindowIdentity{"TrTypes", "Transaction types", "Window", "PTL08", "TrTypes"},
                      session.access<FLT90>(),
                      {column<FLT90>("Cd", "TrCode", "@n3", 16, Qt::AlignRight),
                       column<FLT90>("Description", "Description", "@s25", 100),
                       column<FLT90>("Checked", "Checked", "@n3", 36, Qt::AlignRight)},
                      // The file's own record order: no key, no locator.
                      {tabOrder("Tab 1", -1, LocatorKind::None, -1)}),
      m_tags(session) {
  // The tag list is tied to both the list column and the stored Checked field, and 1 is passed
  // with them.
  TagListShape shape = finishedTagShape(kCheckedColumn, FLT90::desc().fieldIndex("Checked"), 1);
  shape.tickAndCross = false;
  // The three actions go in this order: one row, all rows, none.
  setTagList(shape, {[this] { tagOne(); }, [this] { tagAll(); }, [this] { removeAll(); }});
}

void TransactionTypeTagWindow::tagOne() {
  // Only the current row's TrCode is taken; tagOne then fetches the type again by that code.
  tagCurrent([this](const void* r) { m_tags.tagOne(static_cast<const FLT90*>(r)->TrCode); });
}

void TransactionTypeTagWindow::tagAll() {
  tagWhole([this] {
    // The tag result, failure included, goes to the user against the FLT90 file.
    showFilePosting(session().userPort(), session().access<FLT90>(), m_tags.tagAll());
  });
}

void TransactionTypeTagWindow::removeAll() {
  tagWhole([this] {
    showFilePosting(session().userPort(), session().access<FLT90>(), m_tags.removeAll());
  });
}

bool RowPickerWindow::init() {
  if (!SelectBrowseWindow::init())
    return false;
  // Named only after the base init has succeeded.
  list()->setObjectName("?BROWSE:1");
  return true;
}

void RowPickerWindow::kill() {
  // A choice counts only for a completed SelectRecord request.
  bool chosen = request() == SelectRecord && response() == RequestCompleted;
  // A list whose file could not be opened (told then) never had rows to leave behind.
  if (!chosen && model()) {
    if (int rows = model()->rowCount(); rows > 0) {
      FileManager& file = model()->file();
      // Copies the last row read into the file's buffer, recordSize bytes; with 12 rows that is
      // row 11.
      std::memcpy(file.buffer(), model()->record(rows - 1), file.desc().recordSize);
    }
  }
  // The base kill runs after the copy, while the model still holds its rows.
  SelectBrowseWindow::kill();
}

std::unique_ptr<TransactionTypeTagWindow> makeTrTypesWindow(Session& session) {
  auto w = std::make_unique<TransactionTypeTagWindow>(session);
  BrowseButtons buttons;
  // Only the Close button's label is set, to "Finished".
  buttons.close = "Finished";
  w->setButtons(std::move(buttons));
  return w;
}

std::unique_ptr<RowPickerWindow> makeSelectMonthsWindow(Session& session) {
  const FileDesc& d = FLM01::desc();
  return makeLookUpWindow<RowPickerWindow>(
      session,
      WindowIdentity{"SelectMonths", "Select a Month", "QuickWindow", "PTL08", "SelectMonths"},
      session.access<FLM01>(), {column<FLM01>("Yy-mm", "MonthDesc", "@s7", 40)},
      {tabOrder("", FLM01::MonthDescKey, LocatorKind::Incremental, d.fieldIndex("MonthDesc"))},
      pickerButtons());
}

std::unique_ptr<RowPickerWindow> makeSelectTranTypeWindow(Session& session) {
  const FileDesc& d = FLT90::desc();
  return makeLookUpWindow<RowPickerWindow>(
      session,
      WindowIdentity{"SelectTranType", "Select a Transaction Type", "QuickWindow", "PTL08",
                     "SelectTranType"},
      session.access<FLT90>(), {column<FLT90>("Transaction Types", "Description", "@s25", 100)},
      // Of the two orders on the description key only the one with the incremental locator is
      // ever in use.
      {tabOrder("", FLT90::TrDescKey, LocatorKind::Incremental, d.fieldIndex("Description"))},
      pickerButtons());
}

void TRTYPES(Session& session) {
  makeTrTypesWindow(session)->run();
}
void SELECTMONTHS(Session& session) {
  makeSelectMonthsWindow(session)->run();
}
void SELECTTRANTYPE(Session& session) {
  makeSelectTranTypeWindow(session)->run();
}

void registerTypePickerProcedures(ProcedureRegistry& registry) {
  // Each procedure is registered under its own function name.
  registry.add("TRTYPES", TRTYPES);
  registry.add("SELECTMONTHS", SELECTMONTHS);
  registry.add("SELECTTRANTYPE", SELECTTRANTYPE);
}

} // namespace ptl
