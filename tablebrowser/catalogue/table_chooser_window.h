#pragma once
// The table chooser `BrowseAnyTable` ("Browse Any Dictionary Table"): the files of the dictionary
// that can be browsed, with a type-ahead search over their labels, and "Browse" to open the browse
// window of the chosen file. It remembers the last table browsed in the program's INI file and
// offers it again next time. Its logic is table_chooser.h.
//
// The chooser opens a table through the TableOpener of its session's services: the one place the
// browse window is connected (loadTableBrowserLibrary does it when the program loads).

#include "platform/framework/session.h"
#include "tablebrowser/catalogue/table_chooser.h"
#include "tablebrowser/guard/one_time_password.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace ptl {

class IniManager;
class PROATTRIBUTECLASS;

// Opens the browse window of one table on the session and returns when it closes.
using OpenTableHook =
    std::function<void(Session& session, const std::string& label, QWidget* parent)>;
// The chooser's way of opening a table, a service of the program (empty: nothing opens).
struct TableOpener {
  OpenTableHook open;
};

// What the chooser works with; anything left empty is the program's own: the dictionary's files,
// the data library's INI manager and the session's data-set folder for the browser's settings.
struct TableChooserSetup {
  std::optional<std::vector<FILEQROW>> rows;
  IniManager* ini = nullptr;
  std::optional<std::string> settingsFolder;
};

class BrowseAnyTableWindow : public QDialog {
  Q_OBJECT

public:
  BrowseAnyTableWindow(Session& session, const std::string& startTable,
                       TableChooserSetup setup = {}, QWidget* parent = nullptr);
  ~BrowseAnyTableWindow() override;

  const std::vector<FILEQROW>& rows() const { return m_rows; }
  // The 1-based selected row, 0 for none.
  int currentRow() const;
  // The row named by the start-up table, 0 for none: then the window is never shown.
  int startRow() const { return m_startRow; }

  // Runs the chooser modal and returns when it closes. With a start-up table, browses that table
  // without showing itself.
  void run();

  // "Browse" (public for tests).
  void browse();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int r) override;

private:
  void selectRow(int row);
  void showSearch();

  Session& m_session;
  std::vector<FILEQROW> m_rows;
  IniManager* m_ini = nullptr;
  std::unique_ptr<PROATTRIBUTECLASS> m_settings;
  // Offered to the browse tools; nothing here asks it, as the password window guards the way in.
  PROONETIMEPASSWORDCLASS m_oneTime;
  TypeAhead m_search;
  int m_startRow = 0;
  int m_rememberedRow = 0;
  std::string m_remembered;
  bool m_closed = false;

  QTreeWidget* m_list = nullptr;
  QLabel* m_searchPrompt = nullptr;
  QLabel* m_searchText = nullptr;
  QPushButton* m_browse = nullptr;
  QPushButton* m_close = nullptr;
};

// The procedure: `startTable` names a table to browse at once (blank for none).
void BrowseAnyTable(Session& session, const std::string& startTable, QWidget* parent = nullptr,
                    TableChooserSetup setup = {});

} // namespace ptl
