/*
 * Tests the treatment and process helpers without any window: a treatment's unit cost from its
 * price and units, whether a treatment row is complete, and the refusal that names the first field
 * stopping a save. Refusals are checked in both English and Afrikaans.
 */
#include "masters/tables/treatments.h"

#include "data/dictionary.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <limits>

using namespace ptl;

// Each case divides cost by units. Examples: 300 / 12 gives 25.00, 3.15 / 1.2 = 2.625 gives 2.63,
// and 12.75 / 2.5 gives 5.10. Zero or infinite units, a NaN cost, and quotients too wide give no
// unit cost.
TEST(TreatmentUnitCost, IsThePackagePriceOverItsUnitsWhenThereIsOne) {
  struct Case {
    double cost;
    float units;
    const char* expected; // nullptr: no unit cost
  } cases[] = {
      {300.0, 12.0f, "25.00"},
      {100.0, 3.0f, "33.33"},
      {2.0, 3.0f, "0.67"},
      // The price and units as typed, divided exactly: 2.625 is 2.63, half away from zero.
      {1.05, 0.4f, "2.63"},
      {0.05, 0.4f, "0.13"},
      {3.15, 1.2f, "2.63"},
      {12.75, 2.5f, "5.10"},
      {-1.05, 0.4f, "-2.63"},
      {-50.0, 4.0f, "-12.50"},
      {300.0, 0.0f, nullptr},
      {1e12, 1.0f, nullptr}, // wider than the unit cost holds
      {std::numeric_limits<double>::quiet_NaN(), 2.0f, nullptr},
      {300.0, std::numeric_limits<float>::infinity(), nullptr},
      {1e300, 1e-30f, nullptr}, // beyond any decimal
  };
  for (const auto& c : cases) {
    auto cost = treatmentUnitCost(c.cost, c.units);
    if (!c.expected) {
      EXPECT_FALSE(cost) << c.cost << " / " << c.units;
      continue;
    }
    ASSERT_TRUE(cost) << c.cost << " / " << c.units;
    // The quotient is compared as text with two decimals, so rounding shows in the string.
    EXPECT_EQ(cost->toString(2), c.expected);
  }

  // Starts from a stale 99 to show that computeUnitCost overwrites the field.
  FLV01 t;
  t.clear();
  t.UnitCost = Number(99);
  t.Cost = 10;
  t.Units = 0;
  // With 0 units there is no quotient, and computeUnitCost writes zero instead of keeping 99.
  computeUnitCost(t);
  EXPECT_TRUE(t.UnitCost.isZero()) << "no quotient leaves no stale unit cost";
}

// Negative cost and units still count as complete; only a blank code, a blank or space-only
// description, or a zero cost or unit count do not.
TEST(TreatmentUnitCost, ARowNeedsCodeDescriptionCostAndUnits) {
  struct Case {
    const char* code;
    const char* desc;
    double cost;
    float units;
    bool complete;
  } cases[] = {
      {"DIP", "Dip", 300, 12, true}, {"DIP", "Dip", -1, -2, true}, {"", "Dip", 300, 12, false},
      {"DIP", " ", 300, 12, false},  {"DIP", "Dip", 0, 12, false}, {"DIP", "Dip", 300, 0, false},
  };
  for (const auto& c : cases) {
    FLV01 t;
    t.clear();
    t.TreatmentCode = c.code;
    t.TreatDesc = c.desc;
    t.Cost = c.cost;
    t.Units = c.units;
    EXPECT_EQ(treatmentComplete(t), c.complete) << c.code << "/" << c.desc << "/" << c.cost;
  }
}

// A treatment's cost cannot go below 0 (it would be a debit below 0 on every animal treated) and
// its units divide the cost; a process needs its code. In the user's language.
TEST(TreatmentRefusal, NamesTheFieldThatCannotBeSaved) {
  FLV01 t;
  t.clear();
  t.TreatmentCode = "DIP";
  t.Cost = 100.0;
  t.Units = 4.0f;
  FLP01 p;
  p.clear();
  p.ProcessCode = "INTAKE";
  p.Cost = Number(12);
  struct Case {
    const char* name;
    std::function<PostingResult()> check;
    const char* english; // "" when it may be saved
    const char* afrikaans;
  } cases[] = {
      {"a treatment", [&] { return treatmentRefusal(t); }, "", ""},
      {"a treatment costing -100",
       [&] {
         FLV01 below = t;
         below.Cost = -100.0;
         return treatmentRefusal(below);
       },
       "Cost: -100 cannot be below 0.", "Koste: -100 kan nie onder 0 wees nie."},
      {"a treatment of 0 units",
       [&] {
         FLV01 none = t;
         none.Units = 0.0f;
         return treatmentRefusal(none);
       },
       "Units: type a value above 0.", "Eenhede: tik 'n waarde groter as 0."},
      {"a process", [&] { return processRefusal(p); }, "", ""},
      {"a process without a code",
       [&] {
         FLP01 blank = p;
         blank.ProcessCode = "";
         return processRefusal(blank);
       },
       "Code: it cannot be blank.", "Kode: dit mag nie leeg wees nie."},
      {"a process costing -100 an animal",
       [&] {
         FLP01 below = p;
         below.Cost = Number(-100);
         return processRefusal(below);
       },
       "Cost per animal: -100 cannot be below 0.", "Koste per dier: -100 kan nie onder 0 wees nie."},
  };
  for (const auto& c : cases)
    for (int language : {kEnglish, kAfrikaans}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(language));
      // The language is set only around the check and put back to English at once, so a failed
      // expectation never leaves later checks in Afrikaans.
      tellUserLanguage(language);
      const PostingResult r = c.check();
      tellUserLanguage(kEnglish);
      const std::string expected = language == kEnglish ? c.english : c.afrikaans;
      // A result is posted exactly when no message is expected in that language.
      EXPECT_EQ(r.isPosted(), expected.empty());
      EXPECT_EQ(r.message, expected);
    }
}
