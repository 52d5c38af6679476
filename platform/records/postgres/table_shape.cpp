// A table's shape as the server's catalogue holds it, told in the terms the file store's shapes
// use: an index column that folds a text column is that column ignoring case, and the record
// position that ends the index of a key whose values repeat is left out, as the file store's
// indexes end with it unseen.

#include "platform/records/postgres/table_shape.h"
#include "platform/base/fixed_string.h"

#include <algorithm>
#include <cctype>

namespace ptl::detail {

namespace {

ColumnKind kindOf(const std::string& type) {
  if (type == "text" || type.rfind("character", 0) == 0)
    return ColumnKind::Text;
  if (type == "bigint" || type == "integer" || type == "smallint")
    return ColumnKind::Integer;
  if (type == "double precision" || type == "real")
    return ColumnKind::Real;
  return ColumnKind::Other;
}

TextOrder orderOf(const std::string& collation) {
  return collation == "C" || collation == "POSIX" ? TextOrder::Exact : TextOrder::Other;
}

DbResult failed(PgConnection& c) {
  DbResult r = c.lastError();
  if (r.status == DbStatus::Ok)
    r.status = DbStatus::Error;
  return r;
}

// An index column's expression as the catalogue writes it back: a column, a column folded as
// keys that ignore case fold it, or something else.
IndexColumn indexColumnOf(const std::string& expr, const TableShape& shape) {
  for (const ColumnShape& c : shape.columns) {
    const std::string quoted = quoteName(c.name);
    if (expr == quoted || expr == c.name)
      return {c.name, c.order, false};
    // The catalogue quotes a name only where it must; earlier versions of the program folded
    // with translate() alone, which orders alike.
    for (const std::string& name : {quoted, c.name})
      if (PgConnection::sameExpression(expr, PgConnection::foldedAsWritten(name)) ||
          PgConnection::sameExpression(expr, PgConnection::translatedAsWritten(name)))
        return {c.name, TextOrder::IgnoringCase, false};
  }
  return {"", TextOrder::Other, false};
}

std::string indexColumnSql(PgConnection& c, const IndexColumn& column) {
  const std::string quoted = quoteName(column.column);
  return (column.order == TextOrder::IgnoringCase ? c.folded(quoted) : quoted) +
         (column.descending ? " DESC" : "");
}

// Drops the index of `index`'s name and makes it again from the shape, inside the transaction
// open.
DbResult remakeIndex(PgConnection& c, const std::string& table, const IndexShape& index) {
  std::string sql = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") + "INDEX " +
                    quoteName(index.name) + " ON " + quoteName(table) + "(";
  for (std::size_t i = 0; i < index.columns.size(); ++i)
    sql += (i ? ", " : "") + indexColumnSql(c, index.columns[i]);
  if (!index.unique && !index.columns.empty())
    sql += ", _pos";
  sql += ")";
  if (DbResult r = c.exec("DROP INDEX IF EXISTS " + quoteName(index.name)); !r)
    return r;
  return c.exec(sql);
}

} // namespace

std::optional<TableShape> readServerTableShape(PgConnection& c, const std::string& table,
                                               DbResult* result) {
  TableShape shape;
  bool found = false;
  {
    Statement& s = c.prepare(
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), coalesce(co.collname, ''), "
        "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary AND "
        "i.indnatts = 1 AND i.indkey[0] = a.attnum) FROM pg_attribute a LEFT JOIN pg_collation co "
        "ON co.oid = a.attcollation WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT "
        "a.attisdropped ORDER BY a.attnum");
    Statement::Scope scope(s);
    s.bind(1, quoteName(table));
    while (s.step()) {
      found = true;
      const std::string name = s.columnText(0);
      const std::string type = s.columnText(1);
      if (sameIgnoringCase(name, "_pos")) {
        shape.positioned = kindOf(type) == ColumnKind::Integer && s.columnText(3) == "t";
        continue;
      }
      const ColumnKind kind = kindOf(type);
      shape.columns.push_back(
          {name, kind, kind == ColumnKind::Text ? orderOf(s.columnText(2)) : TextOrder::Exact});
    }
    if (!s.ok()) {
      return shapeNotRead(result, failed(c));
    }
  }
  if (!found) {
    return shapeNotRead(result, {DbStatus::Missing, "no table " + table, 0});
  }
  struct Found {
    IndexShape shape;
    std::vector<std::string> exprs;
    std::vector<bool> descending;
  };
  std::vector<Found> indexes;
  {
    // Each key column's expression, in order; the primary key is the positions themselves.
    Statement& s = c.prepare(
        "SELECT ci.relname, i.indisunique, i.indpred IS NOT NULL, NOT EXISTS (SELECT 1 FROM "
        "pg_constraint k WHERE k.conindid = i.indexrelid), n, pg_get_indexdef(i.indexrelid, n, "
        "false), (i.indoption[n - 1] & 1) = 1 FROM pg_index i JOIN pg_class ci ON ci.oid = "
        "i.indexrelid CROSS JOIN LATERAL generate_series(1, i.indnkeyatts) AS n WHERE i.indrelid "
        "= to_regclass(?) AND NOT i.indisprimary ORDER BY ci.relname, n");
    Statement::Scope scope(s);
    s.bind(1, quoteName(table));
    while (s.step()) {
      const std::string name = s.columnText(0);
      if (indexes.empty() || indexes.back().shape.name != name)
        indexes.push_back(
            {{name, s.columnText(1) == "t", s.columnText(2) == "t", s.columnText(3) == "t", {}},
             {},
             {}});
      indexes.back().exprs.push_back(s.columnText(5));
      indexes.back().descending.push_back(s.columnText(6) == "t");
    }
    if (!s.ok()) {
      return shapeNotRead(result, failed(c));
    }
  }
  for (Found& f : indexes) {
    // The position that ends the index of a key whose values repeat keeps equal keys in order.
    if (!f.shape.unique && f.exprs.size() > 1 && sameIgnoringCase(f.exprs.back(), "_pos") &&
        !f.descending.back()) {
      f.exprs.pop_back();
      f.descending.pop_back();
    }
    for (std::size_t i = 0; i < f.exprs.size(); ++i) {
      IndexColumn column = indexColumnOf(f.exprs[i], shape);
      column.descending = f.descending[i];
      f.shape.columns.push_back(std::move(column));
    }
    shape.indexes.push_back(std::move(f.shape));
  }
  if (result)
    *result = DbResult::ok();
  return shape;
}

TableShape expectedServerTableShape(const FileDesc& desc, const std::string& table) {
  TableShape shape = expectedTableShape(desc, table);
  // Text columns compare byte by byte; only the keys that ignore case fold them.
  for (ColumnShape& c : shape.columns)
    c.order = TextOrder::Exact;
  return shape;
}

DbResult findServerSharedValues(PgConnection& c, const std::string& table, const IndexShape& index,
                                int limit, std::vector<SharedValues>* found) {
  std::string values, groups;
  for (const IndexColumn& column : index.columns) {
    const std::string quoted = quoteName(column.column);
    const std::string expr = column.order == TextOrder::IgnoringCase ? c.folded(quoted) : quoted;
    values += ", min(" + quoted + "::text)";
    groups += (groups.empty() ? "" : ", ") + expr;
  }
  Statement& s = c.prepare("SELECT string_agg(_pos::text, ',' ORDER BY _pos)" + values + " FROM " +
                           quoteName(table) + " GROUP BY " + groups +
                           " HAVING count(*) > 1 ORDER BY min(_pos) LIMIT ?");
  Statement::Scope scope(s);
  s.bind(1, std::int64_t{limit});
  while (s.step()) {
    SharedValues shared;
    const std::string list = s.columnText(0);
    for (std::size_t at = 0; at < list.size();) {
      std::size_t comma = list.find(',', at);
      if (comma == std::string::npos)
        comma = list.size();
      shared.positions.push_back(std::stoll(list.substr(at, comma - at)));
      at = comma + 1;
    }
    for (std::size_t i = 0; i < index.columns.size(); ++i)
      shared.values.push_back(s.columnText(static_cast<int>(i) + 1));
    found->push_back(std::move(shared));
  }
  return s.ok() ? DbResult::ok() : failed(c);
}

DbResult rebuildServerIndex(PgConnection& c, Database& db, const std::string& table,
                            const IndexShape& index) {
  Transaction tx(db);
  if (!tx.began())
    return tx.began();
  if (DbResult r = remakeIndex(c, table, index); !r)
    return r;
  return tx.commit();
}

DbResult refoldServerIndexes(PgConnection& c, int* refolded) {
  if (refolded)
    *refolded = 0;
  // The schema's indexes with a column folded by translate() alone, by table.
  const auto translated = [&](std::vector<std::pair<std::string, std::string>>* found) {
    Statement& s = c.prepare(
        "SELECT DISTINCT ct.relname, ci.relname FROM pg_index i JOIN pg_class ci ON ci.oid = "
        "i.indexrelid JOIN pg_class ct ON ct.oid = i.indrelid CROSS JOIN LATERAL "
        "generate_series(1, i.indnkeyatts) AS n WHERE ct.relnamespace = (SELECT oid FROM "
        "pg_namespace WHERE nspname = current_schema()) AND i.indexprs IS NOT NULL AND "
        "pg_get_indexdef(i.indexrelid, n, false) LIKE 'translate(%' ORDER BY 1, 2");
    Statement::Scope scope(s);
    while (s.step())
      found->emplace_back(s.columnText(0), s.columnText(1));
    return s.ok() ? DbResult::ok() : failed(c);
  };
  std::vector<std::pair<std::string, std::string>> found;
  if (DbResult r = translated(&found); !r || found.empty())
    return r;
  if (DbResult r = c.begin(); !r)
    return r;
  // Under the write lock: another program may have rebuilt them since.
  found.clear();
  DbResult r = translated(&found);
  int done = 0;
  for (std::size_t i = 0; r && i < found.size();) {
    const std::string& table = found[i].first;
    const std::optional<TableShape> shape = readServerTableShape(c, table, &r);
    for (; r && i < found.size() && found[i].first == table; ++i) {
      const IndexShape* index = shape->index(found[i].second);
      // Only an index the program made, whose every column it can tell.
      if (!index || index->partial || !index->declared ||
          std::any_of(index->columns.begin(), index->columns.end(),
                      [](const IndexColumn& column) { return column.column.empty(); }))
        continue;
      r = remakeIndex(c, table, *index);
      done += r ? 1 : 0;
    }
  }
  if (r)
    r = c.commit();
  else
    c.rollback();
  if (r && refolded)
    *refolded = done;
  return r;
}

} // namespace ptl::detail
