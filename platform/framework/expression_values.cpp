// The values expressions work on, the scope their names are read from, and assignment back
// into a bound name (a field, with its own conversion).

#include "platform/framework/expression.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/framework/expression_tree.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>

namespace ptl {

using expr::upperAscii;

namespace {

// Trims only ' ' characters from both ends. A text of nothing but spaces gives an empty view.
std::string_view trimSpaces(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

// ---- Value ----

Value Value::error(std::string message) {
  Value v;
  v.m_kind = Kind::Error;
  v.m_text = std::move(message);
  return v;
}

// Text is parsed as a number. Unparsable text and errors both give a default-constructed Number.
Number Value::number() const {
  switch (m_kind) {
  case Kind::Number:
    return m_number;
  case Kind::Text:
    if (auto n = Number::parse(m_text))
      return *n;
    return Number();
  case Kind::Error:
    break;
  }
  return Number();
}

// An error returns its message. For numbers with a '.', trailing fraction zeros and a bare point
// are dropped: "12.500" becomes "12.5" and "3.00" becomes "3", while "100" is left alone.
std::string Value::text() const {
  if (m_kind != Kind::Number)
    return m_text;
  std::string s = m_number.toString();
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
      s.pop_back();
  }
  return s;
}

// Text is true when its clipped form is non-empty. Errors are always false.
bool Value::truthy() const {
  switch (m_kind) {
  case Kind::Number:
    return !m_number.isZero();
  case Kind::Text:
    return !clipped(m_text).empty();
  case Kind::Error:
    break;
  }
  return false;
}

// Kinds must match, so the number 1 does not equal the text "1". Text and errors compare by their
// strings.
bool operator==(const Value& a, const Value& b) {
  if (a.m_kind != b.m_kind)
    return false;
  return a.m_kind == Value::Kind::Number ? a.m_number == b.m_number : a.m_text == b.m_text;
}

// ---- Scope ----

std::uint64_t Scope::nextVersion() {
  // One counter for the whole process, shared by all scopes and safe across threads. The first
  // version it hands out is 1.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// A record whose prefix matches, ignoring case, is replaced in place. Only pointers to desc and
// buffer are kept.
void Scope::bindRecord(const FileDesc& desc, void* buffer) {
  std::string prefix = upperAscii(desc.prefix);
  auto same = std::find_if(m_records.begin(), m_records.end(), [&](const RecordBinding& r) {
    return upperAscii(r.desc->prefix) == prefix;
  });
  if (same != m_records.end())
    *same = {&desc, buffer};
  else
    m_records.push_back({&desc, buffer});
  rebuild();
}

void Scope::bindValue(std::string_view name, Getter get, Setter set) {
  std::string key = upperAscii(name);
  auto same = std::find_if(m_values.begin(), m_values.end(),
                           [&](const ValueBinding& v) { return v.key == key; });
  if (same != m_values.end())
    *same = {key, std::move(get), std::move(set)};
  else
    m_values.push_back({key, std::move(get), std::move(set)});
  rebuild();
}

// Each field is entered as "PREFIX:FIELD" and as the bare field name. A bare name found in two
// different records is marked ambiguous, while a repeat within the same record keeps the first
// entry. Values are entered last, so they override field names and clear ambiguity. Every rebuild
// takes a new version.
void Scope::rebuild() {
  m_names.clear();
  for (std::size_t r = 0; r < m_records.size(); ++r) {
    const FileDesc& d = *m_records[r].desc;
    for (std::size_t f = 0; f < d.fields.size(); ++f) {
      Slot slot{static_cast<int>(r), static_cast<int>(f), -1, false};
      m_names[upperAscii(d.prefix + ":" + d.fields[f].name)] = slot;
      auto [it, inserted] = m_names.try_emplace(upperAscii(d.fields[f].name), slot);
      if (!inserted && it->second.record != slot.record)
        it->second.ambiguous = true;
    }
  }
  for (std::size_t v = 0; v < m_values.size(); ++v)
    m_names[m_values[v].key] = Slot{-1, -1, static_cast<int>(v), false};
  m_version = nextVersion();
}

const Scope::Slot* Scope::find(std::string_view name) const {
  auto it = m_names.find(upperAscii(name));
  return it == m_names.end() ? nullptr : &it->second;
}

bool Scope::contains(std::string_view name) const {
  const Slot* s = find(name);
  return s && !s->ambiguous;
}

// A value slot calls its getter, and a missing getter gives an empty Value. For a Decimal field
// the stored integer is scaled by its places, so 12345 with 2 places reads as 123.45.
Value Scope::read(const Slot& slot) const {
  if (slot.value >= 0)
    return m_values[slot.value].get ? m_values[slot.value].get() : Value();
  const RecordBinding& r = m_records[slot.record];
  const FieldDesc& f = r.desc->fields[slot.field];
  FieldValue v = getField(*r.desc, r.buffer, slot.field);
  if (auto* s = std::get_if<std::string>(&v))
    return Value(std::move(*s));
  if (auto* d = std::get_if<double>(&v))
    return Value(Number(*d));
  auto i = std::get<std::int64_t>(v);
  return f.type == FieldType::Decimal ? Value(Number::scaled(i, f.places)) : Value(Number(i));
}

// Turns unknown and ambiguous names, and exceptions thrown while reading, into error Values
// instead of throwing.
Value Scope::value(std::string_view name) const {
  const Slot* s = find(name);
  if (!s)
    return Value::error("Unknown name '" + std::string(name) + "'");
  if (s->ambiguous)
    return Value::error("Ambiguous name '" + std::string(name) + "'");
  try {
    return read(*s);
  } catch (const std::exception& e) {
    return Value::error(e.what());
  }
}

// Refuses unknown or ambiguous names and error values. For number fields the value is tried in
// order as a number, as blank text (which gives zero), as numeric text, and for Date or Time
// fields as text read through the field's picture. Anything else is refused.
bool assign(Scope& scope, std::string_view name, const Value& value) {
  const Scope::Slot* slot = scope.find(name);
  if (!slot || slot->ambiguous || value.isError())
    return false;
  if (slot->value >= 0) {
    const auto& set = scope.m_values[slot->value].set;
    return set ? set(value) : false;
  }
  const Scope::RecordBinding& r = scope.m_records[slot->record];
  const FileDesc& d = *r.desc;
  const FieldDesc& f = d.fields[slot->field];
  try {
    if (f.type == FieldType::String || f.type == FieldType::CString) {
      // A text that would be cut is refused: a mass update must not lose data silently.
      std::string text(clipped(value.text()));
      if (text.size() > f.width)
        return false;
      return setField(d, r.buffer, slot->field, text);
    }
    Number n;
    if (value.isNumber()) {
      n = value.number();
    } else if (trimSpaces(value.text()).empty()) {
      n = Number();
    } else if (auto parsed = Number::parse(value.text())) {
      n = *parsed;
    } else if (f.use == FieldUse::Date || f.use == FieldUse::Time) {
      Picture pic = Picture::parse(f.picture);
      auto t =
          f.use == FieldUse::Date ? parseDate(pic, value.text()) : parseTime(pic, value.text());
      if (!t)
        return false;
      n = Number(*t);
    } else {
      return false;
    }
    switch (f.type) {
    case FieldType::Decimal: {
      // Scaled to the field's places and then checked against its digit count, so a value too
      // large for the field is refused instead of stored.
      int128 s = n.scaledTo(f.places);
      if (!fitsDigits(s, f.digits))
        return false;
      return setField(d, r.buffer, slot->field, static_cast<std::int64_t>(s));
    }
    case FieldType::Real:
      return setField(d, r.buffer, slot->field, n.toDouble());
    case FieldType::SReal: {
      double x = n.toDouble();
      // An SReal holds a float, so values beyond FLT_MAX in magnitude are refused.
      if (std::fabs(x) > FLT_MAX)
        return false;
      return setField(d, r.buffer, slot->field, x);
    }
    default: {
      // Whole-number fields round half away from zero; setField checks the type's range.
      int128 s = n.scaledTo(0);
      if (s > std::numeric_limits<std::int64_t>::max() ||
          s < std::numeric_limits<std::int64_t>::min())
        return false;
      return setField(d, r.buffer, slot->field, static_cast<std::int64_t>(s));
    }
    }
  } catch (const std::exception&) {
    // Any exception from conversion or setField becomes a plain refusal.
    return false;
  }
}

} // namespace ptl
