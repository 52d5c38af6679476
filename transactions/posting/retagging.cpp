#include "transactions/posting/retagging.h"

#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_model.h"

#include <initializer_list>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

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

DbResult recountInside(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& b10 = session.access<FLB10>();
  auto& t01 = session.access<FLT01>();
  auto& t10 = session.access<FLT10>();
  std::unordered_map<std::string, BYTE> status;
  DbResult r = animalStatuses(a01.table(), status);
  auto isOut = [&](const std::string& code) {
    auto it = status.find(code);
    return it != status.end() && it->second != kInHerd;
  };

  // Lines: removable when their animal is out; the out animals of each document, once each,
  // and the out lines of each document for the purchase groups.
  std::unordered_map<ULONG, std::set<std::string>> outAnimals;
  std::unordered_map<ULONG, LONG> outLines;
  if (r) {
    Cursor c(t10.table(), -1);
    FLT10 l;
    while (r && readNext(c, &l, r)) {
      std::string code = l.AnimalCode.str();
      bool out = isOut(code);
      if (out) {
        outAnimals[l.DocumentNumber].insert(code);
        ++outLines[l.DocumentNumber];
      }
      BYTE removable = out ? 1 : 0;
      if (l.Removable != removable) {
        l.Removable = removable;
        r = t10.table().update(c.position(), &l);
      }
    }
  }
  if (r) {
    Cursor c(t01.table(), -1);
    FLT01 d;
    while (r && readNext(c, &d, r)) {
      auto it = outAnimals.find(d.DocumentNumber);
      LONG count = it == outAnimals.end() ? 0 : static_cast<LONG>(it->second.size());
      if (d.AnimOutCount != count) {
        d.AnimOutCount = count;
        r = t01.table().update(c.position(), &d);
      }
    }
  }
  if (r) {
    Cursor c(b10.table(), -1);
    FLB10 g;
    while (r && readNext(c, &g, r)) {
      // A group without its purchase document has no lines to count (the lines without a
      // document carry number 0 too).
      auto it = g.DocumentNumber == 0 ? outLines.end() : outLines.find(g.DocumentNumber);
      LONG count = it == outLines.end() ? 0 : it->second;
      if (g.AnimOutCount != count) {
        g.AnimOutCount = count;
        r = b10.table().update(c.position(), &g);
      }
    }
  }
  // Animals that are out lose their tag.
  if (r) {
    Cursor c(a01.table(), -1);
    FLA01 a;
    while (r && readNext(c, &a, r)) {
      if (a.Status != kInHerd && a.Checked != 0) {
        a.Checked = 0;
        r = a01.table().update(c.position(), &a);
      }
    }
  }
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
