// The ADG report: each animal's weighings three across a row under its header line, after each
// animal that animal's own averages, and at the end the averages over every animal printed, an
// animal's last gains counted once.

#include "figure_reports_fixture.h"
#include "reports/animals/adg_report.h"
#include "reports/animals/animal_figure_reports.h"
#include "reports/print_report.h"
#include "reports/report_calls.h"

#include <gmock/gmock.h>

using namespace ptl;
using namespace ptl::animals;
using ::testing::ElementsAre;

namespace {

using AdgReportTest = test::FigureReportTest;

} // namespace

// The averages under an animal were once running averages never started again, which put under
// the second animal figures that belonged to neither; each animal now has its own, and the
// report's over all animals come at the end.
TEST_F(AdgReportTest, PrintsEachAnimalsWeighingsThreeAcrossWithItsOwnAverages) {
  animal("B2", "1", 1, 0, [&](FLA01& a) {
    a.PurchaseMass = num("210");
    a.LastADG = num("0.50");
    a.LastPDG = num("0.40");
  });
  animal("A1", "2", 1, 0, [&](FLA01& a) {
    a.PurchaseMass = num("200.5");
    a.LastADG = num("1.10");
    a.LastPDG = num("0.90");
  });
  animal("C3", "2", 0); // not tagged
  animal("D4", "2", 1); // tagged, but no weighing in the herd
  weighing("A1", date(2024, 2, 1), "220", "0.91", "0.91");
  weighing("A1", date(2024, 3, 1), "250", "1.03", "1.07");
  weighing("A1", date(2024, 1, 20), "210", "1.00", "-0.50"); // written later, prints later
  weighing("A1", date(2024, 4, 1), "283", "1.10", "1.06");
  weighing("A1", date(2024, 4, 2), "284", "9.99", "9.99", 1); // left the herd
  weighing("A1", date(2024, 4, 3), "0", "0", "0", 0, 6);      // a feeding line
  weighing("B2", date(2024, 2, 1), "230", "0.50", "0.40");
  weighing("C3", date(2024, 2, 1), "230", "0.70", "0.70");
  weighing("D4", date(2024, 2, 1), "230", "0.70", "0.70", 1);

  auto report = adgReport(false, kBothSexes);
  EXPECT_THAT(printed(*report),
              ElementsAre("A1|10/01/2024|200.50",
                          "01/02/2024|220.00|0.910|0.910|01/03/2024|250.00|1.030|1.070|"
                          "20/01/2024|210.00|1.000|-0.500",
                          "01/04/2024|283.00|1.100|1.060",
                          // (0.91 + 1.03 + 1.00 + 1.10) / 4, (0.91 + 1.07 - 0.50 + 1.06) / 4
                          "Average ADG|1.010|Average of last ADG|1.100",
                          "Average PDG|0.635|Average of last PDG|0.900", "B2|10/01/2024|210.00",
                          "01/02/2024|230.00|0.500|0.400",
                          "Average ADG|0.500|Average of last ADG|0.500",
                          "Average PDG|0.400|Average of last PDG|0.400",
                          // over all five weighings; the last gains of A1 and B2 once each
                          "Average ADG|0.908|Average of last ADG|0.800",
                          "Average PDG|0.588|Average of last PDG|0.650"));
}

// An animal's last gains count once however many of its weighings print: three weighings of an
// animal whose last ADG is 1.00 and one of an animal whose last ADG is 0.00 average 0.50, not
// the 0.75 of counting each weighing.
TEST_F(AdgReportTest, LastGainsAverageCountsEachAnimalOnce) {
  animal("A1", "2", 1, 0, [&](FLA01& a) {
    a.LastADG = num("1.00");
    a.LastPDG = num("2.00");
  });
  animal("B2", "2", 1);
  for (int day = 1; day <= 3; ++day)
    weighing("A1", date(2024, 2, day), "250", "1.00", "2.00");
  weighing("B2", date(2024, 2, 1), "250", "0", "0");

  const std::vector<std::string> lines = printed(*adgReport(false, kBothSexes));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[2], "Average ADG|1.000|Average of last ADG|1.000");
  EXPECT_EQ(lines[3], "Average PDG|2.000|Average of last PDG|2.000");
  EXPECT_EQ(lines[8], "Average ADG|0.750|Average of last ADG|0.500");
  EXPECT_EQ(lines[9], "Average PDG|1.500|Average of last PDG|1.000");
}

// Which animals each sex code lists: a blank or unknown sex only with both sexes.
TEST_F(AdgReportTest, SexCodeChoosesTheAnimals) {
  animal("F1", "1", 1);
  animal("M2", "2", 1);
  animal("X3", "", 1);
  animal("Y4", "M", 1);
  for (const char* code : {"F1", "M2", "X3", "Y4"})
    weighing(code, date(2024, 2, 1), "250", "1", "1");

  struct Case {
    BYTE sexCode;
    std::vector<std::string> animals;
  };
  const Case cases[] = {
      {kBothSexes, {"F1", "M2", "X3", "Y4"}},
      {kFemalesOnly, {"F1"}},
      {kMalesOnly, {"M2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> headers;
    for (const std::string& line : printed(*adgReport(false, c.sexCode)))
      if (line.find("|10/01/2024|") != std::string::npos)
        headers.push_back(line.substr(0, 2));
    EXPECT_EQ(headers, c.animals) << "sex code " << int(c.sexCode);
  }
}

// Out animals: the weighing lines that left the herd with their animals, whatever the tags say;
// none in the herd.
TEST_F(AdgReportTest, OutAnimalsListTheLinesThatLeftTheHerd) {
  // Nothing passes: the frame says "No Records".
  EXPECT_THAT(printed(*adgReport(false, kBothSexes)), ElementsAre("no records"));
  animal("A1", "2", 0, 2);
  animal("B2", "2", 1, 0);
  weighing("A1", date(2024, 2, 1), "250", "1.20", "1.20", 1);
  weighing("B2", date(2024, 2, 1), "260", "1.30", "1.30", 0);

  EXPECT_THAT(printed(*adgReport(true, kBothSexes)),
              ElementsAre("A1|10/01/2024|", "01/02/2024|250.00|1.200|1.200",
                          "Average ADG|1.200|Average of last ADG|0.000",
                          "Average PDG|1.200|Average of last PDG|0.000",
                          "Average ADG|1.200|Average of last ADG|0.000",
                          "Average PDG|1.200|Average of last PDG|0.000"));
  // Lines pass but no animal is of the sex asked for: nothing to print, "No Records" (it was an
  // empty page).
  EXPECT_THAT(printed(*adgReport(false, kFemalesOnly)), ElementsAre("no records"));
}

namespace {

class AdgReportCallsTest : public test::FigureReportTest {};

} // namespace

// The launchers call the three reports by name: each runs its own report through the frame with
// the launcher's choices, and the frame's response comes back.
TEST_F(AdgReportCallsTest, TheThreeReportsRunByNameWithTheLaunchersChoices) {
  registerAnimalFigureReports(reportCalls(services));
  animal("F1", "1", 1, 0, [&](FLA01& a) { a.LastMass = num("300"); });
  animal("M2", "2", 1, 0, [&](FLA01& a) { a.LastMass = num("310"); });
  animal("O3", "2", 0, 2, [&](FLA01& a) { a.OutDate = date(2024, 3, 10); });
  weighing("F1", date(2024, 2, 1), "300", "1", "1");
  weighing("M2", date(2024, 2, 1), "310", "1", "1");
  weighing("O3", date(2024, 2, 1), "320", "1", "1", 1);

  std::string procedureName;
  std::vector<std::string> lines;
  services.set(ReportFrameHooks{[&](Session& s, const reporting::Report& r) {
    procedureName = r.procedureName();
    reporting::RunResult result = reporting::runReport(r, s);
    lines = body(r, reporting::paginate(result.model));
    return kReportCompleted;
  }});
  struct Case {
    const char* name;
    ReportArguments args;
    const char* procedureName;
    std::string firstLine;
  };
  auto args = [](bool outAnimals, BYTE sexCode) {
    ReportArguments a;
    a.outAnimals = outAnimals;
    a.sexCode = sexCode;
    return a;
  };
  const Case cases[] = {
      {"PRINTADG", args(false, kMalesOnly), "PrintADG", "M2|10/01/2024|"},
      {"PRINTADG", args(true, kBothSexes), "PrintADG", "O3|10/01/2024|"},
      {"PRINTWEIGHLIST", args(false, kFemalesOnly), "PrintWeighList", "F1|300.00|__________"},
      {"PRINTANIMALCOST", args(true, kBothSexes), "PrintAnimalCost", "O3|0.00||||||60|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    EXPECT_EQ(callReport(c.name, *session, c.args, &errors), kReportCompleted);
    EXPECT_EQ(procedureName, c.procedureName);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.firstLine);
  }
  EXPECT_EQ(session->GLOBALRESPONSE, kReportCompleted);
}
