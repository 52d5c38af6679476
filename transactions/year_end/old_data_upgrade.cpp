#include "transactions/year_end/old_data_upgrade.h"

#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/field_codes.h"

#include <algorithm>

namespace ptl {

namespace {

// The animal's last weighing gains in the old weight file, 0 when it has none.
DbResult lastOldGains(Table& weights, const FLA01& animal, FLT10& line) {
  FLA02 probe;
  probe.clear();
  probe.AnimalCode = animal.AnimalCode;
  Cursor c(weights, FLA02::AnimKey);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLA02 last;
  if (!readPrevious(c, &last, r))
    return r;
  line.ADG = Number(static_cast<double>(last.ADG)).rounded(2);
  line.PDG = Number(static_cast<double>(last.PDG)).rounded(2);
  return r;
}

FLT10 openingLine(const FLA01& a) {
  FLT10 l;
  l.clear();
  l.AnimalCode = a.AnimalCode.str();
  l.DocumentNumber = 0;
  l.CampCode = a.CampCode;
  // What the animal cost besides its purchase, and what it brought in.
  l.Debit = a.AnimalFeedCosts.value() + a.AnimalInterest.value() + a.AnimalOtherCosts.value() +
            a.AnimalVetCosts.value();
  l.Credit = a.AnimalIncome;
  l.Weight = a.LastMass;
  l.KgFeed = a.KgFeedIntake;
  l.TrCode = kTrOpening;
  if (a.OutDate != kNoDate) {
    l.Date = a.OutDate;
    l.SalesGroup = static_cast<LONG>(a.SalesGroup);
    l.Removable = 1;
  } else {
    l.Date = std::max({a.PurchaseDate, a.LastMassDate, a.LastFeedDate, a.LastInterestDate});
  }
  return l;
}

} // namespace

PostingResult convertOldAnimals(Session& session,
                                const std::function<void(std::int64_t, std::int64_t)>& progress) {
  auto& a01 = session.access<FLA01>();
  auto& a02 = session.access<FLA02>();
  auto& t10 = session.access<FLT10>();
  OpenFiles files{&a01, &a02, &t10};
  if (!files.ok())
    return PostingResult::failedQuietly();
  const std::int64_t total = a01.table().count();
  std::int64_t done = 0;
  return runPosting(a01.database(), [&]() {
    DbResult r;
    // Lines are what the upgrade makes, and what a data set of the current generation holds: a
    // set with lines is not upgraded (again), or its animals would be counted twice.
    if (t10.table().count() > 0)
      return refusedWrite(
          userText("The data set holds transaction lines already: its animals are not upgraded "
                   "again."));
    Cursor c(a01.table(), FLA01::AnimalCodeKey);
    FLA01 a;
    while (r && readNext(c, &a, r)) {
      if (a.OutDate != kNoDate && a.Status != kOutOfHerd) {
        a.Status = kOutOfHerd;
        r = a01.table().update(c.position(), &a);
      }
      FLT10 line = openingLine(a);
      if (r)
        r = lastOldGains(a02.table(), a, line);
      if (r)
        r = t10.table().insert(&line);
      if (progress)
        progress(++done, total);
    }
    // The opening lines carry document number 0, as lines posted without a document do: no
    // document record is written for them, so none shows as an empty posting.
    return r;
  });
}

} // namespace ptl
