#include "platform/reporting/view_reader.h"
#include "platform/base/fixed_string.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"
#include "platform/framework/session.h"
#include "platform/records/member_bytes.h"
#include "platform/records/store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ptl::reporting::detail {

namespace {

// Look-ups remember what they found, so that the few codes looked up by many lines are read
// once; a view over many distinct values forgets now and then rather than grow without end.
constexpr std::size_t kMaxRemembered = 4096;

// A look-up that misses reads the records that follow in the key's order with it, a window of
// them: a view in the order of its look-ups (the lines of each animal, then the next animal) finds
// its next records there rather than asking the store once each, which on a server store is a
// round trip each. The window grows while its records are used and shrinks to a single record
// when they are not; now and then a shrunken look-up tries a window again.
constexpr int kFirstWindow = 8;
constexpr int kMaxWindow = 256;
constexpr int kTryWindowEvery = 64;

// Whether the first `components` key values of `a` and `b` are the same as the key compares them.
bool sameKeyValues(const FileDesc& d, const KeyDesc& key, int components, const void* a,
                   const void* b) {
  for (int c = 0; c < components; ++c) {
    const int f = key.components[c];
    const FieldValue x = getField(d, a, f), y = getField(d, b, f);
    if (const auto* text = std::get_if<std::string>(&x)) {
      const std::string& other = std::get<std::string>(y);
      if (key.nocase ? compareNoCase(*text, other) != 0 : *text != other)
        return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

} // namespace

struct ViewReader::Node {
  const ViewFile* file = nullptr;
  const FileDesc* desc = nullptr;
  int parent = -1;
  FileManager* manager = nullptr;
  bool opened = false;
  RecordBuffer record;
  bool found = false;
  // The key values taken from the files above: field `field` of file `node` goes to field
  // `target` of the probe, one a key component.
  struct Link {
    int node;
    int field;
    int target;
  };
  std::vector<Link> links;
  RecordBuffer probe;
  // Look-ups: the key values' bytes -> index into `remembered` (-1: no record).
  std::unordered_map<std::string, int> seen;
  std::vector<RecordBuffer> remembered;
  // The key values of the last look-up and whether it found a record (still in `record`).
  std::string lastKey;
  bool lastValid = false;
  bool lastFound = false;
  // Look-ups on a whole key: the records read with the last miss, in the key's order from the
  // first record at or after its key values, and how far the look-ups after it have gone.
  std::unique_ptr<Cursor> ahead;
  std::vector<RecordBuffer> window;
  std::size_t windowAt = 0;
  int windowHits = 0;
  int windowRows = kFirstWindow;
  int missesSinceWindow = 0;
  // Children: the walk over the matches of the record above.
  std::unique_ptr<Cursor> cursor;
  bool walking = false;
};

ViewReader::ViewReader(const Report& report, Session& session)
    : m_report(report), m_session(session) {
  if (!report.primary())
    throw std::logic_error("the report " + report.procedureName() + " has no view");
  addNodes(*report.primary(), -1);
  for (auto& n : m_nodes) {
    m_row.files.push_back(n->desc);
    m_row.records.push_back(n->record.data());
    m_row.found.push_back(0);
  }
  // Links are resolved against the files above each join.
  for (auto& n : m_nodes) {
    const KeyDesc* key = n->parent >= 0 ? &n->desc->keys[n->file->key()] : nullptr;
    for (std::size_t c = 0; c < n->file->on().size(); ++c) {
      const std::string& label = n->file->on()[c];
      int fieldNode = -1, field = -1;
      for (int up = n->parent; up >= 0 && field < 0; up = m_nodes[up]->parent) {
        const FileDesc& d = *m_nodes[up]->desc;
        const auto colon = label.find(':');
        if (colon != std::string::npos && !sameIgnoringCase(label.substr(0, colon), d.prefix))
          continue;
        field = d.fieldIndex(label);
        fieldNode = up;
      }
      if (field < 0)
        throw std::logic_error("the report " + report.procedureName() + " joins " + n->desc->label +
                               " on " + label + ", which is no field of a file above it");
      n->links.push_back({fieldNode, field, key->components[c]});
    }
  }
  if (!report.filterExpression().empty()) {
    m_scope = std::make_unique<Scope>();
    for (auto& n : m_nodes)
      m_scope->bindRecord(*n->desc, n->record.data());
    for (const auto& b : report.bindings())
      m_scope->bindValue(b.name, b.get);
    std::string error;
    auto parsed = Expression::parse(report.filterExpression(), *m_scope, &error);
    if (!parsed)
      throw std::logic_error("the filter of the report " + report.procedureName() + ": " + error);
    m_expression = std::make_unique<Expression>(std::move(*parsed));
    // A filter on the primary file alone is tested before any join is read.
    m_primaryOnlyExpression = true;
    for (const std::string& name : m_expression->names()) {
      const bool bound = std::any_of(report.bindings().begin(), report.bindings().end(),
                                     [&](const auto& b) { return sameIgnoringCase(b.name, name); });
      if (bound)
        continue;
      const auto colon = name.find(':');
      if (colon != std::string::npos) {
        if (!sameIgnoringCase(name.substr(0, colon), m_nodes[0]->desc->prefix))
          m_primaryOnlyExpression = false;
        continue;
      }
      for (std::size_t i = 1; i < m_nodes.size(); ++i)
        if (m_nodes[i]->desc->fieldIndex(name) >= 0)
          m_primaryOnlyExpression = false;
    }
  }
}

ViewReader::~ViewReader() {
  closeAll();
}

void ViewReader::closeAll() {
  m_cursor.reset();
  for (auto& n : m_nodes) {
    n->cursor.reset();
    n->ahead.reset();
  }
  m_moments.clear();
  for (auto& n : m_nodes) {
    if (n->opened)
      n->manager->close();
    n->opened = false;
  }
}

void ViewReader::addNodes(const ViewFile& file, int parent) {
  auto node = std::make_unique<Node>();
  node->file = &file;
  node->desc = &file.desc();
  node->parent = parent;
  node->record = RecordBuffer(file.desc().recordSize);
  node->probe = RecordBuffer(file.desc().recordSize);
  clearRecord(file.desc(), node->record.data());
  const int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(std::move(node));
  for (const auto& join : file.joins())
    addNodes(*join, index);
}

Attempt ViewReader::open() {
  // Asked before the read begins: the program may read what it keeps of its own first.
  if (const auto asSeen = m_session.service<RecordsAsSeen>(); asSeen.forRun)
    m_asSeen = asSeen.forRun(m_session, m_row.files);
  for (auto& n : m_nodes) {
    n->manager = &n->file->manager(m_session);
    if (n->manager->open() != Level::Benign) {
      closeAll();
      return Attempt::failedQuietly();
    }
    n->opened = true;
  }
  // The view is read in batches, and a report can take minutes: a posting made meanwhile must
  // not be half in it (an amount moved from a line already read to one still to come would be
  // counted twice). The files are opened first, so a missing one is created before the read.
  for (auto& n : m_nodes) {
    Database& db = n->manager->database();
    if (std::any_of(m_moments.begin(), m_moments.end(),
                    [&db](const auto& moment) { return &moment->db() == &db; }))
      continue;
    auto moment = std::make_unique<ReadTransaction>(db);
    if (!moment->began()) {
      readFailed(*n, moment->began());
      closeAll();
      return Attempt::failedQuietly();
    }
    m_moments.push_back(std::move(moment));
  }
  Node& primary = *m_nodes[0];
  const int key = primary.file->key();
  Table& table = primary.manager->table();
  m_cursor = std::make_unique<Cursor>(table, key);
  if (!m_report.rangeLow().empty()) {
    const FileDesc& d = *primary.desc;
    if (key < 0 || m_report.rangeLow().size() > d.keys[key].components.size())
      throw std::logic_error("the range of the report " + m_report.procedureName() +
                             " gives more values than its order has components");
    RecordBuffer low(d.recordSize), high(d.recordSize);
    clearRecord(d, low.data());
    clearRecord(d, high.data());
    for (std::size_t c = 0; c < m_report.rangeLow().size(); ++c) {
      const int f = d.keys[key].components[c];
      if (!setField(d, low.data(), f, m_report.rangeLow()[c]) ||
          !setField(d, high.data(), f, m_report.rangeHigh()[c]))
        throw std::logic_error("a range value of the report " + m_report.procedureName() +
                               " does not fit " + d.fieldLabel(f));
    }
    m_cursor->setRange(static_cast<int>(m_report.rangeLow().size()), low.data(), high.data());
  }
  m_cursor->setBatch(256);
  m_total = table.count();
  for (std::size_t i = 1; i < m_nodes.size(); ++i)
    if (m_nodes[i]->file->kind() == JoinKind::Children)
      m_nodes[i]->cursor =
          std::make_unique<Cursor>(m_nodes[i]->manager->table(), m_nodes[i]->file->key());
  m_opened = true;
  return Attempt::done();
}

std::pair<int, int> ViewReader::locate(std::string_view label) const {
  const auto colon = label.find(':');
  for (std::size_t i = 0; i < m_nodes.size(); ++i) {
    const FileDesc& d = *m_nodes[i]->desc;
    if (colon != std::string_view::npos && !sameIgnoringCase(label.substr(0, colon), d.prefix))
      continue;
    const int f = d.fieldIndex(label);
    if (f >= 0)
      return {static_cast<int>(i), f};
  }
  throw std::logic_error("the report " + m_report.procedureName() + " names " + std::string(label) +
                         ", which is no field of its view");
}

int ViewReader::percent() const {
  if (m_total <= 0)
    return 0;
  return static_cast<int>(std::min<std::int64_t>(100, m_read * 100 / m_total));
}

bool ViewReader::readFailed(const Node& node, const DbResult& failure) {
  reportReadFailure(*node.manager, failure);
  return false;
}

bool ViewReader::fill(Node& n) {
  const Node& parent = *m_nodes[n.parent];
  n.walking = false;
  n.found = false;
  if (!parent.found) {
    clearRecord(*n.desc, n.record.data());
    n.lastValid = false;
    return true;
  }
  std::string seenKey;
  for (const Node::Link& l : n.links) {
    const Node& from = *m_nodes[l.node];
    const FieldDesc& f = from.desc->fields[l.field];
    seenKey.append(from.record.data() + f.offset, memberBytes(f));
  }
  // Rows in key order often look up what the row before them did: the record is still there.
  if (n.file->kind() == JoinKind::Lookup && n.lastValid && seenKey == n.lastKey) {
    n.found = n.lastFound;
    return true;
  }
  for (const Node::Link& l : n.links) {
    const Node& from = *m_nodes[l.node];
    setField(*n.desc, n.probe.data(), l.target, getField(*from.desc, from.record.data(), l.field));
  }
  const int components = static_cast<int>(n.links.size());
  if (n.file->kind() == JoinKind::Lookup) {
    n.lastValid = false;
    if (auto it = n.seen.find(seenKey); it != n.seen.end()) {
      if (it->second < 0) {
        clearRecord(*n.desc, n.record.data());
      } else {
        std::memcpy(n.record.data(), n.remembered[it->second].data(), n.desc->recordSize);
        n.found = true;
      }
      n.lastKey = std::move(seenKey);
      n.lastValid = true;
      n.lastFound = n.found;
      return true;
    }
    DbResult r = lookUp(n, components);
    if (!r && r.status != DbStatus::NotFound)
      return readFailed(n, r);
    if (n.seen.size() >= kMaxRemembered) {
      n.seen.clear();
      n.remembered.clear();
    }
    if (r) {
      n.found = true;
      n.remembered.emplace_back(n.desc->recordSize);
      std::memcpy(n.remembered.back().data(), n.record.data(), n.desc->recordSize);
      n.seen.emplace(seenKey, static_cast<int>(n.remembered.size()) - 1);
    } else {
      clearRecord(*n.desc, n.record.data());
      n.seen.emplace(seenKey, -1);
    }
    n.lastKey = std::move(seenKey);
    n.lastValid = true;
    n.lastFound = n.found;
    return true;
  }
  n.cursor->setRange(components, n.probe.data(), n.probe.data());
  DbResult r = n.cursor->next(n.record.data());
  if (!r && r.status != DbStatus::NotFound)
    return readFailed(n, r);
  if (r) {
    n.found = true;
    n.walking = true;
  } else {
    clearRecord(*n.desc, n.record.data());
  }
  return true;
}

DbResult ViewReader::lookUp(Node& n, int components) {
  const KeyDesc& key = n.desc->keys[n.file->key()];
  Table& table = n.manager->table();
  if (components != static_cast<int>(key.components.size()))
    return table.fetchPrefix(n.file->key(), components, n.probe.data(), n.record.data());
  for (std::size_t i = n.windowAt; i < n.window.size(); ++i) {
    if (sameKeyValues(*n.desc, key, components, n.probe.data(), n.window[i].data())) {
      // The window holds every record from its first on: the first equal one in it is the
      // first in the file.
      std::memcpy(n.record.data(), n.window[i].data(), n.desc->recordSize);
      n.windowAt = i;
      ++n.windowHits;
      return DbResult::ok();
    }
  }
  // A new window, as large as the last one earned.
  if (n.windowHits * 2 >= static_cast<int>(n.window.size()) && n.window.size() > 1)
    n.windowRows = std::min(n.windowRows * 2, kMaxWindow);
  else if (n.windowHits * 8 < static_cast<int>(n.window.size()))
    n.windowRows = std::max(n.windowRows / 4, 1);
  n.window.clear();
  n.windowAt = 0;
  n.windowHits = 0;
  int rows = n.windowRows;
  if (rows == 1 && ++n.missesSinceWindow >= kTryWindowEvery) {
    n.missesSinceWindow = 0;
    rows = n.windowRows = kFirstWindow;
  }
  if (rows == 1)
    return table.fetchPrefix(n.file->key(), components, n.probe.data(), n.record.data());
  if (!n.ahead)
    n.ahead = std::make_unique<Cursor>(table, n.file->key());
  n.ahead->setBatch(rows);
  n.ahead->seek(n.probe.data());
  for (int i = 0; i < rows; ++i) {
    RecordBuffer rec(n.desc->recordSize);
    DbResult r = n.ahead->next(rec.data());
    if (r.status == DbStatus::NotFound)
      break;
    if (!r) {
      n.window.clear();
      return r;
    }
    n.window.push_back(std::move(rec));
  }
  // The window starts at the first record at or after the key values: unless that one has them,
  // no record has.
  if (n.window.empty() ||
      !sameKeyValues(*n.desc, key, components, n.probe.data(), n.window.front().data()))
    return {DbStatus::NotFound, "record not found", 0};
  std::memcpy(n.record.data(), n.window.front().data(), n.desc->recordSize);
  return DbResult::ok();
}

void ViewReader::seen(Node& node) {
  if (m_asSeen && node.found)
    m_asSeen(*node.desc, node.record.data());
}

bool ViewReader::fillFrom(std::size_t from) {
  for (std::size_t i = from; i < m_nodes.size(); ++i) {
    if (!fill(*m_nodes[i]))
      return false;
    seen(*m_nodes[i]);
    m_row.found[i] = m_nodes[i]->found ? 1 : 0;
  }
  return true;
}

ViewReader::Advance ViewReader::advance() {
  for (std::size_t i = m_nodes.size(); i-- > 1;) {
    Node& n = *m_nodes[i];
    if (!n.walking)
      continue;
    DbResult r = n.cursor->next(n.record.data());
    if (r) {
      seen(n);
      if (!fillFrom(i + 1))
        return Advance::Failed;
      return Advance::Moved;
    }
    if (r.status != DbStatus::NotFound) {
      readFailed(n, r);
      return Advance::Failed;
    }
    n.walking = false;
  }
  return Advance::None;
}

bool ViewReader::passes() {
  if (m_expression && !m_primaryOnlyExpression && !m_expression->test(*m_scope))
    return false;
  if (m_report.filterFunction() && !m_report.filterFunction()(m_rowView))
    return false;
  return true;
}

ViewReader::Step ViewReader::next() {
  if (!m_opened)
    return Step::Failed;
  Node& primary = *m_nodes[0];
  for (;;) {
    if (m_inRow) {
      const Advance a = advance();
      if (a == Advance::Failed)
        return Step::Failed;
      if (a == Advance::Moved) {
        if (passes())
          return Step::Row;
        continue;
      }
      m_inRow = false;
    }
    DbResult r = m_cursor->next(primary.record.data());
    if (!r) {
      if (r.status == DbStatus::NotFound)
        return Step::End;
      readFailed(primary, r);
      return Step::Failed;
    }
    ++m_read;
    primary.found = true;
    m_row.found[0] = 1;
    seen(primary);
    if (m_expression && m_primaryOnlyExpression && !m_expression->test(*m_scope))
      continue;
    if (!fillFrom(1))
      return Step::Failed;
    m_inRow = true;
    if (passes())
      return Step::Row;
  }
}

} // namespace ptl::reporting::detail
