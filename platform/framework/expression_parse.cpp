// Parsing: the text of an expression into its tree, checked for syntax, function names and
// argument counts; binding its names to a scope; what the tree reads and requires.

#include "platform/framework/expression.h"

#include "platform/framework/expression_tree.h"

#include <algorithm>
#include <stdexcept>

namespace ptl {

using expr::Fn;
using expr::isDigit;
using expr::Op;
using expr::upperAscii;

namespace {

// 1-based character position of a byte offset, for messages.
int charPosition(std::string_view text, std::size_t offset) {
  // Counts the bytes before the offset that are not UTF-8 continuation bytes (10xxxxxx), starting
  // from 1. For example, in "é=1" the '=' sits at byte offset 2, and only the first byte of the
  // two-byte é is counted, so its position is 2.
  int pos = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      ++pos;
  return pos;
}

// A limit that keeps a mistyped expression from asking for absurd amounts of memory or time.
constexpr int kMaxDepth = 500;

// One row of the table that parseCall checks a call against. The minimum and maximum are inclusive
// counts of arguments.
struct FunctionInfo {
  const char* name;
  Fn fn;
  int minArgs;
  int maxArgs; // -1: any number
};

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

// Linear search with an exact comparison, so the caller must upper-case the name first. Returns
// null for a name not in the table.
const FunctionInfo* findFunction(std::string_view upperName) {
  for (const auto& f : kFunctions)
    if (upperName == f.name)
      return &f;
  return nullptr;
}

enum class Tok { Number, Text, Name, Keyword, Operator, LParen, RParen, Comma, End };

// The offset is the byte offset of the token's first character after skipped whitespace. Messages
// turn it into a character position.
struct Token {
  Tok kind = Tok::End;
  std::string text; // operator or upper-case keyword; the name as written; the text's value
  Number number;
  std::size_t offset = 0;
};

// Thrown only by fail and caught in Expression::parse, so an error unwinds straight out of any
// depth of recursion.
struct ParseError {
  std::string message;
};

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

} // namespace

class Expression::Parser {
public:
  // Reads the first token at once, so m_tok is valid before parseAll runs. A lexing error in that
  // token throws here, inside parse's try block.
  explicit Parser(std::string_view text) : m_text(text) { advance(); }

  // parseOr stops at the first token no rule can use. A leftover ')' gets the
  // unbalanced-parentheses message and anything else is reported as unexpected, so "1 2" fails at
  // the 2.
  std::unique_ptr<Node> parseAll(Tree& tree) {
    m_tree = &tree;
    auto root = parseOr();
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

  // Skips blanks, tabs, CR and LF, then reads one token starting at m_pos and leaves m_pos just
  // after it. At the end of the text the token is End, with its offset at the text's size.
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
    // A number is digits with an optional '.' and more digits, and a leading '.' needs a digit
    // after it. Letters, digits or dots glued on make the whole run a bad number, so "12ab" and
    // "1.2.3" are reported whole.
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
    // Single-quoted text, where a doubled quote stands for one quote: 'it''s' gives it's. Every
    // other byte, including line breaks, is copied as is.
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
    // Names may hold letters, digits, '_' and ':' (as in prefix:field), but may not end in ':'.
    // The four keywords are matched without regard to case and stored upper-case, while names keep
    // the case as written.
    if (isLetter(c)) {
      std::size_t j = i;
      while (j < m_text.size() && (isLetter(m_text[j]) || isDigit(m_text[j]) || m_text[j] == ':'))
        ++j;
      auto name = m_text.substr(i, j - i);
      if (name.back() == ':')
        fail("Bad name '" + std::string(name) + "' at position " + position(i));
      std::string upper = upperAscii(name);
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
    // Two-character operators are tried first, so "<=" is not read as '<' followed by '='. "=<"
    // and "=>" are alternate spellings of "<=" and ">=", and "~=" means not equal.
    static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", "=<", "=>", "~="};
    for (auto op : kTwo)
      if (m_text.substr(i, 2) == op) {
        m_tok.kind = Tok::Operator;
        m_tok.text = std::string(op);
        m_pos = i + 2;
        return;
      }
    // Advanced before the switch, because every case that returns has consumed exactly one byte.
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
    // Extends past UTF-8 continuation bytes, so the message quotes a complete character rather
    // than a broken byte.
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

  // A node's depth is one more than its deepest child's, and a leaf keeps the default of 1. Chains
  // such as 1+1+...+1 are built in a loop without recursion, so this check rather than Nest bounds
  // their height.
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
    // Counts recursion through prefix operators, parentheses and calls. The destructor undoes the
    // count on every exit, including when fail throws.
    Nest(Parser& parser, std::size_t offset) : p(parser) {
      if (++p.m_nesting > kMaxDepth)
        p.fail("Expression too complex at position " + p.position(offset));
    }
    ~Nest() { --p.m_nesting; }
  };

  // Precedence runs from lowest to highest: OR/XOR, AND, NOT, comparisons, &, + and -, *, / and %,
  // ^, unary signs, then primaries. Each binary level groups to the left, so a OR b XOR c becomes
  // Xor(Or(a, b), c).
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

  // NOT and '~' are the same operator and recurse to the right, so NOT NOT a parses. "~=" is lexed
  // as a single token, so it never reaches this rule as a negation.
  std::unique_ptr<Node> parseNot() {
    if (atKeyword("NOT") || atOperator("~")) {
      auto at = m_tok.offset;
      Nest nest(*this, at);
      advance();
      return unary(Op::Not, at, parseNot());
    }
    return parseCompare();
  }

  // Comparisons chain to the left, so a < b < c becomes Lt(Lt(a, b), c). Any other operator ends
  // the loop and is left for an outer rule.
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

  // '^' groups to the left: 2^3^2 is (2^3)^2. Its operands come from parseUnary, so -2^2 parses as
  // (-2)^2.
  std::unique_ptr<Node> parsePow() {
    auto left = parseUnary();
    while (atOperator("^")) {
      auto at = m_tok.offset;
      advance();
      left = binary(Op::Pow, at, std::move(left), parseUnary());
    }
    return left;
  }

  // Unary signs recurse, so "--5" is Negate(Negate(5)), and each level counts toward the nesting
  // limit.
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

  // The offset is taken before the switch so that every node and message points at the token that
  // starts the value.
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
    // A name immediately followed by '(' is a call. Otherwise each occurrence appends its own
    // NameRef, even if the name repeats, and nameIndex is that entry's index, later used for the
    // slot at the same index.
    case Tok::Name: {
      std::string name = std::move(m_tok.text);
      advance();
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
    // With no open parenthesis, a ')' in value position is reported as unbalanced. Inside
    // parentheses, as in "(1+)", it falls through to "Expected a value".
    case Tok::RParen:
      if (m_nesting == 0)
        fail("Unbalanced parentheses: ')' at position " + position(at) + " has no '('");
      break;
    default:
      break;
    }
    fail("Expected a value at position " + position(at) + ", found " + describe(m_tok));
  }

  // An unknown function is refused before its arguments are read. "X()" gives zero arguments,
  // while a trailing comma, as in "LEFT(a,)", fails with "Expected a value".
  std::unique_ptr<Node> parseCall(const std::string& name, std::size_t at) {
    const FunctionInfo* info = findFunction(upperAscii(name));
    if (!info)
      fail("Unknown function '" + name + "' at position " + position(at));
    auto open = m_tok.offset;
    Nest nest(*this, open);
    advance();
    std::vector<std::unique_ptr<Node>> args;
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
    // Consumes the ')'. The argument count is checked only after the list is closed.
    advance();
    int count = static_cast<int>(args.size());
    // Traced messages: ROUND(1) gives "it takes 2, not 1", LEFT(a,b,c) gives "it takes 1 to 2, not
    // 3", and CHOOSE(1) gives "it takes at least 2, not 1".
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

  // A view into the caller's text, which must outlive the parser. parse keeps its own copy in the
  // Expression.
  std::string_view m_text;
  std::size_t m_pos = 0;
  Token m_tok;
  Tree* m_tree = nullptr;
  int m_nesting = 0;
};

// Builds the tree without resolving names. On a parse error, or any std::exception thrown while
// parsing, it writes the message if error is non-null and returns nothing.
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

// Parses, then binds. A bind failure returns nothing, with bind's message in error.
std::optional<Expression> Expression::parse(std::string_view text, const Scope& scope,
                                            std::string* error) {
  auto e = parse(text, error);
  if (e && !e->bind(scope, error))
    return std::nullopt;
  return e;
}

// Resolves each NameRef in order, so resolved[i] pairs with names[i] and each nameIndex. This is
// all or nothing: the first unknown or ambiguous name returns false and leaves m_slots and
// m_boundVersion as they were.
bool Expression::bind(const Scope& scope, std::string* error) {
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
  // Records the scope's version as it stood when the slots were copied.
  m_boundVersion = scope.m_version;
  return true;
}

// Distinct names compared without regard to ASCII case, keeping the first spelling seen, in order
// of first appearance. Each check scans the list so far.
std::vector<std::string> Expression::names() const {
  std::vector<std::string> r;
  for (const auto& ref : m_tree->names)
    if (std::none_of(r.begin(), r.end(),
                     [&](const std::string& n) { return upperAscii(n) == upperAscii(ref.name); }))
      r.push_back(ref.name);
  return r;
}

// Walks only through AND nodes and collects comparisons between a name and a literal. With the
// literal on the left the comparison is turned, so 5 < AGE gives AGE > 5. Any other node, such as
// an OR, contributes nothing, so "a=1 OR b=2" yields an empty list.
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
    // Nodes built by binary always have two arguments. This guard only protects the indexing
    // below.
    if (n.args.size() != 2)
      return;
    const Node& l = *n.args[0];
    const Node& r = *n.args[1];
    if (l.op == Op::Name && r.op == Op::Literal && !r.literal.isError())
      out.push_back({m_tree->names[l.nameIndex].name, compare, r.literal});
    else if (l.op == Op::Literal && r.op == Op::Name && !l.literal.isError())
      out.push_back({m_tree->names[r.nameIndex].name, turned, l.literal});
  };
  collect(*m_tree->root, collect);
  return out;
}

} // namespace ptl
