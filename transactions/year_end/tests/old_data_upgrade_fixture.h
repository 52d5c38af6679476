#pragma once
// Animals of an old data set and their old weighings, written straight to the files, and what the
// upgrade wrote read back, for the upgrade's tests.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "transactions/posting/tests/books_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ptl::test::old_data_upgrade {

inline Number num(const char* text) {
  return *Number::parse(text);
}

// Whatever a scenario posts, the books must still agree.
class OldDataUpgradeTest : public test::BooksChecked<test::DataSetTest> {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    ASSERT_EQ(s->access<FLA01>().open(), Level::Benign);
    ASSERT_EQ(s->access<FLA02>().open(), Level::Benign);
  }
  FLA01& newAnimal(const char* code) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    return a.record;
  }
  void save() { ASSERT_EQ(s->access<FLA01>().insert(), Level::Benign); }
  void weighing(const char* code, LONG date, float adg, float pdg) {
    auto& w = s->access<FLA02>();
    w.record.clear();
    w.record.AnimalCode = code;
    w.record.WeighDate = date;
    w.record.ADG = adg;
    w.record.PDG = pdg;
    ASSERT_EQ(w.insert(), Level::Benign);
  }
  FLT10 openingLineOf(const char* code) {
    auto& t = s->access<FLT10>();
    EXPECT_EQ(t.open(), Level::Benign);
    t.record.clear();
    t.record.AnimalCode = code;
    EXPECT_EQ(t.fetch(FLT10::AnimKey), Level::Benign) << code;
    FLT10 l = t.record;
    t.close();
    return l;
  }
  std::int64_t lines() {
    auto& t = s->access<FLT10>();
    EXPECT_EQ(t.open(), Level::Benign);
    std::int64_t n = t.records();
    t.close();
    return n;
  }
  std::int64_t documents() {
    auto& d = s->access<FLT01>();
    EXPECT_EQ(d.open(), Level::Benign);
    std::int64_t n = d.records();
    d.close();
    return n;
  }

  std::unique_ptr<Session> s;
};

} // namespace ptl::test::old_data_upgrade
