#pragma once
// What both scale imports share about their rows in the work file FLW01, which every window and
// user of the data set shares: an import marks the rows it writes (W01:Description holds a mark
// that no entry can type, newScaleImportMark) and finds, counts and deletes only those; and how
// reading a file into them ended.

#include "data/dictionary.h"
#include "data/posting_runner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ptl {

class Session;

// How reading a file ended: refused (saying why) when the file could not be opened or read or
// gave no row, failed when its rows could not be written (rolled back); either with no rows.
struct ScaleReadResult {
  PostingResult posting;
  int rows = 0;             // rows added to the work file
  int skipped = 0;          // lines reported and skipped
  std::string warning = {}; // the lines skipped, told before the result; empty when none was
};

class ScaleImportRows {
public:
  const std::string& mark() const { return m_mark; }
  // Whether a work-file record is one of this import's rows.
  bool owns(const FLW01& row) const;
  // Marks a work-file record as one of this import's rows (a row the user inserts or edits).
  void markRow(FLW01& row) const;

  // How many of this import's rows the work file holds.
  int rowCount();
  // Deletes this import's rows (none of any other window's), in one statement, and gives the
  // room they took back to the file system.
  PostingResult discard();

protected:
  // The rows marked `mark`, in the order of the work file's key `key`.
  ScaleImportRows(Session& session, std::string mark, int key);
  // Positions of this import's rows, in the order of its key.
  std::vector<std::int64_t> ownRows();

  Session& m_session;

private:
  std::string m_mark;
  int m_key;
};

} // namespace ptl
