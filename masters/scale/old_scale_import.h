#pragma once
// The old scale import, without its windows: a fixed-column scale file read into the work file
// FLW01, and the rows posted as weighings (FLA02) and last masses (FLA01).
//
// The work file is shared with every other window of the data set, so an import marks the rows it
// writes and never reads, posts or deletes any other row. The mark lives in W01:Description: the
// import uses only W01:ClientsCode, W01:TrDate and W01:SoldMass, and the mark starts with a control
// character that no entry can type and no report copies from a data file, so no other window's row
// can carry it. The rest of the mark is random per import, so two imports running at once keep
// apart too.

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "masters/scale/scale_import_rows.h"
#include "platform/base/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;
class UserPort;

// Where the old import tells the user what happened: the port of the session's error handler, as
// the files' own errors are, else the session's.
UserPort* oldScaleImportPort(Session& session);

// Where the animal code and the mass lie in a line: 1-based column and length of each.
struct ScaleLayout {
  USHORT idStart = 0;
  USHORT idLength = 0;
  USHORT massStart = 0;
  USHORT massLength = 0;
};
ScaleLayout scaleLayoutOf(const FLW90& program);

// One line of the scale file, taken apart.
struct ScaleReading {
  std::string code;          // at most 6 characters, without leading or trailing spaces
  std::optional<ULONG> mass; // whole kilograms, cut (not rounded); none when not positive
  std::string massText;      // the mass as the line gives it, without blanks around it
};
ScaleReading readScaleLine(std::string_view line, const ScaleLayout& layout);

// The gain a day of one weighing against an earlier one, not rounded, as A02:ADG and A02:PDG hold
// it: (mass - earlierMass) / (date - earlierDate). A weighing on the earlier one's date has no
// days to divide by: its gain is 0. (A weighing line's gains are rounded to 2 places: dailyGain
// in transactions/weighing/weighings.h.)
SREAL unroundedDailyGain(const Number& mass, LONG date, const Number& earlierMass,
                         LONG earlierDate);

struct PostResult {
  // Failed when the transaction could not begin or commit, with the driver's text (none when the
  // animals could not be opened): nothing was written.
  PostingResult posting;
  int posted = 0;    // rows written to the animals and deleted from the work file
  int remaining = 0; // this import's rows still in the work file
  int massless = 0;  // of them, rows left because their mass is 0
};

// One import: its mark, the rows it wrote (in W01:ClientsCodeKey order), and what it does with
// them.
class OldScaleImport : public ScaleImportRows {
public:
  explicit OldScaleImport(Session& session);
  // A given mark (tests, or a caller that already holds rows).
  OldScaleImport(Session& session, std::string mark);

  // Reads the text file (FLW02, whose disk name must already be set) from its first line into the
  // work file, one row per line that gives a positive mass, all dated `weighDate`, in one
  // transaction: failed when the work file or the scale file could not be opened or a row could
  // not be written - no row of the file stays -, refused (saying so) when the file gave no row.
  // The lines refused are listed in one warning. `progress` is told how far the reading has come;
  // when it says stop, nothing is written and the result is refused as cancelled
  // (scaleReadCancelled).
  ScaleReadResult importLines(const ScaleLayout& layout, LONG weighDate,
                              const ScaleReadProgress& progress = {});

  // Posts this import's rows in code order, all in one transaction: a row whose animal is known
  // gets a weighing, the animal's weighings get their gains again and the animal its last mass,
  // and the row leaves the work file. A row stays when its code matches no animal or its mass is 0
  // or does not fit a weighing; each row lands whole or not at all.
  PostResult post();

private:
  struct LastWeighing {
    Number mass;
    LONG date = 0;
    bool failed = false;
  };
  bool postRow(const FLW01& row);
  // Walks the animal's weighings by date, giving each its gains again; returns the last one (the
  // purchase when there is none).
  LastWeighing regain(const FLA01& animal);
};

} // namespace ptl
