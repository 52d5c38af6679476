#pragma once
// The table browser's browse window: one data file as a list of every field, in the order of a
// key, with a locator, insert, change and delete (through the record editor, or in the list itself
// when the edit mode says so), column widths and hidden columns kept per table in
// "<table>_browse.xml", and the toolbar of the browse tools.
//
// The tools (find and replace, filters, sort keys, export, related and other tables, the tools
// menu) are the BrowseTools the library registers by name in the program's services as it loads;
// a window takes those of its file's session as it opens, and a button or menu entry whose tool
// is not registered stays disabled.

#include "platform/framework/session.h"
#include "tablebrowser/browse/browse_list_window.h"
#include "tablebrowser/catalogue/pro_browse.h"
#include "tablebrowser/filter/table_filter.h"
#include "tablebrowser/settings/global_settings.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

namespace ptl {

class FrozenColumn;
class InListEdit;
class PROFONTCLASS;
class PRORECORDEDITCLASS;
class TableBrowseWindow;

// The browse window's tools, a service of the program: each known by its control's name
// ("?FIND", "?FILTER", ...) or its Tools menu entry's text ("Hide columns", ...), and the work a
// tool does on every browse window once the window is set up (its keys, its controls), under the
// tool's name like the tool itself. Adding a name again replaces it; an empty tool removes it.
struct BrowseTools {
  using Tool = std::function<void(TableBrowseWindow&)>;
  void add(const std::string& name, Tool tool);
  void addSetUp(const std::string& name, Tool setUp);
  bool has(const std::string& name) const { return tools.count(name) != 0; }

  std::map<std::string, Tool> tools;
  std::map<std::string, Tool> setUps;
};

// Opens the browse of a table of the session's data set (its label as the dictionary names it,
// "FLA01") and returns when the window closes. A label that names no browsable table is refused
// with a message. Its tools and its record form are those the library registered as it loaded
// (tablebrowser/library.h).
void openTableBrowse(Session& session, const std::string& tableLabel, QWidget* parent);

class TableBrowseWindow : public QDialog {
  Q_OBJECT

public:
  TableBrowseWindow(PROBROWSECLASS& browser, const BrowseArguments& arguments,
                    QWidget* parent = nullptr);
  ~TableBrowseWindow() override;

  // Opens the browser's file and browses it in a window until the user closes it. A file that
  // cannot be opened (its data set's server out of reach) opens no window: the file's handler
  // has told why, once.
  static void browse(PROBROWSECLASS& browser, const BrowseArguments& arguments,
                     QWidget* parent = nullptr);

  PROBROWSECLASS& browser() { return m_browser; }
  TableBrowseList& list() { return *m_list; }
  QTableView* view() const { return m_view; }
  int currentRow() const;
  void selectRow(int row);

  using Tool = BrowseTools::Tool;
  // Whether the window has a tool of that name (see BrowseTools).
  bool hasTool(const std::string& name) const { return m_tools.has(name); }
  // Runs the tool of that name, when there is one.
  void runTool(const std::string& tool);

  // Actions of the buttons and keys (public for tests). Insert, Change and Delete work in the list
  // itself when the browse edits in place, else through the record form.
  void locate(const std::string& text);
  void insertRecord();
  void changeRecord();
  void deleteRecord();
  // Enter, F2 and a double click on a cell: the row is edited in the list from that cell when the
  // browse edits in place, else the record goes to the record form.
  void changeAt(const QModelIndex& index);
  void showInfo();
  // Writes one cell of a stored row: the typed text into the row's field, saved plainly.
  bool writeCell(int row, int column, const std::string& text);
  // The editing in the list, and its edit-in-place actions (the stored ones until the global
  // settings change them).
  InListEdit& inList() { return *m_inList; }
  const EipActions& eipActions() const;
  void setEipActions(const EipActions& actions);
  // Ends the edit of a row in the list, as the focus-loss action says, before something else
  // takes the list over; false while the row is still being edited (its write refused).
  bool leaveInListRow();
  // Hides or shows a column (a hidden column is saved with width 0).
  void setColumnHidden(int column, bool hidden);
  // Gives a shown column a width in dialog units (the column's WIDTH follows).
  void setColumnWidth(int column, int units);
  // Reads the list again in the order of the file's key `key` (its number in the file's
  // descriptor), from its start; a column header's sort and its mark are dropped.
  void sortByKey(int key);
  // The column the list is sorted by through its header, -1 when by a key.
  int sortColumn() const { return m_sortColumn; }
  // The information list as it stands.
  std::vector<InfoRow> info(std::string* summary = nullptr);
  // The file's keys with their sort-order texts, and the dictionary object whose tokens are the
  // file's fields (for the tools' filters and sort keys).
  const KeyQueue& keys() const { return m_keys; }
  PRODICTIONARYCLASS& dictionary() { return m_dictionary; }
  // Whether the list is edited in place (the "AskProcedure" setting 0), else through the form.
  bool editsInPlace() const { return m_editInPlace; }
  void setEditInPlace(bool inPlace);
  // The record form of insert and change.
  PRORECORDEDITCLASS& editor() { return *m_editor; }
  FileManager& file() { return m_file; }

  // The list follows what this program commits to the file on its own once the event loop runs;
  // a tool that wrote to it (a mass update, a nested browse, a replace) has it take that in now.
  void catchUp();
  // The list read again, staying on the highlighted record where it still passes: after the
  // settings or the keys changed how the list is read or shown.
  void readAfresh();
  // The list read again around the record at `position`, which is highlighted: to go to a record
  // found (never after a write: showWritten()).
  void showRecord(std::int64_t position);
  // After this window's own write (insert, change, delete, a cell, a replace): the follower takes
  // it in now, as it takes in what others write, and highlights the record at `position` (the one
  // written, or the neighbour of one deleted); nothing written, the list is not read.
  void showWritten(std::int64_t position);
  // The file position of the highlighted record, 0 when none.
  std::int64_t currentPosition() const;
  // The list column on which the mouse was last pressed (the first shown column before that).
  int lastMouseColumn() const;

  // The filters of the window: the typed filter or the query-by-example panel, by method.
  BrowseFilters& filters() { return *m_filters; }
  // Puts the filter in force on the list and reads it again; "Reset Filter" follows it.
  void applyFilters();
  // Switching the method clears the other method's filter (and hides the panel).
  void setFilterMethod(FilterMethod method);

  // The list separator of exports (the "CSVSeparator" setting, else the browser's own).
  const std::string& listSeparator() const { return m_separator; }
  void setListSeparator(const std::string& separator) { m_separator = separator; }

  // The font the window opened in (its caller's): the browse's tool windows open in it, whatever
  // the "Font" button chose since.
  QFont toolFont() const { return m_toolFont; }
  // The window-font object behind the "Font" button.
  PROFONTCLASS& fontClass() { return *m_fontClass; }

protected:
  void done(int r) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildControls();
  void layOutColumns();
  void place();
  void storeSettings();
  void count();
  // Delete is not offered while the list is edited in place with the delete action "Never".
  void showDelete();
  // The counts follow an insert or a delete, when they are known.
  void recount();
  void updateStatus();
  void sortByColumn(int column);
  void setUpEditor();
  // Reads the record of a list row into the file's buffer.
  bool rowIntoBuffer(int row);
  QToolButton* addButton(const char* name, const char* text, const char* tip);

  PROBROWSECLASS& m_browser;
  BrowseArguments m_arguments;
  FileManager& m_file;
  const BrowseTools m_tools; // as the session's services held them when the window opened
  std::unique_ptr<TableBrowseList> m_list;
  std::unique_ptr<PRORECORDEDITCLASS> m_editor;
  PRODICTIONARYCLASS m_dictionary;
  KeyQueue m_keys;
  std::string m_settingsPath;
  bool m_countsKnown = false;
  bool m_editInPlace = false;
  bool m_ended = false;
  bool m_closing = false; // the window is being destroyed: an edited row is dropped
  int m_sortColumn = -1;
  std::string m_filter;
  std::unique_ptr<BrowseFilters> m_filters;
  std::string m_separator;
  int m_mouseColumn = -1;
  InListEdit* m_inList = nullptr;

  QToolBar* m_toolbar = nullptr;
  QLineEdit* m_locator = nullptr;
  QTableView* m_view = nullptr;
  QStatusBar* m_status = nullptr;
  QLabel* m_summary = nullptr;
  QToolButton *m_insert = nullptr, *m_change = nullptr, *m_delete = nullptr, *m_reset = nullptr;
  // The first column stays in view while the others scroll sideways.
  static constexpr int kFixedColumn = 0;
  FrozenColumn* m_fixed = nullptr;
  QFont m_toolFont;
  std::unique_ptr<PROFONTCLASS> m_fontClass;
};

} // namespace ptl
