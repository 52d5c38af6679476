#pragma once
// A table as the store really holds it, read from the store's own catalogue rather than from the
// layout it records: its columns with the kind of value each keeps, its indexes with their
// columns, order and uniqueness. Beside it the shape Table::create gives a descriptor's table, so
// that a checker can compare the two; a scan of the values numeric columns hold; and the
// rebuilding of one index from its shape. Nothing here changes a record.

#include "platform/records/store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

// How a column keeps its values.
enum class ColumnKind { Text, Integer, Real, Other };

// How a column, or an index over it, orders and compares texts.
enum class TextOrder { Exact, IgnoringCase, Other };

struct ColumnShape {
  std::string name;
  ColumnKind kind = ColumnKind::Other;
  TextOrder order = TextOrder::Exact;
};

struct IndexColumn {
  std::string column; // empty: the index orders by an expression, not a column
  TextOrder order = TextOrder::Exact;
  bool descending = false;
  bool operator==(const IndexColumn&) const = default;
};

struct IndexShape {
  std::string name;
  bool unique = false;
  bool partial = false; // covers only some records
  bool declared = true; // made by its own statement, not by a constraint of the table
  std::vector<IndexColumn> columns;
};

struct TableShape {
  bool positioned = false; // the record position is the table's own row number, as it must be
  std::vector<ColumnShape> columns; // in table order, the record position left out
  std::vector<IndexShape> indexes;  // in no particular order

  const ColumnShape* column(const std::string& name) const; // by name, any case; null if none
  const IndexShape* index(const std::string& name) const;   // by name, any case; null if none
};

// The table `table` as the store holds it; nullopt when there is no such table or it cannot be
// read (then `result` says why).
std::optional<TableShape> readTableShape(Database& db, const std::string& table,
                                         DbResult* result = nullptr);

// The shape Table::create gives the table of `desc`: one column per field in field order, and one
// index per key in key order.
TableShape expectedTableShape(const FileDesc& desc, const std::string& table);
// The same for the store `db`: on a server, text columns compare byte by byte, and only the
// indexes of keys that ignore case fold them.
TableShape expectedTableShape(Database& db, const FileDesc& desc, const std::string& table);

// Numeric columns' values that are not of the column's kind: text, a fraction in a whole-number
// column, an empty (null) value.
struct StrayValues {
  std::string column;
  std::int64_t count = 0;         // records whose value is not of the kind
  std::int64_t firstPosition = 0; // the position of the first of them
};
// Looks at every record of `table` once, for all the columns given (those of kind Integer or
// Real; others are passed over), and gives each column that holds stray values.
DbResult scanNumberColumns(Database& db, const std::string& table,
                           const std::vector<ColumnShape>& columns,
                           std::vector<StrayValues>* found);

// Records that share one value of an index's columns, compared as the index compares them.
struct SharedValues {
  std::vector<std::string> values;     // the value of each column of the index, as text
  std::vector<std::int64_t> positions; // the records holding them, in position order
};
// Up to `limit` groups of records that a unique index over `index`'s columns would refuse.
DbResult findSharedValues(Database& db, const std::string& table, const IndexShape& index,
                          int limit, std::vector<SharedValues>* found);

// Builds the index `index` on `table` afresh: an index of its name is dropped and the index made
// again from the shape, in one transaction. Values that collide under a unique index refuse it
// (status Duplicate), and the store is left as it was.
DbResult rebuildIndex(Database& db, const std::string& table, const IndexShape& index);
// Drops the index `name` (one declared by its own statement).
DbResult dropIndex(Database& db, const std::string& name);

} // namespace ptl
