// Each clerk's tags are their own: two programs on one data set (two computers on a server) tag,
// untag and clear the animals without touching each other's tags. The out form's list, the
// feeding form's, an out posting without a list, the weigh list and the tag list all show the
// clerk's own; every change is written to the stored tags too, which the next start finds.

#include "data/animal_selection.h"
#include "platform/windows/tag_list.h"
#include "reports/animals/tests/figure_reports_fixture.h"
#include "reports/animals/weigh_list.h"
#include "reports/launchers/launcher_print.h"
#include "transactions/lists/animal_tags.h"
#include "transactions/lists/animal_tags_windows.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/retagging.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <functional>
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace ptl;
using ::testing::ElementsAre;

namespace {

using Codes = std::vector<std::string>;

class OwnTagsTest : public test::FigureReportTest {
protected:
  void SetUp() override {
    FigureReportTest::SetUp();
    keepAnimalSelection(services);
    keepAnimalSelection(otherProgram);
    otherErrors.setUserPort(&otherPort);
    folder = session->dataDir;
    other = program(otherProgram);
  }
  void TearDown() override {
    other.reset();
    FigureReportTest::TearDown();
  }

  // A session of the program whose services are `services` on this test's data set.
  std::unique_ptr<Session> program(Services& services) {
    auto s = std::make_unique<Session>(&otherPort, &services);
    s->dataDir = folder;
    s->errors = &otherErrors;
    return s;
  }

  // What a clerk does in the tag list: clears every tag, then tags `codes` one by one.
  static void tagOnly(Session& s, const Codes& codes) {
    AnimalTags tags(s);
    ASSERT_TRUE(tags.removeAll().posting.isPosted());
    for (const std::string& code : codes)
      ASSERT_EQ(tags.tagOne(code).flag, 1) << code;
  }

  // The stored tags, as a program that keeps none reads them.
  Codes storedTags() {
    Services none;
    auto tool = program(none);
    Codes codes;
    EXPECT_TRUE(taggedAnimals(*tool, codes));
    return codes;
  }

  // What the clerk's tag list shows tagged: the rows whose column shows 1, each with the tick.
  static Codes tagListShows(Session& s) {
    auto window = makeSelectAnimalsWindow(s);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::processEvents();
    const QImage tick = tagIcon(true).pixmap(16).toImage();
    Codes codes;
    RecordListModel* model = window->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      const bool shown = model->text(r, 0) == "1";
      const auto icon = model->data(model->index(r, 0), Qt::DecorationRole).value<QIcon>();
      EXPECT_EQ(icon.pixmap(16).toImage() == tick, shown) << model->text(r, 1);
      if (shown)
        codes.push_back(model->text(r, 1));
    }
    window->close();
    QApplication::processEvents();
    return codes;
  }

  // The clerk's weigh list, its lines as printed.
  std::vector<std::string> weighListOf(Session& s) {
    auto report = animals::weighList(kBothSexes);
    reporting::RunResult result = reporting::runReport(*report, s);
    if (result.outcome == reporting::Outcome::NoRecords)
      return {"no records"};
    return body(*report, reporting::paginate(result.model));
  }

  static Codes outFormLists(Session& s) {
    Codes codes;
    for (const ListedAnimal& a : listedAnimals(s).animals)
      codes.push_back(a.code);
    return codes;
  }
  static Codes feedingFormLists(Session& s) {
    const ListedCodes listed = taggedNow(s);
    return listed ? *listed : Codes{"(unread)"};
  }

  std::string folder;
  Services otherProgram;
  ScriptedUserPort otherPort;
  ErrorHandler otherErrors;
  std::unique_ptr<Session> other;
};

} // namespace

// Clerk 1 tags A1 and B2; clerk 2 opens a new out group (which clears every tag) and tags C3.
// Each clerk's forms, weigh list and tag list show their own animals alone, and an out group
// posted without a list books clerk 1's two.
TEST_F(OwnTagsTest, EachClerkSeesAndBooksTheirOwnTags) {
  for (const char* code : {"A1", "B2", "C3", "D4"})
    animal(code, "2", 0);
  tagOnly(*session, {"A1", "B2"});
  ASSERT_TRUE(tagSalesGroupAnimals(*other, 0).isPosted());
  ASSERT_EQ(AnimalTags(*other).tagOne("C3").flag, 1);

  struct Clerk {
    const char* name;
    Session* session;
    Codes tags;
    std::vector<std::string> weighList;
  };
  const Clerk clerks[] = {
      {"clerk 1", session.get(), {"A1", "B2"}, {"A1||__________|B2||__________"}},
      {"clerk 2", other.get(), {"C3"}, {"C3||__________"}},
  };
  for (const Clerk& c : clerks) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outFormLists(*c.session), c.tags);
    EXPECT_EQ(feedingFormLists(*c.session), c.tags);
    EXPECT_EQ(weighListOf(*c.session), c.weighList);
    EXPECT_EQ(tagListShows(*c.session), c.tags);
  }
  // The stored tags are the last writer's: what a new start of either program finds.
  EXPECT_EQ(storedTags(), (Codes{"C3"}));

  AnimalsOutInput out;
  out.group.clear();
  out.group.SalesGroup = 3;
  out.group.OutDate = date(2024, 7, 1);
  out.group.OutType = kOutLeftHerd;
  out.group.OutCode = "DE";
  const AnimalsOutResult booked = postAnimalsOut(*session, out);
  ASSERT_TRUE(booked.anyBookedOut()) << booked.posting.message;
  EXPECT_EQ(booked.bookedOut, 2);
  ASSERT_TRUE(RESETCOUNTERS(*session).isPosted()); // as the out form does after its OK
  // The two went out and lost clerk 1's tags; clerk 2's C3 stays tagged.
  EXPECT_EQ(outFormLists(*session), Codes{});
  EXPECT_EQ(outFormLists(*other), (Codes{"C3"}));
}

// One clerk: the tags written through are what the next start of the program finds, and a
// program on another data set starts from that set's own stored tags.
TEST_F(OwnTagsTest, TheNextStartFindsTheTagsLeft) {
  for (const char* code : {"A1", "B2", "C3"})
    animal(code, "2", 0);
  tagOnly(*session, {"A1", "C3"});
  AnimalTags(*session).tagOne("A1"); // untagged again
  EXPECT_EQ(storedTags(), (Codes{"C3"}));

  session.reset(); // the program ends
  Services restarted;
  keepAnimalSelection(restarted);
  auto again = program(restarted);
  EXPECT_EQ(outFormLists(*again), (Codes{"C3"}));
  EXPECT_EQ(weighListOf(*again), (std::vector<std::string>{"C3||__________"}));

  // The same program on another set: that set's own tags, none here.
  auto elsewhere = program(restarted);
  elsewhere->dataDir = newSession("data2")->dataDir;
  EXPECT_EQ(outFormLists(*elsewhere), Codes{});
  EXPECT_EQ(outFormLists(*again), (Codes{"C3"}));
}

// Whatever rewrites the tags - the tag list, a new out group, the launchers' boxes and their
// tagging from the camps - rewrites those of the clerk who did it, each change written to the
// stored tags; the other clerk's stay as they were.
TEST_F(OwnTagsTest, WhatRewritesTheTagsRewritesTheClerksOwn) {
  animal("A1", "2", 0, 0, [](FLA01& a) { a.CampCode = "C1"; });
  animal("B2", "2", 0, 0, [](FLA01& a) { a.CampCode = "C1"; });
  animal("C3", "2", 0, 0, [](FLA01& a) { a.CampCode = "C2"; });
  animal("D4", "2", 0, 2, [](FLA01& a) { a.CampCode = "C1"; }); // out of the herd
  for (const auto& [code, tagged] : {std::pair{"C1", 1}, std::pair{"C2", 0}})
    add<FLC10>([&](FLC10& c) {
      c.CampCode = code;
      c.Checked = static_cast<BYTE>(tagged);
    });
  struct Case {
    const char* name;
    std::function<bool(Session&)> rewrite;
    Codes tags;
  };
  const Case cases[] = {
      {"the tag list's Tag All",
       [](Session& s) { return AnimalTags(s).tagBy({}).posting.isPosted(); },
       {"A1", "B2", "C3"}},
      {"the tag list's Remove all",
       [](Session& s) { return AnimalTags(s).removeAll().posting.isPosted(); },
       {}},
      {"a new out group", [](Session& s) { return tagSalesGroupAnimals(s, 0).isPosted(); }, {}},
      {"a launcher's box of every animal",
       [](Session& s) {
         LauncherFlags flags;
         flags.animals = true;
         return writeLauncherFlags(s, flags).isPosted();
       },
       {"A1", "B2", "C3"}},
      {"the tagging from the camps",
       [](Session& s) { return tagAnimalsOfTaggedCamps(s).isPosted(); },
       {"A1", "B2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagOnly(*session, {"A1"});
    tagOnly(*other, {"B2"});
    ASSERT_TRUE(c.rewrite(*other));
    EXPECT_EQ(feedingFormLists(*other), c.tags);
    EXPECT_EQ(storedTags(), c.tags);
    EXPECT_EQ(feedingFormLists(*session), (Codes{"A1"}));
    EXPECT_EQ(weighListOf(*session), (std::vector<std::string>{"A1||__________"}));
  }
}
