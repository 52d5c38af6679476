#pragma once
// The animals and lines the group weighing tests start from, written straight to the files, and
// what they read back.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/records/store.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/weighing/group_weighing_windows.h"
#include "transactions/weighing/tests/animal_lines.h"

#include <map>
#include <string>
#include <vector>

namespace ptl::test::group_weighing {

inline const LONG kBought = dateFromYmd(2025, 3, 1);
inline const LONG kWeighed = kBought + 30;

inline Number num(const char* text) {
  return *Number::parse(text);
}

// Whatever a scenario posts, the books must still agree.
class GroupWeighingTest : public test::BooksChecked<test::WindowTest<GroupWeighingWindow>> {
protected:
  GroupWeighingTest() : BooksChecked("ptl-groupweigh") {}

  struct Animal {
    const char* code;
    const char* purchaseMass = "200";
    const char* lastMass = "200";
    BYTE status = kInHerd;
    BYTE checked = 0;
    ULONG salesGroup = 0;
    const char* camp = "C1";
    LONG lastCampChange = 0;
  };

  void addAnimal(const Animal& in) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = in.code;
    a.record.PurchaseDate = kBought;
    a.record.PurchaseMass = num(in.purchaseMass);
    a.record.LastMass = num(in.lastMass);
    a.record.LastMassDate = kBought;
    a.record.Status = in.status;
    a.record.Checked = in.checked;
    a.record.SalesGroup = in.salesGroup;
    a.record.CampCode = in.camp;
    a.record.LastCampChangeDate = in.lastCampChange;
    ASSERT_EQ(a.insert(), Level::Benign);
    addLine(in.code, kTrPurchase, kBought, in.purchaseMass);
  }
  void addLine(const char* animal, BYTE code, LONG date, const char* mass,
               const char* campFrom = "") {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.TrCode = code;
    t.record.Date = date;
    t.record.Weight = num(mass);
    t.record.CampChangedFrom = campFrom;
    ASSERT_EQ(t.insert(), Level::Benign);
  }
  FLA01 animal(const char* code) { return storedAnimal(session, code); }
  // The animal's weighings in date order.
  std::vector<FLT10> weighings(const char* code) { return storedLines(session, code, kTrWeighing); }
  // The masses of the weighings of `date`, by animal.
  std::map<std::string, std::string> massesOn(LONG date) {
    auto& t = session.access<FLT10>();
    EXPECT_EQ(t.useFile(), Level::Benign);
    std::map<std::string, std::string> out;
    Cursor c(t.table(), FLT10::AnimDateKey);
    FLT10 line;
    while (c.next(&line))
      if (line.TrCode == kTrWeighing && line.Date == date)
        out[line.AnimalCode.str()] = line.Weight.toString();
    return out;
  }
  // Every later update of a file's records fails, as a full disk would make it, while the
  // returned guard lasts.
  template <class R> test::FailWrites failUpdates() {
    auto& f = session.access<R>();
    EXPECT_EQ(f.useFile(), Level::Benign);
    return test::FailWrites(f.table(), {.write = test::Write::Update, .text = "disk is full"});
  }
  std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const auto& s : port.shown)
      out.push_back(s.text);
    return out;
  }
};

} // namespace ptl::test::group_weighing
