#pragma once
// What the tests of the single-animal postings read back: an animal as stored, and its lines.

#include "data/animal_lines.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ptl::test {

// The animal as the file holds it (a failed read fails the test).
inline FLA01 storedAnimal(Session& s, const char* code) {
  auto& a = s.access<FLA01>();
  a.record.clear();
  a.record.AnimalCode = code;
  EXPECT_EQ(a.tryFetch(FLA01::AnimalCodeKey), Level::Benign);
  return a.record;
}

// The animal's lines in date order that `keep` keeps.
inline std::vector<FLT10> storedLines(Session& s, const char* code,
                                      const std::function<bool(const FLT10&)>& keep) {
  auto& t = s.access<FLT10>();
  EXPECT_EQ(t.useFile(), Level::Benign);
  std::vector<FLT10> out;
  EXPECT_TRUE(forEachAnimalLine(t.table(), code, FLT10::AnimDateKey,
                                [&](std::int64_t, const FLT10& line) {
                                  if (keep(line))
                                    out.push_back(line);
                                }));
  return out;
}

// The animal's lines of one code in date order.
inline std::vector<FLT10> storedLines(Session& s, const char* code, BYTE trCode) {
  return storedLines(s, code, [trCode](const FLT10& l) { return l.TrCode == trCode; });
}

} // namespace ptl::test
