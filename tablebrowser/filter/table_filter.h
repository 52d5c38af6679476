#pragma once
// The table browser's filters. A filter is an expression of the system's evaluator over the
// browsed file's own field labels (`T10:TrCode = 5 AND UPPER(T10:CampCode) = 'K1'`) and its
// whitelisted functions; it is parsed and bound once, then tested record by record. The simple
// comparisons at its top are also handed to the store, which passes over records that fail them
// before the filter is evaluated; the evaluator stays the judge of every record it is given.
//
// A browse window keeps one BrowseFilters: the typed filter and the query-by-example filter,
// of which only the one of the chosen method is ever in force.

#include "platform/base/types.h"
#include "platform/framework/expression.h"
#include "platform/records/descriptor.h"
#include "platform/records/store.h"
#include "tablebrowser/filter/query_by_example.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class UserPort;

class TableFilter {
public:
  // Parses and binds `text` over the fields of `desc` only. nullopt, with the evaluator's
  // message in `error`, when it does not parse or names anything else.
  static std::optional<TableFilter> make(const FileDesc& desc, std::string_view text,
                                         std::string* error = nullptr);

  const std::string& text() const;
  const FileDesc& desc() const;
  // Whether the record passes.
  bool test(const void* record) const;
  // The comparisons the store can test itself (a part of the filter; never more than it).
  const std::vector<FieldTest>& storeTests() const;
  // The test as a function of the record, for a list's sort order (with storeTests()).
  std::function<bool(const void*)> predicate() const;
  // Makes the cursor read only the records that pass.
  void applyTo(Cursor& cursor) const;

private:
  struct State;
  explicit TableFilter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  std::shared_ptr<State> m_state;
};

enum class FilterMethod : BYTE { Typed = 1, QueryByExample = 2 };

// The filters of one browse window.
class BrowseFilters {
public:
  BrowseFilters(const FileDesc& desc, UserPort* port, FilterMethod method = FilterMethod::Typed);

  FilterMethod method() const { return m_method; }
  // Switching the method clears the filter of the other one, so only one is ever in force.
  void setMethod(FilterMethod method);

  // ---- typed filter ----
  // The last typed text, kept so that the editor reopens on it.
  const std::string& filterText() const { return m_filterText; }
  enum class Outcome { Unchanged, Illegal, Set };
  // Blank: Unchanged (the filter in force stays). A text the evaluator refuses: Illegal, shown
  // as "Illegal filter" with its message, nothing set (the window opens the editor again).
  Outcome setTypedFilter(const std::string& text);
  // "Reset Filter" with the typed method.
  void resetTyped();

  // ---- query by example ----
  QbeQuery& query() { return m_query; }
  const QbeQuery& query() const { return m_query; }
  // Sets the query's filter (named "QBEList"). A row that cannot be taken gives the objection the
  // window shows (under "Data Filter Center"), and the filter in force stays.
  std::optional<std::string> applyQuery();
  // "Reset": the query emptied and applied.
  void resetQuery();

  // The filter in force, if any; "Reset Filter" is enabled exactly while there is one.
  const TableFilter* filter() const { return m_filter ? &*m_filter : nullptr; }
  bool inForce() const { return m_filter.has_value(); }
  // The name of the filter in force: "" for the typed one, "QBEList" for the query's.
  const std::string& filterName() const { return m_filterName; }
  // Raised by every change of the filter, so that the list is read again.
  LONG resetCounter() const { return m_resetCounter; }

  // Makes the cursor show what the filter in force lets through (everything without one).
  void applyTo(Cursor& cursor) const;

private:
  void clear();

  const FileDesc* m_desc;
  UserPort* m_port;
  FilterMethod m_method;
  std::string m_filterText;
  QbeQuery m_query;
  std::optional<TableFilter> m_filter;
  std::string m_filterName;
  LONG m_resetCounter = 0;
};

// The named filter texts of the filter editor, kept per editor title in "Filter_" + the title
// (made a legal file name) + ".xml": root "Filters", one "Filter" element per text with its
// "textname" and "text". A file that cannot be read is reported and taken as empty; it is
// replaced at the next save.
class FilterTextHistory {
public:
  static constexpr std::size_t kMaxText = 4096;

  FilterTextHistory(std::string directory, const std::string& title, UserPort* port);

  const std::string& path() const { return m_path; }
  // Reads the file (a missing one gives none).
  void load();
  struct Entry {
    std::string name;
    std::string text;
  };
  const std::vector<Entry>& entries() const { return m_entries; }
  // Adds the text under its name in name order, or replaces the text of a known name (exact
  // match), and writes the file. False when the name is blank or the file cannot be written.
  bool save(const std::string& name, const std::string& text);
  // Removes the entry and writes the file at once.
  bool remove(const std::string& name);

private:
  bool write();

  std::string m_path;
  UserPort* m_port;
  std::vector<Entry> m_entries;
};

} // namespace ptl
