#pragma once
// The relation manager of a file: its deletes and updates framed with the integrity rules of the
// file's relations (platform/framework/relations.h).

#include "platform/framework/check_list.h"
#include "platform/framework/file_manager.h"

#include <functional>
#include <vector>

namespace ptl {

// Deletes and key-changing updates, framed in one transaction with the integrity rules of the
// file's relations.
class RelationManager {
public:
  explicit RelationManager(FileManager& file) : m_file(file) {}
  virtual ~RelationManager() = default;

  FileManager& file() { return m_file; }

  using DeleteCheck = std::function<Level(RelationManager&)>;
  using UpdateCheck = std::function<Level(RelationManager&, const std::vector<char>& oldRecord)>;

  // Standing checks: run inside the transaction, before the record itself is written, for every
  // write through this manager, in the order they were added. The first that answers other than
  // Benign ends the operation and rolls everything back. Each stays until its handle is dropped.
  CheckHandle addBeforeDelete(DeleteCheck check) { return m_beforeDelete.add(std::move(check)); }
  CheckHandle addBeforeUpdate(UpdateCheck check) { return m_beforeUpdate.add(std::move(check)); }

  Level insert() { return m_file.insert(); }
  // Deletes the current record; asks first when `confirm` is set. `check` is this call's own
  // rule, run inside the transaction after the standing checks, with the same effect.
  Level remove(bool confirm = true, const DeleteCheck& check = {});
  // Writes the buffer over the current record. A record that another window or user changed
  // since this manager read it is not written: the buffer takes the stored values, `showStored`
  // (when given) shows them wherever the record is shown, "Record Changed" is told over them, and
  // the result is the message's level (never Benign). `check` is this call's own rule, run inside
  // the transaction after the standing checks, with the same effect.
  Level update(const UpdateCheck& check = {}, const std::function<void()>& showStored = {});

private:
  FileManager& m_file;
  CheckList<RelationManager&> m_beforeDelete;
  CheckList<RelationManager&, const std::vector<char>&> m_beforeUpdate;
};

} // namespace ptl
