// The two transaction-line reports as their user sees them: the preview of each over a small
// yard's month of purchases, feeding, treatments, weighings and camp changes. The pictures are
// kept for a person to look at.

#include "reports/tests/preview_pictures.h"
#include "animal_transactions_fixture.h"
#include "platform/reporting/render.h"
#include "platform/reporting/windows/report_preview_window.h"
#include "reports/transactions/camp_transactions_report.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

using namespace ptl;
using namespace ptl::linereports;

namespace {

// One breed, five transaction types, three accounts, two camps and four animals with their lines
// make a month of work for both previews.
class TransactionPreviewsTest : public test::TransactionLinesTest {
protected:
  void SetUp() override {
    TransactionLinesTest::SetUp();
    type(1, "Purchases");
    type(kFeeding, "Feeding");
    type(kTreatment, "Veterinary treatment");
    type(kWeighing, "Weighing");
    type(12, "Camp change");
    account("PURC", "Purchases of animals");
    account("FEED", "Feed costs");
    account("VET", "Veterinary costs");
    camp("K01", "Feedlot pen north");
    camp("K02", "Feedlot pen south");
    add<FLR01>([](FLR01& b) {
      b.BreedCode = "BON";
      b.BreedDesc = "Bonsmara";
    });
    // All four animals are bought on 1 March 2024 and coded ZA1001 to ZA1004; the first two stand
    // in K01 and the others in K02.
    const int32_t bought = date(2024, 3, 1);
    for (int a = 0; a < 4; ++a) {
      const std::string code = "ZA" + std::to_string(1001 + a);
      const char* camp = a < 2 ? "K01" : "K02";
      animal({.code = code.c_str(), .purchaseDate = bought, .camp = camp});
      // Writes one line of the current animal in its current camp; `fill` sets the fields that
      // differ by transaction type.
      auto put = [&](int32_t day, BYTE trCode, auto fill) {
        add<FLT10>([&](FLT10& t) {
          t.AnimalCode = code;
          t.Date = day;
          t.TrCode = trCode;
          t.CampCode = camp;
          fill(t);
        });
      };
      // The purchase line is expected on the first page as "12,850.00" and "231.50".
      put(bought, 1, [&](FLT10& t) {
        t.DocumentNumber = 101;
        t.Debit = num("12850.00");
        t.Weight = num("231.5");
        t.AccountCode = "PURC";
      });
      // Six feeding lines fall on 2 to 7 March, with document numbers 201 to 206.
      for (int d = 1; d <= 6; ++d)
        put(bought + d, kFeeding, [&](FLT10& t) {
          t.DocumentNumber = 200 + d;
          t.Debit = num("38.65");
          t.KgFeed = num("9.8");
          t.RationCode = "GROW1";
          t.AccountCode = "FEED";
        });
      put(bought + 2, kTreatment, [&](FLT10& t) {
        t.DocumentNumber = 150;
        t.Debit = num("42.10");
        t.Dosage = num("5");
        t.VetTreatCode = "VAC";
        t.AccountCode = "VET";
      });
      // The weighing falls on 8 March; ZA1004 alone gets a negative daily gain.
      put(bought + 7, kWeighing, [&](FLT10& t) {
        t.Weight = num("245.25");
        t.ADG = num(a == 3 ? "-0.125" : "1.964");
        t.PDG = num(a == 3 ? "-0.125" : "1.964");
      });
      // Only ZA1002 gets a camp change, on 5 March, from K02.
      if (a == 1)
        put(bought + 4, 12, [&](FLT10& t) { t.CampChangedFrom = "K02"; });
    }
  }

  // Opens the preview of `report` maximised, checks what its first page says and keeps a picture.
  void preview(const reporting::Report& report, const std::vector<std::string>& firstPage,
               const std::string& pictureName) {
    // The assert stops the check before a run that did not complete is searched for pages.
    Run r = run(report);
    ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
    // item() adds a failure and returns an empty item when no trimmed text item equals `text`, so
    // each expected text must be a whole item on page 0.
    for (const std::string& text : firstPage)
      EXPECT_EQ(trimmed(item(r.doc.pages.at(0), text).text), text);

    // The picture is written under the test folder's artifacts directory under `pictureName`.
    test::keepPreview(*session, r.doc, dir / "artifacts", pictureName, test::Documents::Pdf);
  }
};

} // namespace

TEST_F(TransactionPreviewsTest, AnimalAndCampTransactions) {
  // The period takes in every line written in SetUp, which all fall between 1 and 8 March.
  const int32_t from = date(2024, 3, 1), to = date(2024, 3, 31);
  // Passing false leaves out animals that have left, and none of these four has left.
  preview(*animalTransactionsReport(from, to, false),
          {"List of Animal transactions", "Sex (1-F 2-M)", "ZA1001", "Bonsmara", "Feeding",
           "Purchases of animals", "12,850.00", "231.50", "Totals"},
          "report_animal_transactions.png");
  preview(*campTransactionsReport(from, to, false),
          {"List of Animal transactions", "Camp code       Description", "Feedlot pen north",
           "Veterinary treatment", "1.960", "Camp total"},
          "report_camp_transactions.png");
}
