/*
 * Tests referential integrity between the dictionary's files through Session::relate<R>(). A
 * remove or update on a fetched parent record cascades to its children, carries a changed key into
 * them, leaves them alone, or is refused with a message naming the child file, and the tests show
 * a refused operation giving back what it had already cascaded. The fixture opens one session per
 * test; helpers add, fetch and count records, and account, line, document and animal build parent
 * and child rows. Messages go to the fixture's scripted port and are read back through shown and
 * lastMessage.
 */
#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/relations.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace ptl;

namespace {

class RelationsTest : public test::DataSetTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // The session is opened only after the base fixture's SetUp has run.
    s = newSession();
  }

  // The record is cleared before fill, so any field fill does not set keeps its cleared value; an
  // insert that is not Benign fails the test and names the file.
  template <class R, class F> void add(F fill) {
    auto& fm = s->access<R>();
    fm.record.clear();
    fill(fm.record);
    ASSERT_EQ(fm.insert(), Level::Benign) << R::desc().label;
  }
  template <class R> std::int64_t count() { return s->access<R>().records(); }
  // Fetches a record by the key values set in `fill`.
  template <class R, class F> bool fetch(int key, F fill) {
    auto& fm = s->access<R>();
    fm.record.clear();
    fill(fm.record);
    // Only a Benign result counts as found.
    return fm.fetch(key) == Level::Benign;
  }
  // Empty when nothing has been shown yet.
  std::string lastMessage() const { return port.shown.empty() ? "" : port.shown.back().text; }

  void account(const char* code) {
    add<FLA10>([&](FLA10& r) { r.AccCode = code; });
  }
  void line(const char* animal, ULONG doc, const char* acc = "", BYTE code = 6) {
    add<FLT10>([&](FLT10& r) {
      r.AnimalCode = animal;
      r.DocumentNumber = doc;
      r.AccountCode = acc;
      r.TrCode = code;
      r.Date = 80000;
    });
  }
  void document(ULONG doc, BYTE code = 6, const char* acc = "", const char* animal = "",
                const char* percentage = "0") {
    add<FLT01>([&](FLT01& r) {
      r.DocumentNumber = doc;
      r.TrCode = code;
      r.AccCode = acc;
      r.AnimalCode = animal;
      r.Percentage = *Number::parse(percentage);
    });
  }
  void animal(const char* code) {
    add<FLA01>([&](FLA01& r) { r.AnimalCode = code; });
  }

  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(RelationsTest, EveryRelationFindsItsChildrenByTheLinkingField) {
  auto all = allRelations();
  // allRelations yields 62 relations. The child key of each must begin with the child's linking
  // field, so a key search on that field reaches every child of a parent.
  EXPECT_EQ(all.size(), 62u);
  for (const Relation* r : all) {
    SCOPED_TRACE(r->parent->label + " -> " + r->child->label);
    EXPECT_EQ(r->child->keys[r->childKey].components.front(), r->childField);
  }
}

TEST_F(RelationsTest, DeletingAnAccountIsRefusedWhileItIsUsed) {
  account("BANK");
  line("A1", 0, "BANK");
  add<FLS90>([](FLS90& r) {
    r.AccCode = "BANK";
    r.RateNumber = 1;
  });
  ASSERT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "BANK"; }));
  // The account is named by both a line and an FLS90 row, so the delete is refused and the record
  // stays.
  EXPECT_NE(s->relate<FLA10>().remove(false), Level::Benign);
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(lastMessage(),
            "This record is referenced from the file Animal transactions. This record cannot be "
            "deleted while these references exist.")
      << "the first user in the account's list is named";
  EXPECT_EQ(count<FLA10>(), 1);

  // An account that only work-file rows name is deleted; the rows keep the code.
  account("WORK");
  add<FLW01>([](FLW01& r) { r.AccCode = "WORK"; });
  ASSERT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "WORK"; }));
  EXPECT_EQ(s->relate<FLA10>().remove(false), Level::Benign);
  s->access<FLW01>().set();
  ASSERT_EQ(s->access<FLW01>().next(), Level::Benign);
  EXPECT_EQ(s->access<FLW01>().record.AccCode, "WORK");
}

TEST_F(RelationsTest, ChangingAnAccountCodeCarriesItIntoItsUsers) {
  account("OLD");
  line("A1", 0, "OLD");
  document(7, 6, "OLD");
  add<FLS10>([](FLS10& r) {
    r.SalesGroup = 3;
    r.AccCode = "OLD";
    r.TranspAccCode = "OLD";
  });
  add<FLW01>([](FLW01& r) { r.AccCode = "OLD"; });

  ASSERT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "OLD"; }));
  s->buffer<FLA10>().AccCode = "NEW";
  // The new code reaches the FLT01 document, the FLT10 line and FLS10's AccCode, while
  // TranspAccCode and the FLW01 row keep OLD.
  ASSERT_EQ(s->relate<FLA10>().update(), Level::Benign);

  EXPECT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 7; }));
  EXPECT_EQ(s->buffer<FLT01>().AccCode, "NEW");
  s->access<FLT10>().set();
  ASSERT_EQ(s->access<FLT10>().next(), Level::Benign);
  EXPECT_EQ(s->buffer<FLT10>().AccountCode, "NEW");
  s->access<FLS10>().set();
  ASSERT_EQ(s->access<FLS10>().next(), Level::Benign);
  EXPECT_EQ(s->buffer<FLS10>().AccCode, "NEW");
  EXPECT_EQ(s->buffer<FLS10>().TranspAccCode, "OLD") << "the transport account's rule is none";
  s->access<FLW01>().set();
  ASSERT_EQ(s->access<FLW01>().next(), Level::Benign);
  EXPECT_EQ(s->buffer<FLW01>().AccCode, "OLD");
}

TEST_F(RelationsTest, DocumentsTakeTheirLinesWithThemButNotTheirFeedings) {
  document(5);
  line("A1", 5);
  line("A2", 5);
  add<FLT02>([](FLT02& r) {
    r.DocumentNumber = 5;
    r.AnimalCode = "A1";
  });
  document(6);
  line("A3", 6);
  add<FLF10>([](FLF10& r) {
    r.DocumentNumber = 6;
    r.FeedingNo = 1;
  });

  // A changed document number is refused while it has lines, and goes back in the buffer.
  ASSERT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 5; }));
  s->buffer<FLT01>().DocumentNumber = 50;
  EXPECT_NE(s->relate<FLT01>().update(), Level::Benign);
  EXPECT_EQ(port.shown.back().caption, "Referential Integrity Update Error");
  EXPECT_EQ(s->buffer<FLT01>().DocumentNumber, 5u);

  // Document 5 goes with its two lines and its FLT02 row; A3, the line of document 6, is the one
  // FLT10 record left.
  ASSERT_EQ(s->relate<FLT01>().remove(false), Level::Benign);
  EXPECT_EQ(count<FLT10>(), 1);
  EXPECT_EQ(count<FLT02>(), 0);

  ASSERT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 6; }));
  EXPECT_NE(s->relate<FLT01>().remove(false), Level::Benign);
  EXPECT_NE(lastMessage().find("file Feeding."), std::string::npos);
  EXPECT_EQ(count<FLT10>(), 1) << "the refused delete kept the lines it had cascaded to";
}

TEST_F(RelationsTest, DeletingAnAnimalCascadesOrIsRefusedWhole) {
  // Adds the animal with one FLA02, FLA03, FLT02 and FLHT10 row each.
  auto withChildren = [&](const char* code) {
    animal(code);
    add<FLA02>([&](FLA02& r) { r.AnimalCode = code; });
    add<FLA03>([&](FLA03& r) { r.AnimalCode = code; });
    add<FLT02>([&](FLT02& r) { r.AnimalCode = code; });
    add<FLHT10>([&](FLHT10& r) { r.ANIMALCODE = code; });
  };
  auto remove = [&](const char* code) {
    EXPECT_TRUE(fetch<FLA01>(FLA01::AnimalCodeKey, [&](FLA01& r) { r.AnimalCode = code; }));
    return s->relate<FLA01>().remove(false);
  };

  // FREE has no line or document, so the first three kinds of child cascade away while the FLHT10
  // history row stays.
  withChildren("FREE");
  EXPECT_EQ(remove("FREE"), Level::Benign);
  EXPECT_EQ(count<FLA02>(), 0);
  EXPECT_EQ(count<FLA03>(), 0);
  EXPECT_EQ(count<FLT02>(), 0);
  EXPECT_EQ(count<FLHT10>(), 1) << "history lines stay";

  withChildren("LINES");
  line("LINES", 0);
  // Refused by the FLT10 line; LINES stays in FLA01, as the final count of 2, LINES and DOCS,
  // shows.
  EXPECT_NE(remove("LINES"), Level::Benign);
  EXPECT_NE(lastMessage().find("file Animal transactions."), std::string::npos);

  // Documents but no lines: the weighings, treatments and charges deleted before the document
  // was met come back with the rollback.
  withChildren("DOCS");
  document(9, 6, "", "DOCS");
  // before covers the remaining children of both LINES and DOCS, so an equal count afterwards
  // shows that the DOCS children deleted before the refusal were restored.
  std::int64_t before = count<FLA02>() + count<FLA03>() + count<FLT02>();
  EXPECT_NE(remove("DOCS"), Level::Benign);
  EXPECT_NE(lastMessage().find("file Transactions."), std::string::npos);
  EXPECT_EQ(count<FLA02>() + count<FLA03>() + count<FLT02>(), before);
  EXPECT_EQ(count<FLA01>(), 2);
}

TEST_F(RelationsTest, RenamingAnAnimalKeepsItsHistoryLines) {
  animal("OLD1");
  add<FLHT10>([](FLHT10& r) { r.ANIMALCODE = "OLD1"; });
  line("OLD1", 0);
  ASSERT_TRUE(fetch<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "OLD1"; }));
  s->buffer<FLA01>().AnimalCode = "NEW1";
  // A delete leaves history rows alone, but a rename carries the new code into FLHT10 as well as
  // into FLT10.
  ASSERT_EQ(s->relate<FLA01>().update(), Level::Benign);
  s->access<FLHT10>().set();
  ASSERT_EQ(s->access<FLHT10>().next(), Level::Benign);
  EXPECT_EQ(s->buffer<FLHT10>().ANIMALCODE, "NEW1");
  s->access<FLT10>().set();
  ASSERT_EQ(s->access<FLT10>().next(), Level::Benign);
  EXPECT_EQ(s->buffer<FLT10>().AnimalCode, "NEW1");
}

TEST_F(RelationsTest, InterestRatesGovernOnlyInterestDocuments) {
  add<FLS90>([](FLS90& r) {
    r.RateNumber = 1;
    r.InterestRate = 12.5f;
  });
  document(1, 5, "", "", "12.50"); // interest
  document(2, 6, "", "", "12.50"); // feeding with a live-mass percentage of 12.5

  ASSERT_TRUE(fetch<FLS90>(FLS90::RateNumberKey, [](FLS90& r) { r.RateNumber = 1; }));
  s->buffer<FLS90>().InterestRate = 14.0f;
  // The new rate reaches only document 1, the code-5 interest; document 2 matched the old rate but
  // stays at 12.50.
  ASSERT_EQ(s->relate<FLS90>().update(), Level::Benign);
  ASSERT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 1; }));
  EXPECT_EQ(s->buffer<FLT01>().Percentage.toString(), "14.00");
  ASSERT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 2; }));
  EXPECT_EQ(s->buffer<FLT01>().Percentage.toString(), "12.50") << "a feeding is not an interest";

  // A rate in use by an interest document cannot go; one that only a feeding matches can.
  ASSERT_TRUE(fetch<FLS90>(FLS90::RateNumberKey, [](FLS90& r) { r.RateNumber = 1; }));
  // Document 1 now matches rate 1 at 14.00, so removing rate 1 is refused.
  EXPECT_NE(s->relate<FLS90>().remove(false), Level::Benign);
  add<FLS90>([](FLS90& r) {
    r.RateNumber = 2;
    r.InterestRate = 12.5f;
  });
  ASSERT_TRUE(fetch<FLS90>(FLS90::RateNumberKey, [](FLS90& r) { r.RateNumber = 2; }));
  // Rate 2 at 12.5 is matched only by feeding document 2, which does not hold it back.
  EXPECT_EQ(s->relate<FLS90>().remove(false), Level::Benign);
}

TEST_F(RelationsTest, TransactionTypesInTheProgramDirectoryRestrictTheirLines) {
  add<FLT90>([](FLT90& r) { r.TrCode = 6; });
  line("A1", 0, "", 6);
  ASSERT_TRUE(fetch<FLT90>(FLT90::TrCodeKey, [](FLT90& r) { r.TrCode = 6; }));
  s->buffer<FLT90>().TrCode = 16;
  // The code-6 line refuses the change to 16, which goes back into the buffer, and then the delete
  // as well.
  EXPECT_NE(s->relate<FLT90>().update(), Level::Benign);
  EXPECT_EQ(s->buffer<FLT90>().TrCode, 6);
  EXPECT_NE(s->relate<FLT90>().remove(false), Level::Benign);
  EXPECT_EQ(count<FLT90>(), 1);
}

// In a fresh data set most child files are not there yet. A refused delete must leave every file
// of the session usable afterwards, the files it looked into for children included.
TEST_F(RelationsTest, ARefusedDeleteInAFreshDataSetLeavesEveryFileUsable) {
  animal("A1");
  document(9, 6, "", "A1");
  ASSERT_TRUE(fetch<FLA01>(FLA01::AnimalCodeKey, [](FLA01& r) { r.AnimalCode = "A1"; }));
  // Before refusing, the delete looked for children in files this data set has not made yet.
  EXPECT_NE(s->relate<FLA01>().remove(false), Level::Benign);
  EXPECT_NE(lastMessage().find("file Transactions."), std::string::npos);

  // From here on no further message may appear: reading the empty FLA02 ends with Notify, and
  // inserting into it succeeds.
  std::size_t shown = port.shown.size();
  EXPECT_EQ(count<FLA02>(), 0);
  s->access<FLA02>().set();
  EXPECT_EQ(s->access<FLA02>().next(), Level::Notify);
  add<FLA02>([](FLA02& r) { r.AnimalCode = "A1"; });
  EXPECT_EQ(count<FLA02>(), 1);
  EXPECT_EQ(port.shown.size(), shown);

  // An account refused for its document: its lines' file still reads (as empty), quietly.
  account("BANK");
  document(10, 6, "BANK");
  ASSERT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "BANK"; }));
  EXPECT_NE(s->relate<FLA10>().remove(false), Level::Benign);
  shown = port.shown.size();
  auto& lines = s->access<FLT10>();
  ASSERT_EQ(lines.useFile(), Level::Benign);
  // A cursor on FLT10's AccKey finds nothing, and reading this way adds no message.
  Cursor c(lines.table(), FLT10::AccKey);
  FLT10 l;
  EXPECT_EQ(c.next(&l).status, DbStatus::NotFound);
  EXPECT_EQ(count<FLT10>(), 0);
  EXPECT_EQ(port.shown.size(), shown) << port.shown.back().text;
}

// A child file that cannot be read is not a file without children: the delete is refused with the
// read's message, and nothing is deleted. Here another program has converted the lines' file to
// another layout, once under an open file and once before a session first opens it.
TEST_F(RelationsTest, ADeleteIsRefusedWhenTheChildrenCannotBeRead) {
  animal("A1");
  add<FLA02>([](FLA02& r) { r.AnimalCode = "A1"; });
  line("A1", 0);
  // s has FLT10 open from adding the line, while other opens it only during its delete; the Table
  // below rewrites FLT10 in FLA02's layout.
  auto store = Database::open(s->dataDir);
  ASSERT_TRUE(store);
  Table converted(store, FLA02::desc(), "FLT10");
  ASSERT_TRUE(converted.upgrade());

  auto other = newSession();
  for (Session* who : {s.get(), other.get()}) {
    auto& a01 = who->access<FLA01>();
    a01.record.clear();
    a01.record.AnimalCode = "A1";
    ASSERT_EQ(a01.fetch(FLA01::AnimalCodeKey), Level::Benign);
    std::size_t shown = port.shown.size();
    EXPECT_NE(who->relate<FLA01>().remove(false), Level::Benign);
    // The first message after the remove is the read's, naming Animal transactions, and both FLA01
    // and FLA02 keep their record.
    ASSERT_GT(port.shown.size(), shown);
    EXPECT_NE(port.shown[shown].text.find("Animal transactions"), std::string::npos)
        << port.shown[shown].text;
    EXPECT_EQ(who->access<FLA01>().records(), 1);
    EXPECT_EQ(who->access<FLA02>().records(), 1) << "the weighing is not deleted either";
  }
}

// A delete or a change refused by a restrict is told with its transaction given up: while the user
// reads the message, another user's write lands rather than waiting on the data set.
TEST_F(RelationsTest, ARestrictIsToldWithTheDataSetFreeForOthers) {
  account("BANK");
  line("A1", 0, "BANK");
  document(5);
  line("A2", 5);
  auto other = newSession();
  struct Case {
    const char* what;
    std::function<Level()> refused;
    const char* caption;
  };
  const Case cases[] = {
      {"a used account deleted",
       [&] {
         EXPECT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "BANK"; }));
         return s->relate<FLA10>().remove(false);
       },
       "Referential Integrity Delete Error"},
      {"a document with lines given another number",
       [&] {
         EXPECT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 5; }));
         s->buffer<FLT01>().DocumentNumber = 50;
         return s->relate<FLT01>().update();
       },
       "Referential Integrity Update Error"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case inserts a different account code, so the second insert does not meet the first
    // case's row.
    const std::string code = "OT" + std::to_string(++n);
    std::optional<Level> theirs;
    bool writing = false;
    port.shown.clear();
    // Runs while a message is up: the first time it is called, the other session inserts an
    // account. The flags stop any message that the insert itself shows from starting a second
    // insert.
    port.whileShown = [&](const ScriptedUserPort::Shown&) {
      if (theirs || writing)
        return; // the other user's own message, if any
      writing = true;
      auto& accounts = other->access<FLA10>();
      accounts.record.clear();
      accounts.record.AccCode = code;
      theirs = accounts.insert();
    };
    EXPECT_NE(c.refused(), Level::Benign);
    // Cleared before the checks, so later messages do not call back into a finished case.
    port.whileShown = nullptr;
    ASSERT_TRUE(theirs);
    ASSERT_EQ(port.shown.size(), 1u) << "told once";
    EXPECT_EQ(port.shown[0].caption, c.caption);
    EXPECT_EQ(*theirs, Level::Benign) << "the other user's write landed while the message was up";
    EXPECT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [&](FLA10& r) { r.AccCode = code; }));
  }
  // Both refusals left the account and document 5 in place.
  EXPECT_TRUE(fetch<FLA10>(FLA10::AccCodeKey, [](FLA10& r) { r.AccCode = "BANK"; }));
  EXPECT_TRUE(fetch<FLT01>(FLT01::DocumentNoKey, [](FLT01& r) { r.DocumentNumber = 5; }));
}
