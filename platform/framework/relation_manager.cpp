#include "platform/framework/relation_manager.h"

#include "platform/framework/relations.h"
#include "platform/framework/session.h"

#include <cstring>
#include <memory>

namespace ptl {

Level RelationManager::remove(bool confirm, const DeleteCheck& check) {
  ErrorHandler& errors = m_file.errors();
  if (confirm && errors.throwMessage(Msg::ConfirmDelete) != Level::Benign)
    return Level::Cancel;
  if (m_file.useFile() != Level::Benign)
    return Level::Notify;
  const FileDesc& desc = m_file.desc();
  for (;;) {
    {
      IntegrityRun run(m_file.session(), errors);
      if (!run.frame(m_file.database(), m_file.name()))
        return Level::Notify;
      if (Level l = m_beforeDelete.run(*this); l != Level::Benign)
        return l; // the run rolls back
      if (check) {
        if (Level l = check(*this); l != Level::Benign)
          return l;
      }
      // The children are found by the record as it is stored, not as the buffer may have been
      // edited.
      std::vector<char> stored(desc.recordSize);
      Level l =
          m_file.table().read(m_file.position(), stored.data()) ? Level::Benign : Level::Fatal;
      if (l == Level::Benign)
        l = run.deleteRecord(desc, m_file.position(), stored.data());
      if (l == Level::Benign && run.commit()) {
        m_file.forgetPosition();
        return Level::Benign;
      }
      if (l != Level::Benign && l != Level::Fatal)
        return l; // refused by a rule (told as the run ends), or not framed (told)
    }
    // Asked with the failed delete rolled back: nobody waits on the data set meanwhile.
    ErrorHandler::Context c;
    c.file = m_file.name();
    if (errors.report(Msg::DeleteError, c) != Level::Benign)
      return Level::Notify;
  }
}

Level RelationManager::update(const UpdateCheck& check, const std::function<void()>& showStored) {
  if (m_file.useFile() != Level::Benign)
    return Level::Notify;
  const FileDesc& desc = m_file.desc();
  if (Level l = openParents(m_file.session(), desc); l != Level::Benign)
    return l;
  auto run = std::make_unique<IntegrityRun>(m_file.session(), m_file.errors());
  if (!run->frame(m_file.database(), m_file.name()))
    return Level::Notify;
  std::vector<char> old(desc.recordSize);
  if (!m_file.table().read(m_file.position(), old.data()))
    return m_file.update(); // nothing stored to compare with: the manager reports it
  // Read inside the transaction, so nobody can change it between this look and the write.
  if (m_file.changedSinceRead(old.data())) {
    // Writing the buffer would undo what another window or user wrote since it was read: the
    // record is not written, and the buffer takes the stored values for the user to see, shown
    // with the message. Nothing was written: the store is let go of before the user reads it.
    std::memcpy(m_file.buffer(), old.data(), desc.recordSize);
    m_file.noteRead();
    run.reset();
    if (showStored)
      showStored();
    ErrorHandler::Context c;
    c.file = m_file.name();
    Level l = m_file.errors().report(Msg::RecordChanged, c);
    return l == Level::Benign ? Level::User : l;
  }
  if (Level l = m_beforeUpdate.run(*this, old); l != Level::Benign)
    return l;
  if (check) {
    if (Level l = check(*this, old); l != Level::Benign)
      return l;
  }
  int restricted = -1;
  if (Level l = run->updateChildren(desc, old.data(), m_file.buffer(), &restricted);
      l != Level::Benign) {
    // A restricted linking field goes back to the value it had.
    if (restricted >= 0)
      setField(desc, m_file.buffer(), restricted, getField(desc, old.data(), restricted));
    return l;
  }
  // A record whose parent is not on file is refused as the write would refuse it, but told once
  // the transaction is given up, so that no other program waits on the store while the user reads.
  int refusal = 0;
  ErrorHandler::Context refused;
  if (const Level found = findParents(m_file.session(), desc, m_file.buffer(), refusal, refused);
      found != Level::Benign) {
    run.reset();
    const Level told = m_file.errors().report(refusal, refused);
    return told == Level::Benign ? found : told;
  }
  if (Level l = m_file.update(); l != Level::Benign)
    return l;
  DbResult r = run->commit();
  if (!r)
    return m_file.errors().report(Msg::PutFailed, storeFailure(m_file.name(), r));
  return Level::Benign;
}

} // namespace ptl
