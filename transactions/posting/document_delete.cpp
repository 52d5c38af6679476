/*
 * Deletes a posting document and takes its lines back off the animals they touched, with the
 * arithmetic for each kind supplied through DocumentBackOut callbacks. deleteDocument opens the
 * animal, line and document files and runs deleteDocumentInside in one posting transaction.
 * deleteDocumentInside reads the document and its lines, lets how.refuse veto, hands the lines to
 * backOutLinesInside, and finally removes the document. backOutLinesInside reads each distinct
 * animal once, applies how.line per line, removes the lines, settles each animal and writes the
 * found animals in one call. Missing animals become GoneAnimal notes, which are worded as warnings
 * only on success.
 */
#include "transactions/posting/document_delete.h"

#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/compare_no_case.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/documents.h"

#include <map>

namespace ptl {

DbResult backOutLinesInside(Table& animals, Table& lines,
                            const std::vector<std::int64_t>& positions,
                            const std::vector<FLT10>& records, const DocumentBackOut& how,
                            std::vector<GoneAnimal>& gone) {
  // Each animal once, in the order of its first line.
  struct Animal {
    std::string code;
    FLA01 record;
    std::int64_t position = 0;
    bool found = false;
  };
  std::vector<Animal> touched;
  // Lines whose codes differ only as the animals' key does not tell apart are one animal's.
  const bool foldsCase = animals.desc().keys[FLA01::AnimalCodeKey].nocase;
  auto less = [foldsCase](const std::string& a, const std::string& b) {
    return foldsCase ? compareNoCase(a, b) < 0 : a < b;
  };
  // index maps each code to its slot in touched. With a case-folding key, "a1" and "A1" share one
  // slot, and the spelling met first is the one kept.
  std::map<std::string, std::size_t, decltype(less)> index(less);
  for (const FLT10& line : records) {
    const std::string code = line.AnimalCode.str();
    if (index.try_emplace(code, touched.size()).second)
      touched.push_back({code, {}, 0, false});
  }
  {
    std::vector<std::string> codes;
    codes.reserve(touched.size());
    for (const Animal& a : touched)
      codes.push_back(a.code);
    std::vector<FetchedAnimal> read;
    // One batched read covers all distinct codes. Its result is parallel to codes, so slot i of
    // touched takes slot i of read.
    if (DbResult r = fetchAnimals(animals, codes, read); !r)
      return r;
    for (std::size_t i = 0; i < touched.size(); ++i) {
      touched[i].record = read[i].record;
      touched[i].position = read[i].position;
      touched[i].found = read[i].found;
    }
  }
  // Every line is applied to the record in memory before anything is written. An animal with three
  // lines is changed three times but written once.
  for (const FLT10& line : records) {
    // Every code was inserted into index above, so operator[] always finds an existing slot here.
    Animal& a = touched[index[line.AnimalCode.str()]];
    if (a.found)
      how.line(a.record, line);
    else
      noteGone(gone, line.AnimalCode.str(), line.DocumentNumber);
  }
  // The lines go before settle runs, so settle sees only the animal's remaining lines, such as its
  // last dates without this document.
  if (DbResult r = lines.remove(positions); !r)
    return r;
  std::vector<std::pair<std::int64_t, const void*>> written;
  for (Animal& a : touched) {
    if (!a.found)
      continue;
    if (how.settle)
      if (DbResult r = how.settle(lines, a.record); !r)
        return r;
    written.emplace_back(a.position, &a.record);
  }
  // All found animals are written in one batch. An animal not on file is skipped, its lines
  // already removed.
  return animals.updateAll(written);
}

PostingResult refusedIfAnimalsOut(Table& lines, Table& animals, const FLT01& document,
                                  const std::string& kind) {
  return postingResultOf(refusedWithAnimalsOut(lines, animals, document, kind, true));
}

DbResult deleteDocumentInside(Table& animals, Table& lines, Table& documents, ULONG documentNumber,
                              const DocumentBackOut& how, std::vector<GoneAnimal>& gone,
                              PostingResult& refusal) {
  FLT01 document;
  document.clear();
  document.DocumentNumber = documentNumber;
  std::int64_t documentPosition = 0;
  // Only NotFound becomes the user's "not on file" text; any other read error is returned
  // unchanged.
  if (DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, &documentPosition); !r) {
    if (r.status == DbStatus::NotFound)
      return failedWrite(userText("%1 %2 is not on file.",
                                  {userText("Transaction"), std::to_string(documentNumber)}));
    return r;
  }
  std::vector<std::int64_t> positions;
  std::vector<FLT10> records;
  if (DbResult r = forEachDocumentLine(lines, documentNumber,
                                       [&](std::int64_t at, const FLT10& line) {
                                         positions.push_back(at);
                                         records.push_back(line);
                                       });
      !r)
    return r;
  // The refusal is kept in refusal and also turned into a failed write, so the transaction writes
  // nothing. deleteDocument then reports the refusal itself.
  if (how.refuse) {
    refusal = how.refuse(lines, document, records);
    if (!refusal.isPosted())
      return failedWrite(refusal.message);
  }
  if (DbResult r = backOutLinesInside(animals, lines, positions, records, how, gone); !r)
    return r;
  return documents.remove(documentPosition);
}

DocumentDeleteResult deleteDocument(Session& session, ULONG documentNumber,
                                    const DocumentBackOut& how) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok())
    return {PostingResult::failedQuietly(), {}};
  std::vector<GoneAnimal> gone;
  PostingResult refusal = PostingResult::posted();
  // gone is cleared on each entry of the lambda, so that if it runs again, notes from an earlier
  // attempt are not counted twice.
  const PostingResult r = runPosting(
      a01.database(),
      [&]() {
        gone.clear();
        return deleteDocumentInside(a01.table(), t10.table(), t01.table(), documentNumber, how,
                                    gone, refusal);
      },
      how.overflowText);
  // The browse's position was the document's.
  t01.forgetPosition();
  // A refusal wins over r, which in that case only carries the failed-write text.
  if (!refusal.isPosted())
    return {refusal, {}};
  // Warnings are given only when the delete posted. On failure nothing was written, so no line
  // went without its animal.
  return {r, r ? goneWarnings(gone) : std::vector<std::string>{}};
}

} // namespace ptl
