#pragma once
// The animals and lines the weighing tests start from, written straight to the files, and what they
// read back.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/weighing/tests/animal_lines.h"
#include "transactions/weighing/weighings_windows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ptl::test::weighings {

inline const LONG kBought = dateFromYmd(2025, 3, 1);

inline Number num(const char* text) {
  return *Number::parse(text);
}

// Whatever a scenario posts, the books must still agree.
class WeighingTest : public test::BooksChecked<test::WindowTest<AnimalLinesBrowse>> {
protected:
  WeighingTest() : BooksChecked("ptl-weigh") {}

  struct Line {
    BYTE code;
    int day; // days after the purchase
    const char* mass;
    const char* adg = "0"; // as stored before the walk
    const char* pdg = "0";
  };

  void addAnimal(const char* code, const char* mass = "200", const char* camp = "C1",
                 LONG lastCampChange = 0) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseDate = kBought;
    a.record.PurchaseMass = num(mass);
    a.record.LastMass = num(mass);
    a.record.LastMassDate = kBought;
    a.record.CampCode = camp;
    a.record.LastCampChangeDate = lastCampChange;
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  std::int64_t addLine(const char* animal, const Line& l, const char* campFrom = "") {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.TrCode = l.code;
    t.record.Date = kBought + l.day;
    t.record.Weight = num(l.mass);
    t.record.ADG = num(l.adg);
    t.record.PDG = num(l.pdg);
    t.record.CampChangedFrom = campFrom;
    EXPECT_EQ(t.insert(), Level::Benign);
    return t.position();
  }
  FLA01 animal(const char* code) { return storedAnimal(session, code); }
  // The animal's lines of one code in date order.
  std::vector<FLT10> lines(const char* code, BYTE trCode = kTrWeighing) {
    return storedLines(session, code, trCode);
  }
  // Every later write to the animals file fails, as a full disk would make it.
  void failAnimalWrites() {
    auto& a = session.access<FLA01>();
    ASSERT_EQ(a.useFile(), Level::Benign);
    failAnimals.emplace(a.table(),
                        test::WriteFault{.write = test::Write::Update, .text = "disk is full"});
  }
  std::optional<test::FailWrites> failAnimals;
};

} // namespace ptl::test::weighings
