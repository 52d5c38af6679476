#include "masters/scale/scale_file_reading.h"

#include "platform/framework/scripted_user_port.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ptl {
namespace {

// Each data line the reading hands over, by the number it has in the file; a line starting "x"
// is refused.
struct Taken {
  std::vector<std::string> lines;
  ScaleFileReading reading;

  Taken(const std::string& text, USHORT lineStart) {
    std::istringstream in(text);
    reading.read(ScaleFileReading::linesOf(in), lineStart, [this](std::string_view line) {
      lines.emplace_back(line);
      return line.front() == 'x' ? ScaleLineYield::refused("bad " + std::string(line))
                                 : ScaleLineYield::row();
    });
  }
};

TEST(ScaleFileReading, SkipsTheHeadingAndBlankLinesAndNumbersTheRestAsTheFileDoes) {
  using namespace std::string_literals;
  Taken t("head\r\nhead 2\nA1,5\r\n\n  \t\nx1\nB\0 2\nx2"s, 3);
  EXPECT_EQ(t.lines, (std::vector<std::string>{"A1,5", "x1", "B  2", "x2"}));
  EXPECT_EQ(t.reading.rows(), 2);
  EXPECT_EQ(t.reading.problems().listing(), "2 lines were ignored:|line 6: bad x1|line 8: bad x2");
  // From the first line when the start is 0 or 1.
  for (USHORT start : {0, 1})
    EXPECT_EQ(Taken("x\nA\n", start).lines, (std::vector<std::string>{"x", "A"}));
}

// A file saved by a spreadsheet or editor as UTF-8 starts with a byte-order mark: the first line
// is read as typed, so that its animal's code keeps its letters. Only at the file's start.
TEST(ScaleFileReading, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  const std::string mark = "\xEF\xBB\xBF";
  EXPECT_EQ(Taken(mark + "A123,450\r\nB7,300\r\n", 0).lines,
            (std::vector<std::string>{"A123,450", "B7,300"}));
  EXPECT_EQ(Taken(mark + "head\nA123,450\n", 2).lines, (std::vector<std::string>{"A123,450"}));
  EXPECT_EQ(Taken("A1,5\n" + mark + "B2,6\n", 0).lines,
            (std::vector<std::string>{"A1,5", mark + "B2,6"}));
}

TEST(ScaleFileReading, ListsTheFirstProblemsAndCountsTheRestShowingOnlyWhatCanBeShown) {
  ScaleFileProblems p;
  EXPECT_EQ(p.listing(), "");
  p.add(1, " AB|1\x01\xff mass inconsistent");
  EXPECT_EQ(p.listing(), "1 line was ignored:|line 1: AB?1?? mass inconsistent");
  p.add(2, std::string(200, 'x'));
  for (long n = 3; n <= 25; ++n)
    p.add(n, "bad");
  const std::string listing = p.listing();
  EXPECT_EQ(p.count(), 25);
  EXPECT_EQ(listing.substr(0, 23), "25 lines were ignored:|");
  EXPECT_NE(listing.find("|line 2: " + std::string(80, 'x') + "...|line 3: bad|"),
            std::string::npos);
  EXPECT_NE(listing.find("|line 10: bad|and 15 more"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("line 11"), std::string::npos);
}

// What the file gave is told once, as the imports' windows show it: a warning when some line gave
// no row, a refusal when none gave one, nothing when every line gave one.
TEST(ScaleFileReading, TellsOnceAndOnlyWhenALineGaveNoRow) {
  struct Case {
    const char* text;
    std::vector<std::string> told;
  } cases[] = {
      {"A\nB\n", {}},
      {"A\nx\n", {"The scale file w.csv was imported, but 1 line was ignored:|line 2: bad x"}},
      {"x\n\nx\n",
       {"The scale file w.csv gave nothing to import.|2 lines were ignored:|line 1: bad x|line 3: "
        "bad x"}},
      {"\n\n", {"The scale file w.csv gave nothing to import."}},
  };
  for (const Case& c : cases) {
    ScriptedUserPort port;
    const ScaleFileReading reading = Taken(c.text, 0).reading;
    const std::string name = "/some/folder/w.csv";
    EXPECT_EQ(reading.result(name).isPosted(), reading.rows() > 0) << c.text;
    showPostingResult(&port, {reading.warning(name)}, reading.result(name));
    std::vector<std::string> told;
    for (const auto& s : port.shown) {
      EXPECT_EQ(s.caption, "Pastrel");
      EXPECT_EQ(s.icon, Icon::Exclamation);
      told.push_back(s.text);
    }
    EXPECT_EQ(told, c.told) << c.text;
  }
}

// A mark starts with a character no entry can type, then the import's name, then 16 hex digits
// drawn afresh for every import.
TEST(ScaleImportMark, StartsWithAnUntypableCharacterAndItsNameAndDiffersEveryTime) {
  const std::string first = newScaleImportMark("WEIGH ");
  const std::string second = newScaleImportMark("WEIGH ");
  EXPECT_EQ(first.substr(0, 7), "\x1fWEIGH ");
  ASSERT_EQ(first.size(), 7u + 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 7), std::string::npos) << first;
  EXPECT_NE(first, second);
}

} // namespace
} // namespace ptl
