/*
 * Runs a modal browse of one file's records, with a toolbar of named tools, a locator field and a
 * status summary. Records are inserted, changed and deleted either through the record form or in
 * the list through InListEdit. The constructor works in a fixed order: open the file, build the
 * controls, lay out the columns (which makes m_list), set up the form, open the list, then attach
 * the model, the frozen column, the in-list editor and the list follower. Almost every action that
 * moves the list or the buffer first calls leaveInListRow. done() saves the geometry and column
 * widths and closes the file, once.
 */
#include "tablebrowser/browse/table_browse_window.h"

#include "data/dictionary.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/queue.h"
#include "platform/framework/user_port.h"
#include "platform/records/database.h"
#include "platform/records/server_store.h"
#include "platform/windows/frozen_column.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/qt_user_port.h"
#include "tablebrowser/browse/column_tools.h"
#include "tablebrowser/browse/in_list_edit_window.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/edit/record_editor.h"
#include "tablebrowser/edit/record_editor_window.h"
#include "tablebrowser/edit/record_writes.h"
#include "ui/attribute_store.h"
#include "ui/font_class_windows.h"
#include "ui/queue_viewer_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

namespace ptl {

// One name/value row of the information list that showInfo fills and shows in the queue viewer.
#define INFOQ_FIELDS(F)                                                                            \
  F(INFONAME, ::ptl::String<40>, "@s40", "Name")                                                   \
  F(INFOVALUE, ::ptl::String<260>, "@s260", "Value")
#define INFOQ_KEYS(K)
PTL_DECLARE_RECORD(INFOQ, INFOQ_FIELDS, INFOQ_KEYS)
PTL_DEFINE_RECORD(INFOQ, INFOQ_FIELDS, INFOQ_KEYS, {.label = "InfoQ", .prefix = ""})

namespace {

// Widths are kept in dialog units: a quarter of the window font's average character.
int toPixels(const QWidget* w, int units) {
  // For example, with an average character width of 8 pixels, 40 units are 40 * 8 / 4 = 80 pixels.
  return units * w->fontMetrics().averageCharWidth() / 4;
}
int toUnits(const QWidget* w, int pixels) {
  // Rounds to the nearest unit: 81 pixels at width 8 give (324 + 4) / 8 = 41. The floor of 1 keeps
  // the division off zero.
  int unit = std::max(1, w->fontMetrics().averageCharWidth());
  return (pixels * 4 + unit / 2) / unit;
}

// The tools of the Tools button's menu.
const char* const kToolsMenu[] = {"Hide columns",        "Reset column width",
                                  "Mass update - Basic", "Mass update - Extended",
                                  "Build keys",          "Global settings"};

} // namespace

void BrowseTools::add(const std::string& name, Tool tool) {
  // A second add under the same name replaces the first. An empty tool removes the name.
  if (tool)
    tools[name] = std::move(tool);
  else
    tools.erase(name);
}

void BrowseTools::addSetUp(const std::string& name, Tool setUp) {
  if (setUp)
    setUps[name] = std::move(setUp);
  else
    setUps.erase(name);
}

TableBrowseWindow::TableBrowseWindow(PROBROWSECLASS& browser, const BrowseArguments& arguments,
                                     QWidget* parent)
    : QDialog(parent), m_browser(browser), m_arguments(arguments), m_file(*browser.FILEMANAGER),
      m_tools(m_file.session().service<BrowseTools>()) {
  setObjectName("P1$BROWSEWINDOW");
  setWindowTitle(QString::fromStdString(m_file.name()));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  // The font current before the window opens: its caller's.
  m_toolFont = parent ? parent->font() : font();
  m_browser.DEBUGOUTPUT("Browse", "Beginnig of ThisWindow.Init");
  // A browser that already has a record count has its counts known, and recount keeps them
  // current.
  m_countsKnown = m_browser.NUMBEROFRECORDS > 0;
  if (m_browser.BROWSEATTRIBUTE)
    m_editInPlace = m_browser.BROWSEATTRIBUTE->VALUE("AskProcedure") == "0";
  m_file.open();
  m_settingsPath = settingsFilePath(m_file);
  m_separator = m_browser.CSVSEPARATOR.clip();
  FilterMethod method = FilterMethod::Typed;
  if (m_browser.BROWSEATTRIBUTE) {
    // The attribute's separator overrides the browser's only when it holds a character other than
    // a space.
    if (std::string s = m_browser.BROWSEATTRIBUTE->VALUE("CSVSeparator");
        s.find_first_not_of(' ') != std::string::npos)
      m_separator = s;
    if (m_browser.BROWSEATTRIBUTE->VALUE("FilterMethod") == "2")
      method = FilterMethod::QueryByExample;
  }
  m_filters = std::make_unique<BrowseFilters>(*m_browser.FILE, m_browser.port(), method);
  // buildControls makes m_view and the buttons, and layOutColumns makes m_list. Everything below
  // needs both.
  buildControls();
  layOutColumns();
  setUpEditor();
  // The filter text's tokens, one per field, and the key list of the sort-key tool.
  m_dictionary.ENABLETEXTHISTORY = 1;
  m_dictionary.MAXBUFSIZE = 1048575;
  if (m_browser.FIELDDEFQ)
    for (const FIELDDEFQTYPE& f : *m_browser.FIELDDEFQ)
      m_dictionary.ADDTOKEN(f.FIELDNAME.str(),
                            m_browser.FILEPREFIX.str() + ":" + f.FIELDNAME.str());
  m_dictionary.BUILDKEYQ(*m_browser.FILE, m_keys, 1, 1);

  // The list: all at once for a small file, a page at a time otherwise.
  if (m_arguments.key && m_arguments.locatorField)
    m_list->setLocatorField(*m_arguments.locatorField);
  std::string why;
  // A filter the list refuses is reported with the reason and the filter text, joined by "|".
  if (!m_arguments.filter.empty() && !m_list->setFilter(m_arguments.filter, &why) &&
      m_browser.port())
    m_browser.port()->message(why + "|" + m_arguments.filter, "Illegal filter", Icon::Exclamation,
                              ButtonOk, ButtonOk);
  // The key is passed only when a locator field came with it. Otherwise the list opens in its own
  // order.
  m_list->open(m_arguments.key && m_arguments.locatorField ? m_arguments.key : std::nullopt,
               nullptr);
  // A small file is counted at once; a large one when the information list asks, so that a
  // browse of millions of records opens without reading them through.
  if (m_list->fileLoaded())
    count();
  // Reset is for a filter in force.
  // Reset is for a filter of the filter tools; a related browse's link to its record stays.
  m_reset->setEnabled(false);
  m_view->setModel(m_list->model());
  // Stored widths are dialog units. A width of 0 is shown as 1 unit, so the column still has a
  // size in the view.
  for (std::size_t c = 0; c < m_list->columns().size(); ++c) {
    const ColumnNameQType& col = m_list->columns()[c];
    m_view->setColumnWidth(static_cast<int>(c), toPixels(m_view, std::max(col.WIDTH, 1)));
    m_view->setColumnHidden(static_cast<int>(c), col.HIDECOL != 0);
  }
  if (!m_fixed)
    m_fixed = new FrozenColumn(m_view, kFixedColumn);
  // The in-list editor gets the frozen overlay so the fixed column is edited where it is seen. Its
  // actions come from the global settings when the browser has attributes, and are the defaults
  // otherwise.
  m_inList = new InListEdit(*this, m_view, m_fixed->overlay(), kFixedColumn,
                            m_browser.BROWSEATTRIBUTE
                                ? readGlobalSettings(*m_browser.BROWSEATTRIBUTE).actions
                                : EipActions{});
  // The list follows what any window or program writes to the file, keeping the record the
  // user is on; not while a row is edited in it (the next reading catches up).
  auto* follower = new ListFollower(m_list->model(), m_view);
  // While a row is edited, the follower holds off rereading the list.
  follower->setHold([this] { return m_inList && m_inList->editing(); });
  connect(follower, &ListFollower::readAgain, this, [this] {
    recount();
    updateStatus();
  });
  m_fixed->refresh();
  // Sets the model's editability and the Delete button from the mode read above.
  setEditInPlace(m_editInPlace);
  if (m_list->model()->rowCount() > 0)
    selectRow(0);
  place();
  // The window takes the font it was opened in; "Font" changes it for this browse.
  m_fontClass = std::make_unique<PROFONTCLASS>(m_browser.port());
  // A font sized in pixels reports a point size of -1, so its real point size is asked of
  // QFontInfo.
  m_fontClass->INIT(this, "anybrowse", m_toolFont.family().toStdString(),
                    m_toolFont.pointSize() > 0 ? m_toolFont.pointSize()
                                               : QFontInfo(m_toolFont).pointSize());
  m_fixed->refresh();
  // Set-ups run only now, when the list, the model and the buttons exist, because
  // watchRelatedButton connects to the model.
  for (const auto& [name, setUp] : m_tools.setUps)
    setUp(*this);
  updateStatus();
  // The list is where the user works: it has the focus when the window opens.
  m_view->setFocus(Qt::OtherFocusReason);
  m_browser.DEBUGOUTPUT("Browse", "End of ThisWindow.Init");
}

// The outer open is checked, and a file that will not open shows no window. The window's scope
// closes first, so its done (storing settings, its own file close) runs before the last close
// here.
void TableBrowseWindow::browse(PROBROWSECLASS& browser, const BrowseArguments& arguments,
                               QWidget* parent) {
  FileManager& file = *browser.FILEMANAGER;
  if (file.open() != Level::Benign)
    return;
  {
    TableBrowseWindow w(browser, arguments, parent);
    browser.DEBUGOUTPUT("Browse", "Before ThisWindow.Run");
    w.exec();
  }
  file.close();
}

TableBrowseWindow::~TableBrowseWindow() {
  // With m_closing set, done cancels a row being edited instead of trying to write it or ask.
  m_closing = true;
  if (!m_ended)
    done(QDialog::Rejected);
}

QToolButton* TableBrowseWindow::addButton(const char* name, const char* text, const char* tip) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(tip));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_toolbar->addWidget(b);
  return b;
}

void TableBrowseWindow::buildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  m_toolbar = new QToolBar(this);
  m_toolbar->setObjectName("?TOOLBAR");
  layout->addWidget(m_toolbar);

  // Each tool button is enabled only when BrowseTools has a tool of that name. A click runs it
  // through runTool, which leaves an edited row first.
  auto tool = [&](const char* name, const char* text, const char* tip) {
    QToolButton* b = addButton(name, text, tip);
    b->setEnabled(hasTool(name));
    connect(b, &QToolButton::clicked, this, [this, name] { runTool(name); });
    return b;
  };
  QToolButton* other = tool("?OPENBUTTON", "O&pen", "Open other tables");
  // Shown only when another table can be opened.
  other->setVisible(m_browser.BROWSERLISTQ && m_browser.BROWSERLISTQ->size() > 1);
  tool("?SORTBUTTON", "&Sort", "Sort according to keys");
  m_toolbar->addSeparator();
  // Insert, Edit and Delete are not tools. Their enabled state also gates the keys and the double
  // click, because each handler checks isEnabled first.
  const bool writes = !m_browser.READONLY;
  m_insert = addButton("?INSERT", "&Insert", "Insert Record");
  m_change = addButton("?EDIT", "&Edit", "Edit Record");
  m_delete = addButton("?DELETE", "&Delete", "Delete Record");
  m_insert->setEnabled(writes && m_browser.ALLOWINSERT);
  m_change->setEnabled(writes && m_browser.ALLOWCHANGE);
  m_delete->setEnabled(writes && m_browser.ALLOWDELETE);
  connect(m_insert, &QToolButton::clicked, this, [this] { insertRecord(); });
  connect(m_change, &QToolButton::clicked, this, [this] { changeRecord(); });
  connect(m_delete, &QToolButton::clicked, this, [this] { deleteRecord(); });
  m_toolbar->addSeparator();
  tool("?FIND", "&Find", "Find / Replace");
  tool("?FILTER", "Fi&lter", "Set Filter");
  m_reset = tool("?RESET", "&Reset", "Reset Filter");
  m_toolbar->addSeparator();
  QToolButton* related = tool("?RELATEDBUTTON", "Rel&ated", "Browse related tables");
  // Starts disabled without related tables. watchRelatedButton then keeps the state in step with
  // the rows.
  related->setEnabled(hasTool("?RELATEDBUTTON") && !m_browser.RELATEDBROWSERQ.empty());
  tool("?EXPORTBUTTON", "E&xport", "Export to CSV");
  QToolButton* toolsButton = addButton("?TOOLSBUTTON", "&Tools", "Tools");
  auto* menu = new QMenu(toolsButton);
  for (const char* entry : kToolsMenu) {
    QAction* a = menu->addAction(QString::fromUtf8(entry));
    a->setEnabled(hasTool(entry));
    connect(a, &QAction::triggered, this, [this, entry] { runTool(entry); });
  }
  toolsButton->setMenu(menu);
  toolsButton->setPopupMode(QToolButton::InstantPopup);
  m_toolbar->addSeparator();
  QToolButton* info = addButton("?INFOBUTTON", "I&nfo", "Info");
  connect(info, &QToolButton::clicked, this, [this] { showInfo(); });
  // The paging test of the tools: a hidden button (outside the toolbar's layout, which would
  // show it), pressed from code.
  auto* pageDown = new QToolButton(m_toolbar);
  pageDown->setObjectName("?PGDNBUTTON");
  pageDown->setText("PgDn");
  pageDown->setEnabled(hasTool("?PGDNBUTTON"));
  pageDown->hide();
  connect(pageDown, &QToolButton::clicked, this, [this] { runTool("?PGDNBUTTON"); });
  QToolButton* font = addButton("?FONT", "F&ont", "Change Font");
  connect(font, &QToolButton::clicked, this, [this] {
    // The font change alters the row geometry, so the frozen overlay is laid out again.
    m_fontClass->SELECT();
    if (m_fixed)
      m_fixed->refresh();
  });
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  m_toolbar->addWidget(spacer);
  QToolButton* close = addButton("?CLOSE", "&Close", "Close Window");
  connect(close, &QToolButton::clicked, this, [this] {
    m_browser.DEBUGOUTPUT("Browse", "Close ThisWindow.TakeAccepted");
    // Closing rejects. done() then deals with a row being edited, and may keep the window open.
    reject();
  });

  auto* locatorRow = new QHBoxLayout;
  auto* prompt = new QLabel("Locate:", this);
  m_locator = new QLineEdit(this);
  m_locator->setObjectName("?LOCATOR");
  prompt->setBuddy(m_locator);
  locatorRow->addWidget(prompt);
  locatorRow->addWidget(m_locator, 1);
  layout->addLayout(locatorRow);
  // textEdited fires only for the user's typing, so setting the text from code does not locate.
  connect(m_locator, &QLineEdit::textEdited, this,
          [this](const QString& text) { locate(text.toStdString()); });

  m_view = new QTableView(this);
  m_view->setObjectName("?LIST");
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
  m_view->setShowGrid(m_browser.GRIDON != 0);
  m_view->horizontalHeader()->setStretchLastSection(true);
  // The view opens no editors itself. Cell editing starts only through InListEdit.
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_view, 1);
  if (m_browser.COLUMNSORTING) {
    m_view->horizontalHeader()->setSectionsClickable(true);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortByColumn(column); });
  }
  connect(m_view, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { changeAt(index); });
  // The list takes the keys of a record list: Insert, Delete, Enter and F2.
  m_view->installEventFilter(this);
  // Remembered so that Edit and Enter start the in-list edit in the column last clicked.
  connect(m_view, &QTableView::pressed, this,
          [this](const QModelIndex& index) { m_mouseColumn = index.column(); });
  // At the top of the scrollbar, fetchUp reads rows above the page. With per-row scrolling,
  // setting the value to the number added (say 25) keeps the same rows in view.
  connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != m_view->verticalScrollBar()->minimum())
      return;
    if (int added = m_list->model()->fetchUp(); added > 0)
      m_view->verticalScrollBar()->setValue(added);
  });

  m_status = new QStatusBar(this);
  m_status->setObjectName("?STATUS");
  m_status->setSizeGripEnabled(true);
  m_summary = new QLabel(m_status);
  m_summary->setObjectName("?SUMMARY");
  m_status->addWidget(m_summary, 1);
  layout->addWidget(m_status);
}

void TableBrowseWindow::layOutColumns() {
  // The measure turns a text's pixel width into dialog units for the layout, and warn reports a
  // table with more fields than kMaxBrowseColumns.
  std::vector<BROWSESETTINGQ> settings = readBrowseSettings(m_settingsPath);
  WidthMeasure measure{[this](const std::string& text) {
    return toUnits(this, fontMetrics().horizontalAdvance(QString::fromStdString(text)));
  }};
  auto warn = [this](int fields) {
    if (m_browser.port())
      m_browser.port()->message(
          "No of columns in table: " + std::to_string(fields) +
              "|Maximum no of columns to view: " + std::to_string(kMaxBrowseColumns) +
              "||Increase number of columns in global extension",
          "Cannot display all columns", Icon::Exclamation, ButtonOk, ButtonOk);
  };
  m_list = std::make_unique<TableBrowseList>(
      m_browser, layoutColumns(m_browser, settings, measure, warn), this);
}

void TableBrowseWindow::place() {
  // Maximized comes first, then a saved position, then a default size.
  if (m_browser.OPENMAXIMIZED || m_browser.MAXIMIZED) {
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  // An x position of 0 means no saved position. done stores an x of 0 as 1 for this reason.
  if (m_browser.XPOS != 0) {
    move(m_browser.XPOS, m_browser.YPOS);
    resize(m_browser.WIDTH, m_browser.HEIGHT);
    return;
  }
  resize(900, 520);
}

int TableBrowseWindow::currentRow() const {
  QModelIndex i = m_view->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TableBrowseWindow::selectRow(int row) {
  if (row < 0 || row >= m_list->model()->rowCount())
    return;
  // The current column is kept. A hidden one moves right to the next visible column, stopping at
  // the last column.
  int column = std::max(0, m_view->currentIndex().column());
  while (column < m_list->model()->columnCount() - 1 && m_view->isColumnHidden(column))
    ++column;
  m_view->setCurrentIndex(m_list->model()->index(row, column));
  m_view->scrollTo(m_list->model()->index(row, column));
}

void TableBrowseWindow::locate(const std::string& text) {
  // While an edited row cannot be left (the write was refused), the locator does nothing.
  if (!leaveInListRow())
    return;
  int row = m_list->locate(text);
  selectRow(row);
  updateStatus();
}

// The table browser keeps its own list rather than the windows' OrderedList: it browses any
// file of a dictionary by whichever key the user picks at run time (the keys are not tabs known
// when the window is built), reads the whole file or pages by the browser's count, ties a
// column's sort by the key and then the browser's key, keeps its filters and its in-list editor on
// the order in force, and locates from an entry field of its own, not from keys typed on the
// list. The locating itself is the one every list uses (RecordListModel::locate).
void TableBrowseWindow::sortByColumn(int column) {
  if (column < 0 || column >= static_cast<int>(m_list->columns().size()) || !leaveInListRow())
    return;
  if (column == m_sortColumn) {
    // A second click gives the list its key order back.
    m_sortColumn = -1;
    m_list->reload();
  } else {
    m_sortColumn = column;
    SortOrder o = m_list->model()->order();
    // The clicked field comes first, then the browse-order fields without it. For example,
    // clicking field 3 with an order of fields 1 and 3 gives fields 3 and 1.
    std::vector<int> fields{m_list->columns()[static_cast<std::size_t>(column)].COLFIELDNO};
    for (int f : browseOrderFields(*m_browser.FILE, m_list->key(), m_browser.BROWSEKEY, true))
      if (f != fields.front())
        fields.push_back(f);
    // The order is given by the field list alone, with key -1.
    o.key = -1;
    o.fields = fields;
    m_list->model()->setOrder(o);
    m_list->model()->reload();
  }
  // Only the sorted column's header carries " ^". After a second click (-1), every header is plain
  // again.
  for (std::size_t c = 0; c < m_list->columns().size(); ++c) {
    std::string header = m_list->columns()[c].RECORDFIELDNAME;
    if (static_cast<int>(c) == m_sortColumn)
      header += " ^";
    m_list->model()->setHeaderData(static_cast<int>(c), Qt::Horizontal,
                                   QString::fromStdString(header));
  }
  selectRow(0);
}

void TableBrowseWindow::runTool(const std::string& tool) {
  auto found = m_tools.tools.find(tool);
  // Only a registered tool runs, and only once an edited row is left. A copy runs, so a tool that
  // re-registers its own name does not replace the function while it runs.
  if (found != m_tools.tools.end() && leaveInListRow()) {
    Tool run = found->second;
    run(*this);
  }
}

void TableBrowseWindow::setEditInPlace(bool inPlace) {
  // Leaving the mode writes the edited row as the focus-loss action says. A row still being edited
  // is dropped.
  if (!inPlace && m_inList->editing() && !m_inList->leaveRow())
    m_inList->cancelRow();
  m_editInPlace = inPlace;
  // A new row is edited in the list too when the records may be inserted but not changed.
  m_list->model()->setEditable(m_editInPlace && !m_browser.READONLY &&
                               (m_browser.ALLOWCHANGE || m_browser.ALLOWINSERT));
  showDelete();
}

const EipActions& TableBrowseWindow::eipActions() const {
  return m_inList->actions();
}

void TableBrowseWindow::setEipActions(const EipActions& actions) {
  m_inList->setActions(actions);
  showDelete();
}

void TableBrowseWindow::showDelete() {
  // With edit-in-place and the delete action "Never", Delete is disabled.
  m_delete->setEnabled(!m_browser.READONLY && m_browser.ALLOWDELETE &&
                       !(m_editInPlace && m_inList->actions().deleteAction == EipNever));
}

bool TableBrowseWindow::leaveInListRow() {
  // Before the in-list editor exists, there is no row to leave.
  return !m_inList || m_inList->leaveRow();
}

void TableBrowseWindow::catchUp() {
  if (leaveInListRow())
    ListFollower::catchUp(m_list->model());
}

// Rereads around the highlighted record when there is one, and otherwise from the top.
void TableBrowseWindow::readAfresh() {
  if (!leaveInListRow())
    return;
  std::int64_t position = currentPosition();
  if (position != 0)
    showRecord(position);
  else {
    m_list->reload();
    selectRow(0);
    updateStatus();
  }
}

void TableBrowseWindow::showRecord(std::int64_t position) {
  // A record the filter no longer lets through leaves the list at the top.
  const int row = m_list->model()->reloadAround(position);
  selectRow(row < 0 ? 0 : row);
  updateStatus();
}

void TableBrowseWindow::showWritten(std::int64_t position) {
  // The follower reads the list around the record, and the counts with it.
  const int row = ListFollower::catchUp(m_list->model(), position);
  // A record the filter does not let through leaves the list on its first row.
  selectRow(row < 0 ? 0 : row);
  updateStatus();
}

std::int64_t TableBrowseWindow::currentPosition() const {
  int row = currentRow();
  // 0 stands for no highlighted row, and callers test for it.
  return row < 0 ? 0 : m_list->model()->position(row);
}

int TableBrowseWindow::lastMouseColumn() const {
  // The column last pressed with the mouse comes first, then the first visible column, then 0.
  if (m_mouseColumn >= 0)
    return m_mouseColumn;
  for (int c = 0; c < m_list->model()->columnCount(); ++c)
    if (!m_view->isColumnHidden(c))
      return c;
  return 0;
}

void TableBrowseWindow::applyFilters() {
  if (!leaveInListRow())
    return;
  const TableFilter* f = m_filters->filter();
  m_list->setToolFilter(f ? std::optional<TableFilter>(*f) : std::nullopt);
  // Reset is enabled only while the filter tools have a filter in force.
  m_reset->setEnabled(hasTool("?RESET") && m_filters->inForce());
  // The order in force (a header's sort included) keeps its sequence, with the new filter.
  SortOrder o = m_list->model()->order();
  // filterInto sets the new filter into the order in force, so a header sort survives the filter
  // change.
  m_list->filterInto(o);
  m_list->model()->setOrder(o);
  if (const std::int64_t position = currentPosition(); position != 0) {
    showRecord(position);
  } else {
    m_list->model()->reload();
    selectRow(0);
    updateStatus();
  }
}

void TableBrowseWindow::setFilterMethod(FilterMethod method) {
  // Choosing the method already in use rereads nothing.
  if (method == m_filters->method())
    return;
  m_filters->setMethod(method);
  // The query panel goes with its method.
  if (method == FilterMethod::Typed)
    if (QWidget* panel = findChild<QWidget*>("?QBEGROUP"))
      panel->hide();
  applyFilters();
}

void TableBrowseWindow::setColumnHidden(int column, bool hidden) {
  if (column < 0 || column >= static_cast<int>(m_list->columns().size()))
    return;
  ColumnNameQType& c = m_list->columns()[static_cast<std::size_t>(column)];
  c.HIDECOL = hidden ? 1 : 0;
  // Showing a column with no width gives it its default width back.
  if (!hidden && c.WIDTH == 0)
    c.WIDTH = c.DEFAULTWIDTH;
  m_view->setColumnHidden(column, hidden);
  if (!hidden)
    m_view->setColumnWidth(column, toPixels(m_view, c.WIDTH));
  updateStatus();
  if (m_fixed)
    m_fixed->refresh();
}

void TableBrowseWindow::setColumnWidth(int column, int units) {
  if (column < 0 || column >= static_cast<int>(m_list->columns().size()))
    return;
  ColumnNameQType& c = m_list->columns()[static_cast<std::size_t>(column)];
  // The width is stored even while the column is hidden. The view changes only for a visible
  // column.
  c.WIDTH = units;
  if (!c.HIDECOL)
    m_view->setColumnWidth(column, toPixels(m_view, std::max(units, 1)));
  if (m_fixed)
    m_fixed->refresh();
}

void TableBrowseWindow::sortByKey(int key) {
  if (!leaveInListRow())
    return;
  // A key sort drops the header sort and the " ^" mark.
  m_sortColumn = -1;
  for (std::size_t c = 0; c < m_list->columns().size(); ++c)
    m_list->model()->setHeaderData(static_cast<int>(c), Qt::Horizontal,
                                   QString::fromStdString(m_list->columns()[c].RECORDFIELDNAME));
  m_list->open(key);
  selectRow(0);
  updateStatus();
}

void TableBrowseWindow::count() {
  // Reads the whole file for its counts, and marks the counts as known.
  FileCount c = countFile(m_file);
  m_browser.NUMBEROFRECORDS = c.records;
  m_browser.FILESIZE = c.bytes;
  m_countsKnown = true;
}

void TableBrowseWindow::recount() {
  // Counts that were never taken stay unknown: a large file is not read through for them.
  if (m_countsKnown)
    count();
}

std::vector<InfoRow> TableBrowseWindow::info(std::string* summary) {
  InfoInputs in;
  in.fileName = m_file.name();
  // A set kept on a server is named as such, with its schema.
  const std::optional<ServerStore> server = serverStoreOf(m_file.database().directory());
  // The database directory tells a server set from a local SQLite file.
  in.driver = server ? "PostgreSQL, " + describeServerStore(*server) : "SQLite";
  in.prefix = m_browser.FILEPREFIX.str();
  in.countsKnown = m_countsKnown;
  in.bytes = m_browser.FILESIZE;
  in.records = m_browser.NUMBEROFRECORDS;
  in.recordLength = m_browser.FILE->recordBytes();
  in.columns = static_cast<int>(m_browser.FILE->fields.size());
  for (const ColumnNameQType& c : m_list->columns())
    in.hiddenColumns += c.HIDECOL ? 1 : 0;
  in.filter = m_list->filter();
  in.sortOrder = m_list->orderText();
  in.windowWidth = width();
  in.windowHeight = height();
  in.fontName = font().family().toStdString();
  in.fontSize = font().pointSize();
  in.fileLoaded = m_list->fileLoaded();
  in.queueRecords = m_list->model()->rowCount();
  in.listSeparator = m_browser.CSVSEPARATOR.str();
  if (m_browser.BROWSEATTRIBUTE)
    in.disableColumns = m_browser.BROWSEATTRIBUTE->VALUE("DisableColumns");
  // rfind finds the last "_browse.xml", and erase removes it with everything after it.
  in.baseFile = settingsBaseName(std::filesystem::path(m_settingsPath).filename().string());
  if (auto cut = in.baseFile.rfind("_browse.xml"); cut != std::string::npos)
    in.baseFile.erase(cut);
  return infoList(in, summary);
}

void TableBrowseWindow::updateStatus() {
  std::string summary;
  // The full list is built only to get its summary line.
  info(&summary);
  m_summary->setText(QString::fromStdString(summary));
}

void TableBrowseWindow::showInfo() {
  // The information window always shows counts, even for a large file never counted before.
  if (!m_countsKnown)
    count();
  Queue<INFOQ> q;
  for (const InfoRow& r : info()) {
    q.buffer().INFONAME = r.name;
    q.buffer().INFOVALUE = r.value;
    q.add();
  }
  updateStatus();
  QueueViewer viewer(m_browser.port());
  viewer.VIEW(q, "Info");
}

void TableBrowseWindow::setUpEditor() {
  m_editor = std::make_unique<PRORECORDEDITCLASS>(m_browser.port());
  m_editor->INIT(m_file, m_browser.BROWSEKEY, m_file.name());
  m_editor->GRIDON = 1;
  m_editor->CONFIRMSAVE = m_browser.CONFIRMSAVE;
  m_editor->CASCADEUPDATES = m_browser.CASCADEUPDATES;
  if (!m_browser.FIELDDEFQ)
    return;
  for (const FIELDDEFQTYPE& f : *m_browser.FIELDDEFQ) {
    // BLOB and MEMO fields are not given to the form.
    if (f.FIELDTYPE.clip() == "BLOB" || f.FIELDTYPE.clip() == "MEMO")
      continue;
    m_editor->SETFIELD(m_browser.FILEPREFIX.str() + ":" + f.FIELDNAME.str(), f.FIELDTYPE.str(),
                       f.FIELDPICTURE.str(), f.EXTERNALNAME.str(), f.DIM1, f.DIM2, f.DIM3, f.DIM4);
  }
}

bool TableBrowseWindow::rowIntoBuffer(int row) {
  // A row with no position (0) fails without touching the buffer.
  std::int64_t position = m_list->model()->position(row);
  return position != 0 && m_file.reget(position) == Level::Benign;
}

void TableBrowseWindow::insertRecord() {
  if (!m_insert->isEnabled() || !leaveInListRow())
    return;
  if (m_editInPlace) {
    m_inList->insertRow();
    return;
  }
  // primeRecord fills the buffer with the file's defaults. If it fails, no form opens.
  if (m_file.primeRecord() != Level::Benign)
    return;
  const Response r = updateThroughEditor(*m_editor, m_file, InsertRecord);
  // The insert showed every field: the form hides and disables by the columns again.
  applyColumnRule(*this);
  if (r != RequestCompleted)
    return;
  // The record just written is the one in the buffer, and the list follows it.
  showWritten(m_file.position());
}

void TableBrowseWindow::changeAt(const QModelIndex& index) {
  if (!index.isValid())
    return;
  if (m_editInPlace) {
    // A double click edits the clicked cell, but only while Edit is enabled.
    if (m_change->isEnabled())
      m_inList->editRow(index.row(), index.column());
    return;
  }
  if (m_change->isEnabled())
    changeRecord();
}

bool TableBrowseWindow::eventFilter(QObject* watched, QEvent* event) {
  // Keys an open cell editor lets through are not the list's.
  if (watched != m_view || event->type() != QEvent::KeyPress || m_inList->editing())
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only unmodified keys, or keypad keys, are taken. For example, Shift+Insert goes on to the
  // view.
  if ((key->modifiers() | Qt::KeypadModifier) != Qt::KeypadModifier)
    return QDialog::eventFilter(watched, event);
  switch (key->key()) {
  case Qt::Key_Insert:
    insertRecord();
    return true;
  case Qt::Key_Delete:
    deleteRecord();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_F2:
    changeAt(m_view->currentIndex());
    return true;
  default:
    return QDialog::eventFilter(watched, event);
  }
}

void TableBrowseWindow::changeRecord() {
  if (!m_change->isEnabled() || !leaveInListRow())
    return;
  if (m_editInPlace) {
    const int row = currentRow();
    // In place, the edit starts in the column last clicked.
    if (row >= 0)
      m_inList->editRow(row, lastMouseColumn());
    return;
  }
  if (!rowIntoBuffer(currentRow()))
    return;
  // The position is taken before the form opens, so the list follows this record whether it was
  // saved or not.
  const std::int64_t position = m_file.position();
  // Saved, the list follows the write; not saved, the row still shows what it showed.
  updateThroughEditor(*m_editor, m_file, ChangeRecord);
  showWritten(position);
}

void TableBrowseWindow::deleteRecord() {
  if (!m_delete->isEnabled() || !leaveInListRow())
    return;
  const int row = currentRow();
  if (!rowIntoBuffer(row))
    return;
  if ((m_editInPlace ? m_inList->deleteHighlighted()
                     : deleteHighlightedRecord(m_file, m_browser.port())) != RequestCompleted)
    return;
  // The list goes on at the record that followed the deleted one.
  std::int64_t next = m_list->model()->position(row + 1);
  // On the last row the next position is 0, so the record before it is used. If there is no row
  // left at all, showWritten gets 0.
  if (next == 0)
    next = m_list->model()->position(row - 1);
  showWritten(next);
}

bool TableBrowseWindow::writeCell(int row, int column, const std::string& text) {
  // The cell is written only when the column exists and may be edited, Edit is enabled, and the
  // row's record reads into the buffer.
  if (column < 0 || column >= static_cast<int>(m_list->columns().size()) ||
      !m_change->isEnabled() || !m_list->model()->columnEditable(column) || !rowIntoBuffer(row))
    return false;
  const std::int64_t position = m_file.position();
  const ColumnNameQType& c = m_list->columns()[static_cast<std::size_t>(column)];
  const Attempt stored =
      storeFieldText(m_file.desc(), m_file.buffer(), c.COLFIELDNO, text, c.FIELDPICTURE);
  showInvalidValue(m_browser.port(), stored);
  // Written means the field took the text and the plain change was posted.
  const bool written = stored && RecordWrites(m_file).change(WriteRule::Plain).isPosted();
  // The text went to the file's buffer, not to the row: refused, the row shows what it showed;
  // written, the list follows the write.
  showWritten(position);
  return written;
}

void TableBrowseWindow::storeSettings() {
  std::vector<ColumnNameQType>& columns = m_list->columns();
  // Only visible columns take their width back from the view. Hidden ones keep the width stored
  // for them.
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (!columns[c].HIDECOL)
      columns[c].WIDTH = toUnits(m_view, m_view->columnWidth(static_cast<int>(c)));
  writeBrowseSettings(m_settingsPath, columns, m_browser.XPOS, m_browser.YPOS, m_browser.WIDTH,
                      m_browser.HEIGHT, m_browser.MAXIMIZED != 0, m_browser.port());
}

void TableBrowseWindow::done(int r) {
  // A row edited in the list is left first; one whose write was refused keeps the window open.
  if (!m_ended && m_inList && m_inList->editing()) {
    // From the destructor the row is dropped. Otherwise a row still being edited keeps the window
    // open.
    if (m_closing)
      m_inList->cancelRow();
    else if (!m_inList->leaveRow())
      return;
  }
  // m_ended makes the save and close run once, even when done is reached again from the
  // destructor.
  if (!m_ended) {
    m_dictionary.FREEKEYQ(m_keys);
    m_ended = true;
    m_browser.DEBUGOUTPUT("Browse", "Beginnig of ThisWindow.Kill");
    m_browser.MAXIMIZED = isMaximized() ? 1 : 0;
    QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    // An x of 0 is stored as 1, because place() reads XPOS 0 as no saved position.
    m_browser.XPOS = g.x() == 0 ? 1 : g.x();
    m_browser.YPOS = g.y();
    m_browser.WIDTH = g.width();
    m_browser.HEIGHT = g.height();
    storeSettings();
    m_file.close();
    m_browser.DEBUGOUTPUT("Browse", "End of ThisWindow.Kill");
  }
  QDialog::done(r);
}

void openTableBrowse(Session& session, const std::string& tableLabel, QWidget* parent) {
  QtUserPort fallback(parent);
  // Without a session port, messages go through a Qt port parented to the caller's window.
  UserPort* port = session.userPort() ? session.userPort() : &fallback;
  FileDefQueue files;
  PRODICTIONARYCLASS dictionary(port);
  dictionary.SETFILEDEFQ(files);
  LoadDictionaryDescription(dictionary);
  PROATTRIBUTECLASS settings(port);
  // The browse settings get their defaults added and saved before the catalogue reads them.
  settings.INIT("browse", session.dataDir);
  for (const auto& [name, value] : browseSettingDefaults())
    settings.ADD(name, value);
  settings.SAVE();
  BrowserCatalogue catalogue(session, dictionary, &settings, nullptr, session.errors);
  PROBROWSECLASS* browser = catalogue.find(tableLabel);
  // An unknown label opens nothing and is reported to the user.
  if (!browser) {
    port->message("No table " + tableLabel + " to browse", "Browse Any Table", Icon::Exclamation,
                  ButtonOk, ButtonOk);
    return;
  }
  TableBrowseWindow::browse(*browser, {}, parent);
  dictionary.FREEFILEDEFQ(files);
}

} // namespace ptl
