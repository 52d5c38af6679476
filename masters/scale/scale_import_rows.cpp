#include "masters/scale/scale_import_rows.h"

#include "platform/framework/session.h"

#include <string_view>
#include <utility>

namespace ptl {

ScaleImportRows::ScaleImportRows(Session& session, std::string mark, int key)
    : m_session(session), m_mark(std::move(mark)), m_key(key) {}

bool ScaleImportRows::owns(const FLW01& row) const {
  return row.Description == std::string_view(m_mark);
}

void ScaleImportRows::markRow(FLW01& row) const {
  row.Description = m_mark;
}

std::vector<std::int64_t> ScaleImportRows::ownRows() {
  auto& w01 = m_session.access<FLW01>();
  std::vector<std::int64_t> rows;
  if (w01.useFile() != Level::Benign)
    return rows;
  Cursor c(w01.table(), m_key);
  FLW01 row;
  while (c.next(&row))
    if (owns(row))
      rows.push_back(c.position());
  return rows;
}

int ScaleImportRows::rowCount() {
  return static_cast<int>(ownRows().size());
}

PostingResult ScaleImportRows::discard() {
  auto& w01 = m_session.access<FLW01>();
  const std::vector<std::int64_t> rows = ownRows();
  if (rows.empty())
    return PostingResult::posted();
  PostingResult removed = runPosting(w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i)
      r = w01.table().remove(rows[i]);
    return r;
  });
  w01.forgetPosition();
  w01.record.clear();
  return removed;
}

} // namespace ptl
