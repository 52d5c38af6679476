/*
 * Keeps a process-wide registry of relations between data files and carries out their integrity
 * rules. registerRelation fills the registry under a unique lock, and every lookup copies the
 * pointers out under a shared lock, so callers walk their own list. findParents checks that a
 * child has each required parent by fetching on a prefix of the parent's key. IntegrityRun frames
 * one transaction per store it touches and finds children with a cursor on the child key. It then
 * applies the clear, restrict or cascade rule, recursing whenever a change reaches a child's own
 * linking field. A restrict message is held until the destructor, after the frames are released.
 */
#include "platform/framework/relations.h"

#include "platform/framework/read_failure.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace ptl {

namespace {

// Each Relation is held in a unique_ptr, so the pointers handed out by the lookups stay valid when
// the vector grows.
struct RelationRegistry {
  std::shared_mutex mutex;
  std::vector<std::unique_ptr<Relation>> relations;
};
// As a function-local static, the registry is built on first use, so registrations made during
// other static initialisation do not depend on initialisation order.
RelationRegistry& registry() {
  static RelationRegistry r;
  return r;
}

// Linking values compare as values of their types; texts without trailing spaces.
bool sameValue(const FieldValue& a, const FieldValue& b) {
  return a == b;
}

// Decimals become doubles so values with different places compare as numbers. Raw 1230 at one
// place and 12300 at two places both give 123.0. SReal values are rounded to four places before
// comparing.
FieldValue linkValue(const FileDesc& d, const void* rec, int field) {
  const FieldDesc& f = d.fields[field];
  FieldValue v = getField(d, rec, field);
  // Decimals carry their places so that values of different places compare as numbers.
  if (f.type == FieldType::Decimal)
    return Number::scaled(std::get<std::int64_t>(v), f.places).toDouble();
  if (f.type == FieldType::SReal)
    return Number(std::get<double>(v)).rounded(4).toDouble();
  return v;
}

// Assigns a parent's linking value to a child's field with the child's conversion.
bool assignLink(const FileDesc& child, void* rec, int field, const FileDesc& parent,
                const void* parentRec, int parentField) {
  // Number types go through their text, so the child field's own conversion applies. Other types
  // copy the value as it is.
  if (parent.fields[parentField].type == FieldType::Decimal ||
      parent.fields[parentField].type == FieldType::SReal ||
      parent.fields[parentField].type == FieldType::Real)
    return setFieldText(child, rec, field, fieldText(parent, parentRec, parentField));
  return setField(child, rec, field, getField(parent, parentRec, parentField));
}

// The parent's first key that starts with the linking field; -1 when it has none.
int parentKey(const Relation& r) {
  // Only the first component matters, because findParents fetches on a prefix one component long.
  const std::vector<KeyDesc>& keys = r.parent->keys;
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (!keys[k].components.empty() && keys[k].components.front() == r.parentField)
      return static_cast<int>(k);
  return -1;
}

// Returns the relations naming `child` as child that have parentRequired set, in registration
// order.
std::vector<const Relation*> parentRules(const FileDesc& child) {
  std::shared_lock lock(registry().mutex);
  std::vector<const Relation*> out;
  for (const auto& r : registry().relations)
    if (r->child == &child && r->parentRequired)
      out.push_back(r.get());
  return out;
}

} // namespace

void registerRelation(Relation relation) {
  // This is checked before locking. A required-parent relation whose parent has no suitable key
  // throws logic_error and is never registered.
  if (relation.parentRequired && parentKey(relation) < 0)
    throw std::logic_error(relation.parent->label + " has no key to find a parent of " +
                           relation.child->label + " by");
  std::unique_lock lock(registry().mutex);
  registry().relations.push_back(std::make_unique<Relation>(std::move(relation)));
}

std::vector<const Relation*> childRelations(const FileDesc& parent) {
  std::shared_lock lock(registry().mutex);
  std::vector<const Relation*> out;
  for (const auto& r : registry().relations)
    if (r->parent == &parent)
      out.push_back(r.get());
  return out;
}

std::vector<const Relation*> allRelations() {
  std::shared_lock lock(registry().mutex);
  std::vector<const Relation*> out;
  for (const auto& r : registry().relations)
    out.push_back(r.get());
  return out;
}

bool needsParents(const FileDesc& child) {
  return !parentRules(child).empty();
}

// Stops at the first parent file that fails to open. A Notify from its manager is passed up as
// Program, and any other non-Benign level is passed up unchanged.
Level openParents(Session& session, const FileDesc& child) {
  for (const Relation* r : parentRules(child))
    if (Level l = session.manager(*r->parent).useFile(); l != Level::Benign)
      return l == Level::Notify ? Level::Program : l;
  return Level::Benign;
}

Level findParents(Session& session, const FileDesc& child, const void* record, int& msg,
                  ErrorHandler::Context& context) {
  for (const Relation* r : parentRules(child)) {
    // When a relation's governs filter rejects this record, that relation demands no parent.
    if (r->governs && !r->governs(record))
      continue;
    FileManager& parents = session.manager(*r->parent);
    std::vector<char> probe(r->parent->recordSize);
    // The probe is a cleared parent record carrying only the converted linking value, so the
    // one-component prefix fetch matches on that field alone.
    clearRecord(*r->parent, probe.data());
    std::vector<char> found(probe.size());
    DbResult got;
    if (parents.useFile() != Level::Benign) // opened by openParents(): told there
      got = {DbStatus::Error, "the file could not be opened", 0};
    else if (!assignLink(*r->parent, probe.data(), r->parentField, child, record, r->childField))
      got = {DbStatus::NotFound, {}, 0}; // a value the parent's field cannot hold has no parent
    else
      got = parents.table().fetchPrefix(parentKey(*r), 1, probe.data(), found.data());
    // A truthy DbResult means the parent was found, so the loop moves on to the next rule.
    if (got)
      continue;
    context = {};
    if (got.status == DbStatus::NotFound) {
      msg = Msg::FieldNotInFile;
      context.field = child.fields[r->childField].description;
      context.message = r->parent->messageName;
    } else {
      msg = Msg::GetFailed;
      context = storeFailure(r->parent->messageName, got);
    }
    // Returns the registered level of the chosen message, lifted to User when that level is Benign
    // or Notify. This way the caller always sees a refusal.
    const Level level = ErrorHandler::entry(msg).level;
    return level == Level::Benign || level == Level::Notify ? Level::User : level;
  }
  return Level::Benign;
}

struct IntegrityRun::Frames {
  // One transaction per store; the first is the parent's and is committed last.
  std::vector<std::pair<Database*, std::unique_ptr<Transaction>>> open;
};

IntegrityRun::IntegrityRun(Session& session, ErrorHandler& errors)
    : m_session(session), m_errors(errors), m_frames(std::make_unique<Frames>()) {}

// The frames are released first, so the stores are let go before the user reads the restrict
// message.
IntegrityRun::~IntegrityRun() {
  m_frames.reset();
  if (m_restrictMessage != 0) {
    ErrorHandler::Context c;
    c.file = m_restrictedFile;
    m_errors.report(m_restrictMessage, c);
  }
}

// Stores are framed once each. A delete touching the parent's store and one other store frames two
// transactions. A child file on the parent's store reuses the first one.
bool IntegrityRun::frame(Database& db, const std::string& fileName) {
  for (const auto& f : m_frames->open)
    if (f.first == &db)
      return true;
  auto tx = std::make_unique<Transaction>(db);
  if (!tx->began()) {
    m_errors.report(Msg::AbortTransaction, storeFailure(fileName, tx->began()));
    return false;
  }
  m_frames->open.emplace_back(&db, std::move(tx));
  return true;
}

// Going in reverse commits the child-only stores before the parent's. On the first failure, the
// frames still open are left for the destructor.
DbResult IntegrityRun::commit() {
  // Stores other than the parent's first: they only ever hold children.
  for (auto it = m_frames->open.rbegin(); it != m_frames->open.rend(); ++it) {
    DbResult r = it->second->commit();
    if (!r)
      return r;
  }
  // Clearing the list after every commit succeeds leaves the destructor nothing to roll back.
  m_frames->open.clear();
  return DbResult::ok();
}

Database& IntegrityRun::storeOf(const FileDesc& desc) {
  return m_session.manager(desc).database();
}

// Both callers return at once after a restrict, so a run holds at most one message.
Level IntegrityRun::restrict(int msg, const FileDesc& child) {
  // The restrict messages only inform (OK alone): their level is the run's outcome.
  m_restrictMessage = msg;
  m_restrictedFile = child.messageName;
  return Level::User;
}

Level IntegrityRun::children(const Relation& r, const void* parentRecord, std::vector<Child>& out) {
  out.clear();
  FileManager& fm = m_session.manager(*r.child);
  if (Level l = fm.useFile(); l != Level::Benign)
    return l == Level::Notify ? Level::Program : l;
  // The probe holds the parent's value converted into the child's field. The range from probe to
  // probe on one component selects every child with that leading value.
  std::vector<char> probe(r.child->recordSize);
  clearRecord(*r.child, probe.data());
  if (!assignLink(*r.child, probe.data(), r.childField, *r.parent, parentRecord, r.parentField))
    return Level::Benign; // a value the child's field cannot hold has no children
  FieldValue want = linkValue(*r.child, probe.data(), r.childField);
  Cursor c(fm.table(), r.childKey);
  c.setRange(1, probe.data(), probe.data());
  std::vector<char> rec(r.child->recordSize);
  for (;;) {
    DbResult got = c.next(rec.data());
    if (got.status == DbStatus::NotFound)
      return Level::Benign;
    if (!got) {
      Level l = reportReadFailure(m_errors, r.child->messageName, got);
      return l == Level::Benign || l == Level::Notify ? Level::Program : l;
    }
    // The child's stored value is checked again, because the key may fold case.
    if (!sameValue(linkValue(*r.child, rec.data(), r.childField), want))
      continue; // the key may fold case where the values differ
    if (r.governs && !r.governs(rec.data()))
      continue;
    // Each child is copied together with its position, so the later writes do not rely on the
    // cursor.
    out.push_back({c.position(), rec});
  }
}

// The parent's store is framed before anything is read or written.
Level IntegrityRun::deleteRecord(const FileDesc& desc, std::int64_t position, const void* record) {
  if (!frame(storeOf(desc), desc.messageName))
    return Level::Cancel;
  for (const Relation* r : childRelations(desc)) {
    if (r->remove == RelationRule::None)
      continue;
    std::vector<Child> kids;
    if (Level l = children(*r, record, kids); l != Level::Benign)
      return l;
    if (kids.empty())
      continue;
    if (!frame(storeOf(*r->child), r->child->messageName))
      return Level::Cancel;
    // A restrict ends the whole delete at the first relation that has children, and the record
    // itself is never removed.
    if (r->remove == RelationRule::Restrict)
      return restrict(Msg::RestrictDelete, *r->child);
    Table& table = m_session.manager(*r->child).table();
    for (auto& kid : kids) {
      // Cascade recurses, so grandchildren get their own rules applied before the child is
      // removed.
      if (r->remove == RelationRule::Cascade) {
        if (Level l = deleteRecord(*r->child, kid.position, kid.record.data()); l != Level::Benign)
          return l;
        continue;
      }
      // Clear empties the linking field, using an empty text for string fields and zero otherwise.
      // updateChildren passes this change down to the child's own children before the child is
      // rewritten.
      std::vector<char> cleared = kid.record;
      setField(*r->child, cleared.data(), r->childField,
               r->child->fields[r->childField].type == FieldType::String ||
                       r->child->fields[r->childField].type == FieldType::CString
                   ? FieldValue(std::string())
                   : FieldValue(std::int64_t{0}));
      if (Level l = updateChildren(*r->child, kid.record.data(), cleared.data());
          l != Level::Benign)
        return l;
      if (!table.update(kid.position, cleared.data()))
        return Level::Fatal;
    }
  }
  // The record is removed only after the children of every relation have been handled. Any failure
  // above has already returned.
  DbResult d = m_session.manager(desc).table().remove(position);
  return d ? Level::Benign : Level::Fatal;
}

Level IntegrityRun::updateChildren(const FileDesc& desc, const void* oldRecord,
                                   const void* newRecord, int* restrictedField) {
  // Only relations whose parent linking value actually changed reach the children.
  for (const Relation* r : childRelations(desc)) {
    if (r->update == RelationRule::None)
      continue;
    // An ordinary edit that leaves the linking field alone touches no child.
    if (sameValue(linkValue(desc, oldRecord, r->parentField),
                  linkValue(desc, newRecord, r->parentField)))
      continue;
    std::vector<Child> kids;
    if (Level l = children(*r, oldRecord, kids); l != Level::Benign)
      return l;
    if (kids.empty())
      continue;
    if (!frame(storeOf(*r->child), r->child->messageName))
      return Level::Cancel;
    // The restricted field lets RelationManager::update put the edited linking value back.
    if (r->update == RelationRule::Restrict) {
      if (restrictedField)
        *restrictedField = r->parentField;
      return restrict(Msg::RestrictUpdate, *r->child);
    }
    Table& table = m_session.manager(*r->child).table();
    for (auto& kid : kids) {
      // Cascade copies the new linking value with the child's conversion. Clear writes blank text
      // into the field.
      std::vector<char> changed = kid.record;
      if (r->update == RelationRule::Cascade)
        assignLink(*r->child, changed.data(), r->childField, desc, newRecord, r->parentField);
      else
        setFieldText(*r->child, changed.data(), r->childField, "");
      // A change that reaches the child's own linking fields goes on down.
      if (Level l = updateChildren(*r->child, kid.record.data(), changed.data());
          l != Level::Benign)
        return l;
      // Each child is rewritten at the position the cursor reported, after its own descendants
      // were updated.
      if (!table.update(kid.position, changed.data()))
        return Level::Fatal;
    }
  }
  return Level::Benign;
}

} // namespace ptl
