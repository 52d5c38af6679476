/*
 * Shows the table chooser dialog over the rows from table_chooser.cpp and opens the chosen table
 * through the session's TableOpener service. The constructor builds the list and loads the browser
 * settings, then turns the start-up and remembered labels into rows. run then takes one of three
 * paths: a message when the list is empty, an immediate browse of the start-up table, or the modal
 * dialog. Keys on the list reach the type-ahead first through the event filter. done does its
 * closing work only once, whether it is reached from run, the Close button or the destructor: it
 * writes the remembered label to the INI file and ends the settings object.
 */
#include "tablebrowser/catalogue/table_chooser_window.h"

#include "data/library_start_stop.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/user_port.h"
#include "platform/windows/window_services.h"
#include "tablebrowser/catalogue/type_ahead_windows.h"
#include "ui/attribute_store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace ptl {

namespace {

enum Column { ColNo, ColFile, ColPrefix, ColDriver, ColColumns, ColDescription, ColumnCount };

} // namespace

BrowseAnyTableWindow::BrowseAnyTableWindow(Session& session, const std::string& startTable,
                                           TableChooserSetup setup, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_rows(setup.rows ? std::move(*setup.rows) : dictionaryChooserRows()),
      m_ini(setup.ini ? setup.ini : activeIniManager()),
      m_settings(std::make_unique<PROATTRIBUTECLASS>(session.userPort())), m_search([this] {
        // m_rows is already filled here because it is declared before m_search, and members are
        // initialised in declaration order.
        std::vector<std::string> labels;
        for (const FILEQROW& r : m_rows)
          labels.push_back(r.FILENAME);
        return labels;
      }()) {
  setObjectName("BrowseAnyTable");
  setWindowTitle("Browse Any Dictionary Table");
  setSizeGripEnabled(true);

  // The browser's shared settings lie in the data set's folder.
  std::string folder = setup.settingsFolder ? *setup.settingsFolder : session.dataDir;
  // With neither a given folder nor a data folder, the settings go in the working directory; the
  // error_code overload does not throw and gives an empty path on failure.
  if (folder.empty()) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
  }
  initBrowseSettings(*m_settings, folder);

  m_oneTime.RANDOMMIN = 10000;
  m_oneTime.RANDOMMAX = 99999;
  m_oneTime.ONCEONLY = 0;

  auto* panel = new QFrame(this);
  panel->setObjectName("?PANEL1");
  panel->setFrameShape(QFrame::StyledPanel);
  m_list = new QTreeWidget(panel);
  m_list->setObjectName("?FILEQ");
  m_list->setColumnCount(ColumnCount);
  m_list->setHeaderLabels({"#", "File", "Prefix", "Driver", "Columns", "Description"});
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->header()->setStretchLastSection(true);
  m_list->header()->setSectionsMovable(false);
  m_list->headerItem()->setTextAlignment(ColColumns, Qt::AlignCenter);
  // Widths in dialog units: a quarter of the font's average character width each.
  const int unit = std::max(1, fontMetrics().averageCharWidth());
  const int widths[ColumnCount] = {18, 140, 60, 70, 36, 320};
  for (int c = 0; c < ColumnCount; ++c)
    m_list->setColumnWidth(c, widths[c] * unit / 4 + 8);
  // Items are added in m_rows order, so an item's index plus one is the row number that currentRow
  // and selectRow use.
  for (const FILEQROW& r : m_rows) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(ColNo, QString::number(r.NO));
    item->setText(ColFile, QString::fromStdString(r.FILENAME));
    item->setText(ColPrefix, QString::fromStdString(r.FILEPREFIX));
    item->setText(ColDriver, QString::fromStdString(r.FILEDRIVER));
    item->setText(ColColumns, QString::number(r.COLUMNS));
    item->setTextAlignment(ColColumns, Qt::AlignCenter);
    item->setText(ColDescription, QString::fromStdString(r.FILEDESCRIPTION));
  }
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 4, 4, 4);
  panelLayout->addWidget(m_list);

  m_searchPrompt = new QLabel("Search:", this);
  m_searchPrompt->setObjectName("?PROMPT:SEARCH");
  m_searchPrompt->setEnabled(false);
  m_searchText = new QLabel(this);
  m_searchText->setObjectName("?SEARCHSTR");
  m_searchText->setMinimumWidth(160);
  m_browse = new QPushButton("&Browse", this);
  m_browse->setObjectName("?BROWSEBUTTON");
  // With autoDefault off, neither button becomes the dialog's default button when it takes focus.
  m_browse->setAutoDefault(false);
  m_close = new QPushButton("&Close", this);
  m_close->setObjectName("?CLOSE");
  m_close->setAutoDefault(false);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_searchPrompt);
  bottom->addWidget(m_searchText, 1);
  bottom->addWidget(m_browse);
  bottom->addWidget(m_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel, 1);
  layout->addLayout(bottom);
  // The width uses the same unit and is capped at 1000 pixels: a unit of 8 gives 1380, so the
  // width is 1000.
  resize(std::min(1000, 660 * unit / 4 + 60), 420);

  // The filter lets the type-ahead see the list's events before the list handles them.
  m_list->installEventFilter(this);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { browse(); });
  connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
  connect(m_close, &QPushButton::clicked, this, [this] { accept(); });

  // Rows are looked up only after m_rows is final; a start-up or remembered label that is not in
  // the list gives 0.
  m_startRow = rowOfLabel(m_rows, startTable);
  if (m_ini) {
    m_remembered = previousTable(*m_ini);
    m_rememberedRow = rowOfLabel(m_rows, m_remembered);
  }

  // Both window services are optional and are called only when they are set.
  if (windowServices().translate)
    windowServices().translate(this, "Window", "BrowseAnyTable", "PTL01");
  if (windowServices().applyFont)
    windowServices().applyFont(this);
}

BrowseAnyTableWindow::~BrowseAnyTableWindow() {
  // A window destroyed without being closed still stores the remembered label and ends the
  // settings, through done.
  if (!m_closed)
    done(Rejected);
}

int BrowseAnyTableWindow::currentRow() const {
  QTreeWidgetItem* item = m_list->currentItem();
  // A current item that is not selected counts as no row, so currentRow is 0 until a row is
  // actually selected.
  if (!item || !item->isSelected())
    return 0;
  return m_list->indexOfTopLevelItem(item) + 1;
}

void BrowseAnyTableWindow::selectRow(int row) {
  QTreeWidgetItem* item = m_list->topLevelItem(row - 1);
  // Row 0, or a row past the end, finds no item and changes nothing.
  if (!item)
    return;
  m_list->setCurrentItem(item);
  item->setSelected(true);
  m_list->scrollToItem(item);
}

void BrowseAnyTableWindow::showSearch() {
  showTypeAhead(m_search, m_searchText, m_searchPrompt);
}

void BrowseAnyTableWindow::run() {
  ErrorHandler* errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
  if (errors)
    errors->pushProcedure("BrowseAnyTable");
  // The request and response are cleared before any path runs, and the response is set to
  // RequestCompleted afterwards, whichever path was taken.
  m_session.GLOBALREQUEST = 0;
  m_session.GLOBALRESPONSE = 0;
  if (m_rows.empty()) {
    if (UserPort* port = m_session.userPort())
      port->message("No files to Browse", "Browse Any Table", Icon::Information);
  } else if (m_startRow != 0) {
    // The table named at the start is browsed without the chooser showing.
    selectRow(m_startRow);
    // browse returns only when the opened table's window closes, so on this path the dialog is
    // never executed.
    browse();
  } else {
    // Without a remembered row, the list opens on row 1.
    selectRow(m_rememberedRow != 0 ? m_rememberedRow : 1);
    m_list->setFocus();
    exec();
  }
  // done stores the remembered label even on the paths that never showed the dialog; its guard
  // keeps it from repeating the work after exec already closed the dialog.
  done(Accepted);
  if (errors)
    errors->popProcedure();
  m_session.GLOBALRESPONSE = RequestCompleted;
}

void BrowseAnyTableWindow::browse() {
  const int row = currentRow();
  // With nothing selected, Browse only selects row 1; a second press opens that row.
  if (row == 0) {
    selectRow(1);
    return;
  }
  // The label is remembered before the table is opened, so it is stored even when no opener is
  // set.
  m_remembered = m_rows[static_cast<std::size_t>(row - 1)].FILENAME;
  if (const OpenTableHook open = m_session.service<TableOpener>().open)
    open(m_session, m_remembered, this);
  // Once the opened window returns, the chosen row is selected again and the list gets focus back.
  selectRow(row);
  m_list->setFocus();
}

void BrowseAnyTableWindow::done(int r) {
  // m_closed makes the INI write and KILL happen once, however often done is called, while
  // QDialog::done still runs each time.
  if (!m_closed) {
    m_closed = true;
    if (m_ini)
      rememberTable(*m_ini, m_remembered);
    m_settings->KILL();
  }
  QDialog::done(r);
}

bool BrowseAnyTableWindow::eventFilter(QObject* watched, QEvent* event) {
  // The type-ahead gets the current row, browse for opening a row, and a callback that selects the
  // row it found and refreshes the search prompt and text; when it takes the key, the event is
  // consumed.
  if (watched == m_list && takeTypeAheadKey(
                               m_search, event, currentRow(), [this] { browse(); },
                               [this](int row) {
                                 selectRow(row);
                                 showSearch();
                               }))
    return true;
  return QDialog::eventFilter(watched, event);
}

void BrowseAnyTable(Session& session, const std::string& startTable, QWidget* parent,
                    TableChooserSetup setup) {
  // The window lives on the stack, so its destructor runs after run returns, and done's guard
  // keeps that second close from saving again.
  BrowseAnyTableWindow window(session, startTable, std::move(setup), parent);
  window.run();
}

} // namespace ptl
