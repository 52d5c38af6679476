// What every driver's connection shares: the nesting of transactions and of reads at one moment,
// and the changes noted in them, told once the outermost transaction commits.

#include "platform/records/driver.h"

#include <algorithm>
#include <iterator>

namespace ptl::detail {

std::string quoteName(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"')
      q += '"';
  }
  return q + "\"";
}

// ---- transactions ----

DbResult Connection::begin() {
  DbResult r;
  if (m_depth > 0) {
    r = exec("SAVEPOINT sp" + std::to_string(m_depth));
  } else {
    r = writeRefusal();
    if (!r)
      return r;
    for (;;) {
      r = startWriting();
      if (r || r.status != DbStatus::Busy || !retryWhenBusy())
        break;
    }
  }
  if (r) {
    ++m_depth;
    changesBegun(m_depth);
  } else if (r.status == DbStatus::Busy) {
    r.text = kInUseText;
    toldInUse();
  }
  return r;
}

DbResult Connection::commit() {
  if (m_depth == 0)
    return {DbStatus::Error, "no open transaction", 0};
  if (DbResult why = commitRefusal(); !why) {
    rollback();
    return why;
  }
  DbResult r = m_depth == 1 ? exec("COMMIT") : exec("RELEASE sp" + std::to_string(m_depth - 1));
  if (r) {
    --m_depth;
    changesCommitted(m_depth);
    return r;
  }
  // A commit that cannot be made leaves nothing half done.
  rollback();
  return r;
}

void Connection::rollback() {
  if (m_depth == 0)
    return;
  ++m_rollbacks;
  undoLevel();
  --m_depth;
  changesRolledBack(m_depth);
}

void Connection::undoLevel() {
  if (m_depth == 1) {
    exec("ROLLBACK");
  } else {
    std::string sp = "sp" + std::to_string(m_depth - 1);
    exec("ROLLBACK TO " + sp);
    exec("RELEASE " + sp);
  }
}

bool Connection::retryWhenBusy() {
  if (m_depth > 0 || !m_busyHandler)
    return false;
  return m_busyHandler();
}

// ---- reads at one moment ----

DbResult Connection::beginRead() {
  if (m_readOpen || m_depth > 0) {
    ++m_reads;
    return DbResult::ok();
  }
  DbResult r = startReading();
  if (!r)
    return r;
  m_readOpen = true;
  ++m_reads;
  return r;
}

DbResult Connection::readNotBegun(DbResult why) {
  exec("ROLLBACK");
  if (why.status == DbStatus::Busy)
    why.text = kInUseText;
  return why;
}

void Connection::endRead() {
  if (m_reads == 0 || --m_reads > 0 || !m_readOpen)
    return;
  m_readOpen = false;
  readEnding();
  // Nothing was written in it; ending it lets the store move on past this moment (a file store's
  // log is folded back past it).
  if (!exec("COMMIT"))
    exec("ROLLBACK");
}

// ---- the records changed ----

void Connection::noteChange(RecordChange change) {
  if (depth() == 0) {
    if (m_changeListener)
      m_changeListener({std::move(change)});
    return;
  }
  m_pending.resize(static_cast<std::size_t>(depth()));
  m_pending.back().push_back(std::move(change));
}

void Connection::forgetChanges(std::size_t count) {
  if (depth() == 0 || m_pending.size() < static_cast<std::size_t>(depth()))
    return;
  auto& level = m_pending[static_cast<std::size_t>(depth()) - 1];
  level.resize(level.size() - std::min(count, level.size()));
}

void Connection::changesCommitted(int depth) {
  if (m_pending.size() <= static_cast<std::size_t>(depth))
    return;
  std::vector<RecordChange> level = std::move(m_pending.back());
  m_pending.pop_back();
  m_pending.resize(static_cast<std::size_t>(depth));
  if (depth > 0) {
    auto& outer = m_pending.back();
    outer.insert(outer.end(), std::make_move_iterator(level.begin()),
                 std::make_move_iterator(level.end()));
  } else if (m_changeListener && !level.empty()) {
    m_changeListener(level);
  }
}

} // namespace ptl::detail
