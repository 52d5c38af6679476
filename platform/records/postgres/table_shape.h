#pragma once
// Inside platform/records only: the shapes of table_shape.h for a store kept on a server.

#ifndef PTL_RECORDS_INSIDE
#error "the server side of the stores is private to platform/records"
#endif

#include "platform/records/postgres/connection.h"
#include "platform/records/table_shape.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ptl::detail {

// A read of a table's shape (on either store) that ends with `why`: told through `result` when
// it is given, and no shape.
inline std::optional<TableShape> shapeNotRead(DbResult* result, DbResult why) {
  if (result)
    *result = std::move(why);
  return std::nullopt;
}

std::optional<TableShape> readServerTableShape(PgConnection& c, const std::string& table,
                                               DbResult* result);
// The shape Table::create gives the table on a server.
TableShape expectedServerTableShape(const FileDesc& desc, const std::string& table);
DbResult findServerSharedValues(PgConnection& c, const std::string& table,
                                const IndexShape& index, int limit,
                                std::vector<SharedValues>* found);
DbResult rebuildServerIndex(PgConnection& c, Database& db, const std::string& table,
                            const IndexShape& index);
// Rebuilds the indexes that fold texts with translate() alone, as earlier versions of the program
// made them, with the expression of PgConnection::folded, all in one transaction under the write
// lock; `refolded` is set to how many. Nothing to do (no transaction) when there are none.
DbResult refoldServerIndexes(PgConnection& c, int* refolded = nullptr);

} // namespace ptl::detail
