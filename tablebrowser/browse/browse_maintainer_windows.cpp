/*
 * Shows the browse's internal queues in the queue viewer and adds two maintainer tools. The record
 * layouts that the macros below declare give the viewer one column per member. showBrowseQueue
 * copies the record-field, field-ref, field-def, field-def-ref or column-name entries into a fresh
 * queue of the matching layout and opens the viewer on it. The page-down button runs a paging test
 * kept per window, and a Ctrl+Shift+F2 shortcut shows two of the queues. When the browser's
 * DEBUGON is set, opening the window shows each queue in turn and closing it shows a message.
 */
#include "tablebrowser/browse/browse_maintainer_windows.h"
#include "platform/base/fixed_string.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/queue.h"
#include "platform/framework/services.h"
#include "platform/framework/user_port.h"
#include "tablebrowser/browse/browse_paging.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/edit/record_editor.h"
#include "ui/queue_viewer_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QTableView>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace ptl {

// The browse's queues as the queue viewer shows them: one column per member, by its name.
#define RECORDFIELDQVIEW_FIELDS(F)                                                                 \
  F(FIELDNO, ::ptl::LONG, "@n-7", "Field number")                                                  \
  F(NOOFDIMS, ::ptl::LONG, "@n-7", "Elements")                                                     \
  F(DIMNO, ::ptl::LONG, "@n-7", "Element")                                                         \
  F(ISGROUP, ::ptl::BYTE, "@n3", "Group")                                                          \
  F(ISOVER, ::ptl::LONG, "@n-7", "Over")                                                           \
  F(SAMEAS, ::ptl::LONG, "@n-7", "Same as")                                                        \
  F(FIELDLABEL, ::ptl::String<64>, "@s64", "Label")                                                \
  F(FIELDNAME, ::ptl::String<64>, "@s64", "Name")                                                  \
  F(FIELDTYPE, ::ptl::String<15>, "@s15", "Type")                                                  \
  F(FIELDPICTURE, ::ptl::String<40>, "@s40", "Picture")                                            \
  F(FIELDSIZE, ::ptl::LONG, "@n-7", "Size")                                                        \
  F(ISSTRINGFIELD, ::ptl::BYTE, "@n3", "Text")                                                     \
  F(DISABLED, ::ptl::BYTE, "@n3", "Disabled")                                                      \
  F(HIDDEN, ::ptl::BYTE, "@n3", "Hidden")                                                          \
  F(DIM1, ::ptl::LONG, "@n-7", "Dimension 1")                                                      \
  F(DIM2, ::ptl::LONG, "@n-7", "Dimension 2")                                                      \
  F(DIM3, ::ptl::LONG, "@n-7", "Dimension 3")                                                      \
  F(DIM4, ::ptl::LONG, "@n-7", "Dimension 4")
// No keys are declared for these layouts, so rows keep the order they are added in, unless
// addSorted is used.
#define RECORDFIELDQVIEW_KEYS(K)
PTL_DECLARE_RECORD(RECORDFIELDQVIEW, RECORDFIELDQVIEW_FIELDS, RECORDFIELDQVIEW_KEYS)
PTL_DEFINE_RECORD(RECORDFIELDQVIEW, RECORDFIELDQVIEW_FIELDS, RECORDFIELDQVIEW_KEYS,
                  {.label = "RecordFieldQ", .prefix = "RF"})

#define FIELDREFQVIEW_FIELDS(F)                                                                    \
  F(FIELDLABEL, ::ptl::String<64>, "@s64", "Label, lower case")                                    \
  F(SEQNO, ::ptl::LONG, "@n-7", "Row of the record-field queue")
#define FIELDREFQVIEW_KEYS(K)
PTL_DECLARE_RECORD(FIELDREFQVIEW, FIELDREFQVIEW_FIELDS, FIELDREFQVIEW_KEYS)
PTL_DEFINE_RECORD(FIELDREFQVIEW, FIELDREFQVIEW_FIELDS, FIELDREFQVIEW_KEYS,
                  {.label = "FieldRefQ", .prefix = "FR"})

#define FIELDDEFQVIEW_FIELDS(F)                                                                    \
  F(FIELDNAME, ::ptl::String<64>, "@s64", "Name")                                                  \
  F(FIELDDESCRIPTION, ::ptl::String<80>, "@s80", "Description")                                    \
  F(FIELDTYPE, ::ptl::String<15>, "@s15", "Type")                                                  \
  F(FIELDPICTURE, ::ptl::String<30>, "@s30", "Picture")                                            \
  F(EXTERNALNAME, ::ptl::String<64>, "@s64", "External name")                                      \
  F(DIM1, ::ptl::LONG, "@n-7", "Dimension 1")                                                      \
  F(DIM2, ::ptl::LONG, "@n-7", "Dimension 2")                                                      \
  F(DIM3, ::ptl::LONG, "@n-7", "Dimension 3")                                                      \
  F(DIM4, ::ptl::LONG, "@n-7", "Dimension 4")
#define FIELDDEFQVIEW_KEYS(K)
PTL_DECLARE_RECORD(FIELDDEFQVIEW, FIELDDEFQVIEW_FIELDS, FIELDDEFQVIEW_KEYS)
PTL_DEFINE_RECORD(FIELDDEFQVIEW, FIELDDEFQVIEW_FIELDS, FIELDDEFQVIEW_KEYS, {.label = "FieldDefQ"})

#define FIELDDEFREFQVIEW_FIELDS(F)                                                                 \
  F(FIELDLABEL, ::ptl::String<64>, "@s64", "Label, lower case")                                    \
  F(SEQNO, ::ptl::LONG, "@n-7", "Row of the field definitions")                                    \
  F(FIELDPICTURE, ::ptl::String<40>, "@s40", "Picture")                                            \
  F(COLUMNWIDTH, ::ptl::LONG, "@n-7", "Column width")
#define FIELDDEFREFQVIEW_KEYS(K)
PTL_DECLARE_RECORD(FIELDDEFREFQVIEW, FIELDDEFREFQVIEW_FIELDS, FIELDDEFREFQVIEW_KEYS)
PTL_DEFINE_RECORD(FIELDDEFREFQVIEW, FIELDDEFREFQVIEW_FIELDS, FIELDDEFREFQVIEW_KEYS,
                  {.label = "FieldDefRefQ", .prefix = "FDR"})

#define COLUMNNAMEQVIEW_FIELDS(F)                                                                  \
  F(COLFIELDNO, ::ptl::LONG, "@n-7", "Row of the record-field queue")                              \
  F(QUEUECOLNAME, ::ptl::String<64>, "@s64", "List column")                                        \
  F(RECORDCOLNAME, ::ptl::String<64>, "@s64", "Label")                                             \
  F(RECORDFIELDNAME, ::ptl::String<64>, "@s64", "Header")                                          \
  F(EXPORTFIELDNAME, ::ptl::String<64>, "@s64", "Export name")                                     \
  F(FIELDPICTURE, ::ptl::String<40>, "@s40", "Picture")                                            \
  F(DEFAULTWIDTH, ::ptl::LONG, "@n-7", "Computed width")                                           \
  F(UPDATECOL, ::ptl::BYTE, "@n3", "Update")                                                       \
  F(HIDECOL, ::ptl::BYTE, "@n3", "Hidden")                                                         \
  F(FORMATCOL, ::ptl::BYTE, "@n3", "Formatted")                                                    \
  F(FORMATFOREXPORT, ::ptl::BYTE, "@n3", "Export formatted")                                       \
  F(REPLACE, ::ptl::BYTE, "@n3", "Replace")                                                        \
  F(FINDTYPE, ::ptl::BYTE, "@n3", "Find type")                                                     \
  F(FINDCASE, ::ptl::BYTE, "@n3", "Find case")                                                     \
  F(FINDSTRING, ::ptl::String<64>, "@s64", "Find text")                                            \
  F(REPLACESTRING, ::ptl::String<64>, "@s64", "Replace text")
#define COLUMNNAMEQVIEW_KEYS(K)
PTL_DECLARE_RECORD(COLUMNNAMEQVIEW, COLUMNNAMEQVIEW_FIELDS, COLUMNNAMEQVIEW_KEYS)
PTL_DEFINE_RECORD(COLUMNNAMEQVIEW, COLUMNNAMEQVIEW_FIELDS, COLUMNNAMEQVIEW_KEYS,
                  {.label = "ColumnNameQ"})

namespace {

// The viewer is local to this call, and the queue is a local of the caller, so both last only for
// this one showing.
void view(QueueBase& q, const std::string& title, UserPort* port) {
  QueueViewer viewer(port);
  viewer.VIEW(q, title);
}

// Copies each definition's text through str() and its dimensions as they are. The viewer is shown
// the copy, not the browser's queue.
void viewFieldDefs(const FieldDefQueue& fields, const std::string& title, UserPort* port) {
  Queue<FIELDDEFQVIEW> q;
  for (const FIELDDEFQTYPE& f : fields) {
    FIELDDEFQVIEW& e = q.buffer();
    e.FIELDNAME = f.FIELDNAME.str();
    e.FIELDDESCRIPTION = f.FIELDDESCRIPTION.str();
    e.FIELDTYPE = f.FIELDTYPE.str();
    e.FIELDPICTURE = f.FIELDPICTURE.str();
    e.EXTERNALNAME = f.EXTERNALNAME.str();
    e.DIM1 = f.DIM1;
    e.DIM2 = f.DIM2;
    e.DIM3 = f.DIM3;
    e.DIM4 = f.DIM4;
    q.add();
  }
  view(q, title, port);
}

// The index of the field definitions by lower-case label (the prefixed name, or the external
// name where there is one), in label order.
void fillFieldDefRefs(const PROBROWSECLASS& browser, Queue<FIELDDEFREFQVIEW>& q) {
  // With no definitions, the queue stays empty.
  if (!browser.FIELDDEFQ)
    return;
  LONG row = 0;
  for (const FIELDDEFQTYPE& f : *browser.FIELDDEFQ) {
    FIELDDEFREFQVIEW& e = q.buffer();
    // The label is the file prefix and field name joined by ':' and lower-cased, or the external
    // name lower-cased when it is not blank.
    e.FIELDLABEL = f.EXTERNALNAME.blank()
                       ? lowerAscii(browser.FILEPREFIX.str() + ":" + f.FIELDNAME.str())
                       : lowerAscii(f.EXTERNALNAME.str());
    // Counted from 1 in the definitions' order, so after sorting each entry still leads back to
    // its definition's row.
    e.SEQNO = ++row;
    e.FIELDPICTURE = f.FIELDPICTURE.str();
    // No width is computed here.
    e.COLUMNWIDTH = 0;
    // Inserted sorted on field 0, the label, so the finished queue is in label order.
    q.addSorted({SortField(0)});
  }
}

// The paging test of one window, kept as a child of the window for as long as it is open.
class PagingState : public QObject {
public:
  // Named, so pressPageDown finds an existing state with findChild. Parented to the window, so the
  // test lasts as long as the window does.
  explicit PagingState(QObject* parent) : QObject(parent) { setObjectName(kName); }
  static constexpr const char* kName = "PagingTest";
  PagingTest test;
};

std::int64_t hundredthsNow() {
  using namespace std::chrono;
  // Steady-clock milliseconds divided by 10; for example, 12345 ms gives 1234 hundredths.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

int visibleRows(QTableView* list) {
  // The row height is taken as at least 1, so a zero section size cannot divide by zero. For
  // example, a 400-pixel viewport with 20-pixel rows gives 20 rows.
  const int row = std::max(1, list->verticalHeader()->defaultSectionSize());
  return list->viewport()->height() / row;
}

void pressPageDown(TableBrowseWindow& w) {
  // Reuses the window's state, so successive presses continue one test.
  auto* state = dynamic_cast<PagingState*>(w.findChild<QObject*>(PagingState::kName));
  if (!state)
    state = new PagingState(&w);
  QTableView* list = w.view();
  // The record count is passed as a function, so the file is counted only when press calls it.
  PagingTest::Step step = state->test.press([&w] { return countFile(w.file()).records; },
                                            visibleRows(list), hundredthsNow());
  // No page-down step ends this press: the report is shown when there is a port, and nothing is
  // posted.
  if (!step.pageDown) {
    if (UserPort* port = w.browser().port())
      port->message(step.report, "", Icon::None, ButtonOk, ButtonOk);
    return;
  }
  // Posted, so that the list pages and paints before the next press: the test runs by itself.
  QCoreApplication::postEvent(list,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
  QCoreApplication::postEvent(list,
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
  // This tool is registered on that button below, so the queued click runs the next step once the
  // current handler has returned.
  if (auto* button = w.findChild<QAbstractButton*>("?PGDNBUTTON"))
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void setUpWindow(TableBrowseWindow& w) {
  // Made for every window, before the DEBUGON test. It is parented to the window, so it goes with
  // it.
  auto* keys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2), &w);
  keys->setObjectName("RecordFieldQ/ColumnNameQ");
  QObject::connect(keys, &QShortcut::activated, &w, [&w] {
    showBrowseQueue(w, BrowseQueue::RecordField, "RecordFieldQ");
    showBrowseQueue(w, BrowseQueue::ColumnName, "ColumnNameQ");
  });

  PROBROWSECLASS& browser = w.browser();
  // Without DEBUGON, only the shortcut is set up.
  if (!browser.DEBUGON)
    return;
  // The queues in the order the browse builds them.
  showBrowseQueue(w, BrowseQueue::FieldDef, "Browse - SELF.FieldDefQ");
  showBrowseQueue(w, BrowseQueue::FieldDef, "Browse - FieldDefQ");
  showBrowseQueue(w, BrowseQueue::RecordField, "RecordFieldQ");
  showBrowseQueue(w, BrowseQueue::FieldRef, "FieldRefQ");
  // These two are shown only when the browser has field definitions.
  if (browser.FIELDDEFQ && !browser.FIELDDEFQ->empty()) {
    showBrowseQueue(w, BrowseQueue::FieldDef, "Before Loop - FieldDefQ");
    showBrowseQueue(w, BrowseQueue::FieldDefRef, "After Loop - FieldDefRefQ");
  }
  showBrowseQueue(w, BrowseQueue::ColumnName, "ColumnNameQ");
  showBrowseQueue(w, BrowseQueue::FieldDef, "FieldDefQ");
  // When a debug window closes, a fixed message is shown through the port, if there is one.
  QObject::connect(&w, &QDialog::finished, &w, [&w] {
    if (UserPort* port = w.browser().port())
      port->message("ReturnValue = 0", "ThisWindow.Kill", Icon::None, ButtonOk, ButtonOk);
  });
}

} // namespace

void showBrowseQueue(TableBrowseWindow& w, BrowseQueue queue, const std::string& title) {
  PROBROWSECLASS& browser = w.browser();
  // Each case fills its own local queue, shows it and returns. Nothing is kept between calls, so
  // each showing reflects the queues as they are now.
  switch (queue) {
  case BrowseQueue::RecordField: {
    Queue<RECORDFIELDQVIEW> q;
    // Copied member by member from the editor's queue into the viewer layout.
    for (const RECORDFIELDQTYPE& f : w.editor().RECORDFIELDQ()) {
      RECORDFIELDQVIEW& e = q.buffer();
      e.FIELDNO = f.FIELDNO;
      e.NOOFDIMS = f.NOOFDIMS;
      e.DIMNO = f.DIMNO;
      e.ISGROUP = f.ISGROUP;
      e.ISOVER = f.ISOVER;
      e.SAMEAS = f.SAMEAS;
      e.FIELDLABEL = f.FIELDLABEL;
      e.FIELDNAME = f.FIELDNAME;
      e.FIELDTYPE = f.FIELDTYPE;
      e.FIELDPICTURE = f.FIELDPICTURE;
      e.FIELDSIZE = f.FIELDSIZE;
      e.ISSTRINGFIELD = f.ISSTRINGFIELD;
      e.DISABLED = f.DISABLED;
      e.HIDDEN = f.HIDDEN;
      e.DIM1 = f.DIM1;
      e.DIM2 = f.DIM2;
      e.DIM3 = f.DIM3;
      e.DIM4 = f.DIM4;
      q.add();
    }
    view(q, title, browser.port());
    return;
  }
  case BrowseQueue::FieldRef: {
    Queue<FIELDREFQVIEW> q;
    for (const FIELDREFQTYPE& f : w.editor().FIELDREFQ()) {
      q.buffer().FIELDLABEL = f.FIELDLABEL;
      q.buffer().SEQNO = f.SEQNO;
      q.add();
    }
    view(q, title, browser.port());
    return;
  }
  case BrowseQueue::FieldDef:
    // With no FIELDDEFQ, an empty queue is shown, so the viewer still opens under the given title.
    viewFieldDefs(browser.FIELDDEFQ ? *browser.FIELDDEFQ : FieldDefQueue{}, title, browser.port());
    return;
  case BrowseQueue::FieldDefRef: {
    Queue<FIELDDEFREFQVIEW> q;
    // Rebuilt from the browser's definitions on each call rather than kept.
    fillFieldDefRefs(browser, q);
    view(q, title, browser.port());
    return;
  }
  case BrowseQueue::ColumnName: {
    Queue<COLUMNNAMEQVIEW> q;
    // Read from the list's columns as they are now, hidden ones included.
    for (const ColumnNameQType& c : w.list().columns()) {
      COLUMNNAMEQVIEW& e = q.buffer();
      // Counted from 1, as the rows of the record-field queue are.
      e.COLFIELDNO = c.COLFIELDNO + 1;
      e.QUEUECOLNAME = c.QUEUECOLNAME;
      e.RECORDCOLNAME = c.RECORDCOLNAME;
      e.RECORDFIELDNAME = c.RECORDFIELDNAME;
      e.EXPORTFIELDNAME = c.EXPORTFIELDNAME;
      e.FIELDPICTURE = c.FIELDPICTURE;
      e.DEFAULTWIDTH = c.DEFAULTWIDTH;
      e.UPDATECOL = c.UPDATECOL;
      e.HIDECOL = c.HIDECOL;
      e.FORMATCOL = c.FORMATCOL;
      e.FORMATFOREXPORT = c.FORMATFOREXPORT;
      e.REPLACE = c.REPLACE;
      e.FINDTYPE = c.FINDTYPE;
      e.FINDCASE = c.FINDCASE;
      e.FINDSTRING = c.FINDSTRING;
      e.REPLACESTRING = c.REPLACESTRING;
      q.add();
    }
    view(q, title, browser.port());
    return;
  }
  }
}

void registerBrowseMaintainerTools(BrowseTools& tools, Services& services) {
  // Offers viewFieldDefs through the services as the FieldDefViewer.
  services.set(FieldDefViewer{viewFieldDefs});
  // Registered under the page-down button's name, which is also the button that pressPageDown
  // clicks to continue the test.
  tools.add("?PGDNBUTTON", pressPageDown);
  // Runs once when each window is set up, adding the shortcut and, under DEBUGON, the queue views.
  tools.addSetUp("Ctrl+Shift+F2", setUpWindow);
}

} // namespace ptl
