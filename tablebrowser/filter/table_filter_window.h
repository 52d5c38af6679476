#pragma once
// The filter editor of a browse: a text with a list of the file's columns whose double-click puts
// the column's label at the caret, and the named texts kept per editor title (Open, Save). And the
// typed "Set Filter" of a browse: the editor, then the evaluator's check, with "Illegal filter"
// opening the editor again on the same text.

#include "platform/windows/procedure_window.h"
#include "tablebrowser/filter/table_filter.h"

#include <string>
#include <utility>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ptl {

// A token of the editor's list and the text a double-click inserts for it.
struct FilterToken {
  std::string token;       // "CampCode"
  std::string replacement; // "C10:CampCode"
};

// One token per field of the file: its name, inserting its label.
std::vector<FilterToken> fieldTokens(const FileDesc& desc);

// The text with `insertion` put at `caret` (0-based, in characters), a blank kept between it and
// a word on either side; the caret goes after the insertion, or to the end when nothing stood
// before it.
std::pair<QString, int> insertToken(const QString& text, int caret, const QString& insertion);

class FilterEditorWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // `historyDir`: where the named texts are kept (the current directory when empty).
  FilterEditorWindow(Session& session, std::string title, std::string text,
                     std::vector<FilterToken> tokens, bool singleLine, std::string historyDir,
                     QWidget* parent = nullptr);

  // The text as it stands; after OK, the text taken.
  const std::string& text() const { return m_text; }
  // Offers the column picker over the columns of `desc` ("Pick Column..."), whose choice goes in
  // at the caret as a token's does. Set before the window runs.
  void setColumnPicker(const FileDesc* desc) { m_columns = desc; }

  void insertTokenRow(int row);
  void pickColumn();
  void openText();
  void saveText();

protected:
  bool init() override;

private:
  void accept() override;
  bool saveWindow();
  std::string workText() const;
  void insertAtCaret(const QString& insertion);

  std::string m_title;
  std::string m_text;
  std::vector<FilterToken> m_tokens;
  const FileDesc* m_columns = nullptr;
  bool m_singleLine;
  FilterTextHistory m_history;
  std::string m_lastSaved; // the text last saved or opened here; blank at open
  std::string m_saveName;

  QPlainTextEdit* m_work = nullptr;
  QListWidget* m_tokenList = nullptr;
  QPushButton* m_open = nullptr;
};

// The editor, modal to `parent`: true when OK was pressed, with `text` changed. With `columns`
// the editor offers the column picker over that file's columns.
bool editFilterText(Session& session, const std::string& title, std::string& text,
                    const std::vector<FilterToken>& tokens, bool singleLine,
                    const std::string& historyDir, QWidget* parent = nullptr,
                    const FileDesc* columns = nullptr);

// "Set Filter" of a browse with the typed method: the editor titled "Filter: " and the file's
// name, on the last text; a text the evaluator refuses is told as "Illegal filter" and the
// editor opens again on it. True when a new filter was set.
bool editTypedFilter(Session& session, const FileDesc& desc, const std::string& fileName,
                     BrowseFilters& filters, const std::string& historyDir,
                     QWidget* parent = nullptr);

} // namespace ptl
