/*
 * Keeps the scale-program table (FLW90) and its rules apart from any window. Seeding fills a table
 * with no program with the two kSeeded entries in one posting, reusing a record that only carries
 * a backup's line count. scaleFieldRange says which numbers each import type reads, so the form's
 * OK check and readScaleFile refuse with the same words. A run's message comes from
 * scaleRunFailure, and reading a file copies the specification into the session's FLW90 buffer
 * before the registered import is called.
 */
#include "app/scale_programs.h"

#include "data/posting_runner.h"
#include "platform/base/message_texts.h"
#include "platform/base/typed_number.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ptl {

namespace {

struct SeededScale {
  USHORT number;
  const char* description;
  const char* extension;
  USHORT lineStart;
};

// Both are comma-separated exports with the animal code and the mass in fields 1 and 2.
constexpr SeededScale kSeeded[] = {
    {1, "AXXON / TRU-TEST", "csv", 6},
    {2, "LMI - Libra measuring equipment", "dat", 2},
};

// Caption of the messages runScaleProgram shows, translated through userText only when shown.
constexpr const char* kRunCaption = messageEnglish("Scale imports");

} // namespace

bool holdsNoScaleProgram(const FLW90& scale) {
  return scale.ProgDescription.blank() && scale.ProgName.blank() && scale.FileExt.blank();
}

int seedScalePrograms(Session& session) {
  FileManagerT<FLW90>& file = session.access<FLW90>();
  // A file that does not open at the Benign level seeds nothing, and 0 is returned.
  if (file.open() != Level::Benign)
    return 0;
  int added = 0;
  // What the file holds: a backup's count of the lines may be there alone, in a record of no
  // program; it becomes the first seeded program's, its count kept.
  std::vector<std::pair<std::int64_t, FLW90>> held;
  // Reading stops at the first record that names a program, so a filled table is not read to its
  // end. That record lands in held too, but held is used only when no program turned up.
  bool anyProgram = false;
  DbResult read;
  {
    Cursor c(file.table(), -1);
    FLW90 scale;
    while (!anyProgram && readNext(c, &scale, read)) {
      anyProgram = !holdsNoScaleProgram(scale);
      held.emplace_back(c.position(), scale);
    }
  }
  // Only a failed read stops here, with its error shown as a failed posting; a table with no
  // program goes on to the posting.
  if (!read) {
    showPostingResult(session.userPort(), PostingResult::failed(read));
  } else if (!anyProgram) {
    const PostingResult posted = runPosting(file.database(), [&] {
      for (const SeededScale& s : kSeeded) {
        FLW90 scale;
        scale.clear();
        // Only the first seeded entry takes over a held record, and only the first held one.
        // Example: one blank record with LastTransaction 57 is rewritten at its position as entry
        // 1 and keeps 57, entry 2 is inserted, and added ends at 2. Any further blank records stay
        // as they are.
        const bool countHolder = added == 0 && !held.empty();
        if (countHolder)
          scale.LastTransaction = held.front().second.LastTransaction;
        scale.ProgNumber = s.number;
        scale.ProgDescription = s.description;
        scale.FileExt = s.extension;
        scale.ImportType = 1;
        scale.LineStart = s.lineStart;
        scale.IDFieldNo = 1;
        scale.MassFieldNo = 2;
        // Straight to the table: the stop message wants the driver's own text.
        if (DbResult r = countHolder ? file.table().update(held.front().first, &scale)
                                     : file.table().insert(&scale);
            !r)
          return r;
        // Counted only after its write succeeds, and the countHolder test of the next entry reads
        // this count.
        ++added;
      }
      return DbResult{};
    });
    showPostingResult(session.userPort(), posted);
    // A failed posting returns 0, whatever added reached inside it.
    if (!posted)
      added = 0;
  }
  file.close();
  return added;
}

bool isProtectedScaleProgram(const FLW90& scale) {
  // Covers the seeded numbers 1 and 2, and also 0.
  return scale.ProgNumber <= kLastProtectedScaleProgram;
}

bool mayRunScaleProgram(const FLW90& scale) {
  // Only ImportType 0, fixed columns, runs a program; switching to comma-separated clears the
  // program name.
  return scale.ImportType == 0;
}

ScaleFormState switchImportType(FLW90& scale, bool comma) {
  // Each branch zeroes the fields the other kind of import reads, so the buffer never carries
  // both. The flags follow ScaleFormState's order: program, positions, field numbers.
  if (comma) {
    scale.ProgName = "";
    scale.IdStart = 0;
    scale.IDLength = 0;
    scale.MassStart = 0;
    scale.MassLength = 0;
    return {false, false, true};
  }
  scale.IDFieldNo = 0;
  scale.MassFieldNo = 0;
  return {true, true, false};
}

std::optional<ScaleFieldRange> scaleFieldRange(const FLW90& scale, int field) {
  const FileDesc& d = FLW90::desc();
  const bool comma = scale.ImportType != 0;
  if (field == d.fieldIndex("LineStart"))
    return ScaleFieldRange{0, 999};
  if (comma) {
    for (const char* name : {"IDFieldNo", "MassFieldNo"})
      if (field == d.fieldIndex(name))
        return ScaleFieldRange{1, 99};
    return std::nullopt;
  }
  for (const char* name : {"IdStart", "MassStart"})
    if (field == d.fieldIndex(name))
      return ScaleFieldRange{1, 999};
  for (const char* name : {"IDLength", "MassLength"})
    if (field == d.fieldIndex(name))
      return ScaleFieldRange{1, 99};
  return std::nullopt;
}

std::optional<std::string> scaleNumberRefusal(const FLW90& scale, int field,
                                              const std::string& name) {
  const std::optional<ScaleFieldRange> range = scaleFieldRange(scale, field);
  if (!range)
    return std::nullopt;
  std::string value = fieldText(FLW90::desc(), &scale, field);
  // Spaces are removed so that a padded value such as "  12" parses. Text or blank becomes 0,
  // which only the start line's 0 to 999 accepts. Example: IDLength 120 with fixed columns is
  // above 99, so the refusal names 120 and the range 1 to 99.
  std::erase(value, ' ');
  // A value that is no number (or none that fits) is refused as 0 is.
  const long long n = plainWholeNumber(value).value_or(0);
  if (n >= range->low && n <= range->high)
    return std::nullopt;
  const std::string named = name.empty() ? std::string() : name + ": ";
  const std::string low = std::to_string(range->low), high = std::to_string(range->high);
  return named + userText("%1 cannot be used by the import.|Type a number from %2 to %3.",
                          {std::to_string(n), low, high});
}

std::optional<std::string> scaleSpecificationRefusal(const FLW90& scale) {
  // The fields as the form shows them, by the names its prompts give them.
  struct Named {
    const char* field;
    const char* english;
  };
  static constexpr Named kFields[] = {
      {"LineStart", messageEnglish("Data start line no")},
      {"IdStart", messageEnglish("ID Start Position")},
      {"IDLength", messageEnglish("Length of the ID Field")},
      {"MassStart", messageEnglish("Mass Start Position")},
      {"MassLength", messageEnglish("Length of the Mass Field")},
      {"IDFieldNo", messageEnglish("ID Field No")},
      {"MassFieldNo", messageEnglish("Mass Field No")},
  };
  // A field its import type does not read has no range and is skipped, so a comma-separated entry
  // is checked only on its start line and field numbers.
  for (const Named& f : kFields) {
    const std::optional<std::string> refusal = scaleNumberRefusal(
        scale, FLW90::desc().fieldIndex(f.field), userText(f.english)); // the texts: messageEnglish
    if (!refusal)
      continue;
    // Names the program by its description without trailing spaces, or by its number when the
    // description is blank.
    std::string program = scale.ProgDescription.str();
    while (!program.empty() && program.back() == ' ')
      program.pop_back();
    if (program.empty())
      program = std::to_string(scale.ProgNumber);
    return userText("The scale file was not read: the scale program %1 holds a number the import "
                    "cannot use.|",
                    {program}) +
           *refusal;
  }
  return std::nullopt;
}

std::optional<std::string> scaleRunFailure(const FLW90& scale, const RunResult& result) {
  std::string name = scale.ProgName.str();
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  if (!result.started) {
    // Ours when no program is named; else the system's reason, which it gives in its own words.
    const std::string why =
        name.empty() ? userText("no program is named in this scale-program entry") : result.error;
    return (name.empty() ? userText("The scale program could not be started:|")
                         : userText("The scale program %1 could not be started:|", {name})) +
           why;
  }
  if (result.exitCode != 0)
    return userText("The scale program %1 ended with the error code %2.",
                    {name, std::to_string(result.exitCode)});
  return std::nullopt;
}

bool runScaleProgram(const FLW90& scale, const std::string& dataDir, UserPort* port) {
  RunResult result;
  const std::string name = scale.ProgName.str();
  // The export file lands in the data set's folder, where the import looks for it; a program
  // not named is never started.
  if (name.find_first_not_of(' ') != std::string::npos)
    result = runAndWait(name, {}, dataDir);
  const std::optional<std::string> failure = scaleRunFailure(scale, result);
  // With no port nothing is shown, but false is still returned.
  if (failure && port)
    port->message(*failure, userText(kRunCaption), Icon::Exclamation); // the texts: messageEnglish
  return !failure;
}

bool readScaleFile(Session& session, const FLW90& scale, ProcedureRegistry& registry,
                   ErrorHandler* errors) {
  // Refused before the buffer is touched, so the session's FLW90 buffer keeps what it held.
  if (const std::optional<std::string> refusal = scaleSpecificationRefusal(scale)) {
    if (UserPort* port = session.userPort())
      port->message(*refusal, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    return false;
  }
  // The import reads its specification from this buffer, so it must be filled before the call.
  session.buffer<FLW90>() = scale;
  return registry.call("IMPORTRUDDSCALE", session, errors);
}

} // namespace ptl
