#pragma once
// The transaction types and months of the type picker tests, and the types' flags as another user
// of the data set reads them.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace ptl::test::types {

using Flags = std::map<int, int>;

class TypePickersTest : public test::DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
    // Stored out of code order: the tag list shows them as stored.
    auto& t = s->access<FLT90>();
    for (auto [code, desc, checked] : {std::tuple{6, "Feeding", 0}, std::tuple{1, "Purchase", 1},
                                       std::tuple{9, "Weighing", 7}, std::tuple{2, "Sold", 0}}) {
      t.record.clear();
      t.record.TrCode = static_cast<BYTE>(code);
      t.record.Description = desc;
      t.record.Checked = static_cast<BYTE>(checked);
      ASSERT_EQ(t.insert(), Level::Benign);
    }
    auto& m = s->access<FLM01>();
    for (const char* month : {"2024-03", "2023-11", "2024-01"}) {
      m.record.clear();
      m.record.MonthDesc = month;
      ASSERT_EQ(m.insert(), Level::Benign);
    }
    t.record.clear();
    m.record.clear();
  }
  // The stored flags, as another session sees them.
  Flags flags() {
    auto other = newSession();
    auto& t = other->access<FLT90>();
    Flags out;
    t.set(FLT90::TrCodeKey);
    while (t.next() == Level::Benign)
      out[t.record.TrCode] = t.record.Checked;
    return out;
  }

  std::unique_ptr<Session> s;
};

} // namespace ptl::test::types
