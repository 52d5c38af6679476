#pragma once
// The launchers' tests: a data set with animals in and out of the herd, camps, sales groups,
// transaction types and lines written straight to the files; the flags as another user of the
// data set reads them; and stand-ins for the reports that record what they were handed.

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "reports/launchers/launcher_print.h"
#include "reports/report_calls.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptl::test {

using Flags = std::map<std::string, int>;

class LauncherTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
  }
  void TearDown() override {
    session.reset();
    DataFolderTest::TearDown();
  }

  // Later writes and reads go to a data set of its own (the transaction types, in the program
  // directory, are shared by all).
  void useFolder(const std::string& name) {
    session = newSession(name);
    m_folder = name;
  }

  static int32_t day(int m, int d) { return dateFromYmd(2025, m, d); }

  template <class R, class Fill> void add(Fill fill) {
    auto& f = session->access<R>();
    f.record.clear();
    fill(f.record);
    ASSERT_EQ(f.insert(), Level::Benign) << R::desc().label;
    f.record.clear();
  }
  void animal(const char* code, BYTE status, BYTE checked, const char* camp = "K1",
              const char* sex = "1") {
    add<FLA01>([&](FLA01& a) {
      a.AnimalCode = code;
      a.Status = status;
      a.Checked = checked;
      a.CampCode = camp;
      a.Sex = sex;
    });
  }
  void camp(const char* code, BYTE checked) {
    add<FLC10>([&](FLC10& c) {
      c.CampCode = code;
      c.CampDesc = std::string("Camp ") + code;
      c.Checked = checked;
    });
  }
  void salesGroup(LONG group, BYTE checked) {
    add<FLS10>([&](FLS10& s) {
      s.SalesGroup = group;
      s.Checked = checked;
    });
  }
  // A transaction type, or its flag set again when it is there.
  void type(BYTE code, const char* description, BYTE checked) {
    auto& t = session->access<FLT90>();
    t.record.clear();
    t.record.TrCode = code;
    if (t.tryFetch(FLT90::TrCodeKey) == Level::Benign) {
      t.record.Checked = checked;
      ASSERT_EQ(t.update(), Level::Benign);
      return;
    }
    add<FLT90>([&](FLT90& r) {
      r.TrCode = code;
      r.Description = description;
      r.Checked = checked;
    });
  }
  void line(const char* animalCode, int32_t date, BYTE removable, BYTE trCode = 9) {
    add<FLT10>([&](FLT10& l) {
      l.AnimalCode = animalCode;
      l.Date = date;
      l.Removable = removable;
      l.TrCode = trCode;
    });
  }

  // The stored flags of a file, by code, as another session sees them.
  template <class R, class Code> Flags flagsOf(Code code) {
    auto other = newSession(m_folder);
    auto& f = other->access<R>();
    Flags out;
    f.set();
    while (f.next() == Level::Benign)
      out[code(f.record)] = f.record.Checked;
    return out;
  }
  Flags animalFlags() {
    return flagsOf<FLA01>([](const FLA01& a) { return a.AnimalCode.str(); });
  }
  Flags campFlags() {
    return flagsOf<FLC10>([](const FLC10& c) { return c.CampCode.str(); });
  }
  Flags groupFlags() {
    return flagsOf<FLS10>([](const FLS10& s) { return std::to_string(s.SalesGroup); });
  }
  Flags typeFlags() {
    return flagsOf<FLT90>([](const FLT90& t) { return std::to_string(t.TrCode); });
  }

  // Every launcher's report stands in by one that records its arguments.
  struct Call {
    std::string report;
    ReportArguments args;
  };
  void standInReports() {
    for (const LauncherSpec& spec : launcherSpecs()) {
      std::string name = spec.report;
      reportCalls(services).add(name, [this, name](Session&, const ReportArguments& a) {
        calls.push_back({name, a});
        return 1;
      });
    }
  }

  std::unique_ptr<Session> session;
  std::vector<Call> calls;

private:
  std::string m_folder = "data";
};

} // namespace ptl::test
