/*
 * Gives records described by a FileDesc field access by 1-based number, and keeps a queue of
 * record copies moved through one record buffer. add copies the buffer in, get copies an entry
 * out, and put writes the buffer back over the current entry. The current position is 1-based, 0
 * means none, and remove and sort reset it. Ordering compares field values by SortField lists, and
 * hash folds the entries' field bytes into a table-driven CRC.
 */
#include "platform/framework/queue.h"
#include "platform/records/member_bytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ptl {

namespace reflect {

namespace {

bool inRange(const FileDesc& d, int n) {
  return n >= 1 && n <= fieldCount(d);
}

} // namespace

int fieldCount(const FileDesc& d) {
  return static_cast<int>(d.fields.size());
}

std::string label(const FileDesc& d, int n) {
  if (!inRange(d, n))
    return {};
  const std::string& name = d.fields[n - 1].name;
  // A field named Code in a file with prefix X is labelled X:Code; with no prefix it is just Code.
  return d.prefix.empty() ? name : d.prefix + ":" + name;
}

bool isGroup(const FileDesc&, int) {
  return false;
}

// Every field counts as one element, and a number out of range has none.
int elements(const FileDesc& d, int n) {
  return inRange(d, n) ? 1 : 0;
}

std::string value(const FileDesc& d, const void* record, int n) {
  return inRange(d, n) ? fieldText(d, record, n - 1) : std::string();
}

bool assign(const FileDesc& d, void* record, int n, std::string_view text) {
  return inRange(d, n) && setFieldText(d, record, n - 1, text);
}

} // namespace reflect

namespace {

constexpr std::uint32_t kCrcPolynomial = 0xEDB88320u;

// Built once, on first use, from each byte value shifted through eight rounds with the polynomial.
const std::array<std::uint32_t, 256>& crcTable() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t k = 0; k < 256; ++k) {
      std::uint32_t c = k;
      for (int round = 0; round < 8; ++round)
        c = (c & 1u) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
      t[k] = c;
    }
    return t;
  }();
  return table;
}

// Both values must hold the same type; a `b` of another type makes std::get throw.
int compareValues(const FieldValue& a, const FieldValue& b) {
  if (const auto* x = std::get_if<std::string>(&a)) {
    const auto& y = std::get<std::string>(b);
    int c = x->compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (const auto* x = std::get_if<double>(&a)) {
    double y = std::get<double>(b);
    return *x < y ? -1 : (*x > y ? 1 : 0);
  }
  auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

QueueBase::QueueBase(const FileDesc& desc)
    : m_desc(&desc), m_ownBuffer(std::make_unique<std::byte[]>(desc.recordSize)),
      m_buffer(m_ownBuffer.get()) {
  clearBuffer();
}

QueueBase::QueueBase(const FileDesc& desc, void* buffer) : m_desc(&desc), m_buffer(buffer) {}

QueueBase::~QueueBase() = default;

void QueueBase::clearBuffer() {
  clearRecord(*m_desc, m_buffer);
}

QueueBase::Entry QueueBase::copyOfBuffer() const {
  auto e = std::make_unique<std::byte[]>(m_desc->recordSize);
  std::memcpy(e.get(), m_buffer, m_desc->recordSize);
  return e;
}

// The first field that differs decides. With (A ascending, B descending), equal A values and B
// values of 3 against 5 give -1, which is turned to 1.
int QueueBase::compare(const void* a, const void* b, std::span<const SortField> fields) const {
  for (const SortField& s : fields) {
    int c = compareValues(getField(*m_desc, a, s.field), getField(*m_desc, b, s.field));
    if (c != 0)
      return s.descending ? -c : c;
  }
  return 0;
}

bool QueueBase::get(std::int64_t position) {
  if (position < 1 || position > records())
    return false;
  std::memcpy(m_buffer, m_entries[position - 1].get(), m_desc->recordSize);
  m_current = position;
  return true;
}

// Finds the first entry whose listed fields equal the buffer's; an empty list matches the first
// entry.
bool QueueBase::getByKey(std::span<const SortField> fields) {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    bool same = std::all_of(fields.begin(), fields.end(), [&](const SortField& s) {
      return compareValues(getField(*m_desc, m_entries[i].get(), s.field),
                           getField(*m_desc, m_buffer, s.field)) == 0;
    });
    if (same)
      return get(static_cast<std::int64_t>(i) + 1);
  }
  return false;
}

void QueueBase::add() {
  m_entries.push_back(copyOfBuffer());
  m_current = records();
}

void QueueBase::add(std::int64_t position) {
  // With 3 entries, a position of 0 becomes 1 and a position of 9 becomes 4, which is an append.
  position = std::clamp<std::int64_t>(position, 1, records() + 1);
  m_entries.insert(m_entries.begin() + (position - 1), copyOfBuffer());
  m_current = position;
}

void QueueBase::addSorted(std::span<const SortField> fields) {
  // upper_bound places the buffer after entries that compare equal, so entries with equal keys
  // stay in the order they were added.
  auto at = std::upper_bound(
      m_entries.begin(), m_entries.end(), m_buffer,
      [&](const void* value, const Entry& e) { return compare(value, e.get(), fields) < 0; });
  add(static_cast<std::int64_t>(at - m_entries.begin()) + 1);
}

bool QueueBase::put() {
  if (m_current < 1 || m_current > records())
    return false;
  std::memcpy(m_entries[m_current - 1].get(), m_buffer, m_desc->recordSize);
  return true;
}

bool QueueBase::remove() {
  if (m_current < 1 || m_current > records())
    return false;
  m_entries.erase(m_entries.begin() + (m_current - 1));
  // No entry is current after a remove, so put and remove fail until the next get or add.
  m_current = 0;
  return true;
}

void QueueBase::free() {
  m_entries.clear();
  m_current = 0;
}

void QueueBase::sort(std::span<const SortField> fields) {
  std::stable_sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
    return compare(a.get(), b.get(), fields) < 0;
  });
  // stable_sort keeps equal entries in their order, and the old position no longer names the same
  // entry.
  m_current = 0;
}

std::uint32_t QueueBase::hash() const {
  // Only the fields' own bytes count: padding between members holds nothing of the entry.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const Entry& e : m_entries) {
    for (const FieldDesc& f : m_desc->fields) {
      const auto* p = reinterpret_cast<const unsigned char*>(e.get()) + f.offset;
      for (std::size_t i = 0, n = memberBytes(f); i < n; ++i)
        crc = (crc >> 8) ^ crcTable()[(crc ^ p[i]) & 0xFFu];
    }
  }
  // Entry order counts, and an empty queue hashes to 0.
  return crc ^ 0xFFFFFFFFu;
}

} // namespace ptl
