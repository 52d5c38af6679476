// The slaughter report as its user sees it: the preview of a small yard's report and of one with
// totals in the millions, their pictures kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "slaughter_fixture.h"

#include "platform/reporting/windows/report_preview_window.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;

namespace {

class SlaughterPreviewTest : public test::SlaughterTest {
protected:
  void preview(const std::vector<std::string>& firstPage, const std::string& pictureName) {
    Run r = runSlaughter();
    ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
    test::checkPreview(*session, r.doc, firstPage, test::Blanks::Trimmed, dir / "artifacts",
                       pictureName, test::Documents::None);
  }
};

} // namespace

TEST_F(SlaughterPreviewTest, ASmallYardAndOneOfMillions) {
  twoTaggedGroups();
  grade("X", "Export heavy carcass grade", "1250.00");
  animal("B3", 5, "X", "410.50", "0", "513125.00");
  animal("B4", 5, "", "199.00", "1020.00", "8955.00");
  preview({"Slaughter report", "Sales group :", "Grade counts :", "349.33", "Animals"},
          "report_slaughter.png");

  session = newSession("millions");
  grade("A", "Prime", "55.00");
  salesGroup(12, date(2024, 7, 1), true);
  for (int i = 0; i < 10; ++i)
    animal(("M" + std::to_string(i)).c_str(), 12, "A", "99999.99", "99999.99", "1500000.00");
  preview({"15,000,000.00", "999,999.90"}, "report_slaughter_millions.png");
}
