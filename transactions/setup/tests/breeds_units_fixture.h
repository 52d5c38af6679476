#pragma once
// Rows of the units table as the tests of the set-up tables add and read them.

#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

namespace ptl::test {

inline void addUnit(Session& session, const char* code, const char* desc, int perTon) {
  auto& u = session.access<FLU01>();
  u.record.clear();
  u.record.UnitCode = code;
  u.record.Description = desc;
  u.record.UnitsPerTon = Number(perTon);
  ASSERT_EQ(u.insert(), Level::Benign) << code;
}

} // namespace ptl::test
