#include "data/tag_flags.h"

#include "data/file_failure.h"
#include "platform/records/cursor.h"

#include <utility>
#include <vector>

namespace ptl {

TagToggle TagFlags::toggle(std::int64_t position) {
  return write(position, std::nullopt);
}

// Gives the record at `position` the flag `wanted`, or (none) turns its tag over.
TagToggle TagFlags::write(std::int64_t position, std::optional<BYTE> wanted) {
  if (Level l = m_file.reget(position); l != Level::Benign)
    return {toldLookUp(l)};
  const FileDesc& d = m_file.desc();
  const std::int64_t flag = std::get<std::int64_t>(getField(d, m_file.buffer(), m_flag));
  const bool tagged = m_tagged == Tagged::One ? flag == 1 : flag != 0;
  const int now = wanted ? *wanted : (tagged ? 0 : 1);
  setField(d, m_file.buffer(), m_flag, std::int64_t{now});
  if (Level l = m_file.update(); l != Level::Benign) {
    setField(d, m_file.buffer(), m_flag, flag); // the buffer keeps the record as the file has it
    return {toldResult(l)};
  }
  return {PostingResult::posted(), now};
}

TagToggle TagFlags::toggleFound(Level found) {
  if (found != Level::Benign)
    return {toldLookUp(found)};
  return toggle(m_file.position());
}

TagToggle TagFlags::setFound(Level found, BYTE flag) {
  if (found != Level::Benign)
    return {toldLookUp(found)};
  return write(m_file.position(), flag);
}

FilePosting TagFlags::setAll(BYTE flag) {
  return setEach([flag](const void*) { return std::optional<BYTE>(flag); });
}

FilePosting
TagFlags::setEach(const std::function<std::optional<BYTE>(const void* record)>& flagOf) {
  if (m_file.useFile() != Level::Benign)
    return {PostingResult::failedQuietly(), std::nullopt}; // reported by the file manager
  Table& table = m_file.table();
  const FileDesc& d = table.desc();
  int msg = Msg::AbortTransaction; // until the transaction is framed
  const PostingResult posted = runPosting(table.db(), [&] {
    msg = Msg::GetFailed;
    std::vector<std::pair<std::int64_t, std::vector<char>>> changed;
    Cursor c(table, -1);
    std::vector<char> record(d.recordSize);
    DbResult read;
    while (readNext(c, record.data(), read)) {
      std::optional<BYTE> flag = flagOf(record.data());
      if (!flag || std::get<std::int64_t>(getField(d, record.data(), m_flag)) == *flag)
        continue;
      setField(d, record.data(), m_flag, std::int64_t{*flag});
      changed.emplace_back(c.position(), record);
    }
    if (!read)
      return read;
    msg = Msg::PutFailed;
    for (const auto& [position, changedRecord] : changed)
      if (DbResult r = table.update(position, changedRecord.data()); !r)
        return r; // the runner rolls everything back
    return DbResult{};
  });
  // Told as the file manager tells its own failures.
  return {posted, msg};
}

} // namespace ptl
