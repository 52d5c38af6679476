#pragma once
// The animals, scale files and work-file rows the old scale import tests start from, and what
// they read back.

#include "masters/scale/old_scale_import.h"
#include "masters/tests/masters_test.h"
#include "transactions/posting/tests/books_check.h"

#include <fstream>
#include <string>
#include <vector>

namespace ptl::test::old_scale {

inline constexpr LONG kBought = 80000;

// Whatever a scenario posts, the books must still agree.
class OldScaleImportTest : public BooksChecked<DataSetTest> {
protected:
  OldScaleImportTest() : BooksChecked<DataSetTest>("old_scale_import") {}

  void SetUp() override {
    BooksChecked<DataSetTest>::SetUp();
    addAnimal("A1", "200.00", kBought);
    addAnimal("B22", "180.40", kBought);
  }

  void addAnimal(const char* code, const char* mass, LONG bought) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseMass = *Number::parse(mass);
    a.record.PurchaseDate = bought;
    a.record.LastADG = *Number::parse("1.25");
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  // A row another window wrote into the shared work file.
  void addForeignRow(const char* code) {
    auto& w = session.access<FLW01>();
    w.record.clear();
    w.record.ClientsCode = code;
    w.record.TrDate = kBought + 5;
    w.record.SoldMass = 999;
    w.record.Description = "Feed report";
    ASSERT_EQ(w.insert(), Level::Benign);
  }
  // Writes the scale file and points FLW02 at it. Code in columns 1-6, mass in 8-11.
  void scaleFile(const std::vector<std::string>& lines) {
    std::string path = (dir / "scale.txt").string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines)
      out << l << "\r\n";
    session.access<FLW02>().setDiskNameSource([path] { return path; });
  }
  static constexpr ScaleLayout kLayout{1, 6, 8, 4};

  std::vector<FLW01> workRows() {
    std::vector<FLW01> rows;
    auto& w = session.access<FLW01>();
    w.set(FLW01::ClientsCodeKey);
    while (w.tryNext() == Level::Benign)
      rows.push_back(w.record);
    return rows;
  }
  std::vector<FLA02> weighings(const char* code) {
    std::vector<FLA02> out;
    auto& a = session.access<FLA02>();
    a.set(FLA02::AnimalDateKey);
    while (a.tryNext() == Level::Benign)
      if (a.record.AnimalCode == std::string_view(code))
        out.push_back(a.record);
    return out;
  }
  FLA01 animal(const char* code) {
    auto& a = session.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
    return a.record;
  }
};

} // namespace ptl::test::old_scale
