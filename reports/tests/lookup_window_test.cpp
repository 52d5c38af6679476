// A view's look-ups read the records that follow the one they look for with it, and later rows
// find theirs there: every row must still find exactly the record a look-up of its own would
// have found, whatever order the rows come in.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/reporting/report_run.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ptl {
namespace {

using reporting::Report;
using reporting::RunContext;
using reporting::Take;

class LookupWindowTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    test::DataFolderTest::SetUp();
    session = newSession();
  }

  void animal(const std::string& code, int mass) {
    auto& a = session->access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    a.record.PurchaseMass = Number(mass);
    ASSERT_EQ(a.insert(), Level::Benign);
    masses[code] = mass;
  }
  void line(const std::string& code, LONG date) {
    auto& t = session->access<FLT10>();
    t.record.clear();
    t.record.AnimalCode = code;
    t.record.Date = date;
    ASSERT_EQ(t.insert(), Level::Benign);
  }

  // Each line's animal code and the purchase mass its look-up found (none when it found none),
  // in the order the view gives the lines.
  std::vector<std::pair<std::string, std::optional<Number>>> run(int lineKey) {
    Report r("PrnLookups", "Lookups");
    r.view<FLT10>(lineKey).lookup<FLA01>(FLA01::AnimalCodeKey, {"T10:AnimalCode"});
    r.detail(200);
    std::vector<std::pair<std::string, std::optional<Number>>> seen;
    r.onRecord([&seen](RunContext& run) {
      std::optional<Number> mass;
      if (run.row().found(FLA01::desc()))
        mass = run.get<FLA01>().PurchaseMass.value();
      seen.emplace_back(std::string(run.get<FLT10>().AnimalCode.clip()), mass);
      return Take::Print;
    });
    EXPECT_EQ(reporting::runReport(r, *session).outcome, reporting::Outcome::Completed);
    return seen;
  }

  std::optional<Number> expected(const std::string& code) const {
    // Animal codes ignore case.
    for (const auto& [c, mass] : masses)
      if (compareNoCase(c, code) == 0)
        return Number(mass);
    return std::nullopt;
  }

  std::unique_ptr<Session> session;
  std::map<std::string, int> masses;
};

// Many animals (more than a window holds), some lines of animals that are not there, codes that
// differ only in case, read in the animals' order (look-ups in the key's order: windows grow) and
// in date order (look-ups all over the file: windows miss and shrink).
TEST_F(LookupWindowTest, EveryRowFindsWhatItsOwnLookUpWould) {
  std::mt19937 pick(11);
  for (int i = 0; i < 700; ++i) {
    const std::string code = "A" + std::to_string(10000 + i);
    if (i % 7 == 3)
      continue; // lines without their animal
    animal(i % 5 == 1 ? "a" + code.substr(1) : code, 200 + i);
  }
  for (int i = 0; i < 700; ++i) {
    const std::string code = "A" + std::to_string(10000 + i);
    const int lines = 1 + static_cast<int>(pick() % 3);
    for (int n = 0; n < lines; ++n)
      line(i % 4 == 2 ? "a" + code.substr(1) : code, 1000 + static_cast<LONG>(pick() % 50));
  }
  line("ZZZZ", 1000); // after the last animal
  line("", 1001);     // before the first

  for (const int key : {static_cast<int>(FLT10::AnimDateKey), static_cast<int>(FLT10::DateKey)}) {
    const auto seen = run(key);
    ASSERT_GT(seen.size(), 1000u);
    int found = 0;
    for (const auto& [code, mass] : seen) {
      EXPECT_EQ(mass, expected(code)) << code;
      found += mass.has_value();
    }
    EXPECT_GT(found, 0);
  }
}

} // namespace
} // namespace ptl
