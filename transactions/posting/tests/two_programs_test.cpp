// Two programs on one data set, as two computers of a yard would be: each with its own connection,
// its own user and its own session. On the server store's run they meet on the server exactly as
// two computers would.

#include "data/numbering.h"
#include "data/tests/data_set_test.h"
#include "masters/figures/animal_query_window.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/windows/window_services.h"
#include "transactions/feeding/feeding.h"
#include "transactions/feeding/tests/feeding_fixture.h"
#include "transactions/out/animals_out.h"
#include "transactions/purchases/purchases.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/weighing/weighings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace ptl;
using namespace ptl::test;

namespace {

class TwoProgramsTest : public DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    first = newSession("data");
    addRation(*first, "R1", "Finisher", "2450.00");
    addFeedAccount(*first, "F1", "Feed");
    for (int i = 1; i <= kAnimals; ++i)
      addAnimal(*first, code(i).c_str(), "C1", march(1), "300");
    secondErrors.setUserPort(&secondPort);
    second = std::make_unique<Session>(&secondPort);
    second->dataDir = first->dataDir;
    second->errors = &secondErrors;
  }
  void TearDown() override {
    expectBooksAgreeUnder(dir.path());
    first.reset();
    second.reset();
    DataFolderTest::TearDown();
  }

  static std::string code(int i) { return "A" + std::to_string(i); }

  FeedingInput feeding(int firstDay, int lastDay) const {
    FeedingInput in;
    in.startDate = march(firstDay);
    in.endDate = march(lastDay);
    in.rationCode = "R1";
    in.accountCode = "F1";
    in.feedSpec = kFeedKgPerDay;
    in.kgFeed = num("100");
    return in;
  }

  std::int64_t weighingLines(Session& s) {
    auto& t = s.access<FLT10>();
    t.useFile();
    Cursor c(t.table(), -1);
    FLT10 line;
    std::int64_t n = 0;
    while (c.next(&line))
      n += line.TrCode == kTrWeighing;
    return n;
  }

  static constexpr int kAnimals = 12;
  std::unique_ptr<Session> first;
  ScriptedUserPort secondPort;
  ErrorHandler secondErrors;
  std::unique_ptr<Session> second;

  std::string shownBy(int side) const {
    std::string all;
    for (const auto& m : (side == 0 ? port : secondPort).shown)
      all += m.caption + ": " + m.text + "\n";
    return all;
  }
};

} // namespace

// A feeding of the whole herd and a weighing of each of its animals, posted at the same time: each
// waits for the other's transaction, and both land whole.
TEST_F(TwoProgramsTest, AFeedingAndWeighingsOfTheSameAnimalsAtOnceBothLand) {
  FeedingResult fed;
  std::vector<PostingResult::Outcome> weighed;
  std::thread feeder([&] { fed = postFeeding(*first, feeding(10, 19)); });
  std::thread weigher([&] {
    for (int i = 1; i <= kAnimals; ++i)
      weighed.push_back(
          postWeighingRow(*second, {code(i), 0, march(15), num("320")}).posting.outcome);
  });
  feeder.join();
  weigher.join();

  EXPECT_TRUE(fed.anyAnimalPosted());
  EXPECT_EQ(fed.animalsPosted, kAnimals);
  EXPECT_EQ(std::count(weighed.begin(), weighed.end(), PostingResult::Outcome::Posted), kAnimals);
  for (int i = 1; i <= kAnimals; ++i)
    EXPECT_EQ(feedLinesOf(*first, code(i).c_str()).size(), 10u) << code(i);
  EXPECT_EQ(weighingLines(*second), kAnimals);
  EXPECT_TRUE(secondPort.shown.empty()) << secondPort.shown.front().text;
}

// An animal deleted on the other computer, with its lines, while a feeding asks where an animal
// that moved camp since its start is fed: the feeding is refused as a warning that names the
// animal and says that nothing was posted, and nothing of it lands.
TEST_F(TwoProgramsTest, AFeedingWhoseAnimalWasDeletedMeanwhileIsRefusedNamingIt) {
  addAnimal(*first, "Z1", "C1", march(1), "300");
  addCampChange(*first, "Z1", march(15), "C1", "C2"); // moved inside the feeding: asked
  bool deleted = false;
  FeedingInput in = feeding(10, 19);
  in.askCamp = [&](const CampQuestion&) {
    if (deleted)
      return CampAnswer::Skip;
    deleted = true;
    auto& lines = second->access<FLT10>();
    EXPECT_EQ(lines.useFile(), Level::Benign);
    std::vector<std::int64_t> at;
    EXPECT_TRUE(forEachAnimalLine(lines.table(), "A3", FLT10::AnimKey,
                                  [&at](std::int64_t p, const FLT10&) { at.push_back(p); }));
    for (std::int64_t p : at)
      EXPECT_TRUE(lines.table().remove(p));
    auto& animals = second->access<FLA01>();
    animals.record.clear();
    animals.record.AnimalCode = "A3";
    EXPECT_EQ(animals.fetch(FLA01::AnimalCodeKey), Level::Benign);
    EXPECT_EQ(animals.remove(), Level::Benign);
    return CampAnswer::Skip;
  };
  const FeedingResult fed = postFeeding(*first, in);
  ASSERT_TRUE(deleted) << "nothing was asked while the feeding chose";

  EXPECT_EQ(fed.posting.outcome, PostingResult::Outcome::Refused) << fed.posting.message;
  EXPECT_NE(fed.posting.message.find("Animal A3 "), std::string::npos) << fed.posting.message;
  EXPECT_NE(fed.posting.message.find("Nothing was posted"), std::string::npos)
      << fed.posting.message;
  for (int i = 1; i <= kAnimals; ++i)
    EXPECT_TRUE(feedLinesOf(*first, code(i).c_str()).empty()) << code(i);
  port.shown.clear();
  showPostingResult(&port, fed.posting); // as the window does
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "message") << "a warning, not a stop";
}

// While one program holds the data set for writing longer than the other waits, the other is told
// the data set is in use: given up, its posting leaves nothing and is told once, in the user's
// words, as not posted, to be tried again (a warning with OK, never a stop whose Ignore would
// suggest it went on); tried again once the first is done, it lands.
TEST_F(TwoProgramsTest, ABusyDataSetIsToldAndTheWeighingTriedAgainLands) {
  auto held = first->database(first->dataDir);
  ASSERT_TRUE(held);
  second->database(second->dataDir)->setBusyTimeout(100);
  // A set in use: its files are there (the checker makes them when the set is chosen).
  ASSERT_TRUE(postWeighingRow(*second, {"A3", 0, march(14), num("310")}).posting);
  const std::pair<int, const char*> languages[] = {
      {kEnglish, "Nothing was posted or changed: another user was writing to the data set and had "
                 "not finished in time.|Try again in a moment."},
      {kAfrikaans, "Niks is gepos of verander nie: 'n ander gebruiker het na die datastel geskryf "
                   "en was nie betyds klaar nie.|Probeer oor 'n oomblik weer."},
  };
  for (const auto& [language, told] : languages) {
    SCOPED_TRACE(language);
    tellUserLanguage(language);
    Transaction posting(*held);
    ASSERT_TRUE(posting.began());
    secondPort.shown.clear();
    secondPort.answerButton(ButtonCancel);
    const PostingResult given = postWeighingRow(*second, {"A1", 0, march(15), num("320")}).posting;
    EXPECT_EQ(given.outcome, PostingResult::Outcome::Failed);
    ASSERT_EQ(secondPort.shown.size(), 1u)
        << "asked whether to wait, nothing more: " << secondPort.shown.back().text;
    EXPECT_EQ(secondPort.shown.front().caption, "Data Set In Use");
    secondPort.shown.clear();
    showPostingResult(&secondPort, given); // as the window does
    ASSERT_EQ(secondPort.shown.size(), 1u);
    EXPECT_EQ(secondPort.shown[0].kind, "message");
    EXPECT_EQ(secondPort.shown[0].icon, Icon::Exclamation);
    EXPECT_EQ(secondPort.shown[0].text, told);
    ASSERT_TRUE(posting.commit());
  }
  tellUserLanguage(kEnglish);
  EXPECT_EQ(weighingLines(*first), 1) << "the refused posting left nothing";

  secondPort.shown.clear();
  EXPECT_EQ(postWeighingRow(*second, {"A1", 0, march(15), num("320")}).posting.outcome,
            PostingResult::Outcome::Posted);
  EXPECT_TRUE(secondPort.shown.empty());
  EXPECT_EQ(weighingLines(*first), 2);

  // Told again while the first holds it, the user waits (Retry) and the posting lands.
  auto posting = std::make_unique<Transaction>(*held);
  ASSERT_TRUE(posting->began());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    posting.reset(); // the first program's posting ends
  });
  for (int i = 0; i < 50; ++i)
    secondPort.answerButton(ButtonRetry);
  const PostingResult::Outcome later =
      postWeighingRow(*second, {"A2", 0, march(16), num("330")}).posting.outcome;
  release.join();
  EXPECT_EQ(later, PostingResult::Outcome::Posted);
  EXPECT_FALSE(secondPort.shown.empty());
  EXPECT_EQ(weighingLines(*first), 3);
}

// Feedings posted by both programs at once each take a document number of their own.
TEST_F(TwoProgramsTest, NextNumbersStayUniqueAcrossPrograms) {
  constexpr int kEach = 4;
  std::vector<ULONG> numbers[2];
  auto post = [&](Session& s, int side) {
    for (int n = 0; n < kEach; ++n) {
      const int day = 2 + side * kEach + n;
      FeedingResult r = postFeeding(s, feeding(day, day));
      EXPECT_TRUE(r.anyAnimalPosted()) << side << ": " << shownBy(side);
      numbers[side].push_back(r.documentNumber);
    }
  };
  std::thread a([&] { post(*first, 0); });
  std::thread b([&] { post(*second, 1); });
  a.join();
  b.join();
  std::set<ULONG> all(numbers[0].begin(), numbers[0].end());
  all.insert(numbers[1].begin(), numbers[1].end());
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(recordsOf(*first, FLT01::desc()), 2 * kEach);
}

// A new purchase group and a new out group opened on both computers at once show both the same
// next number; each lands under a number of its own, the second told the number it got, in its
// user's language, and no store error reaches either.
TEST_F(TwoProgramsTest, NewGroupsOpenedOnBothProgramsAtOnceGetNumbersOfTheirOwn) {
  {
    auto& camps = first->access<FLC10>();
    camps.record.clear();
    camps.record.CampCode = "C1";
    ASSERT_EQ(camps.insert(), Level::Benign);
  }
  auto purchase = [](ULONG number, const char* prefix) {
    PurchasePosting p;
    FLB10& g = p.group;
    g.clear();
    g.PurchaseGroup = number;
    g.PurchaseDate = march(2);
    g.NumberAnimals = 2;
    g.AccCode = "F1";
    g.GroupGender = "2";
    g.Camp = "C1";
    g.AutoPrefix = prefix;
    g.AutoStartNumber = 1;
    g.GroupMass = num("500");
    g.PurchasePrice = num("1000");
    g.PriceSplit = "2";
    for (BYTE* flag : {&g.MassPer, &g.PricePer, &g.AddCostPer, &g.SexPer, &g.CampPer,
                       &g.BreedPer, &g.PrefixPer, &g.NumberPer})
      *flag = 1;
    return p;
  };
  const ULONG shownFirst = GETB10NUMBER(*first);
  const ULONG shownSecond = GETB10NUMBER(*second);
  ASSERT_EQ(shownFirst, shownSecond);
  const PurchaseResult one = postPurchase(*first, purchase(shownFirst, "PA"));
  ASSERT_TRUE(one.posting) << one.posting.message;
  EXPECT_EQ(one.group.PurchaseGroup, shownFirst);
  tellUserLanguage(kAfrikaans);
  const PurchaseResult two = postPurchase(*second, purchase(shownSecond, "PB"));
  const std::string toldTwo = purchasePostedText(two);
  tellUserLanguage(kEnglish);
  ASSERT_TRUE(two.posting) << two.posting.message;
  EXPECT_EQ(two.group.PurchaseGroup, shownFirst + 1);
  EXPECT_EQ(toldTwo.rfind("Aankoopgroep " + std::to_string(shownFirst + 1) + " gepos vir 2 ", 0),
            0u)
      << toldTwo;
  EXPECT_EQ(recordsOf(*first, FLB10::desc()), 2);
  EXPECT_EQ(animalOf(*first, "PB00001").PurchaseGroup, shownFirst + 1);

  // The out groups: each computer's form lists one animal of its own.
  auto tag = [](Session& s, const char* code, BYTE checked) {
    auto& a = s.access<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.Checked = checked;
    ASSERT_EQ(a.update(), Level::Benign);
  };
  auto leftHerd = [](LONG number) {
    AnimalsOutInput in;
    in.group.clear();
    in.group.SalesGroup = number;
    in.group.OutDate = march(20);
    in.group.OutType = kOutLeftHerd;
    in.group.OutCode = "DIED";
    return in;
  };
  const LONG outFirst = GETS10NUMBER(*first);
  const LONG outSecond = GETS10NUMBER(*second);
  ASSERT_EQ(outFirst, outSecond);
  tag(*first, "A1", 1);
  const AnimalsOutResult left = postAnimalsOut(*first, leftHerd(outFirst));
  ASSERT_TRUE(left.anyBookedOut()) << left.posting.message;
  EXPECT_EQ(left.group.SalesGroup, outFirst);
  tag(*second, "A1", 0);
  for (int language : {kAfrikaans, kEnglish}) {
    SCOPED_TRACE(language);
    const char* animal = language == kAfrikaans ? "A2" : "A3";
    tag(*second, animal, 1);
    // Each OK of the second form lands: it never meets the first group's number again.
    tellUserLanguage(language);
    const AnimalsOutResult out = postAnimalsOut(*second, leftHerd(outSecond));
    const std::string told = animalsOutPostedText(out);
    tellUserLanguage(kEnglish);
    ASSERT_TRUE(out.anyBookedOut()) << out.posting.message;
    const LONG got = outFirst + (language == kAfrikaans ? 1 : 2);
    EXPECT_EQ(out.group.SalesGroup, got);
    EXPECT_EQ(told, (language == kAfrikaans ? "Uitgroep " : "Out group ") + std::to_string(got) +
                        (language == kAfrikaans ? " gepos vir 1 dier. " : " posted for 1 animal. "));
    EXPECT_EQ(animalOf(*first, animal).SalesGroup, static_cast<ULONG>(got));
    tag(*second, animal, 0);
  }
  EXPECT_EQ(recordsOf(*first, FLS10::desc()), 3);
  EXPECT_TRUE(port.shown.empty()) << shownBy(0);
  EXPECT_TRUE(secondPort.shown.empty()) << shownBy(1);
}

// A record the other program changed since this one read it is not written over: "Record Changed".
TEST_F(TwoProgramsTest, ARecordChangedByTheOtherProgramIsNotWrittenOver) {
  auto& mine = first->access<FLA01>();
  auto& theirs = second->access<FLA01>();
  for (auto* fm : {&mine, &theirs}) {
    fm->record.clear();
    fm->record.AnimalCode = "A1";
    ASSERT_EQ(fm->fetch(FLA01::AnimalCodeKey), Level::Benign);
  }
  theirs.record.CampCode = "C2";
  ASSERT_EQ(second->relate<FLA01>().update(), Level::Benign);

  port.shown.clear();
  mine.record.CampCode = "C3";
  EXPECT_NE(first->relate<FLA01>().update(), Level::Benign);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Record Changed");
  EXPECT_EQ(animalOf(*second, "A1").CampCode.str(), "C2");
}

// A report reading the transaction lines in many batches while the other program posts a feeding
// reads the lines of one moment: the posting lands meanwhile, unseen by the read.
TEST_F(TwoProgramsTest, AReportReadDuringAPostingReadsOneMoment) {
  auto lines = [](Session& s) {
    auto& t = s.access<FLT10>();
    t.useFile();
    return t.table().count();
  };
  const std::int64_t before = lines(*first);
  auto reader = first->database(first->dataDir);
  std::int64_t read = 0;
  {
    ReadTransaction moment(*reader);
    ASSERT_TRUE(moment.began()) << moment.began().text;
    auto& t = first->access<FLT10>();
    t.useFile();
    Cursor c(t.table(), FLT10::AnimDateKey);
    c.setBatch(3);
    FLT10 line;
    while (c.next(&line)) {
      if (read++ == 2) {
        // Posted by the other program between two batches of the read.
        std::thread poster(
            [&] { EXPECT_TRUE(postFeeding(*second, feeding(10, 12)).anyAnimalPosted()); });
        poster.join();
      }
    }
  }
  EXPECT_EQ(read, before) << "the lines of the moment the read began";
  EXPECT_EQ(lines(*first), before + 3 * kAnimals) << "the posting landed meanwhile";
}

namespace {

// The animals list of the second program, with an edit of one animal's sex typed and not yet
// entered, while the first program works on.
class TwoProgramsListEditTest : public TwoProgramsTest {
protected:
  void SetUp() override {
    TwoProgramsTest::SetUp();
    ini = std::make_unique<IniManager>((dir.path() / "PTLAPP.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &secondErrors; };
  }
  void TearDown() override {
    window.reset();
    windowServices() = {};
    TwoProgramsTest::TearDown();
  }

  void typeSex(const char* animal, const char* sex) {
    window = makeAnimalQueryWindow(*second);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QApplication::setActiveWindow(window.get());
    for (int r = 0; r < window->model()->rowCount(); ++r)
      if (window->model()->text(r, 0) == animal)
        window->selectRow(r);
    window->changeRecord();
    auto* editor = window->findChild<QLineEdit*>("?EditInPlace");
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    editor->selectAll();
    QTest::keyClicks(editor, sex);
  }
  void enter() { QTest::keyClick(window->findChild<QLineEdit*>("?EditInPlace"), Qt::Key_Return); }
  std::string shownSex(const char* animal) {
    for (int r = 0; r < window->model()->rowCount(); ++r)
      if (window->model()->text(r, 0) == animal)
        return window->model()->text(r, 1);
    return "<no row>";
  }

  // A program of its own posts the feeding: a process with its own connection to the data set.
  void feedInAnotherProgram(int firstDay, int lastDay) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ScriptedUserPort childPort;
      ErrorHandler childErrors;
      childErrors.setUserPort(&childPort);
      Session other(&childPort);
      other.dataDir = first->dataDir;
      other.errors = &childErrors;
      const bool posted = postFeeding(other, feeding(firstDay, lastDay)).anyAnimalPosted();
      // Straight out: the parent's connections, inherited here, are not this program's to close.
      _exit(posted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's feeding";
  }

  std::unique_ptr<IniManager> ini;
  std::unique_ptr<AnimalQueryWindow> window;
};

} // namespace

// The edit of a sex entered after a feeding posted meanwhile by another program takes only the
// sex: the animal keeps the feeding's cost and kilograms, so its totals still agree with its lines.
TEST_F(TwoProgramsListEditTest, AnEditEnteredAfterAnotherProgramsFeedingKeepsTheFeeding) {
  const FLA01 before = animalOf(*first, "A1");
  typeSex("A1", "2");
  feedInAnotherProgram(10, 14);
  enter();

  EXPECT_TRUE(secondPort.shown.empty()) << shownBy(1);
  const FLA01 after = animalOf(*first, "A1");
  EXPECT_EQ(after.Sex.str(), "2");
  const std::vector<FLT10> fed = feedLinesOf(*first, "A1");
  EXPECT_EQ(fed.size(), 5u);
  Number cost = before.AnimalFeedCosts.value(), kg = before.KgFeedIntake.value();
  for (const FLT10& line : fed) {
    cost = cost + line.Debit.value();
    kg = kg + line.KgFeed.value();
  }
  EXPECT_EQ(after.AnimalFeedCosts.value(), cost) << "the feeding's cost of the animal";
  EXPECT_EQ(after.KgFeedIntake.value(), kg) << "the feeding's kilograms of the animal";
  // The books check of the fixture's end holds the animals' totals to their lines.
}

// The same field changed by both: the later Enter is told "Record Changed", writes nothing, and
// the list shows the sex as stored.
TEST_F(TwoProgramsListEditTest, TheSameFieldChangedByBothIsRecordChangedAndNothingWritten) {
  typeSex("A2", "2");
  auto& theirs = first->access<FLA01>();
  theirs.record.clear();
  theirs.record.AnimalCode = "A2";
  ASSERT_EQ(theirs.fetch(FLA01::AnimalCodeKey), Level::Benign);
  theirs.record.Sex = "1";
  const std::string stored = "1";
  ASSERT_EQ(first->relate<FLA01>().update(), Level::Benign);
  enter();

  ASSERT_EQ(secondPort.shown.size(), 1u) << shownBy(1);
  EXPECT_EQ(secondPort.shown[0].caption, "Record Changed");
  EXPECT_EQ(animalOf(*first, "A2").Sex.str(), stored);
  EXPECT_EQ(shownSex("A2"), stored);
}
