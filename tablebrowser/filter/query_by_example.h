#pragma once
// The query-by-example panel's query: rows of column, operator, value and connecting operator,
// turned into a filter expression over the browsed file's fields. A column must be one of the
// file's own fields; a value is always written into the expression as a quoted text or a plain
// number, so quotes, semicolons or keywords in it are matched as they are. A row marked as an
// expression has its value parsed on its own over the file's fields first, and only then used.
//
// Saved queries live in the browse's INI file, one section per table.

#include "platform/records/descriptor.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class IniManager;
class UserPort;

enum class QbeOperator {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  Contains,
  BeginsWith
};
enum class QbeConnector { And, Or };

// The texts the panel shows for the operators and connectors, in enum order.
const std::vector<std::string>& qbeOperatorTexts();
const std::vector<std::string>& qbeConnectorTexts();
std::optional<QbeOperator> qbeOperatorFromText(std::string_view text);
std::optional<QbeConnector> qbeConnectorFromText(std::string_view text);

struct QbeRow {
  std::string column; // the field's label, "C10:CampDesc"
  QbeOperator op = QbeOperator::Equal;
  std::string value; // taken as a value, or with `expression` as an expression
  bool expression = false;
  QbeConnector connector = QbeConnector::And; // joins this row to the next
  bool operator==(const QbeRow&) const = default;
};

struct QbeQuery {
  std::string name; // blank until saved or loaded
  std::vector<QbeRow> rows;
};

// The filter expression of the query ("" when it has no rows). Texts compare without regard to
// case. nullopt, with the reason, when a row names a column the file does not have, gives a
// number column a value that is not a number (or a date in the column's picture), uses a text
// operator on a number column, or holds an expression that does not parse over the file.
std::optional<std::string> qbeFilterText(const FileDesc& desc, const QbeQuery& query,
                                         std::string* error = nullptr);

// A row from a list cell dropped on the panel: "column header;value" (the header is the field's
// label or its name). False when the column is not one of the file's.
bool qbeAddDropped(const FileDesc& desc, QbeQuery& query, std::string_view dropped);

// The saved queries of one table in the INI file, section "BrowseAnyTable_" + the table's label.
// A saved query that cannot be read is reported, left out and replaced when saved again; it never
// stops the others from loading.
class SavedQueries {
public:
  SavedQueries(IniManager& ini, const FileDesc& desc, UserPort* port);

  // The names, in the order saved; unreadable queries are reported here.
  std::vector<std::string> names() const;
  // The query of that name (names match without regard to case).
  std::optional<QbeQuery> load(const std::string& name) const;
  // Saves under query.name, replacing a query of the same name. False when the file cannot be
  // written or the name is blank.
  bool save(const QbeQuery& query);
  bool remove(const std::string& name);

private:
  struct Stored {
    std::string name;
    std::vector<QbeRow> rows;
  };
  std::vector<Stored> readAll(bool report) const;
  bool writeAll(const std::vector<Stored>& all);

  IniManager& m_ini;
  const FileDesc& m_desc;
  UserPort* m_port;
  std::string m_section;
};

} // namespace ptl
