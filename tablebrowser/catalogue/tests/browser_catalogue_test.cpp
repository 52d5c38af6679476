/*
 * Checks the BrowserCatalogue built from the full dictionary description. It covers which files
 * get a browse object, how each relation appears on both of its files, what a related row holds,
 * and the keys and settings of the browse objects. The fixture loads the description into its own
 * file queue and builds the catalogue on a new session for each test. The last test needs no
 * fixture and checks a browse object that was never initialised.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/relations.h"
#include "tablebrowser/catalogue/browser_catalogue.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"

#include <gtest/gtest.h>

#include <map>

using namespace ptl;

namespace {

class BrowserCatalogueTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    dictionary.SETFILEDEFQ(files);
    LoadDictionaryDescription(dictionary);
    // The catalogue is built only after the description is loaded, since it works from the
    // dictionary given here.
    catalogue = std::make_unique<BrowserCatalogue>(*session, dictionary);
  }

  const RELATEDBROWSERQTYPE* related(const std::string& label, const std::string& other,
                                     const std::string& type) {
    // label must name a file that is in the catalogue, since its queue is read directly; this
    // returns the first row naming other with that relation type, or nullptr.
    for (const auto& r : catalogue->find(label)->RELATEDBROWSERQ)
      if (r.RELATEDFILENAME.str() == other && r.FILERELATIONTYPE.str() == type)
        return &r;
    return nullptr;
  }

  std::unique_ptr<Session> session;
  FileDefQueue files;
  PRODICTIONARYCLASS dictionary;
  std::unique_ptr<BrowserCatalogue> catalogue;
};

TEST_F(BrowserCatalogueTest, EveryRelationOfTheDictionaryIsRegisteredOnBothOfItsFiles) {
  // There are 37 browse objects for the description's 39 files: FLW02 and Ovsy01 are among the
  // files left out, and lookups are case-sensitive.
  EXPECT_EQ(catalogue->browsers().size(), 37u);
  EXPECT_EQ(catalogue->find("FLW02"), nullptr);
  EXPECT_EQ(catalogue->find("Ovsy01"), nullptr);
  EXPECT_EQ(catalogue->find("fla01"), nullptr) << "labels are found exactly";

  // Per file, as many related tables as the registered relations name it.
  std::map<std::string, std::size_t> expected;
  // Each relation counts once for its parent and once for its child, so the total checked below is
  // twice the number of relations.
  for (const Relation* r : allRelations()) {
    ++expected[r->parent->label];
    ++expected[r->child->label];
  }
  std::size_t registrations = 0;
  for (const BROWSERLISTQTYPE& b : catalogue->browsers()) {
    EXPECT_EQ(b.BROWSER->RELATEDBROWSERQ.size(), expected[b.BROWSERFILENAME.str()])
        << b.BROWSERFILENAME.str();
    registrations += b.BROWSER->RELATEDBROWSERQ.size();
  }
  EXPECT_EQ(registrations, 2 * allRelations().size());

  // FLW90 and OVS90 are in the catalogue but have no related tables.
  const std::pair<const char*, std::size_t> counts[] = {{"FLA01", 14}, {"FLH01", 5}, {"FLC01", 2},
                                                        {"FLS10", 8},  {"FLW90", 0}, {"OVS90", 0}};
  for (const auto& [label, n] : counts)
    EXPECT_EQ(catalogue->find(label)->RELATEDBROWSERQ.size(), n) << label;

  // The list is in label order; the related tables in order of type, then label.
  for (std::size_t i = 1; i < catalogue->browsers().size(); ++i)
    EXPECT_LT(catalogue->browsers()[i - 1].BROWSERFILENAME.view(),
              catalogue->browsers()[i].BROWSERFILENAME.view());
  const auto& c01 = catalogue->find("FLC01")->RELATEDBROWSERQ;
  // FLS10 comes first because its 1:MANY type sorts ahead; FLA01's rows likewise start with 1:MANY
  // and end with MANY:1.
  EXPECT_EQ(c01[0].RELATEDFILENAME, "FLS10");
  EXPECT_EQ(c01[0].FILERELATIONTYPE, "1:MANY");
  EXPECT_EQ(c01[1].RELATEDFILENAME, "FLW01");
  const auto& a01 = catalogue->find("FLA01")->RELATEDBROWSERQ;
  EXPECT_EQ(a01.front().FILERELATIONTYPE, "1:MANY");
  EXPECT_EQ(a01.back().FILERELATIONTYPE, "MANY:1");
}

TEST_F(BrowserCatalogueTest, ARelatedRowLinksItsFieldsKeysAndObjectsBothWays) {
  const RELATEDBROWSERQTYPE* down = related("FLC01", "FLS10", "1:MANY");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->FILEKEYFIELD, "C01:ClientsCode");
  EXPECT_EQ(down->FILEKEYFIELDLINK, "S10:ClientsCode");
  // The key is case-insensitive, so both sides of the filter are upper-cased; compare the plain
  // Breedcode filter below.
  EXPECT_EQ(down->FILTER, "UPPER(S10:ClientsCode) = UPPER(C01:ClientsCode)");
  EXPECT_EQ(down->BROWSER, catalogue->find("FLS10"));
  // RELATIONKEY is the key on the related file's side of the link.
  EXPECT_EQ(down->RELATIONKEY, FLS10::desc().keyIndex("ClientsDateKey"));

  const RELATEDBROWSERQTYPE* up = related("FLS10", "FLA10A", "MANY:1");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->FILEKEYFIELD, "S10:TranspAccCode");
  EXPECT_EQ(up->FILEKEYFIELDLINK, "A10A:AccCode");
  EXPECT_NE(related("FLS10", "FLA10", "MANY:1"), nullptr);

  // The breed code's child label keeps its own spelling.
  const RELATEDBROWSERQTYPE* breed = related("FLR01", "FLA01", "1:MANY");
  ASSERT_NE(breed, nullptr);
  EXPECT_EQ(breed->FILEKEYFIELDLINK, "A01:Breedcode");
  // A case-sensitive relation key compares plainly.
  EXPECT_EQ(breed->FILTER, "A01:Breedcode = R01:BreedCode");

  // The interest rate links by its rate key, not by the key that orders its browse.
  const RELATEDBROWSERQTYPE* rate = related("FLS90", "FLT01", "1:MANY");
  ASSERT_NE(rate, nullptr);
  // FILEKEY is the key on this file's side; on the way back, RELATIONKEY names the same key of
  // FLS90.
  EXPECT_EQ(rate->FILEKEY, FLS90::desc().keyIndex("RateKey"));
  EXPECT_EQ(rate->FILTER, "T01:Percentage = S90:InterestRate");
  const RELATEDBROWSERQTYPE* back = related("FLT01", "FLS90", "MANY:1");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->RELATIONKEY, FLS90::desc().keyIndex("RateKey"));
}

TEST_F(BrowserCatalogueTest, ObjectsGetTheirKeysSettingsAndTheControlFilesStayReadOnly) {
  PROBROWSECLASS* t10 = catalogue->find("FLT10");
  ASSERT_NE(t10, nullptr);
  EXPECT_EQ(t10->BROWSEKEY, FLT10::desc().keyIndex("AnimDateKey"));
  EXPECT_EQ(t10->LOCATORFIELD, FLT10::desc().fieldIndex("AnimalCode"));
  // The sort components are joined with commas and no blanks, unlike the display text of the key
  // list.
  EXPECT_EQ(t10->KEYSORTCOMPONENTS, "+T10:AnimalCode,+T10:Date");
  EXPECT_EQ(t10->ISPRIMARYKEY, 0);
  EXPECT_EQ(t10->FILEPREFIX, "T10");
  EXPECT_EQ(t10->FILELOADEDMAX, 256);
  EXPECT_EQ(t10->CASCADEUPDATES, 2);
  EXPECT_EQ(t10->ALLOWDELETE, 1);
  EXPECT_EQ(t10->READONLY, 0);
  EXPECT_EQ(catalogue->find("FLA01")->ISPRIMARYKEY, 1);
  ASSERT_NE(t10->FIELDDEFQ, nullptr);
  EXPECT_EQ(t10->FIELDDEFQ->size(), FLT10::desc().fields.size());
  EXPECT_EQ(t10->FIELDTYPE("T10:AnimalCode"), "STRING");
  // FIELDTYPE matches a field name in any case and gives an empty string for an unknown field.
  EXPECT_EQ(t10->FIELDTYPE("t10:debit"), "DECIMAL");
  EXPECT_EQ(t10->FIELDTYPE("T10:Nothing"), "");

  for (const char* label : {"FLW90", "OVS90"}) {
    PROBROWSECLASS* b = catalogue->find(label);
    ASSERT_NE(b, nullptr) << label;
    EXPECT_EQ(b->READONLY, 1) << label;
    // The control files are read-only and allow no insert, change or delete.
    EXPECT_EQ(b->ALLOWINSERT + b->ALLOWCHANGE + b->ALLOWDELETE, 0) << label;
  }
  // browsable agrees with find about which files are left out of the catalogue.
  EXPECT_TRUE(browsable("FLA01"));
  EXPECT_FALSE(browsable("FLW02"));
  EXPECT_FALSE(browsable("Ovsy01"));
}

TEST_F(BrowserCatalogueTest, KeyHelpersOfTheBrowser) {
  PROBROWSECLASS* a01 = catalogue->find("FLA01");
  const FileDesc& d = FLA01::desc();
  // Two keys sharing only their second component.
  EXPECT_EQ(a01->KEYCOMPONENTSISINKEY(d.keyIndex("CampCodeKey"), d.keyIndex("GradeCodeKey")), 1);
  EXPECT_EQ(a01->KEYCOMPONENTSISINKEY(d.keyIndex("StatusKey"), d.keyIndex("BreedcodeKey")), 0);
  // Components come back as prefixed field names, in key order.
  EXPECT_EQ(a01->EXTRACTKEYCOMPONENTSTOQ(d.keyIndex("CampCodeKey")),
            (std::vector<std::string>{"A01:CampCode", "A01:AnimalCode"}));

  using Rows = std::vector<std::string>;
  EXPECT_EQ(PROBROWSECLASS::EXTRACTFIELDTOQ("A01:a,A01:b", ","), (Rows{"A01:a", "A01:b"}));
  // Empty pieces are kept between, before and after separators, but empty input gives no pieces
  // rather than one empty piece.
  EXPECT_EQ(PROBROWSECLASS::EXTRACTFIELDTOQ("a,,b", ","), (Rows{"a", "", "b"}));
  EXPECT_EQ(PROBROWSECLASS::EXTRACTFIELDTOQ("a,", ","), (Rows{"a", ""}));
  EXPECT_EQ(PROBROWSECLASS::EXTRACTFIELDTOQ(",a", ","), (Rows{"", "a"}));
  EXPECT_TRUE(PROBROWSECLASS::EXTRACTFIELDTOQ("", ",").empty());
}

TEST(ProBrowseClass, AnObjectNeverInitialisedRefusesToBrowse) {
  ScriptedUserPort port;
  PROBROWSECLASS b(&port);
  // BROWSE on an object that was never given a file shows exactly one message.
  b.BROWSE();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "ProBrowseClass not initialized");
  EXPECT_EQ(port.shown[0].caption, "Cannot Browse");
}

} // namespace
