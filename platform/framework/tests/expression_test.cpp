/*
 * Tests for the expression language: how text is parsed with its precedence and comparison rules,
 * how functions behave, where parse errors are reported, and how runtime failures become error
 * values instead of exceptions. Names such as A01:Status resolve through a Scope that binds record
 * descriptors to live buffers and named values to getters and optional setters. An expression
 * parsed against a Scope checks its names at parse time; one parsed without a Scope looks each
 * name up at every evaluation. assign writes a Value back into a field or setter, converting it to
 * the field's type or refusing it.
 */
#include "platform/framework/expression.h"

#include "platform/base/date_time.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

using namespace ptl;

namespace extest {

// Each entry gives a field's name, storage type, picture, description and, for ArrDate, its use as
// a date. The widths set the assignment limits tested below: CampCode takes 3 characters, Note 10,
// and Status 0 to 255.
#define TANIMAL_FIELDS(F)                                                                          \
  F(CampCode, ::ptl::String<3>, "@s3", "The camp code")                                            \
  F(Status, ::ptl::BYTE, "@n3", "The status")                                                      \
  F(LastMass, PTL_DEC(4, 1), "@n9.1", "The last mass")                                             \
  F(ArrDate, ::ptl::LONG, "@d6", "Arrived", ::ptl::FieldUse::Date)                                 \
  F(Note, ::ptl::CString<11>, "@s10", "A note")
#define TANIMAL_KEYS(K) K(CampCodeKey, "A01:CampCodeKey", ::ptl::KeyPrimary, CampCode)
// The prefix "A01" set here is what expressions write before a field, as in A01:Status.
PTL_DECLARE_RECORD(TANIMAL, TANIMAL_FIELDS, TANIMAL_KEYS)
PTL_DEFINE_RECORD(TANIMAL, TANIMAL_FIELDS, TANIMAL_KEYS, {.label = "TANIMAL", .prefix = "A01"})

// A second file that shares the field name Status.
#define TCAMP_FIELDS(F)                                                                            \
  F(Camp, ::ptl::String<3>, "@s3", "The camp")                                                     \
  F(Status, ::ptl::SHORT, "@n5", "The camp's status")
#define TCAMP_KEYS(K) K(CampKey, "B02:CampKey", ::ptl::KeyPrimary, Camp)
PTL_DECLARE_RECORD(TCAMP, TCAMP_FIELDS, TCAMP_KEYS)
PTL_DEFINE_RECORD(TCAMP, TCAMP_FIELDS, TCAMP_KEYS, {.label = "TCAMP", .prefix = "B02"})

} // namespace extest

using extest::TANIMAL;
using extest::TCAMP;

namespace ptl {
// Readable failures.
void PrintTo(const Value& v, std::ostream* os) {
  // Google Test picks up this PrintTo overload because it sits in Value's namespace. A failed
  // EXPECT_EQ on two Values then prints their kind and text. Error values print errorText rather
  // than text.
  switch (v.kind()) {
  case Value::Kind::Number:
    *os << "number " << v.text();
    break;
  case Value::Kind::Text:
    *os << "text '" << v.text() << "'";
    break;
  case Value::Kind::Error:
    *os << "error '" << v.errorText() << "'";
    break;
  }
}
} // namespace ptl

namespace {

// Expected values with decimal places, such as 2.5 or 496.65, are built from text because Value's
// integer constructor cannot express them.
Value num(const char* text) {
  return Value(*Number::parse(text));
}

// A parse failure becomes an error Value prefixed "parse: ". It then fails the comparison with a
// readable message instead of dereferencing an empty result. Otherwise names are looked up in
// scope at evaluation time.
Value eval(const std::string& text, const Scope& scope = Scope()) {
  std::string error;
  auto e = Expression::parse(text, &error);
  if (!e)
    return Value::error("parse: " + error);
  return e->evaluate(scope);
}

struct Case {
  const char* text;
  Value expected;
};

// Every case is evaluated against the same scope. SCOPED_TRACE adds the expression text to any
// failure, so the failing case is named.
void expectAll(const std::vector<Case>& cases, const Scope& scope = Scope()) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval(c.text, scope), c.expected);
  }
}

TEST(ExpressionTest, PrecedenceAndAssociativity) {
  // "2 ^ 3 ^ 2" is (2^3)^2 = 64, not 2^9 = 512. "'a' & 1 + 2" adds first, giving 'a' & 3 = "a3".
  // In "3 > 2 > 1", 3 > 2 gives 1, and 1 > 1 gives 0. Comparisons yield 1 or 0, and =<, =>, ~= and
  // <> are alternative spellings.
  expectAll({
      {"1 + 2 * 3", Value(7)},    {"(1 + 2) * 3", Value(9)},
      {"10 - 4 - 3", Value(3)},   {"100 / 10 / 5", Value(2)},
      {"2 ^ 3 ^ 2", Value(64)}, // left to right
      {"-2 ^ 2", Value(4)},     // unary minus binds tightest
      {"2 * 3 ^ 2", Value(18)},   {"7 % 4 * 2", Value(6)},
      {"-7 % 3", Value(-1)}, // the remainder keeps the dividend's sign
      {"5.5 % 2", num("1.5")},    {"'a' & 1 + 2", Value("a3")},
      {"1 + 1 = 2", Value(1)},    {"'x' & 'y' = 'xy'", Value(1)},
      {"3 > 2 > 1", Value(0)},                                // (3 > 2) > 1
      {"NOT 1 = 2", Value(1)},                                // NOT (1 = 2)
      {"~ 0 AND 0", Value(0)},                                // (~0) AND 0
      {"1 OR 0 AND 0", Value(1)}, {"1 XOR 1 OR 1", Value(1)}, // (1 XOR 1) OR 1
      {"not 0 and 1", Value(1)},  {"0.1 + 0.2 = 0.3", Value(1)},
      {"10 / 4", num("2.5")},     {"+'12' + 1", Value(13)},
      {"2 ^ -2", num("0.25")},    {"4 ^ 0.5", Value(2)},
      {"2 =< 2", Value(1)},       {"3 => 4", Value(0)},
      {"1 ~= 2", Value(1)},       {"1 <> 1", Value(0)},
      {"4 >= 4", Value(1)},       {"'''' & 'it''s'", Value("'it's")},
  });
}

TEST(ExpressionTest, TextsCompareAsTextsAndEverythingElseAsNumbers) {
  // When both sides are texts, they compare character by character with trailing spaces ignored.
  // Otherwise both sides become numbers, and a text that is no number counts as 0.
  expectAll({
      {"'abc' = 'abc  '", Value(1)}, // trailing spaces do not count
      {"'abc' = 'ABC'", Value(0)},   // case counts
      {"'10' < '9'", Value(1)},      // two texts: by characters
      {"'10' < 9", Value(0)},        // a number on one side: by value
      {"'abc' = 0", Value(1)},       // a text that is no number counts as 0
      {"' 7 ' = 7", Value(1)},
      {"'' = 0", Value(1)},
      {"1.50 = 1.5", Value(1)},
      {"NOT '  '", Value(1)}, // a blank text is false
      {"NOT '0'", Value(0)},  // any other text is true
      {"NOT 0.0", Value(1)},
  });
  // Numbers turn into texts without trailing zero places.
  EXPECT_EQ(eval("1.50 & '|' & 10 / 2 & '|' & -0.25"), Value("1.5|5|-0.25"));
}

// Each test starts from cleared buffers with only TANIMAL bound. TCAMP is bound only where a test
// needs a second file with a Status field.
class ExpressionRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    animal.clear();
    camp.clear();
    // The scope keeps the buffer's address, not a copy, so later writes to animal are seen by
    // every expression evaluated against it.
    scope.bindRecord(TANIMAL::desc(), &animal);
  }
  // Writes the three fields most tests filter on. The mass is given as text so decimals such as
  // "451.5" stay exact.
  void set(const char* code, int status, const char* mass = "0") {
    animal.CampCode = code;
    animal.Status = static_cast<BYTE>(status);
    animal.LastMass = *Number::parse(mass);
  }

  TANIMAL animal;
  TCAMP camp;
  Scope scope;
};

TEST_F(ExpressionRecordTest, FilterReadsTheBoundBufferOnEveryEvaluation) {
  std::string error;
  auto filter = Expression::parse("A01:Status = 0 AND UPPER(A01:CampCode) = 'K1'", scope, &error);
  ASSERT_TRUE(filter) << error;
  // The same expression unbound looks each name up and must agree.
  auto unbound = Expression::parse("a01:status = 0 and upper(campcode) = 'K1'");
  ASSERT_TRUE(unbound);
  struct Row {
    const char* code;
    int status;
    bool passes;
  };
  // "k1" passes through UPPER. "K1 " passes because trailing spaces do not count in text
  // comparison. A nonzero status or a different code fails.
  for (const Row& r :
       {Row{"k1", 0, true}, Row{"K1", 1, false}, Row{"K2", 0, false}, Row{"K1 ", 0, true}}) {
    SCOPED_TRACE(r.code + std::string("/") + std::to_string(r.status));
    set(r.code, r.status);
    EXPECT_EQ(filter->test(scope), r.passes);
    EXPECT_EQ(unbound->test(scope), r.passes);
  }
}

TEST_F(ExpressionRecordTest, FieldsReadAsTheirValues) {
  set("K1", 3, "451.5");
  animal.ArrDate = dateFromYmd(2024, 3, 4);
  animal.Note = "it's";
  // Worked values: 451.5 * 1.1 = 496.65 and 451.5 + 3 = 454.5. 2024 * 100 + 3 = 202403. DATE takes
  // month, day and year, so DATE(3, 4, 2024) is 4 March 2024.
  expectAll(
      {
          {"A01:LastMass * 1.1", num("496.65")},
          {"CLIP(A01:CampCode) & '2'", Value("K12")},
          {"LastMass + Status", num("454.5")},
          {"YEAR(A01:ArrDate) * 100 + MONTH(ArrDate)", Value(202403)},
          {"A01:ArrDate = DATE(3, 4, 2024)", Value(1)},
          {"A01:Note = 'it''s'", Value(1)},
      },
      scope);
}

TEST_F(ExpressionRecordTest, BareNamesNeedToBeUnambiguous) {
  scope.bindRecord(TCAMP::desc(), &camp);
  camp.Status = 7;
  animal.Status = 2;
  // 2 * 10 + 7 = 27: each prefix picks its own file's Status.
  EXPECT_EQ(eval("A01:Status * 10 + B02:Status", scope), Value(27));
  EXPECT_EQ(eval("Camp = ''", scope), Value(1)); // only one file has it
  std::string error;
  // Parsing against the scope refuses the ambiguous name up front, reporting its 1-based position
  // 5 in "1 + Status".
  EXPECT_FALSE(Expression::parse("1 + Status", scope, &error));
  EXPECT_EQ(error, "Ambiguous name 'Status' at position 5: more than one file has it, give its "
                   "prefix");
  // Unbound, the same ambiguity appears only at evaluation, as an error value.
  EXPECT_TRUE(eval("Status", scope).isError());

  // A named value takes precedence over a bare field name.
  scope.bindValue("Status", [] { return Value(99); });
  EXPECT_EQ(eval("Status", scope), Value(99));
}

TEST_F(ExpressionRecordTest, BindingAgainIsNoticedByBoundExpressions) {
  // The scope built by this lambda is destroyed once parse returns, leaving e bound to a scope
  // that no longer exists.
  auto e = Expression::parse("A01:Status + Extra", [&] {
    Scope s;
    s.bindRecord(TANIMAL::desc(), &animal);
    s.bindValue("Extra", [] { return Value(100); });
    return s;
  }());
  ASSERT_TRUE(e);
  animal.Status = 1;
  // Bound to a scope that is gone: a different scope is looked up by name.
  scope.bindValue("extra", [] { return Value(10); });
  // Status 1 comes from the same animal buffer, and "Extra" matches "extra" regardless of case, so
  // 1 + 10 = 11.
  EXPECT_EQ(e->evaluate(scope), Value(11));
  ASSERT_TRUE(e->bind(scope));
  TANIMAL other;
  other.clear();
  other.Status = 5;
  // Rebinding the A01 prefix swaps the buffer, and the bound expression reads other's Status: 5 +
  // 10 = 15.
  scope.bindRecord(TANIMAL::desc(), &other); // the same prefix replaces the buffer
  EXPECT_EQ(e->evaluate(scope), Value(15));
  // Names are reported as written in the expression, in the order they appear.
  EXPECT_EQ(e->names(), (std::vector<std::string>{"A01:Status", "Extra"}));
}

TEST(ExpressionTest, Functions) {
  // While useFixed lives, TODAY() and CLOCK() return these fixed values, so the expectations below
  // can name them.
  FixedClock fixed(dateFromYmd(2024, 5, 6), timeFromHms(13, 45, 0));
  ScopedClock useFixed(fixed);
  const Value march4(static_cast<long long>(dateFromYmd(2024, 3, 4)));
  // SUB, LEN and VAL count characters, not bytes ('é' is one). A negative start counts from the
  // end, so SUB('abcdef', -2, 5) gives "ef". LEN(12.50) is 4 because the number becomes "12.5".
  // ROUND(-2.5, 1) rounds away from zero to -3. DATE(13, 1, 2020) rolls over into January 2021.
  // CHOOSE past its last choice gives the last one. ALL without a length fills 255 characters.
  // BAND(12, 10) is binary 1100 & 1010 = 1000 = 8.
  expectAll({
      {"UPPER('abé')", Value("ABÉ")},
      {"lower('AbÇ')", Value("abç")},
      {"CLIP('  ab  ')", Value("  ab")},
      {"LEFT('  ab', 5)", Value("ab   ")},
      {"LEFT('  ab')", Value("ab  ")},
      {"RIGHT('ab  ', 5)", Value("   ab")},
      {"RIGHT('abcdef', 3)", Value("def")},
      {"SUB('abcdef', 2, 3)", Value("bcd")},
      {"SUB('abcdef', -2, 5)", Value("ef")},
      {"SUB('abcdef', 4)", Value("def")},
      {"SUB('héllo', 2, 1)", Value("é")},
      {"SUB('abc', 9, 1)", Value("")},
      {"LEN('héllo ')", Value(6)},
      {"LEN(12.50)", Value(4)},
      {"INSTRING('c', 'abcabc')", Value(3)},
      {"INSTRING('c', 'abcabc', 1, 4)", Value(6)},
      {"INSTRING('c', 'abcabc', -1)", Value(6)},
      {"INSTRING('ba', 'ababab')", Value(2)},
      {"INSTRING('ba', 'ababab', 2)", Value(0)}, // only at 1, 3 and 5
      {"INSTRING('x', 'abc')", Value(0)},
      {"INT(-2.7)", Value(-2)},
      {"INT(2.7)", Value(2)},
      {"ROUND(2.345, 0.01)", num("2.35")},
      {"ROUND(-2.5, 1)", Value(-3)},
      {"ROUND(17, 5)", Value(15)},
      {"ROUND(17.5, 5)", Value(20)},
      {"ABS(-1.5)", num("1.5")},
      {"NUMERIC('1,234.5')", Value(1)},
      {"NUMERIC('12a')", Value(0)},
      {"NUMERIC(' ')", Value(0)},
      {"VAL('A')", Value(65)},
      {"VAL('é')", Value(233)},
      {"CHR(65) & CHR(233)", Value("Aé")},
      {"TODAY()", Value(static_cast<long long>(dateFromYmd(2024, 5, 6)))},
      {"CLOCK()", Value(static_cast<long long>(timeFromHms(13, 45, 0)))},
      {"DATE(3, 4, 2024)", march4},
      {"DATE(13, 1, 2020) = DATE(1, 1, 2021)", Value(1)},
      {"YEAR(DATE(3, 4, 2024)) & MONTH(DATE(3, 4, 2024)) & DAY(DATE(3, 4, 2024))", Value("202434")},
      {"YEAR(0)", Value(0)},
      {"FORMAT(DATE(3, 4, 2024), '@d6')", Value(" 4/ 3/2024")},
      {"FORMAT(-1234.567, '@n10.2')", Value(" -1,234.57")},
      {"FORMAT('abcdef', '@s3')", Value("abc")},
      {"DEFORMAT('1,234.50')", num("1234.5")},
      {"DEFORMAT('$ (12.50)')", num("-12.5")},
      {"DEFORMAT('R 12,345.67')", num("12345.67")},
      {"DEFORMAT('04/03/2024', '@d6')", march4},
      {"DEFORMAT('1,234.50-', '@n-12.2')", num("-1234.5")},
      {"DEFORMAT('12-34', '@p##-##p')", Value(1234)},
      {"CHOOSE(2, 'a', 'b', 'c')", Value("b")},
      {"CHOOSE(9, 'a', 'b', 'c')", Value("c")},
      {"CHOOSE(2, 'a', 'b')", Value("b")},
      {"CHOOSE(1 > 2, 'yes', 'no')", Value("no")},
      {"CHOOSE(0 = 0, 1, 1 / 0)", Value(1)}, // the other value is never evaluated
      {"INLIST('b ', 'a', 'b', 'c')", Value(2)},
      {"INLIST(3, 1, 2)", Value(0)},
      {"INLIST(2, '1', '2.0')", Value(2)},
      {"ALL('ab', 5)", Value("ababa")},
      {"LEN(ALL('*'))", Value(255)},
      {"BAND(12, 10)", Value(8)},
      {"BOR(12, 10)", Value(14)},
      {"BXOR(12, 10)", Value(6)},
      {"INRANGE(5, 1, 5)", Value(1)},
      {"INRANGE(6, 1, 5)", Value(0)},
      {"INRANGE('b', 'a', 'c')", Value(1)},
  });
}

TEST(ExpressionTest, BadExpressionsAreRefusedWithThePosition) {
  struct ErrorCase {
    const char* text;
    const char* message;
  };
  // Positions are 1-based and count characters, not bytes. In the last case, 'é' and 'É' are one
  // character each, so FOO is at 22. An error at the end of the text points one past it, as
  // position 4 does for "1 +".
  const ErrorCase cases[] = {
      {"", "Expected a value at position 1, found end of expression"},
      {"1 +", "Expected a value at position 4, found end of expression"},
      {"FOO(1)", "Unknown function 'FOO' at position 1"},
      {"SUB('a')", "Wrong number of arguments for SUB at position 1: it takes 2 to 3, not 1"},
      {"1 + TODAY(2)", "Wrong number of arguments for TODAY at position 5: it takes 0, not 1"},
      {"CHOOSE(1)", "Wrong number of arguments for CHOOSE at position 1: it takes at least 2, "
                    "not 1"},
      {"(1 + 2", "Unbalanced parentheses: '(' at position 1 is not closed"},
      {"UPPER('a'", "Unbalanced parentheses: '(' at position 6 is not closed"},
      {"1 + 2)", "Unbalanced parentheses: ')' at position 6 has no '('"},
      {"(1 + )", "Expected a value at position 6, found ')'"},
      {"12.3.4", "Bad number '12.3.4' at position 1"},
      {"2 * 12abc", "Bad number '12abc' at position 5"},
      {"'abc", "Text at position 1 has no closing quote"},
      {"1 # 2", "Unexpected character '#' at position 3"},
      {"1 2", "Unexpected number 2 at position 3"},
      {"A01: = 1", "Bad name 'A01:' at position 1"},
      {"UPPER('é') = 'É' AND FOO(1)", "Unknown function 'FOO' at position 22"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(Expression::parse(c.text, &error));
    EXPECT_EQ(error, c.message);
  }

  TANIMAL animal;
  animal.clear();
  Scope scope;
  scope.bindRecord(TANIMAL::desc(), &animal);
  std::string error;
  // Parsing against a scope also checks that a prefixed field exists in the bound descriptor.
  EXPECT_FALSE(Expression::parse("A01:Status = 1 OR A01:Nope = 1", scope, &error));
  EXPECT_EQ(error, "Unknown name 'A01:Nope' at position 19");
}

TEST(ExpressionTest, AbsurdNestingIsRefusedNotACrash) {
  // Deep parentheses, a long run of unary minuses and a flat chain of 100000 additions are all
  // refused as "too complex". So the limit covers more than parenthesis depth.
  for (const std::string& text : {std::string(100000, '(') + "1" + std::string(100000, ')'),
                                  std::string(100000, '-') + "1", [] {
                                    std::string s = "1";
                                    for (int i = 0; i < 100000; ++i)
                                      s += "+1";
                                    return s;
                                  }()}) {
    std::string error;
    EXPECT_FALSE(Expression::parse(text, &error));
    EXPECT_NE(error.find("too complex"), std::string::npos) << error;
  }
}

TEST_F(ExpressionRecordTest, RuntimeErrorsGiveAnErrorValue) {
  set("K1", 1, "10");
  // The fixture's Status is 1, so A01:Status - 1 is 0 and the division fails at run time, not at
  // parse time.
  const std::pair<const char*, const char*> cases[] = {
      {"1 / 0", "Division by zero"},
      {"A01:LastMass / (A01:Status - 1)", "Division by zero"},
      {"5 % 0", "Division by zero"},
      {"0 ^ -1", "Division by zero"},
      {"10 ^ 40", "Number too large"},
      {"UPPER(1 / 0) = 'X' OR 1", "Division by zero"}, // an error is not a false value
      {"ALL('a', 100000)", "ALL: more than 65535 characters"},
      {"CHR(-5)", "CHR: -5 is not a character code"},
      {"(-8) ^ 0.5", "A negative number has no power 0.5"},
      // A comma that cannot be a thousands mark is not dropped: "0,5" is never 5.
      {"DEFORMAT('0,5')", "'0,5' is not a number. The decimal point is \".\": type 0.5."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto e = Expression::parse(text, scope);
    ASSERT_TRUE(e);
    Value v = e->evaluate(scope);
    EXPECT_TRUE(v.isError());
    EXPECT_EQ(v.errorText(), message);
    // test() treats an error value as not passing.
    EXPECT_FALSE(e->test(scope));
  }
}

TEST_F(ExpressionRecordTest, AssignmentConvertsToTheFieldOrRefuses) {
  struct AssignCase {
    const char* name;
    Value value;
    bool ok;
    const char* after; // the field's text afterwards
  };
  // Every case starts from CampCode "AB", Status 2 and LastMass 5, so a refused assignment leaves
  // "AB", "2" or "5.0". Numbers round to the field's places: 1234.56 becomes 1234.6 and 2.5
  // becomes 3. Trailing spaces are dropped before the width check, so "K1  " fits. Dates are read
  // through the field's picture. A null "after" skips the text check for a name that does not
  // exist.
  const AssignCase cases[] = {
      {"A01:LastMass", num("1234.56"), true, "1234.6"},
      {"a01:lastmass", num("-999999.9"), true, "-999999.9"},
      {"LastMass", num("1000000"), false, "5.0"}, // 7 digits with one place: too wide
      {"LastMass", Value("12.25"), true, "12.3"},
      {"LastMass", Value("twelve"), false, "5.0"},
      {"LastMass", Value(" "), true, "0.0"},
      {"A01:Status", Value(255), true, "255"},
      {"A01:Status", Value(256), false, "2"},
      {"A01:Status", Value(-1), false, "2"},
      {"A01:Status", num("2.5"), true, "3"},
      {"A01:CampCode", Value("K12"), true, "K12"},
      {"A01:CampCode", Value("K1  "), true, "K1"},
      {"A01:CampCode", Value("K123"), false, "AB"},
      {"A01:CampCode", num("7.50"), true, "7.5"},
      {"A01:Note", Value("abcdefghij"), true, "abcdefghij"},
      {"A01:Note", Value("abcdefghijk"), false, ""},
      {"A01:ArrDate", Value("04/03/2024"), true, "81516"},
      {"A01:ArrDate", Value("31/02/2024"), false, "0"},
      {"A01:Nope", Value(1), false, nullptr},
      {"A01:Status", Value::error("Division by zero"), false, "2"},
  };
  // Pins the date serial that the ArrDate case expects as text.
  ASSERT_EQ(dateFromYmd(2024, 3, 4), 81516);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    animal.clear();
    set("AB", 2, "5");
    EXPECT_EQ(assign(scope, c.name, c.value), c.ok);
    if (c.after) {
      // fieldIndex accepts the same spellings as assign, with or without the prefix and in any
      // case.
      int field = TANIMAL::desc().fieldIndex(c.name);
      EXPECT_EQ(fieldText(TANIMAL::desc(), &animal, field), c.after);
    }
  }
}

TEST_F(ExpressionRecordTest, MassUpdateWritesTheEvaluatedValueBack) {
  set("K1", 0, "400");
  // Both expressions are bound to the scope, so each evaluation reads the buffer as the previous
  // assign left it.
  auto mass = Expression::parse("A01:LastMass * 1.1", scope);
  auto code = Expression::parse("CLIP(A01:CampCode) & '2'", scope);
  ASSERT_TRUE(mass && code);
  EXPECT_TRUE(assign(scope, "A01:LastMass", mass->evaluate(scope)));
  EXPECT_TRUE(assign(scope, "A01:CampCode", code->evaluate(scope)));
  // 400 * 1.1 = 440, and CLIP("K1") & '2' = "K12".
  EXPECT_EQ(animal.LastMass, Number(440));
  EXPECT_EQ(animal.CampCode, "K12");
  // Once more does not fit the three characters and leaves the code alone.
  EXPECT_FALSE(assign(scope, "A01:CampCode", code->evaluate(scope)));
  EXPECT_EQ(animal.CampCode, "K12");
}

TEST(ExpressionTest, NamedValuesAreAssignedOnlyThroughTheirSetter) {
  Number total = 5;
  Scope scope;
  // A named value with a setter can be assigned. Its getter reads total at each evaluation, so the
  // setter's change shows up: 7 * 2 = 14.
  scope.bindValue(
      "Loc:Total", [&] { return Value(total); },
      [&](const Value& v) {
        total = v.number();
        return true;
      });
  scope.bindValue("Loc:Fixed", [] { return Value("x"); });
  auto e = Expression::parse("loc:total * 2 & Loc:Fixed", scope);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->evaluate(scope), Value("10x"));
  EXPECT_TRUE(assign(scope, "LOC:TOTAL", Value(7)));
  EXPECT_EQ(e->evaluate(scope), Value("14x"));
  // Loc:Fixed was bound with no setter, so assign refuses it.
  EXPECT_FALSE(assign(scope, "Loc:Fixed", Value("y")));

  // A getter's error surfaces as the expression's error.
  scope.bindValue("Loc:Broken", [] { return Value::error("no total today"); });
  EXPECT_EQ(eval("1 + Loc:Broken", scope).errorText(), "no total today");
}

} // namespace
