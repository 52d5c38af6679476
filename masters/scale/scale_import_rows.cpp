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
  if (w01.useFile() != Level::Benign)
    return PostingResult::failedQuietly();
  // The mark as the work file holds it.
  FLW01 marked;
  marked.clear();
  markRow(marked);
  const PostingResult removed = runPosting(w01.database(), [&]() {
    return w01.table().removeWhere(FLW01::desc().fieldIndex("Description"),
                                   marked.Description.str());
  });
  w01.forgetPosition();
  w01.record.clear();
  // A file of many rows leaves the store as small as it was; should that fail, the room stays
  // free for the store's next records, and nothing is lost.
  if (removed)
    w01.database().giveBackSpace();
  return removed;
}

} // namespace ptl
