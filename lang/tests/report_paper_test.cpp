// Every report's layout fits both papers in use, A4 and US Letter: each report the program can
// print is laid out with each of its bands printed once, every value as wide as its picture lets
// it be, and no item may stand outside its page. The reports are found as the program prints
// them: the walk calls every procedure and every report a launcher calls.
#include "lang/tests/every_report.h"
#include "lang/window_walk.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/report.h"
#include "reports/print_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace ptl {
namespace {

using namespace reporting;
using test::everyBandOnce;

// Most printers cannot print the quarter of an inch nearest the edge of the paper.
constexpr Mils kMargin = 250;

// What stands outside its page, one line an item.
std::vector<std::string> outside(const Document& doc) {
  std::vector<std::string> out;
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const Item& i : doc.pages[p].items) {
      const Mils left = std::min(i.rect.x, i.rect.x + i.rect.width);
      const Mils right = std::max(i.rect.x, i.rect.x + i.rect.width);
      const Mils top = std::min(i.rect.y, i.rect.y + i.rect.height);
      const Mils bottom = std::max(i.rect.y, i.rect.y + i.rect.height);
      if (left < kMargin || top < kMargin || right > doc.pageWidth - kMargin ||
          bottom > doc.pageHeight - kMargin)
        out.push_back("page " + std::to_string(p + 1) + ": \"" + i.text + "\" from (" +
                      std::to_string(left) + ", " + std::to_string(top) + ") to (" +
                      std::to_string(right) + ", " + std::to_string(bottom) + ") on " +
                      std::to_string(doc.pageWidth) + " x " + std::to_string(doc.pageHeight));
    }
  return out;
}

TEST(EveryReport, FitsA4AndLetterInEitherLanguage) {
  for (const SHORT language : {SHORT(1), SHORT(2)}) {
    SCOPED_TRACE(language == 1 ? "English" : "Afrikaans");
    // Each report is laid out in place of its run, with its texts already in the language.
    const std::set<std::string> laidOut =
        test::layOutEveryReport(language, "ptl-report-paper", [](const Report& report) {
          const ReportModel model = everyBandOnce(report);
          for (const Paper paper : {kA4, kLetter}) {
            const Document doc = paginate(model, paper);
            for (const std::string& item : outside(doc))
              ADD_FAILURE() << report.procedureName() << " on "
                            << (paper.width == kA4.width ? "A4" : "Letter") << ", " << item;
          }
        });
    EXPECT_GE(laidOut.size(), 32u);
  }
}

} // namespace
} // namespace ptl
