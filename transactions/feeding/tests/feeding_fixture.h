#pragma once
// Records the feeding tests write straight to the files, and what they read back.

#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/framework/session.h"
#include "transactions/posting/field_codes.h"
#include "transactions/weighing/tests/animal_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace ptl::test {

// Day `d` of March 2026.
inline LONG march(int d) {
  return dateFromYmd(2026, 3, d);
}

inline Number num(const char* text) {
  return *Number::parse(text);
}

// An animal in `camp`, bought on `bought` with its purchase line carrying `mass`.
inline void addAnimal(Session& s, const char* code, const char* camp, LONG bought, const char* mass,
                      BYTE status = kInHerd, BYTE checked = 0) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  a.record.CampCode = camp;
  a.record.PurchaseDate = bought;
  a.record.PurchaseMass = num(mass);
  a.record.Status = status;
  a.record.Checked = checked;
  ASSERT_EQ(a.insert(), Level::Benign);
  auto& t = s.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = code;
  t.record.Date = bought;
  t.record.TrCode = kTrPurchase;
  t.record.CampCode = camp;
  t.record.Weight = num(mass);
  ASSERT_EQ(t.insert(), Level::Benign);
}

// The animal was bought on `date` after all: its purchase date and its purchase line move.
inline void movePurchase(Session& s, const char* code, LONG date) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.PurchaseDate = date;
  ASSERT_EQ(a.update(), Level::Benign);
  auto& t = s.access<FLT10>();
  t.useFile();
  ASSERT_TRUE(forEachAnimalLine(t.table(), code, FLT10::AnimKey, [&](std::int64_t at, FLT10 line) {
    if (line.TrCode == kTrPurchase) {
      line.Date = date;
      EXPECT_TRUE(t.table().update(at, &line));
    }
  }));
}

// Moves the animal's running total that a line of `trCode` moves (5 interest, 6 feed, 7
// veterinary, 10 and 11 other costs and income, 2 and 14 income), as the posting would have.
inline void addToTotals(Session& s, const char* code, BYTE trCode, const char* debit,
                        const char* credit = "0") {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  switch (trCode) {
  case kTrInterest:
    a.record.AnimalInterest += num(debit);
    break;
  case kTrFeeding:
    a.record.AnimalFeedCosts += num(debit);
    break;
  case kTrTreatment:
    a.record.AnimalVetCosts += num(debit);
    break;
  case kTrSlaughterIncome:
    a.record.SlaughterIncome += num(credit);
    break;
  default:
    a.record.AnimalOtherCosts += num(debit);
    break;
  }
  a.record.AnimalIncome += num(credit);
  ASSERT_EQ(a.update(), Level::Benign);
}

// An amount an earlier posting left on the animal: a line of `trCode` (without a document unless
// one is named) and the running total that the code moves, so that the books agree as a posting
// would leave them.
inline void bookEarlier(Session& s, const char* code, BYTE trCode, LONG date, const char* debit,
                        const char* credit = "0", ULONG document = 0) {
  auto& t = s.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = code;
  t.record.Date = date;
  t.record.TrCode = trCode;
  t.record.DocumentNumber = document;
  t.record.Debit = num(debit);
  t.record.Credit = num(credit);
  ASSERT_EQ(t.insert(), Level::Benign);
  addToTotals(s, code, trCode, debit, credit);
}

// A weighing line of the animal.
inline void addWeighing(Session& s, const char* code, LONG date, const char* mass) {
  auto& t = s.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = code;
  t.record.Date = date;
  t.record.TrCode = kTrWeighing;
  t.record.Weight = num(mass);
  ASSERT_EQ(t.insert(), Level::Benign);
}

// The animal moved from camp `from` to camp `to` on `date`.
inline void addCampChange(Session& s, const char* code, LONG date, const char* from,
                          const char* to) {
  auto& t = s.access<FLT10>();
  t.record.clear();
  t.record.AnimalCode = code;
  t.record.Date = date;
  t.record.TrCode = kTrCampChange;
  t.record.CampCode = to;
  t.record.CampChangedFrom = from;
  ASSERT_EQ(t.insert(), Level::Benign);
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
  a.record.CampCode = to;
  a.record.LastCampChangeDate = date;
  ASSERT_EQ(a.update(), Level::Benign);
}

inline void addRation(Session& s, const char* code, const char* description,
                      const char* costPerTon) {
  auto& r = s.access<FLF02>();
  r.record.clear();
  r.record.RationCode = code;
  r.record.Description = description;
  r.record.RationCostPerTon = num(costPerTon);
  ASSERT_EQ(r.insert(), Level::Benign);
}

inline void addFeedAccount(Session& s, const char* code, const char* description) {
  auto& a = s.access<FLA10>();
  a.record.clear();
  a.record.AccCode = code;
  a.record.Description = description;
  ASSERT_EQ(a.insert(), Level::Benign);
}

// One component of a treatment mix: the treatment, its quantity and its cost in the mix.
struct MixComponent {
  const char* treatment;
  const char* quantity;
  const char* cost;
};

// The treatment mix `code`, costing `cost` and booked to `account`, with its components.
inline void addTreatmentMix(Session& s, const char* code, const char* cost, const char* account,
                            std::initializer_list<MixComponent> components) {
  auto& mix = s.access<FLP01>();
  mix.record.clear();
  mix.record.ProcessCode = code;
  mix.record.Description = "Intake mix";
  mix.record.Cost = num(cost);
  mix.record.AccCode = account;
  ASSERT_EQ(mix.insert(), Level::Benign);
  auto& line = s.access<FLP02>();
  for (const MixComponent& c : components) {
    line.record.clear();
    line.record.ProcessCode = code;
    line.record.TreatCode = c.treatment;
    line.record.Quantity = num(c.quantity);
    line.record.Cost = num(c.cost);
    ASSERT_EQ(line.insert(), Level::Benign);
  }
}

// The treatment DIP at 12.00 a unit, and the treatment mix INTAKE of 2.50 DIP, costing 12.30 and
// booked to the account VET.
inline void addIntakeMix(Session& s) {
  addFeedAccount(s, "VET", "Veterinary costs");
  addTreatmentMix(s, "INTAKE", "12.30", "VET", {{"DIP", "2.50", "12.30"}});
  auto& treatment = s.access<FLV01>();
  treatment.record.clear();
  treatment.record.TreatmentCode = "DIP";
  treatment.record.UnitCost = num("12.00");
  ASSERT_EQ(treatment.insert(), Level::Benign);
}

inline FLA01 animalOf(Session& s, const char* code) {
  auto& a = s.access<FLA01>();
  a.useFile();
  FLA01 rec;
  rec.clear();
  rec.AnimalCode = code;
  EXPECT_TRUE(a.table().fetch(FLA01::AnimalCodeKey, &rec)) << code;
  return rec;
}

// The document, or a blank record when there is none.
// The animal leaves the herd as a sale leaves it before the counts of animals out are redone.
inline void leaveHerd(Session& s, const char* code) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign) << code;
  a.record.Status = kOutOfHerd;
  ASSERT_EQ(a.update(), Level::Benign) << code;
}

inline FLT01 documentOf(Session& s, ULONG number) {
  auto& d = s.access<FLT01>();
  d.useFile();
  FLT01 rec;
  rec.clear();
  rec.DocumentNumber = number;
  if (!d.table().fetch(FLT01::DocumentNoKey, &rec))
    rec.clear();
  return rec;
}

// The feeding lines of an animal, in date order (of one document when one is named).
inline std::vector<FLT10> feedLinesOf(Session& s, const char* code, ULONG document = 0) {
  return storedLines(s, code, [document](const FLT10& line) {
    return line.TrCode == kTrFeeding && (document == 0 || line.DocumentNumber == document);
  });
}

inline std::int64_t recordsOf(Session& s, const FileDesc& desc) {
  s.manager(desc).useFile();
  return s.manager(desc).table().count();
}

} // namespace ptl::test
