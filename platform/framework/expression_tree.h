#pragma once
// What parsing an expression builds and evaluating it walks: the tree of operations, with the
// few text rules both sides read names and numbers by. Only the expression's own files include
// it; expression.h is the face everyone else uses.

#include "platform/base/fixed_string.h"
#include "platform/framework/expression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

namespace expr {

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

// Names, keywords and function names are read without regard to case (ASCII letters only).
using ::ptl::upperAscii;

inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace expr

struct Expression::Node {
  expr::Op op = expr::Op::Literal;
  expr::Fn fn = expr::Fn::Upper;
  int depth = 1;      // of the subtree, to refuse trees that would exhaust the stack
  int nameIndex = -1; // Name: which reference (index into Tree::names and the slots)
  Value literal;
  std::vector<std::unique_ptr<Node>> args;
};

struct Expression::Tree {
  std::unique_ptr<Node> root;
  struct NameRef {
    std::string name;
    int position; // 1-based character, for messages
  };
  std::vector<NameRef> names;
};

} // namespace ptl
