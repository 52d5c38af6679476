#pragma once
// Shared checks of the data files' declarations: a record with every field at the edge of its type
// stored and read back whole, and the layout facts several file tests compare against.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ptl::test {

// A value at the edge of field `i`'s type, so that a store that narrows, cuts, shifts or loses the
// sign of any field shows it. Values differ from field to field (a field read from its neighbour's
// place does not pass), and signed fields take the low end at even places and the high end at odd
// ones, so a file with several of them meets both.
inline FieldValue edgeValue(const FieldDesc& f, int i) {
  const bool low = i % 2 == 0;
  const std::int64_t sign = low ? -1 : 1;
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString: {
    // Full width; a first character unlike the rest shows a text moved by one.
    std::string s(f.width, static_cast<char>('a' + i % 26));
    s[0] = 'Z';
    return s;
  }
  case FieldType::Decimal: {
    std::int64_t most = 1;
    for (int d = 0; d < f.digits; ++d)
      most *= 10;
    return sign * (most - 1 - i % most);
  }
  case FieldType::Byte:
    return std::int64_t{255 - i};
  case FieldType::Short:
    return low ? std::int64_t{-32768 + i} : std::int64_t{32767 - i};
  case FieldType::UShort:
    return std::int64_t{65535 - i};
  case FieldType::Long:
    return low ? std::int64_t{std::numeric_limits<std::int32_t>::min()} + i
               : std::int64_t{std::numeric_limits<std::int32_t>::max()} - i;
  case FieldType::ULong:
    return std::int64_t{4294967295LL - i};
  case FieldType::SReal:
    return static_cast<double>(sign) * (1234.5 + i);
  case FieldType::Real:
    // More digits than a float keeps, and a fraction that is no sum of halves.
    return static_cast<double>(sign) * (98765432.4321 + i);
  }
  return std::int64_t{0};
}

// A session on a fresh data folder, with a user port that records every message. check<R>()
// stores one record of R with every field at its edge and reads it back through a second session
// on the same folder, both by the first key and in record order, comparing field by field.
class RoundTrip {
public:
  explicit RoundTrip(const std::string& tag = "ptl-data") : m_dir(tag) {
    m_errors.setUserPort(&m_port);
    m_session.dataDir = m_dir.str();
    m_session.errors = &m_errors;
  }
  RoundTrip(const RoundTrip&) = delete;
  RoundTrip& operator=(const RoundTrip&) = delete;

  Session& session() { return m_session; }
  ScriptedUserPort& port() { return m_port; }

  // The writing session's buffer keeps the record written.
  template <class R> void check() {
    const FileDesc& d = R::desc();
    SCOPED_TRACE(d.label);
    const std::size_t shownBefore = m_port.shown.size();
    auto& fm = m_session.access<R>();
    fm.record.clear();
    for (int i = 0; i < fieldCount(d); ++i)
      ASSERT_TRUE(setField(d, &fm.record, i, edgeValue(d.fields[i], i))) << d.fieldLabel(i);
    const R written = fm.record;
    ASSERT_EQ(fm.insert(), Level::Benign) << lastShown();

    // A session of its own, so what is compared came from the store and not from anything the
    // writer keeps.
    Session reader;
    reader.dataDir = m_session.dataDir;
    auto& back = reader.access<R>();
    back.record.clear();
    back.set();
    ASSERT_EQ(back.next(), Level::Benign) << "in record order";
    expectSame(d, back.record, written, "in record order");
    if (!d.keys.empty()) {
      back.record.clear();
      for (int c : d.keys[0].components)
        ASSERT_TRUE(setField(d, &back.record, c, getField(d, &written, c))) << d.fieldLabel(c);
      ASSERT_EQ(back.fetch(0), Level::Benign) << "by " << d.keys[0].name;
      expectSame(d, back.record, written, "by " + d.keys[0].name);
    }
    EXPECT_EQ(m_port.shown.size(), shownBefore) << lastShown();
  }

private:
  std::string lastShown() const {
    return m_port.shown.empty() ? "nothing shown" : "shown: " + m_port.shown.back().text;
  }
  static int fieldCount(const FileDesc& d) { return static_cast<int>(d.fields.size()); }
  template <class R>
  static void expectSame(const FileDesc& d, const R& read, const R& written,
                         const std::string& how) {
    for (int i = 0; i < fieldCount(d); ++i)
      EXPECT_EQ(getField(d, &read, i), getField(d, &written, i)) << d.fieldLabel(i) << " " << how;
  }

  TempDir m_dir;
  ScriptedUserPort m_port;
  ErrorHandler m_errors;
  Session m_session{&m_port};
};

// Where a field starts in the packed layout: the layout sizes of the fields before it.
inline int layoutOffset(const FileDesc& d, const std::string& field) {
  int offset = 0;
  for (const auto& f : d.fields) {
    if (f.name == field)
      return offset;
    offset += f.bytes;
  }
  ADD_FAILURE() << d.label << " has no field " << field;
  return -1;
}

// The names of a key's fields, in key order.
inline std::vector<std::string> componentNames(const FileDesc& d, const KeyDesc& k) {
  std::vector<std::string> names;
  for (int c : k.components)
    names.push_back(d.fields[c].name);
  return names;
}

// A field and where the packed layout puts it.
struct OffsetCase {
  const FileDesc& desc;
  const char* field;
  int offset;
};

inline void expectOffset(const OffsetCase& c) {
  EXPECT_EQ(layoutOffset(c.desc, c.field), c.offset) << c.desc.label << ":" << c.field;
}

// A compound key and its fields in key order.
struct ComponentsCase {
  const FileDesc& desc;
  const char* key;
  std::vector<std::string> components;
};

inline void expectComponents(const ComponentsCase& c) {
  const int k = c.desc.keyIndex(c.key);
  ASSERT_GE(k, 0) << c.desc.label << ":" << c.key;
  EXPECT_EQ(componentNames(c.desc, c.desc.keys[k]), c.components) << c.desc.label << ":" << c.key;
}

// A key as its file declares it: its fields in key order and its attributes.
struct KeyCase {
  const FileDesc& file;
  const char* key;
  std::vector<std::string> components;
  bool unique, nocase, primary, autoInc;
};

// Checks that the file declares the key as the case says, labelled with the file's prefix.
inline void expectKey(const KeyCase& c) {
  SCOPED_TRACE(c.file.label + ":" + c.key);
  const int k = c.file.keyIndex(c.key);
  ASSERT_GE(k, 0);
  const KeyDesc& key = c.file.keys[k];
  EXPECT_EQ(key.label, c.file.prefix + ":" + c.key);
  EXPECT_EQ(componentNames(c.file, key), c.components);
  EXPECT_EQ(key.unique, c.unique);
  EXPECT_EQ(key.nocase, c.nocase);
  EXPECT_EQ(key.primary, c.primary);
  EXPECT_EQ(key.autoInc, c.autoInc);
}

} // namespace ptl::test
