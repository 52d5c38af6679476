#pragma once
// Record descriptors: one per data file, the single source of its schema, its field reflection and
// its dictionary description.
//
// A data file is declared once, as two lists (fields, keys), with PTL_DECLARE_RECORD in a header
// and PTL_DEFINE_RECORD in a source file:
//
//   #define FLC10_FIELDS(F)
//     F(CampCode, ::ptl::String<3>, "@s3", "The camp code")
//     F(StartDate, ::ptl::LONG, "@d17", "Since when", ::ptl::FieldUse::Date)
//   #define FLC10_KEYS(K) K(CampCodeKey, "C10:CampCodeKey", ::ptl::KeyPrimary, CampCode)
// (each line of a list but the last ends with a backslash)
//   PTL_DECLARE_RECORD(FLC10, FLC10_FIELDS, FLC10_KEYS)
//   PTL_DEFINE_RECORD(FLC10, FLC10_FIELDS, FLC10_KEYS, {.label = "FLC10", .prefix = "C10", ...})

#include "platform/base/decimal.h"
#include "platform/base/fixed_string.h"
#include "platform/base/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace ptl {

enum class FieldType : std::uint8_t {
  String,
  CString,
  Decimal,
  Byte,
  Short,
  UShort,
  Long,
  ULong,
  SReal,
  Real
};
enum class FieldUse : std::uint8_t { Plain, Date, Time };

struct FieldDesc {
  std::string name; // "CampCode"
  FieldType type = FieldType::String;
  FieldUse use = FieldUse::Plain;
  std::uint16_t bytes = 0; // size in the record layout
  std::uint16_t width = 0; // text capacity in bytes (String<N>: N; CString<N>: N-1)
  std::uint8_t digits = 0; // decimals only
  std::uint8_t places = 0;
  std::string picture;
  std::string description;
  std::size_t offset = 0; // within the C++ record
};

enum KeyAttr : unsigned {
  KeyDup = 0,
  KeyUnique = 1,
  KeyNoCase = 2,
  KeyPrimary = 4 | KeyUnique,
  KeyAutoInc = 8,
};

struct KeyDesc {
  std::string name;            // "CampCodeKey"
  std::string label;           // registered label, named by duplicate-key and numbering messages
  std::vector<int> components; // field numbers (0-based) in key order
  bool unique = false;
  bool nocase = false;
  bool primary = false;
  bool autoInc = false;
};

enum class FileHome : std::uint8_t { DataSet, ProgramDir };
enum class Driver : std::uint8_t { Record, Text };

// What a file is, besides its fields and keys.
struct FileInfo {
  std::string label{};       // "FLC10"
  std::string prefix{};      // "C10"
  std::string description{}; // "The Camp codes"
  std::string diskName{};    // "FLC10"; the table's name in its store
  FileHome home = FileHome::DataSet;
  Driver driver = Driver::Record;
  std::string messageName{}; // the name file messages show; the label when empty
  int layoutVersion = 1;     // raised whenever the layout changes
};

struct FileDesc : FileInfo {
  std::size_t recordSize = 0; // sizeof the C++ record
  std::vector<FieldDesc> fields;
  std::vector<KeyDesc> keys;

  int fieldIndex(std::string_view name) const; // by name or by "PRE:Name", any case; -1 if none
  int keyIndex(std::string_view name) const;   // by name or registered label, any case; -1 if none
  std::string fieldLabel(int i) const { return prefix + ":" + fields[i].name; }
  // Sum of the fields' layout sizes.
  int recordBytes() const;
  // A text that changes whenever fields or keys change; stores compare it to find old layouts.
  std::string signature() const;
};

// One field's value taken out of a record: integers, dates, times and decimals (scaled by their
// places) as int64, reals as double, texts as UTF-8 without trailing spaces.
using FieldValue = std::variant<std::int64_t, double, std::string>;

FieldValue getField(const FileDesc& d, const void* record, int field);
// Stores a value of the field's own kind; a text given to a number field is converted.
// Returns false (and leaves the field) when the value does not fit.
bool setField(const FileDesc& d, void* record, int field, const FieldValue& v);
// The value as plain text ("1234.50", "K1", "79993") and back, for queues, exports and editors.
std::string fieldText(const FileDesc& d, const void* record, int field);
bool setFieldText(const FileDesc& d, void* record, int field, std::string_view text);
// Blank texts, zero numbers.
void clearRecord(const FileDesc& d, void* record);
// Whether every field holds the same value in both records (bytes between fields do not count).
bool sameFields(const FileDesc& d, const void* a, const void* b);

// ---- building descriptors from the declaration lists ----

template <class T> struct FieldTraits;
template <std::size_t N> struct FieldTraits<String<N>> {
  static constexpr FieldType type = FieldType::String;
  static constexpr int bytes = N, width = N, digits = 0, places = 0;
};
template <std::size_t N> struct FieldTraits<CString<N>> {
  static constexpr FieldType type = FieldType::CString;
  static constexpr int bytes = N, width = N - 1, digits = 0, places = 0;
};
template <int D, int P> struct FieldTraits<Decimal<D, P>> {
  static constexpr FieldType type = FieldType::Decimal;
  static constexpr int bytes = (D + 2) / 2, width = 0, digits = D, places = P;
};
#define PTL_SCALAR_TRAITS(T, kind)                                                                 \
  template <> struct FieldTraits<T> {                                                              \
    static constexpr FieldType type = FieldType::kind;                                             \
    static constexpr int bytes = sizeof(T), width = 0, digits = 0, places = 0;                     \
  };
PTL_SCALAR_TRAITS(BYTE, Byte)
PTL_SCALAR_TRAITS(SHORT, Short)
PTL_SCALAR_TRAITS(USHORT, UShort)
PTL_SCALAR_TRAITS(LONG, Long)
PTL_SCALAR_TRAITS(ULONG, ULong)
PTL_SCALAR_TRAITS(SREAL, SReal)
PTL_SCALAR_TRAITS(REAL, Real)
#undef PTL_SCALAR_TRAITS

// `layoutBytes` overrides the size the layout gives a field whose C++ type was made wider than
// the layout so that totals and history copies never overflow (0: the type's own size).
template <class T>
FieldDesc fieldDesc(const char* name, std::size_t offset, const char* picture,
                    const char* description, FieldUse use = FieldUse::Plain, int layoutBytes = 0) {
  using Tr = FieldTraits<std::remove_cv_t<T>>;
  FieldDesc f;
  f.name = name;
  f.type = Tr::type;
  f.use = use;
  f.bytes = layoutBytes ? layoutBytes : Tr::bytes;
  f.width = Tr::width;
  f.digits = Tr::digits;
  f.places = Tr::places;
  f.picture = picture;
  f.description = description;
  f.offset = offset;
  return f;
}

struct KeyDraft {
  const char* name;
  const char* label;
  unsigned attrs;
  const char* components; // "AnimalCode, TrDate" as written in the declaration
};

// Resolves key components by name; a name that is not a field is a programming error (throws).
FileDesc buildFileDesc(FileInfo info, std::size_t recordSize, std::vector<FieldDesc> fields,
                       std::vector<KeyDraft> keys);

} // namespace ptl

// A packed decimal of `bytes` bytes holds 2*bytes-1 digits.
#define PTL_DEC(bytes, places) ::ptl::Decimal<2 * (bytes)-1, places>

#define PTL_RECORD_MEMBER_(name, type, ...) type name;
#define PTL_RECORD_KEYENUM_(name, ...) name,
#define PTL_RECORD_FIELDDESC_(name, type, picture, ...)                                            \
  ::ptl::fieldDesc<decltype(ThisRecord::name)>(#name, offsetof(ThisRecord, name), picture,         \
                                               __VA_ARGS__),
#define PTL_RECORD_KEYDRAFT_(name, label, attrs, ...)                                              \
  ::ptl::KeyDraft{#name, label, attrs, #__VA_ARGS__},

#ifdef Q_MOC_RUN
// Qt's meta-object compiler reads headers that include the dictionary; it needs no records.
#define PTL_DECLARE_RECORD(Rec, FIELDS, KEYS) struct Rec;
#else
#define PTL_DECLARE_RECORD(Rec, FIELDS, KEYS)                                                      \
  struct Rec {                                                                                     \
    FIELDS(PTL_RECORD_MEMBER_)                                                                     \
    enum Key : int { KEYS(PTL_RECORD_KEYENUM_) };                                                  \
    static const ::ptl::FileDesc& desc();                                                          \
    void clear() { ::ptl::clearRecord(desc(), this); }                                             \
  };                                                                                               \
  static_assert(std::is_trivially_copyable_v<Rec> && std::is_standard_layout_v<Rec>);

#endif

#define PTL_DEFINE_RECORD(Rec, FIELDS, KEYS, ...)                                                  \
  const ::ptl::FileDesc& Rec::desc() {                                                             \
    using ThisRecord = Rec;                                                                        \
    static const ::ptl::FileDesc d =                                                               \
        ::ptl::buildFileDesc(::ptl::FileInfo __VA_ARGS__, sizeof(Rec),                             \
                             {FIELDS(PTL_RECORD_FIELDDESC_)}, {KEYS(PTL_RECORD_KEYDRAFT_)});       \
    return d;                                                                                      \
  }
