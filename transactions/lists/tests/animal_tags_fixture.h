#pragma once
// The herd of the animal tag tests - four animals in the herd, two out of it, with their flags -
// and the flags as another user of the data set reads and sets them.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "transactions/posting/field_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace ptl::test::tags {

using Flags = std::map<std::string, int>;

struct Animal {
  const char* code;
  const char* camp;
  ULONG group;
  const char* breed;
  const char* site;
  BYTE status;
  BYTE checked;
};

// Four animals in the herd (one with a blank camp, one whose flag holds 7) and two out of it.
inline const Animal kHerd[] = {
    {"A1", "K1", 1, "BR", "S1", kInHerd, 0},    {"A2", "K2", 2, "BR", "S2", kInHerd, 1},
    {"A3", "", 1, "HF", "S1", kInHerd, 1},      {"A4", "K1", 2, "HF", "S2", kInHerd, 7},
    {"O1", "K1", 1, "BR", "S1", kOutOfHerd, 1}, {"O2", "K1", 2, "HF", "S2", kAwaitingGrading, 0},
};
inline const Flags kSeeded = {{"A1", 0}, {"A2", 1}, {"A3", 1}, {"A4", 7}, {"O1", 1}, {"O2", 0}};

class AnimalTagsTest : public test::DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    auto& a = s->access<FLA01>();
    for (const Animal& x : kHerd) {
      a.record.clear();
      a.record.AnimalCode = x.code;
      a.record.CampCode = x.camp;
      a.record.PurchaseGroup = x.group;
      a.record.Breedcode = x.breed;
      a.record.SaleSiteCode = x.site;
      a.record.Status = x.status;
      a.record.Checked = x.checked;
      ASSERT_EQ(a.insert(), Level::Benign);
    }
    a.record.clear();
  }

  // The stored flags, read by another session as another user of the data set sees them.
  Flags flags() {
    auto other = newSession();
    auto& a = other->access<FLA01>();
    Flags out;
    a.set(FLA01::AnimalCodeKey);
    while (a.next() == Level::Benign)
      out[a.record.AnimalCode.str()] = a.record.Checked;
    return out;
  }
  void setFlags(const Flags& wanted) {
    auto other = newSession();
    auto& a = other->access<FLA01>();
    for (const auto& [code, flag] : wanted) {
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = static_cast<BYTE>(flag);
      ASSERT_EQ(a.update(), Level::Benign);
    }
  }

  std::unique_ptr<Session> s;
};

} // namespace ptl::test::tags
