#pragma once
// What both scale imports share in reading a scale file: its lines, numbered and with the heading
// lines skipped; the columns of a line; what each line gave; and what the user is told of it, once
// per file. A file of garbage gives one message listing its first problems, not one message per
// line, and a file that gives no row at all is refused with that one message. Both also warn alike
// of the rows an update left.

#include "data/posting_runner.h"
#include "platform/base/types.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

// A scale file larger than this is no yard's export (a yard of a hundred thousand animals gives a
// tenth of it): it is refused before it is read, saying its size.
inline constexpr std::uintmax_t kLargestScaleFile = std::uintmax_t{8} << 20;

// Tells how far reading a scale file has come, in percent; false when the user has cancelled, and
// the reading then stops, writing nothing.
using ScaleReadProgress = std::function<bool(int percent)>;

// The refusal of the file `fileName` of `bytes` bytes, larger than `largest`, in the user's
// language: its size and the largest one read.
std::string scaleFileTooLargeText(const std::string& fileName, std::uintmax_t bytes,
                                  std::uintmax_t largest);

// A reading the user cancelled, rolled back whole: refused, told once that nothing was written,
// in the user's language.
PostingResult scaleReadCancelled();

// The refusals of a scale file that could not be opened, or read, in the user's language.
std::string scaleFileNotOpenedText(const std::string& path);
std::string scaleFileNotReadText(const std::string& path);

// The part of `line` from 1-based column `start`, `length` characters long; empty from column 0.
std::string_view scaleColumns(std::string_view line, USHORT start, USHORT length);

// A new mark for the rows one import writes into the shared work file (W01:Description): a
// control character that no entry can type and no report copies from a data file, then `name`,
// then a random token, so that neither another window's row nor another import's carries it.
std::string newScaleImportMark(std::string_view name);

// The problems of one file, gathered to be told together.
class ScaleFileProblems {
public:
  // So many are listed; the rest are counted.
  static constexpr std::size_t kListed = 10;

  // `what` is told as it is after "line N: ", with characters that cannot be shown as "?".
  void add(long lineNo, std::string_view what);
  int count() const { return m_count; }
  bool empty() const { return m_count == 0; }
  // "N lines were ignored:", the first of them one a line, then "and K more", in the user's
  // language.
  std::string listing() const;

private:
  std::vector<std::string> m_listed;
  int m_count = 0;
};

// What one data line of the file gave.
struct ScaleLineYield {
  enum Kind { Row, Problem } kind = Row;
  std::string problem; // for a problem: what is wrong, told after the line's number

  static ScaleLineYield row() { return {}; }
  static ScaleLineYield refused(std::string why) { return {Problem, std::move(why)}; }
};

class ScaleFileReading {
public:
  // Gives the next line of the file; false at its end.
  using NextLine = std::function<bool(std::string& line)>;
  // Takes a data line apart; a row it gives is the import's to keep.
  using TakeLine = std::function<ScaleLineYield(std::string_view line)>;

  // Lines of a stream, without a carriage return at their end.
  static NextLine linesOf(std::istream& in);

  // Reads every line from the first: the lines before `lineStart` (1-based; 0 or 1 reads from the
  // first) are skipped, a NUL reads as a blank (it would end a stored text early), a blank line
  // gives nothing, and every other line is handed to `take`.
  void read(const NextLine& next, USHORT lineStart, const TakeLine& take);

  int rows() const { return m_rows; }
  const ScaleFileProblems& problems() const { return m_problems; }

  // What the file gave, for the user to be told once, in the user's language. `result`: a file of which no line gave a row is refused, saying that it gave nothing
  // to import, with its problems. `warning`, once rows were taken: the problems when some line
  // gave none ("was imported, but ..."), empty when every line gave a row.
  PostingResult result(const std::string& fileName) const;
  std::string warning(const std::string& fileName) const;

private:
  // The text of both: what the file gave, or nothing to tell.
  std::string report(const std::string& fileName) const;

  ScaleFileProblems m_problems;
  int m_rows = 0;
};

// The warning after an update that left rows of an import in the work file, in the user's language:
// `text` is the import's own first line (in that language). When `massless` of the rows were left
// because their mass is not more than 0 kg, which is never posted, a second line says so. The
// window shows it (warnScaleRowsRemaining).
std::string scaleRowsRemainingText(const std::string& text, int massless);

} // namespace ptl
