/*
 * Sets up what every single-animal treatment test starts from: a session whose books are checked
 * after each scenario, a VET account and a DIP treatment, and helpers that write animals and
 * treatment-mix lines straight into the files and read back an animal's vet costs and its single
 * treatment lines. addMixLine keeps the mix document's debit equal to the sum of the lines written
 * under it, whatever order the animals are added in.
 */
#pragma once
// The treatment, animals and lines the single-animal treatment tests start from, written straight
// to the files, and what they read back.

#include "data/dictionary.h"
#include "data/transaction_codes.h"
#include "masters/tests/masters_test.h"
#include "platform/base/date_time.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/treatments/single_treatments_windows.h"
#include "transactions/weighing/tests/animal_lines.h"

#include <vector>

namespace ptl::test::single_treatments {

inline const LONG kBought = dateFromYmd(2025, 5, 10);

inline Number num(const char* text) {
  return *Number::parse(text);
}

// Whatever a scenario posts, the books must still agree.
class SingleTreatmentTest : public test::BooksChecked<test::WindowTest<AnimalLinesBrowse>> {
protected:
  SingleTreatmentTest() : BooksChecked("ptl-single-treat") {}

  void SetUp() override {
    BooksChecked::SetUp();
    // Cost 120 over 10 units is the unit cost 12.00, so a dosage of 2.5 debits 30.00.
    addAccount("VET", "Veterinary costs");
    auto& v = session.access<FLV01>();
    v.record.clear();
    v.record.TreatmentCode = "DIP";
    v.record.TreatDesc = "Dip";
    v.record.Cost = 120.0;
    v.record.Units = 10.0f;
    v.record.UnitCost = num("12.00");
    ASSERT_EQ(v.insert(), Level::Benign);
  }

  void addAnimal(const char* code, const char* vetCosts = "0") {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseDate = kBought;
    a.record.CampCode = "C1";
    a.record.AnimalVetCosts = num(vetCosts);
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // A line of a treatment mix, as the mix posting writes it, under its document.
  void addMixLine(const char* animal, const char* debit) {
    auto& t = session.access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = animal;
    t.record.TrCode = kTrTreatment;
    t.record.Date = kBought + 1;
    t.record.DocumentNumber = 7;
    t.record.ProcessCode = "MIX";
    t.record.Debit = num(debit);
    ASSERT_EQ(t.insert(), Level::Benign);
    auto& d = session.access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = 7;
    // Document 7 is shared by every mix line: the first call inserts it and later calls update it,
    // so A1 with 10 and B2 with 7 leave a debit of 17.
    const bool there = d.tryFetch(FLT01::DocumentNoKey) == Level::Benign;
    if (!there) {
      d.record.clear();
      d.record.DocumentNumber = 7;
      d.record.TrCode = kTrTreatmentMix;
      d.record.TrDate = kBought + 1;
    }
    d.record.TrDebit += num(debit);
    ASSERT_EQ(there ? d.update() : d.insert(), Level::Benign);
  }
  Number vetCosts(const char* code) { return storedAnimal(session, code).AnimalVetCosts; }
  std::vector<FLT10> singles(const char* code) {
    return storedLines(session, code, [](const FLT10& l) {
      // Mix lines carry the process code MIX; a blank process code marks a single treatment.
      return l.TrCode == kTrTreatment && l.ProcessCode.blank();
    });
  }
};

} // namespace ptl::test::single_treatments
