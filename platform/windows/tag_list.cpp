#include "platform/windows/tag_list.h"

namespace ptl {

int TagList::toggle(std::int64_t position) {
  if (m_file.reget(position) != Level::Benign)
    return -1;
  const FileDesc& d = m_file.desc();
  bool tagged = std::get<std::int64_t>(getField(d, m_file.buffer(), m_flag)) == 1;
  setField(d, m_file.buffer(), m_flag, std::int64_t{tagged ? 0 : 1});
  return m_file.update() == Level::Benign ? (tagged ? 0 : 1) : -1;
}

Level TagList::setAll(BYTE flag) {
  if (m_file.useFile() != Level::Benign)
    return Level::Notify;
  Table& table = m_file.table();
  const FileDesc& d = table.desc();
  Transaction tx(table.db());
  if (!tx.began()) {
    ErrorHandler::Context c;
    c.file = m_file.name();
    c.errorText = tx.began().text;
    return m_file.errors().report(Msg::AbortTransaction, c);
  }
  // Positions first, then the writes: the reading never meets a record it has just written.
  std::vector<std::pair<std::int64_t, std::vector<char>>> records;
  Cursor c(table, -1);
  std::vector<char> rec(d.recordSize);
  DbResult read;
  while ((read = c.next(rec.data())))
    records.emplace_back(c.position(), rec);
  if (read.status != DbStatus::NotFound) {
    // Records that could not be read would keep their flags: tag none of them.
    ErrorHandler::Context ctx;
    ctx.file = m_file.name();
    ctx.errorText = read.text;
    ctx.errorCode = read.code;
    return m_file.errors().report(Msg::GetFailed, ctx);
  }
  for (auto& [position, record] : records) {
    if (std::get<std::int64_t>(getField(d, record.data(), m_flag)) == flag)
      continue;
    setField(d, record.data(), m_flag, std::int64_t{flag});
    if (DbResult r = table.update(position, record.data()); !r) {
      ErrorHandler::Context ctx;
      ctx.file = m_file.name();
      ctx.errorText = r.text;
      return m_file.errors().report(Msg::PutFailed, ctx); // the guard rolls everything back
    }
  }
  if (DbResult r = tx.commit(); !r) {
    ErrorHandler::Context ctx;
    ctx.file = m_file.name();
    ctx.errorText = r.text;
    return m_file.errors().report(Msg::PutFailed, ctx);
  }
  return Level::Benign;
}

} // namespace ptl
