#pragma once
// The relations between data files and their integrity rules: what a delete or a change of a
// parent record does to its children, and whether a child may be written without its parent.

#include "platform/framework/error_handler.h"
#include "platform/records/descriptor.h"
#include "platform/records/store.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ptl {

class Session;
class Database;

enum class RelationRule : BYTE { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

// One relation as its parent holds it: the child, the child's key that finds the children (its
// first component is the child's linking field) and the linking pair.
struct Relation {
  const FileDesc* parent = nullptr;
  const FileDesc* child = nullptr;
  int childKey = -1;
  int parentField = -1;
  int childField = -1;
  RelationRule update = RelationRule::None;
  RelationRule remove = RelationRule::None;
  // When set, only the children it accepts are governed by the rules.
  std::function<bool(const void* child)> governs;
  // A child is written through its file manager (added or changed) only while its parent is on
  // file; one whose linking field finds no parent is refused. Goes with a delete rule that leaves
  // no child behind (cascade or restrict). The parent is found by its first key that starts with
  // the linking field.
  bool parentRequired = false;
};

// Relations are registered once per process, in the order of the parent's list.
void registerRelation(Relation relation);
// The relations in which `parent` is the parent, in order.
std::vector<const Relation*> childRelations(const FileDesc& parent);
// Every registered relation.
std::vector<const Relation*> allRelations();

// Whether a relation requires a parent of `child` (Relation::parentRequired).
bool needsParents(const FileDesc& child);
// Opens the files of the parents that `child` requires; their managers tell a failure. Done before
// a write's transaction, so that no message waits inside it.
Level openParents(Session& session, const FileDesc& child);
// Whether `record` of `child` has every parent its relations require, without showing anything
// (it runs inside the write's transaction). Benign when it has; else the level of the message that
// refuses the record, whose number goes to `msg` and whose context to `context`: message 18 for a
// parent not on file (the linking field's description as %Field, the parent's file name as
// %Message), or the read error of a parent file that could not be read.
Level findParents(Session& session, const FileDesc& child, const void* record, int& msg,
                  ErrorHandler::Context& context);

// Carries out the rules for one delete or change, inside transactions on every store it touches.
// Writes go straight to the tables: no window's record buffer or position changes. Results: Benign;
// the level of a restrict message, or of the message that a child file could not be opened or
// read; Cancel when a transaction could not be framed (message 27
// shown); Fatal when a write failed (nothing shown: the caller offers to try again).
class IntegrityRun {
public:
  IntegrityRun(Session& session, ErrorHandler& errors);
  // Rolls back what was not committed, then tells the restrict that ended the run: the user reads
  // it with the data set free for everyone else.
  ~IntegrityRun();

  // Begins the transaction on the store of `desc` (once per store). False after a message 27.
  bool frame(Database& db, const std::string& fileName);
  // Deletes the record at `position` of `desc` after applying the delete rules to its children.
  Level deleteRecord(const FileDesc& desc, std::int64_t position, const void* record);
  // Applies the update rules for a record whose linking fields go from `oldRecord` to `newRecord`.
  // On a restrict, `restrictedField` receives the parent field that must go back to its old value.
  Level updateChildren(const FileDesc& desc, const void* oldRecord, const void* newRecord,
                       int* restrictedField = nullptr);
  DbResult commit();

private:
  struct Child {
    std::int64_t position;
    std::vector<char> record;
  };
  // The children of a parent record. A child file that cannot be opened or read ends the lookup
  // with its message shown and its level: children that could not be seen are never taken as none.
  Level children(const Relation& r, const void* parentRecord, std::vector<Child>& out);
  Database& storeOf(const FileDesc& desc);
  // Ends the run with a restrict message, told once the run's transactions have ended.
  Level restrict(int msg, const FileDesc& child);

  Session& m_session;
  ErrorHandler& m_errors;
  struct Frames;
  std::unique_ptr<Frames> m_frames;
  int m_restrictMessage = 0;
  std::string m_restrictedFile;
};

} // namespace ptl
