/*
 * Moves field values between raw record bytes and FieldValue or text, going by each field's
 * FileDesc entry, and builds that FileDesc from the declaration lists. buildFileDesc turns key
 * component names into field numbers through fieldIndex. getField and setField read and write at
 * each field's offset. fieldText and setFieldText go through text. The two pairs call each other:
 * setField hands text meant for a number field to setFieldText, and setFieldText hands its parsed
 * result back to setField. clearRecord gives the blank state that getField reads as empty text and
 * zero.
 */
#include "platform/records/descriptor.h"
#include "platform/base/fixed_string.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace ptl {

namespace {

// Only spaces, tabs and newlines are cut. For " a b\t", b is 1 and the last kept character is at
// 3, so the result is "a b". All-blank input gives an empty view.
std::string_view trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\n");
  if (b == std::string_view::npos)
    return {};
  return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

// memcpy rather than a pointer cast, so a field may sit at any offset whatever its alignment.
template <class T> T load(const void* rec, std::size_t off) {
  T v;
  std::memcpy(&v, static_cast<const char*>(rec) + off, sizeof v);
  return v;
}

template <class T> void store(void* rec, std::size_t off, T v) {
  std::memcpy(static_cast<char*>(rec) + off, &v, sizeof v);
}

// A value outside T's range returns false and writes nothing, so the old field value stays.
template <class T> bool storeInt(void* rec, std::size_t off, std::int64_t v) {
  if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  store<T>(rec, off, static_cast<T>(v));
  return true;
}

} // namespace

// With a colon, the part before it must equal the prefix, ignoring case. With prefix "C10",
// "c10:CampCode" searches for "CampCode", while "X:CampCode" gives -1 at once.
int FileDesc::fieldIndex(std::string_view name) const {
  auto colon = name.find(':');
  if (colon != std::string_view::npos) {
    if (!sameIgnoringCase(name.substr(0, colon), prefix))
      return -1;
    name = name.substr(colon + 1);
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (sameIgnoringCase(fields[i].name, name))
      return static_cast<int>(i);
  return -1;
}

// A key is found by its declared name or by its registered label. The first match in declaration
// order wins.
int FileDesc::keyIndex(std::string_view name) const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (sameIgnoringCase(keys[i].name, name) || sameIgnoringCase(keys[i].label, name))
      return static_cast<int>(i);
  return -1;
}

// This is the layout size, which can differ from recordSize because layoutBytes overrides and C++
// padding are not counted alike.
int FileDesc::recordBytes() const {
  int n = 0;
  for (const auto& f : fields)
    n += f.bytes;
  return n;
}

// Fields, then '|', then keys. A String<3> CampCode gives "CampCode:0:3:3:0:0;", and a primary key
// on field 0 gives "CampCodeKey(0,)10;", since the bools print as 1 and 0. Picture, description,
// use, offset and layoutVersion are left out, so changing only those keeps the signature.
std::string FileDesc::signature() const {
  std::string s;
  for (const auto& f : fields) {
    s += f.name + ":" + std::to_string(static_cast<int>(f.type)) + ":" + std::to_string(f.bytes) +
         ":" + std::to_string(f.width) + ":" + std::to_string(f.digits) + ":" +
         std::to_string(f.places) + ";";
  }
  s += "|";
  for (const auto& k : keys) {
    s += k.name + "(";
    for (int c : k.components)
      s += std::to_string(c) + ",";
    s += ")" + std::to_string(k.unique) + std::to_string(k.nocase) + ";";
  }
  return s;
}

// Copies the FileInfo part whole. Then diskName and messageName fall back to the label when they
// are empty.
FileDesc buildFileDesc(FileInfo info, std::size_t recordSize, std::vector<FieldDesc> fields,
                       std::vector<KeyDraft> keys) {
  FileDesc d;
  static_cast<FileInfo&>(d) = std::move(info);
  if (d.diskName.empty())
    d.diskName = d.label;
  if (d.messageName.empty())
    d.messageName = d.label;
  d.recordSize = recordSize;
  d.fields = std::move(fields);
  for (const auto& k : keys) {
    KeyDesc kd;
    kd.name = k.name;
    kd.label = k.label;
    kd.unique = (k.attrs & KeyUnique) != 0;
    kd.nocase = (k.attrs & KeyNoCase) != 0;
    // KeyPrimary carries the KeyUnique bit, so both bits must be set here, and a primary key is
    // always unique as well.
    kd.primary = (k.attrs & KeyPrimary) == KeyPrimary;
    kd.autoInc = (k.attrs & KeyAutoInc) != 0;
    // The components text is split at commas and each part is trimmed. Empty parts, as in "A,,B"
    // or a trailing comma, are skipped. An unknown name throws, as does a key left with no
    // components.
    std::string_view rest = k.components;
    while (!rest.empty()) {
      auto comma = rest.find(',');
      auto part = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (part.empty())
        continue;
      int fi = d.fieldIndex(part);
      if (fi < 0)
        throw std::logic_error(d.label + ": key " + kd.name + " names no field " +
                               std::string(part));
      kd.components.push_back(fi);
    }
    if (kd.components.empty())
      throw std::logic_error(d.label + ": key " + kd.name + " has no components");
    d.keys.push_back(std::move(kd));
  }
  return d;
}

FieldValue getField(const FileDesc& d, const void* rec, int field) {
  const FieldDesc& f = d.fields[field];
  const char* p = static_cast<const char*>(rec) + f.offset;
  switch (f.type) {
  case FieldType::String:
    return std::string(clipped(std::string_view(p, f.width)));
  case FieldType::CString:
    // The scan covers all N bytes, the width plus the terminator slot, so a CString with no zero
    // in it reads its full width.
    return std::string(clipped(std::string_view(p, strnlen(p, f.width + 1u))));
  case FieldType::Decimal:
    return load<std::int64_t>(rec, f.offset);
  case FieldType::Byte:
    return static_cast<std::int64_t>(load<BYTE>(rec, f.offset));
  case FieldType::Short:
    return static_cast<std::int64_t>(load<SHORT>(rec, f.offset));
  case FieldType::UShort:
    return static_cast<std::int64_t>(load<USHORT>(rec, f.offset));
  case FieldType::Long:
    return static_cast<std::int64_t>(load<LONG>(rec, f.offset));
  case FieldType::ULong:
    return static_cast<std::int64_t>(load<ULONG>(rec, f.offset));
  case FieldType::SReal:
    return static_cast<double>(load<SREAL>(rec, f.offset));
  case FieldType::Real:
    return load<REAL>(rec, f.offset);
  }
  // Reached only for a type value outside the enum's list.
  return std::int64_t{0};
}

// Comparing through getField ignores padding, trailing spaces of String fields and bytes after a
// CString's terminator.
bool sameFields(const FileDesc& d, const void* a, const void* b) {
  for (int f = 0; f < static_cast<int>(d.fields.size()); ++f)
    if (getField(d, a, f) != getField(d, b, f))
      return false;
  return true;
}

bool setField(const FileDesc& d, void* rec, int field, const FieldValue& v) {
  const FieldDesc& f = d.fields[field];
  if (const auto* text = std::get_if<std::string>(&v)) {
    if (f.type != FieldType::String && f.type != FieldType::CString)
      return setFieldText(d, rec, field, *text);
    char* p = static_cast<char*>(rec) + f.offset;
    // fitUtf8 gives how many bytes of the text go in, never more than the width.
    std::size_t n = fitUtf8(*text, f.width);
    if (f.type == FieldType::String) {
      std::memcpy(p, text->data(), n);
      std::memset(p + n, ' ', f.width - n);
    } else {
      // Zeroing all width+1 bytes before copying leaves the text terminated and no old bytes
      // behind it.
      std::memset(p, 0, f.width + 1u);
      std::memcpy(p, text->data(), n);
    }
    return true;
  }
  std::int64_t i = 0;
  double r = 0;
  bool isReal = std::holds_alternative<double>(v);
  if (isReal)
    r = std::get<double>(v);
  else
    i = std::get<std::int64_t>(v);
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString:
    return setField(d, rec, field, isReal ? Number(r).toString() : std::to_string(i));
  case FieldType::Decimal: {
    // An integer is taken as already scaled. With places 2, 12345 means 123.45, while the real
    // 123.45 is scaled to the same 12345.
    int128 s = isReal ? Number(r).scaledTo(f.places) : static_cast<int128>(i);
    if (!fitsDigits(s, f.digits))
      return false;
    store<std::int64_t>(rec, f.offset, static_cast<std::int64_t>(s));
    return true;
  }
  case FieldType::SReal:
    store<SREAL>(rec, f.offset, static_cast<SREAL>(isReal ? r : static_cast<double>(i)));
    return true;
  case FieldType::Real:
    store<REAL>(rec, f.offset, isReal ? r : static_cast<double>(i));
    return true;
  default:
    break;
  }
  // Integer field kinds: a real must be finite and is made whole by Number::toInt, then storeInt
  // checks the range.
  if (isReal) {
    if (!std::isfinite(r))
      return false;
    i = Number(r).toInt();
  }
  switch (f.type) {
  case FieldType::Byte:
    return storeInt<BYTE>(rec, f.offset, i);
  case FieldType::Short:
    return storeInt<SHORT>(rec, f.offset, i);
  case FieldType::UShort:
    return storeInt<USHORT>(rec, f.offset, i);
  case FieldType::Long:
    return storeInt<LONG>(rec, f.offset, i);
  case FieldType::ULong:
    return storeInt<ULONG>(rec, f.offset, i);
  default:
    return false;
  }
}

std::string fieldText(const FileDesc& d, const void* rec, int field) {
  const FieldDesc& f = d.fields[field];
  FieldValue v = getField(d, rec, field);
  if (f.type == FieldType::Decimal)
    return Number::scaled(std::get<std::int64_t>(v), f.places).toString();
  if (auto* s = std::get_if<std::string>(&v))
    return *s;
  if (auto* r = std::get_if<double>(&v)) {
    // With '.' whatever the process's locale, as setFieldText reads it back.
    char buf[40];
    // Shortest general form, with 7 significant digits for SReal and 15 for Real; setFieldText
    // reads the exponent form back.
    char* end = std::to_chars(buf, buf + sizeof buf, *r, std::chars_format::general,
                              f.type == FieldType::SReal ? 7 : 15)
                    .ptr;
    return std::string(buf, end);
  }
  return std::to_string(std::get<std::int64_t>(v));
}

bool setFieldText(const FileDesc& d, void* rec, int field, std::string_view text) {
  const FieldDesc& f = d.fields[field];
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString:
    return setField(d, rec, field, std::string(text));
  case FieldType::SReal:
  case FieldType::Real: {
    const std::string_view t = trim(text);
    if (t.empty())
      return setField(d, rec, field, 0.0);
    // Read as every typed number is (Number::parse: a ',' only between groups of three digits),
    // whatever the process's locale; the exponent fieldText writes for a real far from 1 may
    // follow ("1.5e-07").
    const std::size_t e = t.find_first_of("eE");
    // The mantissa and the exponent are parsed apart, then joined into one plain text for
    // from_chars. "1.5e-07" gives mantissa "1.5" and exponent -7, then "1.5e-7". A bare "1e" fails
    // on its empty exponent.
    const std::optional<Number> n = Number::parse(t.substr(0, e));
    if (!n)
      return false;
    int exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view power = t.substr(e + 1);
      if (!power.empty() && power.front() == '+')
        power.remove_prefix(1);
      const auto [end, error] =
          std::from_chars(power.data(), power.data() + power.size(), exponent);
      if (power.empty() || error != std::errc() || end != power.data() + power.size())
        return false;
    }
    const std::string plain = n->toString() + "e" + std::to_string(exponent);
    double r = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), r);
    if (error != std::errc() || end != plain.data() + plain.size())
      return false;
    return setField(d, rec, field, r);
  }
  default:
    break;
  }
  // Blank text stores zero in every number kind.
  if (trim(text).empty())
    return setField(d, rec, field, std::int64_t{0});
  auto n = Number::parse(text);
  if (!n)
    return false;
  if (f.type == FieldType::Decimal) {
    // The scaled result goes to setField as an integer, which takes it as already scaled, as at
    // 366.
    int128 s = n->scaledTo(f.places);
    if (!fitsDigits(s, f.digits))
      return false;
    return setField(d, rec, field, static_cast<std::int64_t>(s));
  }
  // Whole number first, then a check that it fits int64; storeInt then checks the field's own
  // range.
  int128 whole = n->scaledTo(0);
  if (whole > std::numeric_limits<std::int64_t>::max() ||
      whole < std::numeric_limits<std::int64_t>::min())
    return false;
  return setField(d, rec, field, static_cast<std::int64_t>(whole));
}

void clearRecord(const FileDesc& d, void* rec) {
  // Zeroing the whole record also clears padding and CString terminators. String fields are then
  // filled with spaces.
  std::memset(rec, 0, d.recordSize);
  for (const auto& f : d.fields)
    if (f.type == FieldType::String)
      std::memset(static_cast<char*>(rec) + f.offset, ' ', f.width);
}

} // namespace ptl
