#pragma once
// Expressions typed by users and evaluated against record buffers: browse filters such as
// `A01:Status = 0 AND UPPER(A01:CampCode) = 'K1'`, mass-update values such as
// `A01:LastMass * 1.1` and token replacements.
//
// Syntax (keywords and function names in any case):
//   numbers `12`, `1.5`; texts in single quotes with '' for a quote; names of letters, digits,
//   `_` and `:` (`A01:Status`, or the bare field name when only one bound record has it);
//   function calls `UPPER(x)`; parentheses.
//   Operators, lowest precedence first, all binary ones left-associative:
//     OR XOR | AND | NOT ~ (unary) | = <> ~= < > <= =< >= => | & | + - | * / % | ^ | unary - +
// Two texts compare as texts with trailing spaces ignored (case-sensitive); any other pair
// compares as numbers, a text that is not a number counting as 0. Comparisons and logical
// operators give 1 or 0; OR and AND skip their right side when the left decides.
//
// Evaluation only reads values: no function reaches files, SQL or other programs.

#include "platform/base/decimal.h"
#include "platform/records/descriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ptl {

// A number (exact) or a UTF-8 text; or an error met while evaluating (division by zero,
// overflow, a name that is not bound).
class Value {
public:
  enum class Kind { Number, Text, Error };

  Value() = default;
  Value(const Number& n) : m_number(n) {}
  Value(int v) : m_number(v) {}
  Value(long long v) : m_number(v) {}
  Value(std::string text) : m_kind(Kind::Text), m_text(std::move(text)) {}
  Value(std::string_view text) : m_kind(Kind::Text), m_text(text) {}
  Value(const char* text) : m_kind(Kind::Text), m_text(text) {}
  static Value error(std::string message);

  Kind kind() const { return m_kind; }
  bool isNumber() const { return m_kind == Kind::Number; }
  bool isText() const { return m_kind == Kind::Text; }
  bool isError() const { return m_kind == Kind::Error; }

  // A text reads as a number when it is one ("1,234.50", " 7 "), otherwise as 0; an error is 0.
  Number number() const;
  // A number as plain text without trailing zero places ("1.5", "-3"); an error's message.
  std::string text() const;
  const std::string& errorText() const { return m_text; }
  // The text of a text or an error without copying; empty for a number.
  std::string_view view() const { return m_text; }
  // A number is true when not zero, a text when not blank; an error is false.
  bool truthy() const;

  // Same kind and value (texts exactly, numbers by value); for tests and caches.
  friend bool operator==(const Value& a, const Value& b);

private:
  Kind m_kind = Kind::Number;
  Number m_number;
  std::string m_text;
};

// Where names come from: fields of bound record buffers and named values.
class Scope {
public:
  using Getter = std::function<Value()>;
  using Setter = std::function<bool(const Value&)>;

  // Every field becomes known as PREFIX:Name and, when no other bound record has a field of
  // that name, as Name. Binding a file with the same prefix again replaces the earlier buffer.
  // Date and time fields read as their day numbers and times. `buffer` must outlive its use.
  void bindRecord(const FileDesc& desc, void* buffer);
  // Any other name; it takes precedence over a bare field name. Without a setter it cannot be
  // assigned.
  void bindValue(std::string_view name, Getter get, Setter set = {});

  bool contains(std::string_view name) const;
  // The current value of a name; an error Value when it is not bound.
  Value value(std::string_view name) const;

private:
  friend class Expression;
  friend bool assign(Scope&, std::string_view, const Value&);

  struct Slot {
    int record = -1; // index into m_records, with `field`
    int field = -1;
    int value = -1; // index into m_values
    bool ambiguous = false;
  };
  struct RecordBinding {
    const FileDesc* desc;
    void* buffer;
  };
  struct ValueBinding {
    std::string key;
    Getter get;
    Setter set;
  };

  void rebuild();
  const Slot* find(std::string_view name) const;
  Value read(const Slot& slot) const;

  std::vector<RecordBinding> m_records;
  std::vector<ValueBinding> m_values;
  std::unordered_map<std::string, Slot> m_names; // upper-case name -> where its value lives
  // Changes whenever the names change, and differs between scopes, so an expression can tell
  // whether the places it resolved its names to are still right.
  std::uint64_t m_version = nextVersion();

  static std::uint64_t nextVersion();
};

// Writes a value into a bound name: a field takes it with its own conversion (texts to numbers,
// numbers to texts, rounding to the field's places; a date or time field also reads a text in
// its picture). False, leaving the field as it was, when the value does not fit (too many
// digits, out of the field's range, a text wider than the field), is not a number for a
// number field, is an error, or the name is unknown or read-only.
bool assign(Scope& scope, std::string_view name, const Value& value);

class Expression {
public:
  // Checks the syntax, function names and argument counts. On failure gives nullopt and, when
  // `error` is given, a message naming the position (1-based, in characters).
  static std::optional<Expression> parse(std::string_view text, std::string* error = nullptr);
  // parse() and bind() in one step.
  static std::optional<Expression> parse(std::string_view text, const Scope& scope,
                                         std::string* error = nullptr);

  // Resolves every name against `scope` once, so that evaluating against the same scope needs
  // no look-ups. False (with a message naming the first unknown or ambiguous name) when a name
  // is not bound there.
  bool bind(const Scope& scope, std::string* error = nullptr);

  // The value against the scope's current record buffers; errors give an error Value, never an
  // exception. An unbound scope is looked up name by name (slower, same result).
  Value evaluate(const Scope& scope) const;
  // Whether the value is true (an error is false): for filters.
  bool test(const Scope& scope) const { return evaluate(scope).truthy(); }

  const std::string& text() const { return m_text; }
  // The names the expression reads, as written, each once.
  std::vector<std::string> names() const;

  // A comparison of a name with a constant that must hold for the expression to be true.
  struct Condition {
    enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };
    std::string name; // as written
    Compare compare;  // name <compare> literal (turned round when the constant stood first)
    Value literal;
  };
  // The terms joined by AND at the top of the expression that compare a name with a constant
  // (`A01:Status = 0 AND A01:CampCode = 'K1'`). A store may use them to pass over records before
  // the expression itself is evaluated; the expression stays the judge of every record.
  std::vector<Condition> conditions() const;

private:
  struct Node;
  struct Tree;
  class Evaluator;
  class Parser;
  Expression() = default;

  std::string m_text;
  std::shared_ptr<const Tree> m_tree; // shared between copies: it never changes after parsing
  std::vector<Scope::Slot> m_slots;   // per name reference: where bind() found it
  std::uint64_t m_boundVersion = 0;   // the version of the scope bound to; 0 = none
};

} // namespace ptl
