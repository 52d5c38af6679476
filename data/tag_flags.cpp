#include "data/tag_flags.h"

#include "data/file_failure.h"
#include "data/posting_runner.h"

#include <utility>
#include <vector>

namespace ptl {

int TagFlags::toggle(std::int64_t position) {
  if (m_file.reget(position) != Level::Benign)
    return -1;
  const FileDesc& d = m_file.desc();
  bool tagged = std::get<std::int64_t>(getField(d, m_file.buffer(), m_flag)) == 1;
  setField(d, m_file.buffer(), m_flag, std::int64_t{tagged ? 0 : 1});
  return m_file.update() == Level::Benign ? (tagged ? 0 : 1) : -1;
}

Level TagFlags::setAll(BYTE flag) {
  return setEach([flag](const void*) { return std::optional<BYTE>(flag); });
}

Level TagFlags::setEach(const std::function<std::optional<BYTE>(const void* record)>& flagOf) {
  if (m_file.useFile() != Level::Benign)
    return Level::Notify;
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
  return reportToFile(m_file, posted, msg);
}

} // namespace ptl
