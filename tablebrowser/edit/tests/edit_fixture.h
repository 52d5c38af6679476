#pragma once
// What the record editor's tests share: a data set with two camps (K1, K2) and an animal A1 in K1,
// and the look-up of a camp or an animal by its code into the session's buffer.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ptl::test {

class CampsAndAnimalTest : public DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    for (const char* code : {"K1", "K2"}) {
      auto& c = s->access<FLC10>();
      c.record.clear();
      c.record.CampCode = code;
      c.record.CampDesc = std::string("Camp ") + code;
      ASSERT_EQ(c.insert(), Level::Benign);
    }
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = "A1";
    a.record.CampCode = "K1";
    a.record.PurchaseDate = 82000;
    a.record.PurchaseMass = *Number::parse("250");
    a.record.PurchasePrice = *Number::parse("1234567.89");
    ASSERT_EQ(a.insert(), Level::Benign);
  }

  // The camp or the animal of `code`, read into the session's buffer of its file.
  Level fetchCamp(const char* code) {
    auto& c = s->access<FLC10>();
    c.record.clear();
    c.record.CampCode = code;
    return c.fetch(FLC10::CampCodeKey);
  }
  Level fetchAnimal(const char* code) {
    auto& a = s->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    return a.fetch(FLA01::AnimalCodeKey);
  }

  std::unique_ptr<Session> s;
};

} // namespace ptl::test
