#pragma once
// "Find / Replace" of the browse window: the find window of one column (its search text, its
// replacement, how it must match), and the tool that keeps the browse's active find: Ctrl+F in
// the list opens the window for the column last pressed, F3 finds the next match while a find is
// active (else opens the window), and the "?FIND" button shows whether a find is active (checked).

#include "platform/windows/procedure_window.h"
#include "tablebrowser/edit/find_replace.h"

#include <QObject>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ptl {

struct BrowseTools;
class TableBrowseWindow;
struct ColumnNameQType;

// The find window of one column. What the entries show and take is read through the column's
// picture; the settings hold the raw values.
class FindWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `sortOrder`: the browse's order as a text ("+A01:AnimalCode,+..."); `inSortOrder` whether the
  // column is one of its fields (replacing then moves records in the list).
  FindWindow(Session& session, const FileDesc& desc, FindSettings settings, std::string sortOrder,
             bool inSortOrder, QWidget* parent = nullptr);

  // The settings as the window leaves them (after "Find"/"Replace": the ones taken).
  const FindSettings& settings() const { return m_settings; }

  // "&Find" / "&Replace" pressed: the texts checked and taken, the warning on a column of the
  // sort order, and the window closed. A text that is no value of the field is refused with a
  // message and the window stays.
  void takeFind();
  void setReplaceMode(bool on);

protected:
  bool init() override;

private:
  const FileDesc& m_desc;
  FindSettings m_settings;
  std::string m_sortOrder;
  bool m_inSortOrder;

  QLabel* m_fieldName = nullptr;
  QLineEdit* m_findText = nullptr;
  QCheckBox* m_replace = nullptr;
  QLineEdit* m_replaceText = nullptr;
  QButtonGroup* m_findType = nullptr;
  QCheckBox* m_findCase = nullptr;
  QPushButton* m_findButton = nullptr;
};

// The find state of one browse window. Made by the tool's set-up as a child of the window.
class FindReplaceTool : public QObject {
  Q_OBJECT

public:
  explicit FindReplaceTool(TableBrowseWindow& window);

  // Ctrl+F or the button: the find window for `column`, then the search from the highlighted
  // record (included).
  void openWindow(int column);
  // F3: the next match after the highlighted record while a find is active, else the window for
  // the column last pressed.
  void findNext();
  // The search of the active find from the highlighted record.
  void search(bool skipFirst);

private:
  void setActive(int column);

  TableBrowseWindow& m_window;
  int m_column = -1;
};

// The tool of a browse window (null before its set-up ran).
FindReplaceTool* findReplaceTool(TableBrowseWindow& window);

// Registers "?FIND" and its per-window set-up (keys and state) with the browse window.
void registerFindReplaceTool(BrowseTools& tools);

} // namespace ptl
