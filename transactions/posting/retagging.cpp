#include "transactions/posting/retagging.h"

#include "data/animal_selection.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ptl {

namespace {

// Every animal's status, by code as the lines carry it.
DbResult animalStatuses(Table& animals, std::unordered_map<std::string, BYTE>& status) {
  Cursor c(animals, -1);
  c.readOnly({FLA01::desc().fieldIndex("AnimalCode"), FLA01::desc().fieldIndex("Status")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    status.emplace(a.AnimalCode.str(), a.Status);
  return r;
}

} // namespace

RetagResult REMARKPREVANIMALS(Session& session, ULONG documentNumber) {
  RetagResult result;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &t10};
  if (!files.ok())
    return result;

  int outLines = 0;
  std::set<std::string> tag;
  result.posting = runPosting(a01.database(), [&]() {
    tag.clear();
    // The document's animals, each line counted.
    std::vector<std::string> lineAnimals;
    DbResult r = forEachDocumentLine(
        t10.table(), documentNumber,
        [&](std::int64_t, const FLT10& l) { lineAnimals.push_back(l.AnimalCode.str()); },
        {FLT10::desc().fieldIndex("AnimalCode")});
    std::unordered_map<std::string, BYTE> status;
    if (r)
      r = animalStatuses(a01.table(), status);
    if (r) {
      for (const std::string& code : lineAnimals) {
        auto it = status.find(code);
        if (it == status.end())
          continue; // a line without its animal: nothing to tag
        if (it->second == kInHerd)
          tag.insert(code);
        else
          ++outLines;
      }
    }
    if (r) {
      Cursor c(a01.table(), -1);
      FLA01 a;
      while (r && readNext(c, &a, r)) {
        BYTE want = tag.count(a.AnimalCode.str()) ? 1 : 0;
        if (a.Checked == want)
          continue;
        a.Checked = want;
        r = a01.table().update(c.position(), &a);
      }
    }
    return r;
  });
  if (result.posting)
    followTagsOnly(session, {tag.begin(), tag.end()});
  if (result.posting)
    result.warnings.assign(static_cast<std::size_t>(outLines), "Animal marked that is Out!");
  return result;
}

DbResult recountInside(Session& session) {
  Table& animals = session.access<FLA01>().table();
  Table& groups = session.access<FLB10>().table();
  Table& documents = session.access<FLT01>().table();
  Table& lines = session.access<FLT10>().table();
  // The store works each count out itself, a statement or two for the whole yard: no animal or
  // line is read into the program, so a server's yard costs a few round trips, not one a batch.
  const int animalStatus = FLA01::desc().fieldIndex("Status");
  const std::vector<Table::OtherThan> out{{animalStatus, kInHerd}};
  const int removable = FLT10::desc().fieldIndex("Removable");
  const std::vector<Table::OtherThan> outLine{{removable, 0}};
  // A line is removable when its animal is out (one animal a code: 1 or 0); a line whose animal
  // is not on file is not. Codes compare as the lines carry them, which is as the animal's.
  const int lineAnimal = FLT10::desc().fieldIndex("AnimalCode");
  const int lineDocument = FLT10::desc().fieldIndex("DocumentNumber");
  DbResult r = lines.setToCount(removable, {.other = &animals,
                                            .otherField = FLA01::desc().fieldIndex("AnimalCode"),
                                            .field = lineAnimal,
                                            .otherThan = out});
  // A document counts its different animals that are out.
  if (r)
    r = documents.setToCount(FLT01::desc().fieldIndex("AnimOutCount"),
                             {.other = &lines,
                              .otherField = lineDocument,
                              .field = FLT01::desc().fieldIndex("DocumentNumber"),
                              .otherThan = outLine,
                              .distinct = lineAnimal});
  // A purchase group counts the lines of its purchase document whose animal is out. A group
  // without its document has none to count (the lines without a document carry number 0 too).
  if (r)
    r = groups.setToCount(FLB10::desc().fieldIndex("AnimOutCount"),
                          {.other = &lines,
                           .otherField = lineDocument,
                           .field = FLB10::desc().fieldIndex("DocumentNumber"),
                           .otherThan = {{removable, 0}, {lineDocument, 0}}});
  // Animals that are out lose their tag.
  if (r)
    r = animals.setWhere(FLA01::desc().fieldIndex("Checked"), 0, {{animalStatus, kInHerd}});
  return r;
}

PostingResult RESETCOUNTERS(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& b10 = session.access<FLB10>();
  auto& t01 = session.access<FLT01>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &b10, &t01, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly();

  const std::shared_ptr<AnimalSelection> selection = animalSelection(session);
  std::vector<std::string> out;
  const PostingResult recounted = runPosting(a01.database(), [&]() {
    DbResult r = recountInside(session);
    // The clerk's own tags of animals that are out go too, once the recount lands.
    out.clear();
    if (r && selection) {
      const std::vector<std::string> selected = selection->codes();
      std::vector<FetchedAnimal> read;
      r = fetchAnimals(a01.table(), selected, read);
      for (std::size_t i = 0; r && i < read.size(); ++i)
        if (read[i].found && read[i].record.Status != kInHerd)
          out.push_back(selected[i]);
    }
    return r;
  });
  if (recounted && selection)
    selection->set(out, false);
  return recounted;
}

} // namespace ptl
