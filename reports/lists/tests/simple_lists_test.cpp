// The lists of one band a record: their order (by code or as stored), their columns through
// their pictures, their page label, and what an empty table gives.

#include "list_fixture.h"
#include "reports/lists/setup_lists.h"
#include "reports/lists/table_lists.h"

#include <gmock/gmock.h>

#include <functional>

using namespace ptl;
using namespace ptl::lists;
using reporting::Outcome;
using reporting::Report;
using ::testing::ElementsAreArray;

namespace {

// The helpers fill every column a list prints, so the address and contact lines have something to
// show.
class SimpleListsTest : public test::ListTest {
protected:
  void account(const char* code, const char* desc, BYTE type) {
    add<FLA10>([&](FLA10& a) {
      a.AccCode = code;
      a.Description = desc;
      a.AccType = type;
    });
  }
  void accountType(BYTE type, const char* desc) {
    add<FLA90>([&](FLA90& t) {
      t.AccType = type;
      t.Description = desc;
    });
  }
  // Only the email varies between buyers, so the two records differ in their code, name and how
  // much of the email fits.
  void buyer(const char* code, const char* name, const char* email) {
    add<FLB01>([&](FLB01& b) {
      b.BuyersCode = code;
      b.Name = name;
      b.Add1 = "1 Main Road";
      b.Add2 = "PO Box 7";
      b.Add3 = "Pretoria";
      b.PostCode = "0001";
      b.ContactName = "Anna";
      b.TelNumber = "012 555 0101";
      b.FaxNumber = "012 555 0102";
      b.Email = email;
    });
  }
  // Add2, ContactName and FaxNumber stay unset, so a client's second printed line is "||", three
  // empty cells.
  void client(const char* code, const char* name) {
    add<FLC01>([&](FLC01& c) {
      c.ClientsCode = code;
      c.Name = name;
      c.Add1 = "Abattoir Road";
      c.Add3 = "Cullinan";
      c.PostCode = "1000";
      c.TelNumber = "013 555 0200";
      c.Email = "orders@abattoir.co";
    });
  }
};

// pageLabel is the exact text of the page label item, trailing space included. Each entry of
// headings and body is one printed line, with its cells joined by "|".
struct SimpleCase {
  const char* name;
  std::function<std::unique_ptr<Report>()> build;
  std::function<void()> seed;
  const char* pageLabel;
  // An empty table: "No Records", or the page with its headings alone; and whether the
  // headings stand in bold.
  bool printsWhenEmpty;
  bool boldHeadings;
  std::vector<std::string> headings;
  std::vector<std::string> body;
};

} // namespace

// Each case runs its list on an empty table, then seeds it and runs it again. The second run is
// checked for one page, the header lines, the page label, bold title and headings, and the body
// lines in order.
TEST_F(SimpleListsTest, EachListPrintsItsRecordsThroughItsPicturesInItsOrder) {
  // The account types of the user's language lie in the program folder.
  accountType(1, "Assets");
  accountType(2, "Expenses");
  const SimpleCase cases[] = {
      {"accounts",
       accountsList,
       [&] {
         account("4000", "Veterinary", 2);
         account("1000", "Bank", 1);
         account("2000", "Suspense", 9); // no such type
       },
       "Page ",
       false,
       true,
       {"Code|Description|Account Type"},
       {"1000|Bank|Assets", "2000|Suspense|", "4000|Veterinary|Expenses"}},
      {"left herd",
       leftHerdList,
       [&] {
         add<FLO01>([](FLO01& o) {
           o.OutCode = "SL";
           o.Description = "Slaughtered";
           o.OfficialCode = "S01";
         });
         add<FLO01>([](FLO01& o) {
           o.OutCode = "DE";
           o.Description = "Died";
         });
       },
       "Page",
       false,
       true,
       {"Code|Description|Official code"},
       {"DE|Died|", "SL|Slaughtered|S01"}},
      {"buyers",
       buyersList,
       [&] {
         buyer("B2", "Second buyer", "someone.with.a.long.address@example.co.za");
         buyer("B1", "First buyer", "a@b.co");
       },
       "Page",
       false,
       true,
       {"Code|Name|Address|Telephone & Fax", "Contact name|Post code|Email"},
       {"B1|First buyer|1 Main Road|012 555 0101", "Anna|PO Box 7|012 555 0102", "Pretoria|a@b.co",
        "0001", "B2|Second buyer|1 Main Road|012 555 0101", "Anna|PO Box 7|012 555 0102",
        // The address's first 20 characters.
        "Pretoria|someone.with.a.long.", "0001"}},
      {"sale sites",
       saleSitesList,
       [&] {
         add<FLS01>([](FLS01& s) {
           s.SaleSiteCode = "PTA01";
           s.Description = "Pretoria sales";
           s.ContactNumber = "012 555 0300";
         });
         add<FLS01>([](FLS01& s) {
           s.SaleSiteCode = "BRK";
           s.Description = "Brakpan";
         });
       },
       "Page",
       false,
       true,
       {"Code|Description|Contact number"},
       {"BRK|Brakpan|", "PTA01|Pretoria sales|012 555 0300"}},
      {"clients",
       clientsList,
       [&] {
         client("ZULU01", "Last by code");
         client("ALPHA1", "First by code");
       },
       "Page",
       false,
       true,
       {"Code|Name|Address|Telephone & Fax", "Contact name|Post code|Email"},
       // In the order stored, not by code.
       {"ZULU01|Last by code|Abattoir Road|013 555 0200", "||", "Cullinan|orders@abattoir.co",
        "1000", "ALPHA1|First by code|Abattoir Road|013 555 0200", "||",
        "Cullinan|orders@abattoir.co", "1000"}},
      {"breeds",
       breedsList,
       [&] {
         // SIM, stored first, prints first: breeds keep their stored order.
         add<FLR01>([](FLR01& b) {
           b.BreedCode = "SIM";
           b.BreedDesc = "Simmentaler";
         });
         add<FLR01>([](FLR01& b) {
           b.BreedCode = "ANG";
           b.BreedDesc = "Angus";
         });
       },
       "Page ",
       false,
       true,
       {"Code|Description"},
       {"SIM|Simmentaler", "ANG|Angus"}},
      {"feeds",
       feedsList,
       [&] {
         // No fibre is given, so Fibre% prints blank. HAY has no analysis and no costs, so its
         // second line is six empty cells, "|||||".
         yellowMaize([](FLF01& f) {
           f.CostPerUnit = num("1234.5");
           f.FeedCost = num("2450");
         });
         feed("HAY", "Lucerne hay", "BALE");
       },
       "Page",
       false,
       true,
       {"Code|Description|Unit|Cost per unit|Cost per Ton",
        "Protein%|Calcium%|Phosphate%|Fibre%|Moisture%|MegaJoules"},
       // Zeros print blank.
       {"MAIZ|Yellow maize|TON|1,234.50|2,450.00", "8.50|0.025|0.300||12.00|13.20",
        "HAY|Lucerne hay|BALE||", "|||||"}},
      {"veterinary treatments",
       vetTreatmentsList,
       [&] {
         // A cost of 125.5 and 10 units print as "125.50" and "10.0"; DIP, with none of these set,
         // leaves all three blank.
         add<FLV01>([](FLV01& v) {
           v.TreatmentCode = "VAC";
           v.TreatDesc = "Vaccine";
           v.Cost = 125.5;
           v.Units = 10;
           v.UnitCost = num("12.55");
         });
         treatment("DIP", "Dip");
       },
       "Page",
       true,
       false,
       {"Code|Description|Cost|Units|Unit cost"},
       {"VAC|Vaccine|125.50|10.0|12.55", "DIP|Dip|||"}},
      {"camps",
       campsList,
       [&] {
         add<FLC10>([](FLC10& c) {
           c.CampCode = "K2";
           c.CampDesc = "North camp";
         });
         add<FLC10>([](FLC10& c) {
           c.CampCode = "K1";
           c.CampDesc = "South camp";
         });
       },
       "Page",
       true,
       false,
       {"Code|Description"},
       {"K2|North camp", "K1|South camp"}},
      {"units",
       unitsList,
       [&] {
         add<FLU01>([](FLU01& u) {
           u.UnitCode = "TON";
           u.Description = "Ton";
           u.UnitsPerTon = num("1");
         });
         add<FLU01>([](FLU01& u) {
           u.UnitCode = "BAG";
           u.Description = "50 kg bag";
           u.UnitsPerTon = num("20");
         });
         add<FLU01>([](FLU01& u) {
           u.UnitCode = "X";
           u.Description = "Nothing";
         });
       },
       // A zero prints as a number here.
       "Page",
       true,
       false,
       {"Code|Description|Units per Ton"},
       {"TON|Ton|1.0000", "BAG|50 kg bag|20.0000", "X|Nothing|0.0000"}},
      {"interest rates",
       interestRatesList,
       [&] {
         // Rate 2 is never given a rate, so it prints "0.00". Its account 9999 has no record, so
         // the description cell is empty.
         account("8000", "Interest", 1);
         add<FLS90>([](FLS90& s) {
           s.RateNumber = 1;
           s.InterestRate = 12.5f;
           s.AccCode = "8000";
         });
         add<FLS90>([](FLS90& s) {
           s.RateNumber = 2;
           s.AccCode = "9999"; // no such account
         });
       },
       "Page",
       true,
       false,
       {"Number|Interest Rate|Account code|Description"},
       {"1|12.50|8000|Interest", "2|0.00|9999|"}},
      {"grades",
       gradesList,
       [&] {
         // Grades keep their stored order. C's unset price prints "0.00", not blank.
         add<FLG01>([](FLG01& g) {
           g.GradeCode = "C";
           g.Description = "Cull";
         });
         add<FLG01>([](FLG01& g) {
           g.GradeCode = "A1";
           g.Description = "Prime";
           g.SalesUnitPrice = num("1234.4");
         });
       },
       "Page",
       true,
       false,
       {"Code|Description|Sales unit price"},
       {"C|Cull|0.00", "A1|Prime|1,234.40"}},
  };

  for (const SimpleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A data set of its own per case, so the run before seeding finds this list's table empty.
    session = newSession(c.name);
    std::unique_ptr<Report> report = c.build();

    Run empty = run(*report);
    // A list that prints when empty gives one page whose only text is the header. The header is
    // the title, the "as at" line and one line per heading line, hence 2 plus the headings.
    if (c.printsWhenEmpty) {
      ASSERT_EQ(empty.outcome, Outcome::Completed);
      ASSERT_EQ(empty.doc.pages.size(), 1u);
      EXPECT_TRUE(body(*report, empty.doc).empty());
      EXPECT_EQ(header(*report, empty.doc.pages[0]).size(), 2 + c.headings.size());
    } else {
      EXPECT_EQ(empty.outcome, Outcome::NoRecords);
    }

    c.seed();
    Run full = run(*report);
    ASSERT_EQ(full.outcome, Outcome::Completed);
    ASSERT_EQ(full.doc.pages.size(), 1u);
    const reporting::Page& page = full.doc.pages[0];
    std::vector<std::string> head = header(*report, page);
    ASSERT_EQ(head.size(), 2 + c.headings.size());
    EXPECT_EQ(head[0], report->title());
    // The date comes from the fixture's fixed clock (15 July 2024) in the pinned UK locale. The
    // label is trimmed because lines() trims every cell, so "Page " and "Page" read alike here.
    EXPECT_EQ(head[1], "as at :|15/07/2024|" + test::ListTest::trimmed(c.pageLabel) + "|1");
    EXPECT_THAT(std::vector(head.begin() + 2, head.end()), ElementsAreArray(c.headings));
    // "Page " and "Page" are the lists' own.
    const reporting::Item* label = find(page, c.pageLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(find(page, std::string(c.pageLabel) == "Page" ? "Page " : "Page"));
    EXPECT_TRUE(find(page, report->title())->font.bold);
    // The first cell of the first heading line, for example "Code" or "Number", stands for the
    // bold or plain headings.
    const std::string firstHeading = c.headings[0].substr(0, c.headings[0].find('|'));
    EXPECT_EQ(find(page, firstHeading)->font.bold, c.boldHeadings);
    EXPECT_THAT(body(*report, full.doc), ElementsAreArray(c.body));
  }
}

// The account types come from the file of the user's language.
TEST_F(SimpleListsTest, AccountTypesAreThoseOfTheUsersLanguage) {
  // The type 1 record goes to the language 1 file of the first session.
  accountType(1, "Assets");
  account("1000", "Bank", 1);
  // Each run from the menu has a session of its own, which opens the files anew.
  setLanguage(2);
  // After the language changes, the new session opens the language 2 files, and "Bates" is written
  // there under the same type 1.
  session = newSession();
  accountType(1, "Bates");
  std::unique_ptr<Report> report = accountsList();
  // The same report object runs under each session, so the types it prints come from the session
  // that runs it, not from the one it was built under.
  EXPECT_THAT(body(*report, run(*report).doc), ElementsAreArray({"1000|Bank|Bates"}));
  setLanguage(1);
  session = newSession();
  EXPECT_THAT(body(*report, run(*report).doc), ElementsAreArray({"1000|Bank|Assets"}));
}

// A code as wide as its field and of the widest letters stands clear of the description after it.
TEST_F(SimpleListsTest, CodesStandClearOfTheirDescriptions) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<Report>()> make;
    std::function<void()> fill;
    const char* code;
    const char* description;
  } cases[] = {
      {"veterinary treatments", vetTreatmentsList, [&] { treatment("WWWW", "Wide dip"); }, "WWWW",
       "Wide dip"},
      {"units", unitsList,
       [&] {
         add<FLU01>([](FLU01& u) {
           u.UnitCode = "WWWWW";
           u.Description = "Wide bag";
         });
       },
       "WWWWW", "Wide bag"},
      {"camps", campsList,
       [&] {
         add<FLC10>([](FLC10& c) {
           c.CampCode = "WWW";
           c.CampDesc = "Wide camp";
         });
       },
       "WWW", "Wide camp"},
      {"sale sites", saleSitesList,
       [&] {
         add<FLS01>([](FLS01& s) {
           s.SaleSiteCode = "WWWWWW";
           s.Description = "Wide site";
         });
       },
       "WWWWWW", "Wide site"},
      {"feeds", feedsList, [&] { feed("WWWW", "Wide feed", "TON"); }, "WWWW", "Wide feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Records go to the fixture's one session without a new data set. Each case fills a different
    // table, so each list sees only its own wide record.
    c.fill();
    std::unique_ptr<Report> report = c.make();
    Run r = run(*report);
    ASSERT_EQ(r.outcome, Outcome::Completed);
    const reporting::Page& page = r.doc.pages[0];
    const reporting::Item* d = find(page, c.description);
    ASSERT_TRUE(d);
    const reporting::Item* code = nullptr;
    // The code is matched after trimming, since its item's text may carry padding, and only on the
    // description's line.
    for (const reporting::Item& i : page.items)
      if (i.kind == reporting::Item::Kind::Text && i.line == d->line && trimmed(i.text) == c.code)
        code = &i;
    ASSERT_TRUE(code);
    // The code's right edge, x plus width, must not pass the description's left edge.
    EXPECT_LE(code->rect.x + code->rect.width, d->rect.x);
  }
}
