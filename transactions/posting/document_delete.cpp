#include "transactions/posting/document_delete.h"

#include "platform/base/user_language.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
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
  std::map<std::string, std::size_t> index;
  for (const FLT10& line : records) {
    const std::string code = line.AnimalCode.str();
    auto [it, added] = index.try_emplace(code, touched.size());
    if (added) {
      Animal a{code, {}, 0, false};
      DbResult found = fetchAnimal(animals, code, a.record, &a.position);
      if (!found && found.status != DbStatus::NotFound)
        return found;
      a.found = static_cast<bool>(found);
      touched.push_back(std::move(a));
    }
    Animal& a = touched[it->second];
    if (a.found)
      how.line(a.record, line);
    else
      noteGone(gone, code, line.DocumentNumber);
  }
  for (std::int64_t at : positions)
    if (DbResult r = lines.remove(at); !r)
      return r;
  for (Animal& a : touched) {
    if (!a.found)
      continue;
    if (how.settle)
      if (DbResult r = how.settle(lines, a.record); !r)
        return r;
    if (DbResult r = animals.update(a.position, &a.record); !r)
      return r;
  }
  return {};
}

DbResult deleteDocumentInside(Table& animals, Table& lines, Table& documents, ULONG documentNumber,
                              const DocumentBackOut& how, std::vector<GoneAnimal>& gone,
                              PostingResult& refusal) {
  FLT01 document;
  document.clear();
  document.DocumentNumber = documentNumber;
  std::int64_t documentPosition = 0;
  if (DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, &documentPosition); !r) {
    if (r.status == DbStatus::NotFound)
      return failedWrite(
          userReadsAfrikaans()
              ? "Transaksie " + std::to_string(documentNumber) + " is nie op lêer nie."
              : "Transaction " + std::to_string(documentNumber) + " is not on file.");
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
  if (!refusal.isPosted())
    return {refusal, {}};
  return {r, r ? goneWarnings(gone) : std::vector<std::string>{}};
}

} // namespace ptl
