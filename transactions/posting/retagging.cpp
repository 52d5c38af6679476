#include "transactions/posting/retagging.h"

#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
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
  result.posting = runPosting(a01.database(), [&]() {
    DbResult r;
    // The document's animals, each line counted.
    std::vector<std::string> lineAnimals;
    {
      FLT10 probe;
      probe.clear();
      probe.DocumentNumber = documentNumber;
      Cursor lines(t10.table(), FLT10::DocNumKey);
      lines.setRange(1, &probe, &probe);
      lines.readOnly({FLT10::desc().fieldIndex("AnimalCode")});
      FLT10 l;
      while (readNext(lines, &l, r))
        lineAnimals.push_back(l.AnimalCode.str());
    }
    std::set<std::string> tag;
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
    result.warnings.assign(static_cast<std::size_t>(outLines), "Animal marked that is Out!");
  return result;
}

namespace {

// Sets the field `name` (`member`) of the records of `table` at `positions` to `value`, their
// other fields as stored: a few statements for thousands of records, where the store allows.
template <class Record, class Value>
DbResult setAt(Table& table, const char* name, Value Record::*member, Value value,
               const std::vector<std::int64_t>& positions) {
  if (positions.empty())
    return {};
  Record record;
  record.clear();
  record.*member = value;
  return table.setField(Record::desc().fieldIndex(name), &record, positions);
}

// The rows a scan of every animal or line reads at a time: the whole file is read, a few narrow
// fields each, so on a server larger batches save round trips.
constexpr int kScanBatch = 8192;

// The positions of the records whose out count is to become each count.
using CountsAt = std::map<LONG, std::vector<std::int64_t>>;

template <class Record> DbResult setOutCounts(Table& table, const CountsAt& counts) {
  DbResult r;
  for (auto it = counts.begin(); r && it != counts.end(); ++it)
    r = setAt(table, "AnimOutCount", &Record::AnimOutCount, it->first, it->second);
  return r;
}

} // namespace

DbResult recountInside(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& b10 = session.access<FLB10>();
  auto& t01 = session.access<FLT01>();
  auto& t10 = session.access<FLT10>();
  // The scans read only the fields the recount looks at; the records to change are gathered and
  // then written together, field by field (on a server a few round trips, not one a record).
  std::unordered_map<std::string, BYTE> status;
  std::vector<std::int64_t> untag;
  DbResult r;
  {
    Cursor c(a01.table(), -1);
    c.readOnly({FLA01::desc().fieldIndex("AnimalCode"), FLA01::desc().fieldIndex("Status"),
                FLA01::desc().fieldIndex("Checked")});
    c.setBatch(kScanBatch);
    FLA01 a;
    while (readNext(c, &a, r)) {
      status.emplace(a.AnimalCode.str(), a.Status);
      if (a.Status != kInHerd && a.Checked != 0)
        untag.push_back(c.position());
    }
  }
  auto isOut = [&](const std::string& code) {
    auto it = status.find(code);
    return it != status.end() && it->second != kInHerd;
  };

  // Lines: removable when their animal is out; the out animals of each document, once each,
  // and the out lines of each document for the purchase groups.
  std::unordered_map<ULONG, std::set<std::string>> outAnimals;
  std::unordered_map<ULONG, LONG> outLines;
  std::vector<std::int64_t> removable, notRemovable;
  if (r) {
    Cursor c(t10.table(), -1);
    c.readOnly({FLT10::desc().fieldIndex("AnimalCode"), FLT10::desc().fieldIndex("DocumentNumber"),
                FLT10::desc().fieldIndex("Removable")});
    c.setBatch(kScanBatch);
    FLT10 l;
    while (readNext(c, &l, r)) {
      std::string code = l.AnimalCode.str();
      bool out = isOut(code);
      if (out) {
        outAnimals[l.DocumentNumber].insert(code);
        ++outLines[l.DocumentNumber];
      }
      if (l.Removable != (out ? 1 : 0))
        (out ? removable : notRemovable).push_back(c.position());
    }
  }
  CountsAt documentCounts;
  if (r) {
    Cursor c(t01.table(), -1);
    c.readOnly(
        {FLT01::desc().fieldIndex("DocumentNumber"), FLT01::desc().fieldIndex("AnimOutCount")});
    FLT01 d;
    while (readNext(c, &d, r)) {
      auto it = outAnimals.find(d.DocumentNumber);
      LONG count = it == outAnimals.end() ? 0 : static_cast<LONG>(it->second.size());
      if (d.AnimOutCount != count)
        documentCounts[count].push_back(c.position());
    }
  }
  CountsAt groupCounts;
  if (r) {
    Cursor c(b10.table(), -1);
    c.readOnly(
        {FLB10::desc().fieldIndex("DocumentNumber"), FLB10::desc().fieldIndex("AnimOutCount")});
    FLB10 g;
    while (readNext(c, &g, r)) {
      // A group without its purchase document has no lines to count (the lines without a
      // document carry number 0 too).
      auto it = g.DocumentNumber == 0 ? outLines.end() : outLines.find(g.DocumentNumber);
      LONG count = it == outLines.end() ? 0 : it->second;
      if (g.AnimOutCount != count)
        groupCounts[count].push_back(c.position());
    }
  }

  if (r)
    r = setAt(t10.table(), "Removable", &FLT10::Removable, BYTE{1}, removable);
  if (r)
    r = setAt(t10.table(), "Removable", &FLT10::Removable, BYTE{0}, notRemovable);
  if (r)
    r = setOutCounts<FLT01>(t01.table(), documentCounts);
  if (r)
    r = setOutCounts<FLB10>(b10.table(), groupCounts);
  // Animals that are out lose their tag.
  if (r)
    r = setAt(a01.table(), "Checked", &FLA01::Checked, BYTE{0}, untag);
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

  return runPosting(a01.database(), [&]() { return recountInside(session); });
}

} // namespace ptl
