#pragma once
// Reading one animal's transaction lines (FLT10) by a key its code leads: every line in the key's
// order, or from a date on, forwards or back.

#include "data/files_transactions.h"
#include "platform/base/types.h"
#include "platform/records/cursor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptl {

// Calls `line` with the position and record of every line of an animal, in the order of `key`
// (FLT10::AnimKey: as they were written; FLT10::AnimDateKey: by date, then as written); returns
// the error when they could not be read (an animal without lines is no error). `fields`, when
// given, are the only fields read.
DbResult
forEachAnimalLine(Table& lines, std::string_view animal, int key,
                  const std::function<void(std::int64_t position, const FLT10& line)>& line,
                  const std::vector<int>& fields = {});

// For a reading that may stop before the animal's last line: places `c` (a cursor in the order of
// a key the animal's code leads) on the animal's lines, so that next() reads them from the first.
// `fields`, when given, are the only fields read.
void placeOnAnimal(Cursor& c, std::string_view animal, const std::vector<int>& fields = {});
// The same for the animal's lines of one document: `c` is in FLT10::AnimDocKey order.
void placeOnAnimalDocument(Cursor& c, std::string_view animal, ULONG document,
                           const std::vector<int>& fields = {});
// Places `c` (in FLT10::AnimDateKey order) on the animal's lines at `date`: next() reads them from
// that day on, previous() back from it (the lines dated on or before it, the latest first).
void placeAtAnimalDate(Cursor& c, std::string_view animal, LONG date,
                       const std::vector<int>& fields = {});

} // namespace ptl

namespace ptl {

// The lines of many animals, read a batch of animals ahead as a posting goes through them: on a
// server a batch costs one round trip rather than each animal one. Each animal's lines come in
// the order of `key` (a key its code leads); `only` keeps the lines whose field holds one of its
// values, `fields` (when given) are the only fields read.
class AnimalsLinesAhead {
public:
  using Lines = std::vector<std::pair<std::int64_t, FLT10>>;
  AnimalsLinesAhead(Table& lines, int key, std::vector<std::string> codes,
                    std::vector<int> fields = {}, Table::OneOf only = {});
  // The lines of the animal `codes[index]` with their positions; null when they could not be read
  // (the error in `read`). Valid until the next call.
  const Lines* linesOf(std::size_t index, DbResult& read);

private:
  static constexpr std::size_t kBatch = 256;
  Table& m_lines;
  int m_key;
  std::vector<std::string> m_codes;
  std::vector<int> m_fields;
  Table::OneOf m_only;
  std::size_t m_from = 0, m_to = 0; // the animals read ahead
  std::vector<Lines> m_read;        // theirs, by index from m_from
};

} // namespace ptl
