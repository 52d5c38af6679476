#pragma once

#include "platform/records/database.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

// One data file's table in a store: created from its descriptor, read and written by position
// (the record's stable row number) and by key.
class Table {
public:
  Table(std::shared_ptr<Database> db, const FileDesc& desc, std::string tableName);

  const FileDesc& desc() const { return *m_desc; }
  Database& db() const { return *m_db; }
  const std::string& name() const { return m_name; }

  // Whether the table is there, and whether its stored layout is the descriptor's.
  DbResult check();
  // Creates the table with its key indexes and records its layout. A table another connection
  // made meanwhile is taken as it is (check() tells whether its layout is the descriptor's).
  DbResult create();
  // Brings a table stored in an older layout to the descriptor's, keeping every record: fields are
  // matched by name, added fields get blank values, widened fields keep theirs. All or nothing: a
  // failure (say, values that collide under a new unique key) leaves the old table as it was.
  // A missing table is created. `converted` tells whether an old table was converted.
  DbResult upgrade(bool* converted = nullptr);
  // The stored layout of the table (signature, version), or nullopt when none is recorded.
  std::optional<std::pair<std::string, int>> storedLayout();
  // Why a table missing from a store that recorded making it is not to be made again: its records
  // are lost, and an empty table in its place would hide that. The words name the table and the
  // backup to restore (the data set's, or the program folder's for a table kept there), in
  // Afrikaans when `afrikaans`. Nothing when the table is there, or only new to the store, or was
  // made by another program a moment ago: a table and its record are made together, so the table
  // is looked for again after the record.
  std::optional<DbResult> lostFromStore(bool afrikaans);

  DbResult insert(const void* record, std::int64_t* position = nullptr);
  // Inserts the records, all or none: one refused leaves the table (and the transaction the
  // insert was made in) as it was. Where the store gains by it, several go in one statement.
  DbResult insertAll(const std::vector<const void*>& records);
  DbResult update(std::int64_t position, const void* record);
  // Writes each record over the one at its position, all or none: a position no longer on file
  // fails with NotFound and leaves the table (and the transaction the update was made in) as it
  // was. Where the store gains by it, several go in one statement.
  DbResult updateAll(const std::vector<std::pair<std::int64_t, const void*>>& records);
  // A whole-number field and a value it must not hold: a record that holds it is left out. The
  // call that takes it says whose field it is (Related: the other table's; setWhere: this one's).
  struct OtherThan {
    int field = 0;
    std::int64_t value = 0;
  };
  // The records of `other` (a table of the same store) that go with a record of this table:
  // those whose field `otherField` holds the record's `field`, texts compared exactly (case and
  // all), and that hold none of the values `otherThan` names.
  struct Related {
    const Table* other = nullptr;
    int otherField = 0;
    int field = 0;
    std::vector<OtherThan> otherThan;
    // The field of `other` whose different values are counted (texts compared exactly); -1
    // counts the records themselves.
    int distinct = -1;
  };
  // Sets the whole-number field `field` of every record to the number of records related to it:
  // a recount of thousands of records in two statements, worked out by the store itself, however
  // many records there are (no round trip a record to a server). Only records whose value changes
  // are written; all or none.
  DbResult setToCount(int field, const Related& related);
  // Sets the whole-number field `field` to `value` on every record that holds none of the values
  // `otherThan` names (fields of this table), in one statement. Only records whose value changes
  // are written.
  DbResult setWhere(int field, std::int64_t value, const std::vector<OtherThan>& otherThan);
  DbResult remove(std::int64_t position);
  // Removes the records at `positions`; one no longer there fails with NotFound. Outside a
  // transaction, or where several go in one statement (a server), it is all or none; inside the
  // caller's transaction on a store that removes each by itself, the caller rolls back.
  DbResult remove(const std::vector<std::int64_t>& positions);
  DbResult read(std::int64_t position, void* record);
  // Reads the records at `positions` into `record` one after the other, handing each with its
  // position to `take`, in no particular order; a position no longer on file is passed over.
  // Where the store gains by it, several are read in one statement.
  DbResult readAll(const std::vector<std::int64_t>& positions, void* record,
                   const std::function<void(std::int64_t position)>& take);
  // A whole-number field and the values it may hold (`above`: any value above values[0]);
  // field -1: any value.
  struct OneOf {
    int field = -1;
    std::vector<std::int64_t> values;
    bool above = false;
  };
  // The records whose first value of key `key` is that of one of `probes` (compared as the key
  // compares it: a key that ignores case ignores it here too) and whose field `only.field` holds
  // one of `only.values`: each read into `record` (only `fields` and the key's, when `fields` is
  // given) and handed with its position to `take`, each probe's records in the key's order, then
  // position. Where the store gains by it (a server), the records of many probes come in one
  // statement, in key order across them; else each probe is read by itself, in their order.
  DbResult readOnKey(int key, const std::vector<const void*>& probes, const OneOf& only,
                     const std::vector<int>& fields, void* record,
                     const std::function<void(std::int64_t position)>& take);
  // The first record (in key order, then position) whose key values equal those in `record`.
  DbResult fetch(int key, void* record, std::int64_t* position = nullptr);
  // The first record of a key whose first `components` values equal those in `values`.
  DbResult fetchPrefix(int key, int components, const void* values, void* record,
                       std::int64_t* position = nullptr);
  // Which unique key the record's values collide with (excluding the record at `self`), or -1.
  int duplicateKey(const void* record, std::int64_t self = 0);
  std::int64_t count();
  // The number of records, counted no further than `limit`: whether a file is small, without
  // reading a large one through.
  std::int64_t countUpTo(std::int64_t limit);
  // The bytes the table and its key indexes take in the store (the record count times the record
  // length where the driver cannot tell).
  std::int64_t bytesUsed();
  DbResult removeAll();
  // Deletes every record whose text field `field` holds exactly `text` (case and all), in one
  // statement however many there are.
  DbResult removeWhere(int field, const std::string& text);
  // Highest stored value of a numeric field (0 when the file is empty).
  std::int64_t maxValue(int field);

  // Rebuilds every key of the table from its records, key by key, then checks the table and its
  // keys, all in one write transaction: other connections go on reading the file as it was, but
  // none can write to the store until the rebuild ends. A store that another connection holds
  // for writing beyond the wait is refused as busy before anything starts. A rebuild that is
  // stopped or fails (values that collide under a unique key, a failed check) changes nothing.
  struct RebuildStep {
    int key = 0;           // the key being rebuilt (its number in the descriptor)
    int keysDone = 0;      // keys already rebuilt
    bool starting = false; // the key's rebuild begins; otherwise it is under way
  };
  // `progress` is told as each key begins and every so often while it is rebuilt; false from it
  // stops the rebuild (the result then says "stopped").
  DbResult rebuildKeys(const std::function<bool(const RebuildStep&)>& progress = {});

private:
  friend class Cursor;
  detail::Connection& connection() const { return detail::connectionOf(*m_db); }
  std::string columnList() const { return m_columns; }
  std::string columnList(const std::vector<int>& fields) const;
  // A key's component as the key orders and compares it, and the parameter compared with it.
  std::string keyExpr(int key, int component) const;
  std::string keyParam(int key, int component) const;
  bool foldsCase(int key, int component) const;
  // A key's component, and a field, as a row value names it: the driver's seek on the key's
  // index is kept only when the column is named as the index names it, the comparison's rules
  // going on the bound values (see Connection::rowValueColumn).
  std::string keyColumn(int key, int component) const;
  std::string fieldColumn(int field) const;
  // A field named in a statement under `alias`, a text compared exactly.
  std::string comparedExactly(const std::string& alias, int field) const;
  // A field as its column's keys order it, and the parameter compared with it.
  std::string fieldExpr(int field) const;
  std::string fieldParam(int field) const;
  void readRow(detail::Statement& s, void* record, int firstColumn = 1) const;
  // Reads the columns of `fields` only, in that order; the record's other fields are untouched.
  void readFields(detail::Statement& s, void* record, const std::vector<int>& fields,
                  int firstColumn = 1) const;
  void bindKey(detail::Statement& s, int firstParam, int key, int components,
               const void* record) const;
  void bindRecord(detail::Statement& s, const void* record, int firstParam = 1) const;
  // insertAll one record at a time.
  DbResult insertEach(const std::vector<const void*>& records);
  // How many of `left` records, of `values` values each, the next statement of insertAll,
  // readAll or updateAll takes: a power of two, the most that fit, so that whatever the counts a
  // table keeps a few statements prepared. 0 where each record goes by itself.
  std::size_t statementSize(std::size_t left, int values) const;
  DbResult fail(DbStatus st = DbStatus::Error) const;

  std::shared_ptr<Database> m_db;
  const FileDesc* m_desc;
  std::string m_name;
  std::string m_quoted;
  std::string m_columns;
  // Text columns that a case-insensitive key uses compare without regard to case by default, so
  // that row-value seeks on their keys can use the index.
  std::vector<bool> m_noCaseColumn;
  // The statements of the accesses made record by record, kept by the connection; the fetches by
  // key and number of components.
  detail::Statement* m_insert = nullptr;
  detail::Statement* m_update = nullptr;
  detail::Statement* m_remove = nullptr;
  detail::Statement* m_read = nullptr;
  std::vector<std::vector<detail::Statement*>> m_fetch;
};

} // namespace ptl
