#pragma once
// The scale-file import: a weighing scale's export file (fixed columns or comma-separated fields,
// laid out as a scale-program specification FLW90 says) read into rows of the work file FLW01, the
// rows checked and corrected by the user, and posted as weighings (code 9) with the gain walk run
// over each animal weighed.
//
// The work file is shared by every window and user of the data set, so an import marks the rows
// it writes (W01:Description holds a mark that starts with a control character no entry can type,
// followed by a random token per import) and reads, posts and deletes only those. The file is read
// defensively: the lines that cannot be taken apart are skipped and told in one message, a file
// that cannot be read or gives no row is refused saying so, and the rows of one file land in one
// transaction. Posting is one transaction too: a write error rolls every row's posting back and is
// reported once. Nothing here tells the user: the window that runs a step shows its result.
//
// The windows of the import are in transactions/weighing/scale_import_windows.h.

#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/passed_over.h"
#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "masters/scale/scale_import_rows.h"
#include "platform/base/message_texts.h"
#include "platform/base/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {

class Session;

// ---- taking a line apart ----

// Where the identifier and the mass lie in a line of the file.
struct ScaleFileSpec {
  bool commaSeparated = false;
  USHORT lineStart = 0; // the first data line, 1-based; 0 or 1 reads from the first line
  USHORT idField = 0, massField = 0;                               // comma-separated, 1-based
  USHORT idStart = 0, idLength = 0, massStart = 0, massLength = 0; // fixed columns, 1-based
};
ScaleFileSpec scaleFileSpecOf(const FLW90& program);

// A line is taken into this many characters (a longer line is cut, a shorter one padded).
inline constexpr std::size_t kScaleLineWidth = 255;

struct ScaleLine {
  std::string identifier;    // at most 8 characters, as the line gives it
  std::optional<ULONG> mass; // nothing: the mass text is no whole number of kilograms
  // The program reads a mass, and the line's is blank: mass is 0, but the line weighed nothing.
  bool massBlank = false;
};
ScaleLine readScaleFileLine(std::string_view line, const ScaleFileSpec& spec);

// The animal code of an identifier: its leading letters (at most 3), then its digits padded with
// zeros to 5 (a number of 5 digits as it is; none, or more than 5, give no number part), cut to 8.
std::string scaleAnimalCode(std::string_view identifier);

// A mass text as whole kilograms: blanks and quotes around it are ignored, a fraction is rounded
// half away from zero, blank is 0. Nothing for a sign, letters, or a value too large.
std::optional<ULONG> scaleMassOf(std::string_view text);

// Why a line gave no row, told after its identifier and a space (the last after nothing), in
// English and Afrikaans.
inline constexpr const char* kIdInconsistent = messageEnglish("id inconsistent, ignored!");
inline constexpr const char* kMassInconsistent = messageEnglish("mass inconsistent, ignored!");
inline constexpr const char* kNoMass = messageEnglish("no mass, ignored!");
inline constexpr const char* kNoCodeNoMass = messageEnglish("no animal code and no mass, ignored!");

// ---- one import ----

// How posting the rows ended: posted, saying for how many animals (a posting of nothing told as
// a warning); a failure is rolled back, nothing was posted and every row remains.
struct ScaleUpdateResult {
  PostingResult posting;
  int posted = 0;    // rows posted as weighings and removed from the work file
  int remaining = 0; // rows left for the user to correct
  // The rows passed over (no such animal, and what the weighing's own checks refused) and what
  // was noted of rows posted, told in one message with the result.
  PassedOver passedOver = {};
};

// Why a row was passed over for want of an animal with its code, in the user's language.
std::string noSuchAnimalReason();
// The result of an update: "Weighings posted for N animals.", in the user's language.
std::string scaleWeighingsPostedText(int animals);

// One import: its mark and the rows it wrote, in W01:AnimCodeTrDateKey order.
class ScaleImport : public ScaleImportRows {
public:
  explicit ScaleImport(Session& session);
  // A given mark (the validation window of a running import, tests).
  ScaleImport(Session& session, std::string mark);

  // Reads the file at `path` into this import's rows, all dated `weighDate`, in one transaction.
  // A line that gives neither an animal code nor a mass gives no row. The lines that cannot be
  // taken apart are listed in one warning; a file that gives no row, or cannot be read, is
  // refused saying so and writes nothing, and so is a file of more than `largest` bytes, before
  // it is read. `progress` is told how far the reading has come; when it says stop, nothing is
  // written and the result is refused as cancelled (scaleReadCancelled).
  ScaleReadResult readFile(const std::string& path, const ScaleFileSpec& spec, LONG weighDate,
                           const ScaleReadProgress& progress = {},
                           std::uintmax_t largest = kLargestScaleFile);

  // "&Update": each of this import's rows, in animal code and date order, is posted as a weighing
  // typed in the weighings list is (postWeighingRow: no mass of 0, the date check, the camp on
  // the line, an animal out of the herd refused, the gain walk), and a posted row leaves the
  // work file - all in one transaction. The date check's camp question is asked through
  // `askCamp` before it begins, once for the animals of each weigh date (without it they are
  // passed over). What was passed over is gathered for one message with the result; its rows stay.
  ScaleUpdateResult update(const CampAsker& askCamp = {});
};

} // namespace ptl
