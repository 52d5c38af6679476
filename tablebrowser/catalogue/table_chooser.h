#pragma once
// The table chooser `BrowseAnyTable` without its window: the list of the dictionary's files that
// can be browsed, the type-ahead search over their labels, the table remembered between runs and
// the browser's shared settings. The window is table_chooser_window.h.

#include "platform/base/types.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class IniManager;
class PROATTRIBUTECLASS;

inline constexpr const char* kPreviousTableSection = "PreviousBrowseTable";
inline constexpr const char* kPreviousTableEntry = "PTL01_BrowseAnyTable";

// One row of the file list (queue FILEQ).
struct FILEQROW {
  LONG NO = 0; // the file's position in the sorted description
  std::string FILENAME;
  std::string FILEPREFIX;
  std::string FILEDRIVER;
  LONG COLUMNS = 0;
  std::string FILEDESCRIPTION;
};

// The number of list columns the fields give, arrays multiplied out.
LONG columnCount(const FieldDefQueue& fields);

// The rows of a file description in its order; files for which `listed` says false are left out
// (their numbers stay missing).
std::vector<FILEQROW> chooserRows(const FileDefQueue& files,
                                  const std::function<bool(const std::string& label)>& listed);

// The rows of the data library's dictionary, sorted by label, without the files that have no key
// to browse by.
std::vector<FILEQROW> dictionaryChooserRows();

// The 1-based row whose label equals `label` (clipped, any case); 0 for none or a blank label.
int rowOfLabel(const std::vector<FILEQROW>& rows, std::string_view label);

// The last table browsed, kept in the program's INI file; blank when none.
std::string previousTable(const IniManager& ini);
// Writes a label that is not blank; a blank one leaves the entry as it is.
void rememberTable(IniManager& ini, std::string_view label);

// The browser's shared settings ("setting_browse.xml" in `folder`), each added with its default
// when the file lacks it, then saved.
void initBrowseSettings(PROATTRIBUTECLASS& settings, const std::string& folder);

// The type-ahead of the file list. Rows are 1-based; 0 is no row.
class TypeAhead {
public:
  static constexpr int kMaxLength = 80;

  explicit TypeAhead(std::vector<std::string> labels);

  const std::string& text() const { return m_text; }
  int length() const { return static_cast<int>(m_text.size()); }
  // Whether "Search:" is enabled.
  bool active() const { return !m_text.empty(); }

  // Each returns the row to select (the current one when nothing changes).
  // A digit or letter typed: appended in lower case, then the search runs. Other keys and keys
  // beyond kMaxLength change nothing.
  int type(char c, int current);
  // Removes the last character and searches again.
  int backspace(int current);
  // F3: the next row (row 1 after the last), then the search from there.
  int next(int current);
  // A new selection made with Ctrl+Home: the search text is emptied.
  void clear() { m_text.clear(); }

  // The first row from `current` to the last, then from row 1 to `current`, whose label holds
  // the search text; `current` when none does or the text is empty.
  int search(int current) const;

private:
  std::vector<std::string> m_labels; // lower case
  std::string m_text;
};

} // namespace ptl
