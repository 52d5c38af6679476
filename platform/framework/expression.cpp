/*
 * Parses and evaluates a small formula language over named values: text and numbers, arithmetic,
 * comparisons, logic and a fixed table of built-in functions. Scope maps upper-cased names either
 * to fields of bound record buffers, described by FileDesc, or to getter and setter callbacks.
 * Each rebuild of that map stamps it with a new global version. Expression::parse turns the text
 * into a Node tree with a recursive-descent Parser and records each name reference in Tree::names.
 * bind resolves those references to Scope slots once, and evaluate uses the slots only while the
 * scope's version still matches; otherwise it looks every name up again. Evaluation errors and
 * library exceptions come back as Error values rather than propagating, and assign writes a Value
 * back into a field with range and width checks.
 */
#include "platform/framework/expression.h"

#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace ptl {

namespace {

// ---- texts ----

std::string upperAscii(std::string_view s) {
  // Only ASCII a-z change; every other byte, including each byte of a UTF-8 sequence, is copied as
  // is, so the byte length never changes.
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string upperText(std::string_view s) {
  // Pure ASCII takes the byte loop; anything else goes through Qt's Unicode case mapping and back
  // to UTF-8.
  if (isAscii(s))
    return upperAscii(s);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string lowerText(std::string_view s) {
  if (isAscii(s)) {
    std::string r(s);
    for (char& c : r)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return r;
  }
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// Text functions count characters, not bytes. A byte that does not start a valid UTF-8
// sequence counts as a character of its own so that nothing is lost on the way back.
std::u32string decode(std::string_view s) {
  std::u32string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. A continuation or other byte gives 0, which marks it invalid.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // A sequence is rejected when it is truncated at the end of the input or a following byte is
    // not 10xxxxxx. Only the lead byte is consumed, and the next byte is tried again as a start.
    if (!ok) {
      // Kept in the private-use range so encode() gives the same byte back.
      r.push_back(0xDC00 + b);
      ++i;
      continue;
    }
    // The lead byte keeps its low 7-len bits, and each continuation adds 6. For "é" (C3 A9): 0xC3
    // & 0x1F = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.push_back(c);
    i += len;
  }
  return r;
}

void appendUtf8(std::string& out, char32_t c) {
  // This test comes first, so the values decode() produced for invalid bytes (0xDC80..0xDCFF)
  // become single raw bytes again instead of three-byte sequences.
  if (c >= 0xDC80 && c <= 0xDCFF) { // a stray byte kept by decode()
    out.push_back(static_cast<char>(c - 0xDC00));
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(std::u32string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char32_t c : s)
    appendUtf8(r, c);
  return r;
}

std::string_view trimSpaces(std::string_view s) {
  // Only the space character is trimmed, not tabs. An all-space or empty view gives an empty view.
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// 1-based character position of a byte offset, for messages.
int charPosition(std::string_view text, std::size_t offset) {
  // Each byte that is not a 10xxxxxx continuation starts a new character. In "éx" the x sits at
  // byte offset 2, and the loop counts C3 only, giving position 2.
  int pos = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      ++pos;
  return pos;
}

// ---- numbers ----

std::strong_ordering compareValues(const Value& a, const Value& b) {
  // Text ordering applies only when both sides are text. A mixed pair compares as numbers, so '10'
  // = 10 holds, and text that does not parse as a number counts as a default Number.
  if (a.isText() && b.isText())
    return compareClipped(a.view(), b.view());
  return a.number() <=> b.number();
}

// a / b rounded half away from zero (b != 0).
int128 divRound(int128 a, int128 b) {
  int128 q = a / b;
  int128 r = a % b;
  int128 absR = r < 0 ? -r : r;
  int128 absB = b < 0 ? -b : b;
  // Rounds away from zero when the remainder is at least half the divisor. 7/2 gives q=3, r=1, and
  // 1 >= 2-1, so the result is 4. -7/2 gives -4. 5/3 gives q=1, r=2, so the result is 2.
  if (absR >= absB - absR)
    q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

bool isWhole(const Number& n) {
  // True when dropping the fractional part leaves the number unchanged. It decides whether power()
  // uses exact repeated multiplication.
  return n == n.integerPart();
}

// Limits that keep a mistyped expression from asking for absurd amounts of memory or time.
constexpr long long kMaxTextLength = 65535;
// Caps both the parser's recursion (Nest) and the height of the built tree (make), so eval's
// recursion is bounded too.
constexpr int kMaxDepth = 500;

} // namespace

// ---- Value ----

Value Value::error(std::string message) {
  // An Error value carries its message in m_text. text() returns it, while number() and truthy()
  // treat it as a default Number and false.
  Value v;
  v.m_kind = Kind::Error;
  v.m_text = std::move(message);
  return v;
}

Number Value::number() const {
  // Text is parsed on demand each time; text that does not parse, and an Error, both yield a
  // default-constructed Number.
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

std::string Value::text() const {
  if (m_kind != Kind::Number)
    return m_text;
  // Trailing zeros after a decimal point are dropped, and the point too when nothing follows:
  // "1.500" becomes "1.5" and "2.000" becomes "2". Strings without a point, such as "100", keep
  // their zeros.
  std::string s = m_number.toString();
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
      s.pop_back();
  }
  return s;
}

bool Value::truthy() const {
  // Numbers are true when non-zero. Text is true when clipped() leaves something. Errors are
  // always false.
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

bool operator==(const Value& a, const Value& b) {
  // Values of different kinds are never equal, so 1 and '1' differ here even though compareValues
  // finds them equal. Error values compare by message.
  if (a.m_kind != b.m_kind)
    return false;
  return a.m_kind == Value::Kind::Number ? a.m_number == b.m_number : a.m_text == b.m_text;
}

// ---- Scope ----

std::uint64_t Scope::nextVersion() {
  // The counter is shared by all scopes and starts at 1, so no scope version is ever 0. Expression
  // uses 0 to mean "never bound".
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void Scope::bindRecord(const FileDesc& desc, void* buffer) {
  // Prefixes match case-insensitively. Binding a prefix again replaces that record in place,
  // keeping its index, instead of adding a second one.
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
  // A name bound again replaces the earlier getter and setter. Every bind rebuilds the whole name
  // map.
  std::string key = upperAscii(name);
  auto same = std::find_if(m_values.begin(), m_values.end(),
                           [&](const ValueBinding& v) { return v.key == key; });
  if (same != m_values.end())
    *same = {key, std::move(get), std::move(set)};
  else
    m_values.push_back({key, std::move(get), std::move(set)});
  rebuild();
}

void Scope::rebuild() {
  // Each field gets a qualified key "PREFIX:NAME" and a bare key "NAME". A bare name shared by
  // fields of two different records is marked ambiguous. A repeated name within one record keeps
  // the first field.
  m_names.clear();
  for (std::size_t r = 0; r < m_records.size(); ++r) {
    const FileDesc& d = *m_records[r].desc;
    for (std::size_t f = 0; f < d.fields.size(); ++f) {
      Slot slot{static_cast<int>(r), static_cast<int>(f), -1, false};
      m_names[upperAscii(d.prefix + ":" + d.fields[f].name)] = slot;
      // try_emplace keeps the first slot on a clash, so an ambiguous bare name still points at the
      // earlier record but contains() and value() refuse it.
      auto [it, inserted] = m_names.try_emplace(upperAscii(d.fields[f].name), slot);
      if (!inserted && it->second.record != slot.record)
        it->second.ambiguous = true;
    }
  }
  // Value bindings are applied last and overwrite whole slots. A callback name therefore hides a
  // field of the same name and clears any ambiguity on it.
  for (std::size_t v = 0; v < m_values.size(); ++v)
    m_names[m_values[v].key] = Slot{-1, -1, static_cast<int>(v), false};
  // The new version makes slots saved by Expression::bind stale, because their indices may no
  // longer match.
  m_version = nextVersion();
}

const Scope::Slot* Scope::find(std::string_view name) const {
  // Lookup is case-insensitive for ASCII, since keys and queries are both upper-cased. The
  // returned pointer lives only until the next rebuild.
  auto it = m_names.find(upperAscii(name));
  return it == m_names.end() ? nullptr : &it->second;
}

bool Scope::contains(std::string_view name) const {
  const Slot* s = find(name);
  return s && !s->ambiguous;
}

Value Scope::read(const Slot& slot) const {
  // A value binding without a getter reads as a default Value, which is empty text or number
  // depending on Value's default.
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
  // Decimal fields store a scaled integer, so the field's places turn it back into a fraction.
  // Other integer types read as whole numbers.
  return f.type == FieldType::Decimal ? Value(Number::scaled(i, f.places)) : Value(Number(i));
}

Value Scope::value(std::string_view name) const {
  const Slot* s = find(name);
  if (!s)
    return Value::error("Unknown name '" + std::string(name) + "'");
  if (s->ambiguous)
    return Value::error("Ambiguous name '" + std::string(name) + "'");
  // getField and the getters may throw; the message becomes an Error value so lookups by name
  // never throw.
  try {
    return read(*s);
  } catch (const std::exception& e) {
    return Value::error(e.what());
  }
}

bool assign(Scope& scope, std::string_view name, const Value& value) {
  const Scope::Slot* slot = scope.find(name);
  // Error values are never written. Unknown or ambiguous names fail the same way as a write that
  // is refused.
  if (!slot || slot->ambiguous || value.isError())
    return false;
  if (slot->value >= 0) {
    const auto& set = scope.m_values[slot->value].set;
    // A value binding without a setter is read-only.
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
    // The number comes from a Number value, a blank text (read as a default Number), a text that
    // parses as a number, or, for date and time fields only, a text read through the field's
    // picture. Any other text is refused.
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
      // The value is rounded to the field's places and must fit its digit count. For example,
      // 123.456 into a field with 2 places stores 12346 if 5 digits fit.
      int128 s = n.scaledTo(f.places);
      if (!fitsDigits(s, f.digits))
        return false;
      return setField(d, r.buffer, slot->field, static_cast<std::int64_t>(s));
    }
    case FieldType::Real:
      return setField(d, r.buffer, slot->field, n.toDouble());
    case FieldType::SReal: {
      double x = n.toDouble();
      // Refuses magnitudes that a float cannot hold, instead of storing infinity.
      if (std::fabs(x) > FLT_MAX)
        return false;
      return setField(d, r.buffer, slot->field, x);
    }
    default: {
      // Whole-number fields round half away from zero; setField checks the type's range.
      int128 s = n.scaledTo(0);
      // The 64-bit check guards the cast; narrower integer types are checked inside setField.
      if (s > std::numeric_limits<std::int64_t>::max() ||
          s < std::numeric_limits<std::int64_t>::min())
        return false;
      return setField(d, r.buffer, slot->field, static_cast<std::int64_t>(s));
    }
    }
  } catch (const std::exception&) {
    return false;
  }
}

// ---- the tree ----

namespace {

// Node operations. Literal and Name are leaves, Negate, Plus and Not take one argument, Call takes
// the function's arguments, and the rest take two.
enum class Op : std::uint8_t {
  Literal,
  Name,
  Negate,
  Plus,
  Not,
  Or,
  Xor,
  And,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Concat,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Call
};

// Built-in functions, matched by name through kFunctions and dispatched in Evaluator::call.
enum class Fn : std::uint8_t {
  Upper,
  Lower,
  Clip,
  Left,
  Right,
  Sub,
  Len,
  InString,
  Int,
  Round,
  Abs,
  Numeric,
  Val,
  Chr,
  Today,
  Clock,
  Date,
  Year,
  Month,
  Day,
  Format,
  Deformat,
  Choose,
  InList,
  All,
  BAnd,
  BOr,
  BXor,
  InRange
};

// A built-in function's upper-case name and how many arguments parseCall accepts for it.
struct FunctionInfo {
  const char* name;
  Fn fn;
  int minArgs;
  int maxArgs; // -1: any number
};

// Argument counts are enforced at parse time, so Evaluator::call can index a[0]..a[minArgs-1]
// without checking the count.
constexpr FunctionInfo kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1},     {"LOWER", Fn::Lower, 1, 1},
    {"CLIP", Fn::Clip, 1, 1},       {"LEFT", Fn::Left, 1, 2},
    {"RIGHT", Fn::Right, 1, 2},     {"SUB", Fn::Sub, 2, 3},
    {"LEN", Fn::Len, 1, 1},         {"INSTRING", Fn::InString, 2, 4},
    {"INT", Fn::Int, 1, 1},         {"ROUND", Fn::Round, 2, 2},
    {"ABS", Fn::Abs, 1, 1},         {"NUMERIC", Fn::Numeric, 1, 1},
    {"VAL", Fn::Val, 1, 1},         {"CHR", Fn::Chr, 1, 1},
    {"TODAY", Fn::Today, 0, 0},     {"CLOCK", Fn::Clock, 0, 0},
    {"DATE", Fn::Date, 3, 3},       {"YEAR", Fn::Year, 1, 1},
    {"MONTH", Fn::Month, 1, 1},     {"DAY", Fn::Day, 1, 1},
    {"FORMAT", Fn::Format, 2, 2},   {"DEFORMAT", Fn::Deformat, 1, 2},
    {"CHOOSE", Fn::Choose, 2, -1},  {"INLIST", Fn::InList, 2, -1},
    {"ALL", Fn::All, 1, 2},         {"BAND", Fn::BAnd, 2, 2},
    {"BOR", Fn::BOr, 2, 2},         {"BXOR", Fn::BXor, 2, 2},
    {"INRANGE", Fn::InRange, 3, 3},
};

// A linear search with an exact match, so the caller must pass the name already upper-cased.
const FunctionInfo* findFunction(std::string_view upperName) {
  for (const auto& f : kFunctions)
    if (upperName == f.name)
      return &f;
  return nullptr;
}

// Operations whose result is a 0/1 truth value. CHOOSE uses this to tell a condition form from an
// index form.
bool isCondition(Op op) {
  switch (op) {
  case Op::Not:
  case Op::Or:
  case Op::Xor:
  case Op::And:
  case Op::Eq:
  case Op::Ne:
  case Op::Lt:
  case Op::Gt:
  case Op::Le:
  case Op::Ge:
    return true;
  default:
    return false;
  }
}

} // namespace

// A tree node that owns its children through args. fn matters only for Call, literal only for
// Literal, and nameIndex only for Name.
struct Expression::Node {
  Op op = Op::Literal;
  Fn fn = Fn::Upper;
  int depth = 1;      // of the subtree, to refuse trees that would exhaust the stack
  int nameIndex = -1; // Name: which reference (index into Tree::names and the slots)
  Value literal;
  std::vector<std::unique_ptr<Node>> args;
};

// The parsed tree together with every name reference in it.
struct Expression::Tree {
  std::unique_ptr<Node> root;
  struct NameRef {
    std::string name;
    int position; // 1-based character, for messages
  };
  // One entry per occurrence, in the order the parser met them, so the same name can appear
  // several times. nameIndex and Expression's slots both index it.
  std::vector<NameRef> names;
};

// ---- parsing ----

namespace {

// Token kinds. AND, OR, XOR and NOT become Keyword, while ~ and the comparison and arithmetic
// signs become Operator.
enum class Tok { Number, Text, Name, Keyword, Operator, LParen, RParen, Comma, End };

// The lexer's current token. offset is the byte offset where the token starts, used in every error
// message.
struct Token {
  Tok kind = Tok::End;
  std::string text; // operator or upper-case keyword; the name as written; the text's value
  Number number;
  std::size_t offset = 0;
};

// Thrown by Parser::fail and caught only in Expression::parse, which turns it into the error text.
struct ParseError {
  std::string message;
};

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

// Reads one token ahead: m_tok always holds the next unconsumed token, and each rule consumes with
// advance(). Rules from lowest to highest precedence are OR/XOR, AND, NOT, comparison, &, + and -,
// *, / and %, ^, unary sign, and primary.
class Expression::Parser {
public:
  // Reading the first token here may already throw ParseError, for example on a bad number at the
  // start.
  explicit Parser(std::string_view text) : m_text(text) { advance(); }

  // m_tree must be set before parsing, because parsePrimary appends name references to it.
  std::unique_ptr<Node> parseAll(Tree& tree) {
    m_tree = &tree;
    auto root = parseOr();
    // A leftover ')' at top level gets its own message, because parsePrimary cannot see it once
    // parseOr has returned.
    if (m_tok.kind == Tok::RParen)
      fail("Unbalanced parentheses: ')' at position " + position(m_tok.offset) + " has no '('");
    if (m_tok.kind != Tok::End)
      fail("Unexpected " + describe(m_tok) + " at position " + position(m_tok.offset));
    return root;
  }

private:
  [[noreturn]] void fail(std::string message) { throw ParseError{std::move(message)}; }

  std::string position(std::size_t offset) const {
    return std::to_string(charPosition(m_text, offset));
  }

  static std::string describe(const Token& t) {
    switch (t.kind) {
    case Tok::Number:
      return "number " + t.number.toString();
    case Tok::Text:
      return "text";
    case Tok::Name:
      return "name '" + t.text + "'";
    case Tok::Keyword:
      return t.text;
    case Tok::Operator:
      return "'" + t.text + "'";
    case Tok::LParen:
      return "'('";
    case Tok::RParen:
      return "')'";
    case Tok::Comma:
      return "','";
    case Tok::End:
      break;
    }
    return "end of expression";
  }

  // Skips blanks, tabs and line breaks, then reads one token and leaves m_pos just after it. At
  // the end of the text it yields an End token whose offset is the text length.
  void advance() {
    std::size_t i = m_pos;
    while (i < m_text.size() &&
           (m_text[i] == ' ' || m_text[i] == '\t' || m_text[i] == '\r' || m_text[i] == '\n'))
      ++i;
    m_tok = Token{};
    m_tok.offset = i;
    if (i >= m_text.size()) {
      m_pos = i;
      return;
    }
    char c = m_text[i];
    // A number starts with a digit or with a point followed by a digit, so ".5" is a number while
    // a lone "." is an unexpected character.
    if (isDigit(c) || (c == '.' && i + 1 < m_text.size() && isDigit(m_text[i + 1]))) {
      std::size_t j = i;
      while (j < m_text.size() && isDigit(m_text[j]))
        ++j;
      if (j < m_text.size() && m_text[j] == '.') {
        ++j;
        while (j < m_text.size() && isDigit(m_text[j]))
          ++j;
      }
      bool bad = false;
      // Letters, digits or further points glued to a number make the whole run one bad literal, so
      // "12ab" and "1.2.3" are reported whole.
      while (j < m_text.size() && (isLetter(m_text[j]) || isDigit(m_text[j]) || m_text[j] == '.')) {
        bad = true;
        ++j;
      }
      auto literal = m_text.substr(i, j - i);
      auto n = bad ? std::nullopt : Number::parse(literal);
      if (!n)
        fail("Bad number '" + std::string(literal) + "' at position " + position(i));
      m_tok.kind = Tok::Number;
      m_tok.number = *n;
      m_pos = j;
      return;
    }
    // Texts use single quotes. A doubled quote inside stands for one quote, so 'it''s' reads as
    // it's. No other escapes exist.
    if (c == '\'') {
      std::string value;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= m_text.size())
          fail("Text at position " + position(i) + " has no closing quote");
        if (m_text[j] == '\'') {
          if (j + 1 < m_text.size() && m_text[j + 1] == '\'') {
            value.push_back('\'');
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value.push_back(m_text[j++]);
      }
      m_tok.kind = Tok::Text;
      m_tok.text = std::move(value);
      m_pos = j;
      return;
    }
    if (isLetter(c)) {
      std::size_t j = i;
      while (j < m_text.size() && (isLetter(m_text[j]) || isDigit(m_text[j]) || m_text[j] == ':'))
        ++j;
      auto name = m_text.substr(i, j - i);
      // The colon joins a prefix to a field name ("PRE:NAME") as one token, matching Scope's
      // qualified keys. A name ending in a colon has nothing after the prefix and is refused.
      if (name.back() == ':')
        fail("Bad name '" + std::string(name) + "' at position " + position(i));
      std::string upper = upperAscii(name);
      // Keywords are recognised in any case. Names keep their original spelling for messages and
      // lookups, which upper-case them anyway.
      if (upper == "AND" || upper == "OR" || upper == "XOR" || upper == "NOT") {
        m_tok.kind = Tok::Keyword;
        m_tok.text = std::move(upper);
      } else {
        m_tok.kind = Tok::Name;
        m_tok.text = std::string(name);
      }
      m_pos = j;
      return;
    }
    // Two-character operators are tried before single ones, so "<=" is not read as '<' followed by
    // '='. "=<" and "=>" are accepted alongside "<=" and ">=", and "~=" alongside "<>".
    static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", "=<", "=>", "~="};
    for (auto op : kTwo)
      if (m_text.substr(i, 2) == op) {
        m_tok.kind = Tok::Operator;
        m_tok.text = std::string(op);
        m_pos = i + 2;
        return;
      }
    // m_pos moves past one byte before the switch. Only the failure path below looks at the rest
    // of a multibyte character.
    m_pos = i + 1;
    switch (c) {
    case '(':
      m_tok.kind = Tok::LParen;
      return;
    case ')':
      m_tok.kind = Tok::RParen;
      return;
    case ',':
      m_tok.kind = Tok::Comma;
      return;
    case '=':
    case '<':
    case '>':
    case '~':
    case '&':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '^':
      m_tok.kind = Tok::Operator;
      m_tok.text = std::string(1, c);
      return;
    default:
      break;
    }
    // Show the whole character, which may take several bytes.
    std::size_t end = i + 1;
    while (end < m_text.size() && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80)
      ++end;
    fail("Unexpected character '" + std::string(m_text.substr(i, end - i)) + "' at position " +
         position(i));
  }

  bool atOperator(std::string_view op) const {
    return m_tok.kind == Tok::Operator && m_tok.text == op;
  }
  bool atKeyword(std::string_view kw) const {
    return m_tok.kind == Tok::Keyword && m_tok.text == kw;
  }

  // A node's depth is 1 plus its deepest child. Left-associative chains grow without recursion in
  // the parser, so this check is what bounds eval: 1+1+…+1 with 500 '+' signs reaches depth 501
  // and is refused.
  std::unique_ptr<Node> make(Op op, std::size_t offset, std::vector<std::unique_ptr<Node>> args) {
    auto n = std::make_unique<Node>();
    n->op = op;
    for (const auto& a : args)
      n->depth = std::max(n->depth, a->depth + 1);
    if (n->depth > kMaxDepth)
      fail("Expression too complex at position " + position(offset));
    n->args = std::move(args);
    return n;
  }

  std::unique_ptr<Node> binary(Op op, std::size_t offset, std::unique_ptr<Node> a,
                               std::unique_ptr<Node> b) {
    std::vector<std::unique_ptr<Node>> args;
    args.push_back(std::move(a));
    args.push_back(std::move(b));
    return make(op, offset, std::move(args));
  }

  std::unique_ptr<Node> unary(Op op, std::size_t offset, std::unique_ptr<Node> a) {
    std::vector<std::unique_ptr<Node>> args;
    args.push_back(std::move(a));
    return make(op, offset, std::move(args));
  }

  // Nesting guard for the recursive rules, so deep parentheses cannot exhaust the stack.
  struct Nest {
    Parser& p;
    // Counts nested entries through NOT, unary signs, parentheses and calls. The destructor undoes
    // the count when a rule returns or throws.
    Nest(Parser& parser, std::size_t offset) : p(parser) {
      if (++p.m_nesting > kMaxDepth)
        p.fail("Expression too complex at position " + p.position(offset));
    }
    ~Nest() { --p.m_nesting; }
  };

  // Every binary level loops and folds to the left, so "A OR B XOR C" is (A OR B) XOR C.
  std::unique_ptr<Node> parseOr() {
    auto left = parseAnd();
    while (atKeyword("OR") || atKeyword("XOR")) {
      Op op = m_tok.text == "OR" ? Op::Or : Op::Xor;
      auto at = m_tok.offset;
      advance();
      left = binary(op, at, std::move(left), parseAnd());
    }
    return left;
  }

  std::unique_ptr<Node> parseAnd() {
    auto left = parseNot();
    while (atKeyword("AND")) {
      auto at = m_tok.offset;
      advance();
      left = binary(Op::And, at, std::move(left), parseNot());
    }
    return left;
  }

  std::unique_ptr<Node> parseNot() {
    if (atKeyword("NOT") || atOperator("~")) {
      auto at = m_tok.offset;
      Nest nest(*this, at);
      advance();
      return unary(Op::Not, at, parseNot());
    }
    return parseCompare();
  }

  // Comparisons chain to the left as well: 1 < 2 < 3 is (1 < 2) < 3, that is 1 < 3, which gives 1.
  std::unique_ptr<Node> parseCompare() {
    auto left = parseConcat();
    for (;;) {
      if (m_tok.kind != Tok::Operator)
        return left;
      const std::string& t = m_tok.text;
      Op op;
      if (t == "=")
        op = Op::Eq;
      else if (t == "<>" || t == "~=")
        op = Op::Ne;
      else if (t == "<")
        op = Op::Lt;
      else if (t == ">")
        op = Op::Gt;
      else if (t == "<=" || t == "=<")
        op = Op::Le;
      else if (t == ">=" || t == "=>")
        op = Op::Ge;
      else
        return left;
      auto at = m_tok.offset;
      advance();
      left = binary(op, at, std::move(left), parseConcat());
    }
  }

  std::unique_ptr<Node> parseConcat() {
    auto left = parseAdd();
    while (atOperator("&")) {
      auto at = m_tok.offset;
      advance();
      left = binary(Op::Concat, at, std::move(left), parseAdd());
    }
    return left;
  }

  std::unique_ptr<Node> parseAdd() {
    auto left = parseMul();
    while (atOperator("+") || atOperator("-")) {
      Op op = m_tok.text == "+" ? Op::Add : Op::Sub;
      auto at = m_tok.offset;
      advance();
      left = binary(op, at, std::move(left), parseMul());
    }
    return left;
  }

  std::unique_ptr<Node> parseMul() {
    auto left = parsePow();
    while (atOperator("*") || atOperator("/") || atOperator("%")) {
      Op op = m_tok.text == "*" ? Op::Mul : m_tok.text == "/" ? Op::Div : Op::Mod;
      auto at = m_tok.offset;
      advance();
      left = binary(op, at, std::move(left), parsePow());
    }
    return left;
  }

  // Power is also left-associative: 2^3^2 is (2^3)^2 = 64. The operand is parseUnary, so -2^2 is
  // (-2)^2 = 4.
  std::unique_ptr<Node> parsePow() {
    auto left = parseUnary();
    while (atOperator("^")) {
      auto at = m_tok.offset;
      advance();
      left = binary(Op::Pow, at, std::move(left), parseUnary());
    }
    return left;
  }

  // Repeated signs recurse through Nest, so a long run such as "----…1" fails with "too complex"
  // instead of exhausting the stack.
  std::unique_ptr<Node> parseUnary() {
    if (atOperator("-") || atOperator("+")) {
      Op op = m_tok.text == "-" ? Op::Negate : Op::Plus;
      auto at = m_tok.offset;
      Nest nest(*this, at);
      advance();
      return unary(op, at, parseUnary());
    }
    return parsePrimary();
  }

  // Parentheses make no node of their own; the inner tree is returned directly, so (A = 1) is an
  // Eq node for conditions().
  std::unique_ptr<Node> parsePrimary() {
    auto at = m_tok.offset;
    switch (m_tok.kind) {
    case Tok::Number: {
      auto n = make(Op::Literal, at, {});
      n->literal = Value(m_tok.number);
      advance();
      return n;
    }
    case Tok::Text: {
      auto n = make(Op::Literal, at, {});
      n->literal = Value(std::move(m_tok.text));
      advance();
      return n;
    }
    case Tok::Name: {
      std::string name = std::move(m_tok.text);
      advance();
      // A name directly followed by '(' is a function call, and whitespace between them is
      // allowed. Otherwise it is a reference recorded with its 1-based character position.
      if (m_tok.kind == Tok::LParen)
        return parseCall(name, at);
      auto n = make(Op::Name, at, {});
      n->nameIndex = static_cast<int>(m_tree->names.size());
      m_tree->names.push_back({std::move(name), charPosition(m_text, at)});
      return n;
    }
    case Tok::LParen: {
      Nest nest(*this, at);
      advance();
      auto inner = parseOr();
      if (m_tok.kind != Tok::RParen) {
        if (m_tok.kind == Tok::End)
          fail("Unbalanced parentheses: '(' at position " + position(at) + " is not closed");
        fail("Expected ')' at position " + position(m_tok.offset) + ", found " + describe(m_tok));
      }
      advance();
      return inner;
    }
    // With nothing open, a ')' cannot close anything. Inside a group, as in "(1+)", it falls
    // through to the generic "Expected a value" message.
    case Tok::RParen:
      if (m_nesting == 0)
        fail("Unbalanced parentheses: ')' at position " + position(at) + " has no '('");
      break;
    default:
      break;
    }
    fail("Expected a value at position " + position(at) + ", found " + describe(m_tok));
  }

  // An unknown function is reported before its arguments are read. The count check comes only
  // after the closing ')', so the message can give the real number of arguments.
  std::unique_ptr<Node> parseCall(const std::string& name, std::size_t at) {
    const FunctionInfo* info = findFunction(upperAscii(name));
    if (!info)
      fail("Unknown function '" + name + "' at position " + position(at));
    auto open = m_tok.offset;
    Nest nest(*this, open);
    advance();
    std::vector<std::unique_ptr<Node>> args;
    // An immediate ')' gives zero arguments, but a trailing comma as in F(1,) leads to
    // parsePrimary's error on the ')'.
    if (m_tok.kind != Tok::RParen) {
      for (;;) {
        args.push_back(parseOr());
        if (m_tok.kind == Tok::Comma) {
          advance();
          continue;
        }
        if (m_tok.kind == Tok::RParen)
          break;
        if (m_tok.kind == Tok::End)
          fail("Unbalanced parentheses: '(' at position " + position(open) + " is not closed");
        fail("Expected ',' or ')' at position " + position(m_tok.offset) + ", found " +
             describe(m_tok));
      }
    }
    advance();
    int count = static_cast<int>(args.size());
    // The message gives a range: "1 to 2" for LEFT, "at least 2" for CHOOSE, and just "1" when the
    // bounds are equal.
    if (count < info->minArgs || (info->maxArgs >= 0 && count > info->maxArgs)) {
      std::string wanted = std::to_string(info->minArgs);
      if (info->maxArgs < 0)
        wanted = "at least " + wanted;
      else if (info->maxArgs != info->minArgs)
        wanted += " to " + std::to_string(info->maxArgs);
      fail("Wrong number of arguments for " + std::string(info->name) + " at position " +
           position(at) + ": it takes " + wanted + ", not " + std::to_string(count));
    }
    auto n = make(Op::Call, at, std::move(args));
    n->fn = info->fn;
    return n;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  Token m_tok;
  Tree* m_tree = nullptr;
  int m_nesting = 0;
};

// Returns nullopt and fills *error (when given) on any parse failure. The result is unbound, so
// evaluate resolves names by lookup until bind succeeds.
std::optional<Expression> Expression::parse(std::string_view text, std::string* error) {
  try {
    auto tree = std::make_shared<Tree>();
    Parser parser(text);
    tree->root = parser.parseAll(*tree);
    Expression e;
    e.m_text = std::string(text);
    e.m_tree = std::move(tree);
    return e;
  } catch (const ParseError& pe) {
    if (error)
      *error = pe.message;
  } catch (const std::exception& ex) {
    if (error)
      *error = ex.what();
  }
  return std::nullopt;
}

std::optional<Expression> Expression::parse(std::string_view text, const Scope& scope,
                                            std::string* error) {
  // Returns nullopt if any name is unknown or ambiguous in scope, with the message from bind.
  auto e = parse(text, error);
  if (e && !e->bind(scope, error))
    return std::nullopt;
  return e;
}

bool Expression::bind(const Scope& scope, std::string* error) {
  // Binding is all or nothing: m_slots and m_boundVersion change only after every reference
  // resolves, so a failed bind leaves any earlier binding in place.
  std::vector<Scope::Slot> resolved;
  resolved.reserve(m_tree->names.size());
  for (const auto& ref : m_tree->names) {
    const Scope::Slot* s = scope.find(ref.name);
    if (!s || s->ambiguous) {
      if (error)
        *error = std::string(s ? "Ambiguous name '" : "Unknown name '") + ref.name +
                 "' at position " + std::to_string(ref.position) +
                 (s ? ": more than one file has it, give its prefix" : "");
      return false;
    }
    resolved.push_back(*s);
  }
  m_slots = std::move(resolved);
  // Only the version is kept, so any later bindRecord or bindValue on the scope makes evaluate
  // fall back to lookups by name.
  m_boundVersion = scope.m_version;
  return true;
}

// Distinct names in order of first appearance, compared case-insensitively, each kept in the
// spelling of its first use.
std::vector<std::string> Expression::names() const {
  std::vector<std::string> r;
  for (const auto& ref : m_tree->names)
    if (std::none_of(r.begin(), r.end(),
                     [&](const std::string& n) { return upperAscii(n) == upperAscii(ref.name); }))
      r.push_back(ref.name);
  return r;
}

// Collects "name op literal" comparisons reachable from the root through AND nodes only, each of
// which must hold for the whole expression to be true. Comparisons under OR, NOT or any other node
// are left out.
std::vector<Expression::Condition> Expression::conditions() const {
  using C = Condition::Compare;
  std::vector<Condition> out;
  auto collect = [&](const Node& n, auto& self) -> void {
    if (n.op == Op::And) {
      for (const auto& a : n.args)
        self(*a, self);
      return;
    }
    C compare, turned;
    switch (n.op) {
    case Op::Eq:
      compare = turned = C::Eq;
      break;
    case Op::Ne:
      compare = turned = C::Ne;
      break;
    case Op::Lt:
      compare = C::Lt, turned = C::Gt;
      break;
    case Op::Gt:
      compare = C::Gt, turned = C::Lt;
      break;
    case Op::Le:
      compare = C::Le, turned = C::Ge;
      break;
    case Op::Ge:
      compare = C::Ge, turned = C::Le;
      break;
    default:
      return;
    }
    if (n.args.size() != 2)
      return;
    const Node& l = *n.args[0];
    const Node& r = *n.args[1];
    // A literal on the left is flipped so the name comes first: 5 < A is recorded as A > 5. Signed
    // numbers such as -5 parse as Negate nodes and are therefore not collected.
    if (l.op == Op::Name && r.op == Op::Literal && !r.literal.isError())
      out.push_back({m_tree->names[l.nameIndex].name, compare, r.literal});
    else if (l.op == Op::Literal && r.op == Op::Name && !l.literal.isError())
      out.push_back({m_tree->names[r.nameIndex].name, turned, l.literal});
  };
  collect(*m_tree->root, collect);
  return out;
}

// ---- evaluation ----

namespace {

// Thrown by evalFail from anywhere in evaluation and turned into an Error value by
// Expression::evaluate.
struct EvalError {
  std::string message;
};

[[noreturn]] void evalFail(std::string message) {
  throw EvalError{std::move(message)};
}

// Whole exponents are handled exactly by repeated squaring. For 2^10, k runs through 1010 in
// binary, result picks up 4 and then 256, giving 1024.
Number power(const Number& base, const Number& exponent) {
  if (isWhole(exponent)) {
    long long e = exponent.toInt();
    bool negative = e < 0;
    // Square and multiply; an overflow throws rather than looping for long.
    unsigned long long k = negative ? 0ULL - static_cast<unsigned long long>(e) : e;
    Number result(1), b = base;
    while (k > 0) {
      if (k & 1)
        result = result * b;
      k >>= 1;
      if (k > 0)
        b = b * b;
    }
    // A negative exponent takes the reciprocal, so 2^-2 is 1/4 = 0.25, while 0^-1 is refused as
    // division by zero.
    if (negative) {
      if (result.isZero())
        evalFail("Division by zero");
      return Number(1) / result;
    }
    return result;
  }
  // Fractional exponents go through double, so the result is approximate. A negative base is
  // refused here because its result would not be real.
  if (base.isNegative())
    evalFail("A negative number has no power " + Value(exponent).text());
  return Number(std::pow(base.toDouble(), exponent.toDouble()));
}

Number modulo(const Number& a, const Number& b) {
  if (b.isZero())
    evalFail("Division by zero");
  // Both operands are scaled to the same places and the remainder is taken on integers: 7.5 % 2
  // uses 75 % 20 = 15, which is 1.5, and -7 % 3 gives -1.
  int p = std::max(a.places(), b.places());
  // The remainder takes the dividend's sign, as a cut quotient leaves it.
  return Number::scaled(a.scaledTo(p) % b.scaledTo(p), p);
}

// ROUND rounds v to the nearest multiple of |step|, halves away from zero. For 2.345 with step
// 0.01: p=3, 2345/10 rounds to 235, giving 2.35. 1234.5 with step 10 gives 1230, and step 0 leaves
// v as is.
Number roundToStep(const Number& v, const Number& step) {
  if (step.isZero())
    return v;
  int p = std::max(v.places(), step.places());
  int128 s = step.abs().scaledTo(p);
  int128 q = divRound(v.scaledTo(p), s);
  return Number::scaled(q * s, p);
}

long long wholeNumber(const Value& v) {
  // The integer part of the value's number, used by BAND, BOR and BXOR.
  return v.number().integerPart().toInt();
}

// A whole number within +-limit, for arguments that index or count.
long long boundedWhole(const Value& v, long long limit) {
  // Clamping before toInt keeps huge values from overflowing: 1e30 with limit 65535 gives 65535.
  // Values inside the range come back as their integer part.
  Number n = v.number().integerPart();
  if (n > Number(limit))
    return limit;
  if (n < Number(-limit))
    return -limit;
  return n.toInt();
}

Value fromBool(bool b) {
  // Conditions yield the numbers 1 and 0, not a separate boolean kind.
  return Value(b ? 1 : 0);
}

std::string justifyLeft(std::string_view s, long long width) {
  // LEFT drops leading spaces, then pads with spaces or cuts to width characters: "  ab" at width
  // 4 becomes "ab  ".
  std::u32string t = decode(s);
  t.erase(0,
          t.find_first_not_of(U' ') == std::u32string::npos ? t.size() : t.find_first_not_of(U' '));
  t.resize(static_cast<std::size_t>(width), U' ');
  return encode(t);
}

std::string justifyRight(std::string_view s, long long width) {
  // RIGHT right-aligns the clipped text, keeping the last width characters when it is longer: "ab"
  // at width 4 gives "  ab", and "abcdef" at width 3 gives "def".
  std::u32string t = decode(clipped(s));
  auto w = static_cast<std::size_t>(width);
  if (t.size() > w)
    t.erase(0, t.size() - w);
  else
    t.insert(0, w - t.size(), U' ');
  return encode(t);
}

Value formatValue(const Value& v, const std::string& picture) {
  Picture pic = Picture::parse(picture);
  // Text values, and any value under a text picture, are formatted as text. Number pictures use
  // their places, limited to 0..18. Other pictures, such as dates, format the value rounded to a
  // whole number.
  if (v.isText())
    return Value(formatText(pic, v.text()));
  if (pic.kind == Picture::Kind::Text)
    return Value(formatText(pic, v.text()));
  int places = pic.kind == Picture::Kind::Number ? std::clamp(pic.places, 0, 18) : 0;
  int128 scaled = v.number().scaledTo(places);
  if (scaled > std::numeric_limits<std::int64_t>::max() ||
      scaled < std::numeric_limits<std::int64_t>::min())
    evalFail("The number " + v.text() + " is too large to format");
  return Value(formatNumber(pic, static_cast<std::int64_t>(scaled), places));
}

// The number a formatted text shows, read without a picture: its digits and first decimal
// point, negative when it holds a minus sign or an opening parenthesis.
Number digitsOf(std::string_view s) {
  // Digits and the first point are kept and everything else is ignored. "(1,234.50)" gives
  // 1234.50, which becomes -1234.50 because of the parenthesis, and "1.2.3" reads as 1.23.
  std::string digits;
  bool point = false;
  for (char c : s) {
    if (isDigit(c))
      digits.push_back(c);
    else if (c == '.' && !point) {
      point = true;
      digits.push_back(c);
    }
  }
  auto n = Number::parse(digits);
  if (!n)
    return Number();
  bool negative = s.find('-') != std::string_view::npos || s.find('(') != std::string_view::npos;
  return negative ? -*n : *n;
}

// Numbers pass through unchanged. A non-text picture is tried first. A date or time picture that
// does not match gives 0, while a failed number picture, a text picture or no picture falls back
// to digitsOf.
Value deformatValue(const Value& v, const std::string* picture) {
  if (v.isNumber())
    return v;
  std::string s = v.text();
  if (picture) {
    Picture pic = Picture::parse(*picture);
    if (pic.kind != Picture::Kind::Text) {
      int places = pic.kind == Picture::Kind::Number ? std::clamp(pic.places, 0, 18) : 0;
      if (auto scaled = parseNumber(pic, s, places))
        return Value(Number::scaled(*scaled, places));
      if (pic.kind == Picture::Kind::Date || pic.kind == Picture::Kind::Time)
        return Value(0);
    }
  }
  return Value(digitsOf(s));
}

int32_t dayNumber(const Value& v) {
  // Clamps the value to the int32 range before handing it to the date helpers.
  return static_cast<int32_t>(boundedWhole(v, std::numeric_limits<int32_t>::max()));
}

} // namespace

// Walks the tree recursively, its depth bounded by kMaxDepth. Failures are thrown as EvalError and
// caught by Expression::evaluate. The Scope and Tree are borrowed and must outlive the evaluator.
class Expression::Evaluator {
public:
  Evaluator(const Scope& scope, const Tree& tree, const std::vector<Scope::Slot>* resolved)
      : m_scope(scope), m_tree(tree), m_slots(resolved) {}

  // Each operand is evaluated in full before it is converted, so an Error value from a name never
  // reaches arithmetic: readName throws first.
  Value eval(const Node& n) {
    switch (n.op) {
    case Op::Literal:
      return n.literal;
    case Op::Name:
      return readName(n.nameIndex);
    case Op::Negate:
      return Value(-eval(*n.args[0]).number());
    case Op::Plus:
      return Value(eval(*n.args[0]).number());
    case Op::Not:
      return fromBool(!eval(*n.args[0]).truthy());
    case Op::Or:
      // || and && short-circuit, so the right side is not evaluated at all when the left decides,
      // and errors there do not surface. Xor always evaluates both sides.
      return fromBool(eval(*n.args[0]).truthy() || eval(*n.args[1]).truthy());
    case Op::And:
      return fromBool(eval(*n.args[0]).truthy() && eval(*n.args[1]).truthy());
    case Op::Xor:
      return fromBool(eval(*n.args[0]).truthy() != eval(*n.args[1]).truthy());
    case Op::Eq:
      return fromBool(compare(n) == 0);
    case Op::Ne:
      return fromBool(compare(n) != 0);
    case Op::Lt:
      return fromBool(compare(n) < 0);
    case Op::Gt:
      return fromBool(compare(n) > 0);
    case Op::Le:
      return fromBool(compare(n) <= 0);
    case Op::Ge:
      return fromBool(compare(n) >= 0);
    case Op::Concat: {
      std::string s = eval(*n.args[0]).text();
      s += eval(*n.args[1]).text();
      // The limit is in bytes, four per character at most in UTF-8, so 262140 bytes.
      if (static_cast<long long>(s.size()) > kMaxTextLength * 4)
        evalFail("Text too long");
      return Value(std::move(s));
    }
    case Op::Add:
      return Value(num(n, 0) + num(n, 1));
    case Op::Sub:
      return Value(num(n, 0) - num(n, 1));
    case Op::Mul:
      return Value(num(n, 0) * num(n, 1));
    case Op::Div: {
      // The left operand is stored first so operands evaluate left to right; the order matters
      // when both can fail with different messages.
      Number a = num(n, 0), b = num(n, 1);
      if (b.isZero())
        evalFail("Division by zero");
      return Value(a / b);
    }
    case Op::Mod: {
      Number a = num(n, 0);
      return Value(modulo(a, num(n, 1)));
    }
    case Op::Pow: {
      Number a = num(n, 0);
      return Value(power(a, num(n, 1)));
    }
    case Op::Call:
      return call(n);
    }
    return Value();
  }

private:
  // With slots, reads go straight to the bound field or callback. Without them, the name is looked
  // up again, which also catches names that have since become unknown or ambiguous.
  Value readName(int index) {
    Value v;
    if (m_slots) {
      v = m_scope.read((*m_slots)[index]);
    } else {
      v = m_scope.value(m_tree.names[index].name);
    }
    if (v.isError())
      evalFail(v.errorText());
    return v;
  }

  Number num(const Node& n, int arg) { return eval(*n.args[arg]).number(); }
  std::string str(const Node& n, int arg) { return eval(*n.args[arg]).text(); }

  // Left is evaluated into a local first to fix the evaluation order, as in Div.
  std::strong_ordering compare(const Node& n) {
    Value a = eval(*n.args[0]);
    return compareValues(a, eval(*n.args[1]));
  }

  // Argument counts were checked by parseCall, so a[i] below minArgs always exists. Optional
  // arguments are read only after checking count.
  Value call(const Node& n) {
    const auto& a = n.args;
    const std::size_t count = a.size();
    switch (n.fn) {
    case Fn::Upper:
      return Value(upperText(str(n, 0)));
    case Fn::Lower:
      return Value(lowerText(str(n, 0)));
    case Fn::Clip:
      return Value(std::string(clipped(str(n, 0))));
    case Fn::Left:
    case Fn::Right: {
      std::string s = str(n, 0);
      // Width defaults to the text's character count and is clamped to 0..65535 characters.
      long long width = count > 1 ? boundedWhole(eval(*a[1]), kMaxTextLength)
                                  : static_cast<long long>(decode(s).size());
      width = std::max(width, 0LL);
      return Value(n.fn == Fn::Left ? justifyLeft(s, width) : justifyRight(s, width));
    }
    case Fn::Sub: {
      // SUB(s, start [, len]) uses 1-based character positions. SUB('abcdef', -2, 2): start =
      // 6-2+1 = 5, giving "ef". A start below 1 becomes 1, and a length past the end is cut by
      // substr.
      std::u32string s = decode(str(n, 0));
      auto size = static_cast<long long>(s.size());
      long long start = boundedWhole(eval(*a[1]), kMaxTextLength * 4);
      long long len = count > 2 ? boundedWhole(eval(*a[2]), kMaxTextLength * 4) : size;
      if (start < 0) // counted from the end: -1 is the last character
        start = size + start + 1;
      start = std::max(start, 1LL);
      if (len <= 0 || start > size)
        return Value("");
      return Value(
          encode(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len))));
    }
    case Fn::Len:
      // Counts characters, with each invalid byte counting as one.
      return Value(static_cast<long long>(decode(str(n, 0)).size()));
    case Fn::InString:
      return inString(n);
    case Fn::Int:
      return Value(num(n, 0).integerPart());
    case Fn::Round: {
      Number v = num(n, 0);
      return Value(roundToStep(v, num(n, 1)));
    }
    case Fn::Abs:
      return Value(num(n, 0).abs());
    case Fn::Numeric: {
      Value v = eval(*a[0]);
      // True for numbers and for text that parses as a number.
      return fromBool(v.isNumber() || Number::parse(v.text()).has_value());
    }
    case Fn::Val: {
      // VAL gives the code of the first character, 0 for empty text.
      std::u32string s = decode(str(n, 0));
      if (s.empty())
        return Value(0);
      char32_t c = s[0];
      // A stray byte reads as its own value.
      return Value(static_cast<long long>(c >= 0xDC80 && c <= 0xDCFF ? c - 0xDC00 : c));
    }
    case Fn::Chr: {
      // Clamping at 0x110000 keeps huge inputs from overflowing while still reporting them as out
      // of range. 0 yields empty text, and surrogate codes are refused.
      long long c = boundedWhole(eval(*a[0]), 0x110000);
      if (c == 0)
        return Value("");
      if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        evalFail("CHR: " + std::to_string(c) + " is not a character code");
      std::string out;
      appendUtf8(out, static_cast<char32_t>(c));
      return Value(std::move(out));
    }
    case Fn::Today:
      return Value(static_cast<long long>(ptl::clock().today()));
    case Fn::Clock:
      return Value(static_cast<long long>(ptl::clock().now()));
    case Fn::Date: {
      // Parts far out of range cannot name a date; keep them from overflowing the arithmetic.
      constexpr long long kLimit = 1000000;
      // The arguments are month, day, year in that order. boundedWhole clamps to exactly kLimit,
      // so the check below catches every out-of-range part and returns 0.
      long long m = boundedWhole(eval(*a[0]), kLimit);
      long long d = boundedWhole(eval(*a[1]), kLimit);
      long long y = boundedWhole(eval(*a[2]), kLimit);
      if (std::abs(m) >= kLimit || std::abs(d) >= kLimit || std::abs(y) >= kLimit)
        return Value(0);
      return Value(static_cast<long long>(
          dateFromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d))));
    }
    case Fn::Year:
      return Value(ptl::year(dayNumber(eval(*a[0]))));
    case Fn::Month:
      return Value(ptl::month(dayNumber(eval(*a[0]))));
    case Fn::Day:
      return Value(ptl::day(dayNumber(eval(*a[0]))));
    case Fn::Format: {
      Value v = eval(*a[0]);
      return formatValue(v, str(n, 1));
    }
    case Fn::Deformat: {
      Value v = eval(*a[0]);
      if (count > 1) {
        std::string picture = str(n, 1);
        return deformatValue(v, &picture);
      }
      return deformatValue(v, nullptr);
    }
    case Fn::Choose:
      return choose(n);
    case Fn::InList: {
      // Returns the 1-based position among the later arguments of the first one equal to the first
      // argument, or 0. Arguments after a match are not evaluated.
      Value v = eval(*a[0]);
      for (std::size_t i = 1; i < count; ++i)
        if (compareValues(v, eval(*a[i])) == 0)
          return Value(static_cast<long long>(i));
      return Value(0);
    }
    case Fn::All: {
      // ALL repeats the text cyclically to the width, 255 by default: ALL('ab', 5) gives "ababa".
      // Clamping at one over the limit makes oversize widths fail instead of being cut silently.
      std::u32string s = decode(str(n, 0));
      long long width = count > 1 ? boundedWhole(eval(*a[1]), kMaxTextLength + 1) : 255;
      if (width > kMaxTextLength)
        evalFail("ALL: more than " + std::to_string(kMaxTextLength) + " characters");
      if (s.empty() || width <= 0)
        return Value("");
      std::u32string r;
      r.reserve(static_cast<std::size_t>(width));
      while (r.size() < static_cast<std::size_t>(width))
        r.push_back(s[r.size() % s.size()]);
      return Value(encode(r));
    }
    case Fn::BAnd:
    case Fn::BOr:
    case Fn::BXor: {
      // The bit operations work on the 64-bit integer parts of both arguments.
      long long x = wholeNumber(eval(*a[0]));
      long long y = wholeNumber(eval(*a[1]));
      return Value(n.fn == Fn::BAnd ? (x & y) : n.fn == Fn::BOr ? (x | y) : (x ^ y));
    }
    case Fn::InRange: {
      Value v = eval(*a[0]);
      Value lo = eval(*a[1]);
      Value hi = eval(*a[2]);
      // Both bounds are inclusive and compared with compareValues, so text and numbers order as
      // elsewhere.
      return fromBool(compareValues(v, lo) >= 0 && compareValues(v, hi) <= 0);
    }
    }
    return Value();
  }

  // INSTRING(sub, s [, step [, start]]): the first character position, from `start` on in steps
  // of `step` (backwards when negative), where `sub` stands in `s`; 0 when nowhere.
  Value inString(const Node& n) {
    // In INSTRING('an', 'banana'), last = 6-2+1 = 5. Step 1 finds position 2, step -1 starts at 5
    // and finds 4, and step 2 tries 1, 3 and 5 and returns 0.
    std::u32string sub = decode(str(n, 0));
    std::u32string s = decode(str(n, 1));
    long long step = n.args.size() > 2 ? boundedWhole(eval(*n.args[2]), kMaxTextLength * 4) : 1;
    // last is the last position where sub could still fit, and it is below 1 when sub is longer
    // than s.
    auto last = static_cast<long long>(s.size()) - static_cast<long long>(sub.size()) + 1;
    long long start = step < 0 ? last : 1;
    if (n.args.size() > 3)
      start = boundedWhole(eval(*n.args[3]), kMaxTextLength * 4);
    if (sub.empty() || step == 0 || last < 1)
      return Value(0);
    // A start outside 1..last is still walked toward the range by step. Positions outside it are
    // skipped without comparing.
    for (long long p = start; step > 0 ? p <= last : p >= 1; p += step)
      if (p >= 1 && p <= last && s.compare(static_cast<std::size_t>(p - 1), sub.size(), sub) == 0)
        return Value(p);
    return Value(0);
  }

  // CHOOSE(condition, a, b) when the first argument is a comparison or logical expression;
  // otherwise CHOOSE(n, a, b, ...) gives the n-th value, the last one when n is out of range.
  // Only the chosen value is evaluated, so `CHOOSE(B = 0, 0, A / B)` is safe.
  Value choose(const Node& n) {
    const auto& a = n.args;
    // The first argument is always evaluated, even in the index form.
    Value first = eval(*a[0]);
    std::size_t choices = a.size() - 1;
    if (choices == 2 && isCondition(a[0]->op))
      return eval(*a[first.truthy() ? 1 : 2]);
    // CHOOSE(3, 'a', 'b') has 2 choices, and 3 is out of range, so it gives 'b'. CHOOSE(0, …) also
    // gives the last choice.
    long long k = boundedWhole(first, static_cast<long long>(choices) + 1);
    if (k < 1 || k > static_cast<long long>(choices))
      k = static_cast<long long>(choices);
    return eval(*a[static_cast<std::size_t>(k)]);
  }

  const Scope& m_scope;
  const Tree& m_tree;
  // Points into Expression::m_slots, indexed by Node::nameIndex.
  const std::vector<Scope::Slot>* m_slots; // null: look every name up
};

Value Expression::evaluate(const Scope& scope) const {
  // Slots are used only when bind succeeded against this scope's current version. Any rebuild
  // since then, or another scope, forces lookups by name.
  const bool bound = m_boundVersion != 0 && m_boundVersion == scope.m_version;
  Evaluator ev(scope, *m_tree, bound ? &m_slots : nullptr);
  // Every failure becomes an Error value: overflow in decimal arithmetic, a domain_error (reported
  // as division by zero), memory exhaustion and other std exceptions, each with a fixed or
  // forwarded message.
  try {
    Value v = ev.eval(*m_tree->root);
    return v;
  } catch (const EvalError& e) {
    return Value::error(e.message);
  } catch (const DecimalOverflow&) {
    return Value::error("Number too large");
  } catch (const std::domain_error&) {
    return Value::error("Division by zero");
  } catch (const std::bad_alloc&) {
    return Value::error("Not enough memory");
  } catch (const std::exception& e) {
    return Value::error(e.what());
  }
}

} // namespace ptl
