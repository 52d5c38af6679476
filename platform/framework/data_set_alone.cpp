#include "platform/framework/data_set_alone.h"

#include "platform/framework/session.h"
#include "platform/records/server_store.h"
#include "platform/records/set_replace.h"

#include <filesystem>
#include <system_error>

namespace ptl {

namespace {

bool sameFolder(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  const auto x = std::filesystem::weakly_canonical(a.empty() ? "." : a, ec1);
  const auto y = std::filesystem::weakly_canonical(b.empty() ? "." : b, ec2);
  return !ec1 && !ec2 && x == y;
}

} // namespace

DataSetAlone::DataSetAlone(Session& session) {
  const OpenSetLock service = session.service<OpenSetLock>();
  DataSetLock* program = service.lock ? service.lock() : nullptr;
  DataSetLock::Outcome file;
  if (program && program->held() && sameFolder(program->folder(), session.dataDir)) {
    file = program->holdAlone();
    if (file == DataSetLock::Outcome::Held)
      m_program = program;
    // Others may hold the set beside us: a lock of ours that cannot be taken alone keeps none of
    // them out, and the work does not go on as if it did.
    if (file == DataSetLock::Outcome::Failed) {
      m_error = "the data set cannot be held alone: " + program->error();
      return;
    }
  } else {
    m_own = DataSetLock::exclusive(session.dataDir);
    file = m_own.outcome();
    // A lock that cannot be taken (a link in the lock file's place) keeps nobody out.
    if (file == DataSetLock::Outcome::Failed) {
      m_error = "the data set cannot be held alone: " + m_own.error();
      return;
    }
  }
  // A program that has the store open without holding the set (one that never takes its lock)
  // shows in the system's list of locks on the store, as it does to a restore.
  if (file == DataSetLock::Outcome::InUse ||
      (!serverStoreOf(session.dataDir) && storeOpenElsewhere(session.dataDir))) {
    letGo();
    m_outcome = Outcome::InUse;
    return;
  }
  // Other computers use a set on a server through the server alone: it is asked as well.
  DbResult opened;
  std::shared_ptr<Database> db = session.database(session.dataDir, &opened);
  if (!db) {
    letGo();
    m_error = opened.text;
    return;
  }
  bool others = false;
  const DbResult asked = otherProgramsOnServer(*db, others);
  if (!asked && asked.status != DbStatus::Missing) {
    letGo();
    m_error = asked.text;
    return;
  }
  if (others) {
    letGo();
    m_outcome = Outcome::InUse;
    return;
  }
  m_outcome = Outcome::Alone;
}

DataSetAlone::~DataSetAlone() {
  letGo();
}

void DataSetAlone::letGo() {
  if (m_program)
    m_program->shareAgain();
  m_program = nullptr;
  m_own.release();
}

} // namespace ptl
