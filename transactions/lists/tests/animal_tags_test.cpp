#include "transactions/lists/animal_tags.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/framework/file_names.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/lists/tests/animal_tags_fixture.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/tests/field_taken_away.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test::tags;

namespace {

TEST_F(AnimalTagsTest, ABulkTagReplacesTheSelectionOfTheHerdOnly) {
  struct Case {
    const char* name;
    AnimalTagChoice choice;
    Flags expected; // animals out of the herd (O1 tagged, O2 not) always keep their flags
  };
  const std::vector<Case> cases = {
      {"all",
       {AnimalTagTab::AnimalCode, "", 0},
       {{"A1", 1}, {"A2", 1}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"camp K1",
       {AnimalTagTab::Camp, "K1", 0},
       {{"A1", 1}, {"A2", 0}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      // No camp picked: the animals with a blank camp.
      {"no camp",
       {AnimalTagTab::Camp, "", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
      {"group 2",
       {AnimalTagTab::PurchaseGroup, "", 2},
       {{"A1", 0}, {"A2", 1}, {"A3", 0}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"breed HF",
       {AnimalTagTab::Breed, "HF", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}},
      {"site S1",
       {AnimalTagTab::SaleSite, "S1", 0},
       {{"A1", 1}, {"A2", 0}, {"A3", 1}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
      // A code no animal has untags the whole herd.
      {"unknown breed",
       {AnimalTagTab::Breed, "XX", 0},
       {{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 1}, {"O2", 0}}},
  };
  for (const Case& c : cases) {
    setFlags(kSeeded);
    AnimalTags tags(*s);
    EXPECT_TRUE(tags.tagBy(c.choice)) << c.name;
    EXPECT_EQ(flags(), c.expected) << c.name;
    // What a group posting then takes: exactly the tagged animals in the herd.
    std::vector<std::string> taken;
    for (const auto& [code, flag] : c.expected)
      if (flag == 1 && code[0] == 'A')
        taken.push_back(code);
    std::vector<std::string> chosen;
    EXPECT_TRUE(chosenAnimals(*s, false, chosen));
    EXPECT_EQ(chosen, taken) << c.name;
  }
}

TEST_F(AnimalTagsTest, RemoveAllClearsEveryAnimalAndTagOneTurnsOneOver) {
  AnimalTags tags(*s);
  // The flag 7 is no tag: turning it over tags the animal.
  EXPECT_EQ(tags.tagOne("A4").flag, 1);
  EXPECT_EQ(tags.tagOne("A1").flag, 1);
  EXPECT_EQ(tags.tagOne("A1").flag, 0); // twice: as it was
  EXPECT_EQ(tags.tagOne("A2").flag, 0);
  // Not on file: refused, and nothing changes.
  EXPECT_EQ(tags.tagOne("ZZ").posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 1}, {"A4", 1}, {"O1", 1}, {"O2", 0}}));

  EXPECT_TRUE(tags.removeAll());
  EXPECT_EQ(flags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 0}, {"A4", 0}, {"O1", 0}, {"O2", 0}}));
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(AnimalTagsTest, AWriteErrorLeavesEveryFlagAsItWasAndIsToldOnce) {
  auto& a = s->access<FLA01>();
  ASSERT_EQ(a.open(), Level::Benign);
  // The store refuses the last animal to be written, after the others were.
  test::FailWrites refuse(a.table(),
                          {.write = test::Write::Update, .field = "AnimalCode", .value = "A4"});
  a.close();
  AnimalTags tags(*s);
  const FilePosting tagged = tags.tagBy({AnimalTagTab::Camp, "K2", 0});
  EXPECT_EQ(tagged.posting.outcome, PostingResult::Outcome::Failed);
  showFilePosting(&port, a, tagged); // as the tag list shows it
  EXPECT_EQ(flags(), kSeeded);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_NE(port.shown[0].text.find("disk full"), std::string::npos);
}

// However a bulk tag fails - the transaction cannot be framed, the herd cannot be read, an
// animal cannot be written - nothing is tagged, and the user is told once: a failed read or write
// in the file manager's own words for that step, naming the file; a transaction another user's
// writes kept from being framed as not posted, to be tried again.
TEST_F(AnimalTagsTest, AFailedBulkTagIsToldAsTheFileManagerTellsItsOwn) {
  struct Case {
    const char* step;
    std::string caption;
    std::string text;     // the words after the driver's text, and the file's name
    std::size_t messages; // framing first asks whether to wait for the other writer
  };
  const std::string file = shownFileName(s->access<FLA01>().name()); // as the clerk knows it
  const Case cases[] = {
      {"framing", productTitle(),
       "Nothing was posted or changed: another user was writing to the data set", 2},
      {"reading", "Record Retrieval Error", "attempting to access a record from the " + file, 1},
      {"writing", "Record Update Error", "attempting to change a record in the " + file, 1},
  };
  for (const Case& c : cases) {
    setFlags(kSeeded);
    port.shown.clear();
    auto& a = s->access<FLA01>();
    ASSERT_EQ(a.useFile(), Level::Benign);
    std::unique_ptr<Session> other = newSession();
    std::optional<Transaction> held;
    std::optional<test::FieldTakenAway> unreadable;
    std::optional<test::FailWrites> refused;
    if (std::string(c.step) == "framing") {
      ASSERT_EQ(other->access<FLA01>().useFile(), Level::Benign);
      held.emplace(other->access<FLA01>().database());
      ASSERT_TRUE(held->began());
    } else if (std::string(c.step) == "reading") {
      unreadable.emplace(a, "Checked");
    } else {
      refused.emplace(
          a.table(),
          test::WriteFault{.write = test::Write::Update, .field = "AnimalCode", .value = "A4"});
    }
    AnimalTags tags(*s);
    const FilePosting tagged = tags.tagBy({AnimalTagTab::Camp, "K2", 0});
    EXPECT_EQ(tagged.posting.outcome, PostingResult::Outcome::Failed) << c.step;
    showFilePosting(&port, a, tagged); // as the tag list shows it
    held.reset();
    unreadable.reset();
    refused.reset();
    EXPECT_EQ(flags(), kSeeded) << c.step;
    ASSERT_EQ(port.shown.size(), c.messages) << c.step;
    EXPECT_EQ(port.shown.back().caption, c.caption) << c.step;
    EXPECT_NE(port.shown.back().text.find(c.text), std::string::npos)
        << c.step << ": " << port.shown.back().text;
  }
}

TEST_F(AnimalTagsTest, TitlesNameThePickedRow) {
  struct Case {
    AnimalTagTab tab;
    bool afterPick;
    bool picked;
    const char* title;
  };
  const Case cases[] = {
      {AnimalTagTab::AnimalCode, false, true, "All animals"},
      {AnimalTagTab::Camp, false, true, "Animals in Camp: K2"},
      {AnimalTagTab::Camp, true, true, "Animals in Camp: K2"},
      {AnimalTagTab::PurchaseGroup, false, false, "Animals from Purchase group: "},
      {AnimalTagTab::PurchaseGroup, true, false, "Animals from Purchase group: 0"},
      {AnimalTagTab::PurchaseGroup, false, true, "Animals from Purchase group: 12"},
      {AnimalTagTab::Breed, false, true, "Animals of breed: HF"},
      {AnimalTagTab::Breed, true, true, "Animals from breed: HF"},
      {AnimalTagTab::SaleSite, true, true, "Animals from sale site: Vryburg sale"},
  };
  for (const Case& c : cases) {
    s->buffer<FLC10>().CampCode = c.picked ? "K2 " : "";
    s->buffer<FLB10>().PurchaseGroup = c.picked ? 12 : 0;
    s->buffer<FLR01>().BreedCode = c.picked ? "HF" : "";
    s->buffer<FLS01>().Description = c.picked ? "Vryburg sale" : "";
    EXPECT_EQ(animalTagTitle(*s, c.tab, c.afterPick), c.title) << c.title;
  }
}

} // namespace
