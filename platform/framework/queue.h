#pragma once
// In-memory queues: ordered lists of records with one entry buffer, as windows, reports and the
// data library keep them. A queue's layout is declared exactly like a data file's record, with an
// empty key list:
//
//   #define LINEQ_FIELDS(F) F(Line, ::ptl::String<80>, "@s80", "One line")
//   #define LINEQ_KEYS(K)
//   PTL_DECLARE_RECORD(LINEQ, LINEQ_FIELDS, LINEQ_KEYS)
//   PTL_DEFINE_RECORD(LINEQ, LINEQ_FIELDS, LINEQ_KEYS, {.label = "LineQ", .prefix = "LQ"})
//   ptl::Queue<LINEQ> lines;
//
// Positions are 1-based, as the rest of the application counts entries; field numbers in sort and
// key lists are the descriptor's 0-based field indexes; the field reflection counts fields from 1.

#include "platform/records/descriptor.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// Field reflection over any record buffer a descriptor describes (a queue's entry buffer or a
// data file's record buffer), for code that learns a layout only at run time: viewers, exports,
// the table browser. Field n counts from 1; past the last field the label is blank, which is how
// callers find the end.
namespace reflect {

int fieldCount(const FileDesc& d);
// "PREFIX:Name" ("Name" when the layout has no prefix); blank outside 1..fieldCount.
std::string label(const FileDesc& d, int n);
// Whether the field is a group of other fields; this system's layouts declare none.
bool isGroup(const FileDesc& d, int n);
// Array elements of the field: 1 for every declared field, 0 outside 1..fieldCount.
int elements(const FileDesc& d, int n);
// The value as plain text ("1234.50", "K1"; texts without trailing spaces); blank outside.
std::string value(const FileDesc& d, const void* record, int n);
// Stores a text with the field's conversion (a blank text gives zero in a number field). False,
// leaving the field, when the text does not convert or n is outside 1..fieldCount.
bool assign(const FileDesc& d, void* record, int n, std::string_view text);

} // namespace reflect

// One sort or key component: a 0-based field index of the queue's layout. Only `field` takes part
// in key look-ups.
struct SortField {
  int field = 0;
  bool descending = false;
  SortField(int f, bool desc = false) : field(f), descending(desc) {}
};

// A queue whose layout is known through its descriptor only.
class QueueBase {
public:
  // A queue with a buffer of its own, for layouts known only at run time.
  explicit QueueBase(const FileDesc& desc);
  virtual ~QueueBase();
  QueueBase(const QueueBase&) = delete;
  QueueBase& operator=(const QueueBase&) = delete;

  const FileDesc& desc() const { return *m_desc; }
  void* bufferData() { return m_buffer; }
  const void* bufferData() const { return m_buffer; }
  // Blank texts, zero numbers.
  void clearBuffer();

  std::int64_t records() const { return static_cast<std::int64_t>(m_entries.size()); }
  // The position of the entry last read, added or written; 0 when there is none.
  std::int64_t pointer() const { return m_current; }

  // Copies entry `position` into the buffer; false (buffer unchanged) when there is none.
  bool get(std::int64_t position);
  // Finds the first entry whose `fields` equal the buffer's and reads it; false when none does.
  bool getByKey(std::span<const SortField> fields);
  bool getByKey(std::initializer_list<SortField> fields) { return getByKey(std::span(fields)); }
  // Appends the buffer.
  void add();
  // Inserts the buffer at `position` (below 1: first; past the end: appended).
  void add(std::int64_t position);
  // Inserts the buffer after the last entry that sorts before or equal to it by `fields`, so a
  // queue sorted by them stays sorted.
  void addSorted(std::span<const SortField> fields);
  void addSorted(std::initializer_list<SortField> fields) { addSorted(std::span(fields)); }
  // Writes the buffer over the current entry; false when there is none.
  bool put();
  // Deletes the current entry; false when there is none.
  bool remove();
  // Deletes every entry; the buffer keeps its contents.
  void free();
  // Stable sort by the fields, the first deciding first.
  void sort(std::span<const SortField> fields);
  void sort(std::initializer_list<SortField> fields) { sort(std::span(fields)); }

  // CRC-32 over every entry's field bytes in order: a change stamp that compares two states.
  std::uint32_t hash() const;

  // Entry `index` in place (0-based), without going through the buffer.
  void* entry(std::int64_t index) { return m_entries.at(static_cast<std::size_t>(index)).get(); }
  const void* entry(std::int64_t index) const {
    return m_entries.at(static_cast<std::size_t>(index)).get();
  }

  // The field reflection on the buffer; field n counts from 1.
  int fieldCount() const { return reflect::fieldCount(*m_desc); }
  std::string label(int n) const { return reflect::label(*m_desc, n); }
  bool isGroup(int n) const { return reflect::isGroup(*m_desc, n); }
  int elements(int n) const { return reflect::elements(*m_desc, n); }
  std::string value(int n) const { return reflect::value(*m_desc, m_buffer, n); }
  bool assign(int n, std::string_view text) { return reflect::assign(*m_desc, m_buffer, n, text); }

protected:
  // For typed queues whose buffer is a member of the derived class; it is not touched here.
  QueueBase(const FileDesc& desc, void* buffer);

private:
  using Entry = std::unique_ptr<std::byte[]>;
  Entry copyOfBuffer() const;
  int compare(const void* a, const void* b, std::span<const SortField> fields) const;

  const FileDesc* m_desc;
  std::unique_ptr<std::byte[]> m_ownBuffer;
  void* m_buffer;
  // One allocation per entry keeps entries put in place when others are inserted or sorted.
  std::vector<Entry> m_entries;
  std::int64_t m_current = 0;
};

template <class R> class Queue : public QueueBase {
public:
  Queue() : QueueBase(R::desc(), &m_record) { m_record.clear(); }

  R& buffer() { return m_record; }
  const R& buffer() const { return m_record; }
  // Entry `index` in place, 0-based like a vector.
  R& operator[](std::int64_t index) { return *static_cast<R*>(entry(index)); }
  const R& operator[](std::int64_t index) const { return *static_cast<const R*>(entry(index)); }

  // The 0-based field index of a member, for sort and key lists: q.sort({q.field(&R::Name)}).
  template <class T> int field(T R::*member) const {
    auto offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(m_record.*member)) -
                                           reinterpret_cast<const char*>(&m_record));
    const auto& fields = desc().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].offset == offset)
        return static_cast<int>(i);
    return -1;
  }

private:
  R m_record;
};

} // namespace ptl
