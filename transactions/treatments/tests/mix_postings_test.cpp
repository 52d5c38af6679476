/*
 * Checks postTreatmentMix and deleteTreatmentMix without any window: the document and lines a
 * posting writes, the animals' costs, progress calls, refusals, rollback on failure, and the
 * messages showPostingResult builds from the results. Each test starts from a session seeded with
 * one two-component mix, three animals in the herd and one out of it. Tests that loop over cases
 * reseed into a new folder per case, so no case sees another's postings. Helpers write mixes, book
 * earlier costs and read back every treatment line under a document, and BooksChecked checks the
 * books after each test.
 */
#include "transactions/treatments/mix_postings.h"

#include "data/tests/data_set_test.h"
#include "platform/records/testing/fail_writes.h"
#include "transactions/posting/tests/asking_port.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/feeding/tests/feeding_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

// One component line of a mix; the numbers are text parsed by num.
struct Component {
  const char* treatment;
  const char* quantity;
  const char* cost;
};

// Writes the mix header, then one FLP02 line per component under the same process code; with no
// components only the header is written, as the empty-mix case needs.
void addMix(Session& s, const char* code, const char* description, const char* cost,
            const char* account, std::initializer_list<Component> components) {
  auto& p = s.access<FLP01>();
  p.record.clear();
  p.record.ProcessCode = code;
  p.record.Description = description;
  p.record.Cost = num(cost);
  p.record.AccCode = account;
  ASSERT_EQ(p.insert(), Level::Benign);
  auto& l = s.access<FLP02>();
  for (const Component& c : components) {
    l.record.clear();
    l.record.ProcessCode = code;
    l.record.TreatCode = c.treatment;
    l.record.Quantity = num(c.quantity);
    l.record.Cost = num(c.cost);
    ASSERT_EQ(l.insert(), Level::Benign);
  }
}

// Earlier single treatments of the animal, costing `costs` together.
void setVetCosts(Session& s, const char* code, const char* costs) {
  // A zero amount books nothing, so an animal given "0" has no earlier line.
  if (!num(costs).isZero())
    bookEarlier(s, code, kTrTreatment, march(1), costs);
}

// Every line of code 7 under a document, in document and animal order.
std::vector<FLT10> treatmentLines(Session& s) {
  // Walks the whole file in DocNumKey order; lines with document number 0 are skipped, so only
  // lines under a posted document are returned.
  auto& t = s.access<FLT10>();
  t.useFile();
  Cursor c(t.table(), FLT10::DocNumKey);
  std::vector<FLT10> out;
  FLT10 line;
  while (c.next(&line))
    if (line.TrCode == kTrTreatment && line.DocumentNumber != 0)
      out.push_back(line);
  return out;
}

// Whatever a scenario posts, the books must still agree.
class MixPostingTest : public test::BooksChecked<test::DataFolderTest> {
protected:
  // Every test starts on a session seeded in the folder "data"; looping tests reseed into a fresh
  // folder per case.
  void SetUp() override {
    test::BooksChecked<test::DataFolderTest>::SetUp();
    s = seeded("data");
  }

  // A mix of two treatments costing 37.45 an animal, three animals in the herd bought before the
  // treatment date (A2 with 10.00 of earlier treatments) and one that has left the herd.
  std::unique_ptr<Session> seeded(const std::string& folder, const char* mixCost = "37.45") {
    // The components sum to 12.30 + 25.15 = 37.45 whatever mixCost says. X9 is out of the herd,
    // and A2 starts with 10.00 of earlier costs.
    auto session = newSession(folder);
    addMix(*session, "INTAKE", "Intake mix", mixCost, "V1",
           {{"DIP", "2.50", "12.30"}, {"VAC", "1.25", "25.15"}});
    addAnimal(*session, "A1", "C1", march(1), "300");
    addAnimal(*session, "A2", "C2", march(1), "250");
    addAnimal(*session, "A3", "C1", march(1), "280");
    addAnimal(*session, "X9", "C1", march(1), "280", kOutOfHerd, 1);
    setVetCosts(*session, "A2", "10.00");
    return session;
  }

  // Posts to all animals by default; the camp question is answered with whatever choice the port
  // was told to give.
  MixPostingInput input(bool all = true) {
    MixPostingInput in;
    in.allAnimals = all;
    in.date = march(10);
    in.processCode = "INTAKE";
    in.askCamp = askingPort(port);
    return in;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : port.shown)
      out.push_back(m.text);
    return out;
  }

  std::unique_ptr<Session> s;
};

} // namespace

TEST_F(MixPostingTest, AMixOfTwoToThreeAnimalsBooksEveryComponentToTheCent) {
  std::vector<int> steps;
  MixPostingResult r = postTreatmentMix(
      *s, input(), [&steps](int done, int total) { steps.push_back(done * 10 + total); });
  ASSERT_TRUE(r.anyAnimalPosted());
  EXPECT_EQ(r.animalsPosted, 3);
  // Six lines: three animals times two components.
  EXPECT_EQ(r.linesWritten, 6);
  // Each progress call is recorded as done × 10 + total, so 13, 23 and 33 mean animal 1, 2 and 3
  // of 3.
  EXPECT_EQ(steps, (std::vector<int>{13, 23, 33}));
  EXPECT_EQ(r.totalCost, num("112.35"));

  // One code-3 document over the posting.
  ASSERT_EQ(recordsOf(*s, FLT01::desc()), 1);
  // As the first posting it has TrNumber 1; NumberAnimals is 3 and TrDebit is 3 × 37.45 = 112.35.
  FLT01 d = documentOf(*s, r.documentNumber);
  EXPECT_EQ(d.TrCode, kTrTreatmentMix);
  EXPECT_EQ(d.TrNumber, 1u);
  EXPECT_EQ(d.TrDate, march(10));
  EXPECT_EQ(d.Description.str(), "Intake mix");
  EXPECT_EQ(d.AccCode.str(), "V1");
  EXPECT_EQ(d.ProcessCode.str(), "INTAKE");
  EXPECT_EQ(d.MonthDesc.str(), "2026-03");
  EXPECT_EQ(d.LookUpdate.str(), "20260310");
  EXPECT_EQ(d.NumberAnimals, 3);
  EXPECT_EQ(d.CostPerAnimal.value(), num("37.45"));
  EXPECT_EQ(d.TrDebit.value(), num("112.35"));
  EXPECT_TRUE(d.TrCredit.isZero());

  // One code-7 line per animal and component, the component's treatment, dosage and cost.
  struct Expected {
    const char* animal;
    const char* camp;
    const char* treatment;
    const char* dosage;
    const char* debit;
  };
  const Expected expected[] = {
      {"A1", "C1", "DIP", "2.50", "12.30"}, {"A1", "C1", "VAC", "1.25", "25.15"},
      {"A2", "C2", "DIP", "2.50", "12.30"}, {"A2", "C2", "VAC", "1.25", "25.15"},
      {"A3", "C1", "DIP", "2.50", "12.30"}, {"A3", "C1", "VAC", "1.25", "25.15"},
  };
  // The expected order is by document, then animal, then component as the file returns them; X9
  // has no line.
  std::vector<FLT10> lines = treatmentLines(*s);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const FLT10& l = lines[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(std::string(e.animal) + " " + e.treatment);
    EXPECT_EQ(l.AnimalCode.str(), e.animal);
    EXPECT_EQ(l.CampCode.str(), e.camp);
    EXPECT_EQ(l.VetTreatCode.str(), e.treatment);
    EXPECT_EQ(l.Dosage.value(), num(e.dosage));
    EXPECT_EQ(l.Debit.value(), num(e.debit));
    EXPECT_EQ(l.Date, march(10));
    EXPECT_EQ(l.DocumentNumber, r.documentNumber);
    EXPECT_EQ(l.AccountCode.str(), "V1");
    EXPECT_EQ(l.ProcessCode.str(), "INTAKE");
    EXPECT_TRUE(l.Credit.isZero());
    EXPECT_TRUE(l.KgFeed.isZero());
  }

  // Each animal's veterinary costs grew by the cost per animal; the animal out was not taken.
  EXPECT_EQ(animalOf(*s, "A1").AnimalVetCosts.value(), num("37.45"));
  // A2's earlier 10.00 plus 37.45 gives 47.45.
  EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("47.45"));
  EXPECT_EQ(animalOf(*s, "A3").AnimalVetCosts.value(), num("37.45"));
  EXPECT_TRUE(animalOf(*s, "X9").AnimalVetCosts.isZero());
  // The posting tells nothing itself: its result, shown as the form shows it, says what it did.
  EXPECT_TRUE(port.shown.empty()) << port.shown.front().text;
  showPostingResult(&port, r.posting);
  EXPECT_EQ(messages(),
            std::vector<std::string>{"Transaction posted for 3 animals. |Total cost : R112.35"});
  EXPECT_EQ(port.shown.back().caption, "Pastrel");
  // The posted message is news, not a warning (it came with the exclamation icon before).
  EXPECT_EQ(port.shown.back().icon, Icon::Information);

  // A second posting takes the next numbers.
  MixPostingResult again = postTreatmentMix(*s, input());
  // The document and transaction numbers each move on by one, and A2 reaches 47.45 + 37.45 =
  // 84.90.
  EXPECT_EQ(again.documentNumber, r.documentNumber + 1);
  EXPECT_EQ(again.trNumber, 2u);
  EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("84.90"));

  // Deleting the first takes it all back and leaves the second alone.
  EXPECT_EQ(deleteTreatmentMix(*s, r.documentNumber, false).posting.outcome,
            PostingResult::Outcome::Posted);
  // Once the document is gone, documentOf returns a record numbered 0; the other posting's six
  // lines remain.
  EXPECT_EQ(documentOf(*s, r.documentNumber).DocumentNumber, 0u);
  EXPECT_EQ(treatmentLines(*s).size(), 6u);
  EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("47.45"));
  EXPECT_EQ(deleteTreatmentMix(*s, again.documentNumber, false).posting.outcome,
            PostingResult::Outcome::Posted);
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_TRUE(treatmentLines(*s).empty());
  EXPECT_TRUE(animalOf(*s, "A1").AnimalVetCosts.isZero());
  // With both postings deleted, A2 is back to its earlier 10.00.
  EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("10.00"));
}

TEST_F(MixPostingTest, TheAnimalsAndTheDocumentAreChargedWhatTheLinesCarry) {
  // A mix whose stored cost per animal is not the sum of its components: the posting books the
  // components, as the lines carry them, and the delete takes the same amounts off again.
  int n = 0;
  // Stored costs of 37.45, 40.00 and 30.00 all post 112.35 in total and 37.45 an animal, the
  // component sums, and the delete takes off exactly that.
  for (const char* mixCost : {"37.45", "40.00", "30.00"}) {
    SCOPED_TRACE(mixCost);
    s = seeded("cost" + std::to_string(++n), mixCost);
    MixPostingResult r = postTreatmentMix(*s, input());
    ASSERT_TRUE(r.anyAnimalPosted());
    EXPECT_EQ(r.totalCost, num("112.35"));
    FLT01 d = documentOf(*s, r.documentNumber);
    EXPECT_EQ(d.TrDebit.value(), num("112.35"));
    EXPECT_EQ(d.CostPerAnimal.value(), num("37.45"));
    EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("47.45"));
    ASSERT_EQ(deleteTreatmentMix(*s, r.documentNumber, false).posting.outcome,
              PostingResult::Outcome::Posted);
    EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("10.00"));
  }
}

TEST_F(MixPostingTest, WhichAnimalsArePosted) {
  struct Case {
    const char* name;
    bool all;
    std::vector<const char*> tagged;
    const char* boughtLate; // an animal bought after the treatment date, or nullptr
    std::vector<std::string> posted;
    std::vector<std::string> messages;
  };
  // Tagging A1 and A3 gives 2 × 37.45 = 74.90. L1, bought after the treatment date, is passed over
  // and named. In the last case L1 is the only animal considered, so the warning and the note
  // share one message.
  const Case cases[] = {
      {"all animals",
       true,
       {},
       nullptr,
       {"A1", "A2", "A3"},
       {"Transaction posted for 3 animals. |Total cost : R112.35"}},
      {"the tagged ones in the herd",
       false,
       {"A1", "A3"},
       nullptr,
       {"A1", "A3"},
       {"Transaction posted for 2 animals. |Total cost : R74.90"}},
      {"bought after the date",
       true,
       {},
       "L1",
       {"A1", "A2", "A3"},
       {"Transaction posted for 3 animals. |Total cost : R112.35|Transaction before animal "
        "purchase date - 1 animal: L1."}},
      {"none tagged", false, {}, nullptr, {}, {"Warning! No animals selected"}},
      {"every one skipped",
       false,
       {},
       "L1",
       {},
       {"Warning! No animals selected|Transaction before animal purchase date - 1 animal: L1."}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = seeded("choose" + std::to_string(++n));
    port.shown.clear();
    // Tags the case's animals by setting Checked on their records.
    for (const char* code : c.tagged) {
      auto& a = s->access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = code;
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = 1;
      ASSERT_EQ(a.update(), Level::Benign);
    }
    if (c.boughtLate)
      addAnimal(*s, c.boughtLate, "C1", march(11), "200", kInHerd, 1);
    MixPostingResult r = postTreatmentMix(*s, input(c.all));
    EXPECT_TRUE(r.posting) << r.posting.message;
    EXPECT_EQ(r.animalsPosted, static_cast<int>(c.posted.size()));
    // passedOver goes into the same message, joined with "|".
    showPostingResult(&port, r.passedOver, r.posting); // in one message, as the form does
    EXPECT_EQ(messages(), c.messages);
    // A posting of no animal, or one that passed an animal over, is a warning; one of all news.
    EXPECT_EQ(port.shown.back().icon,
              c.posted.empty() || c.boughtLate ? Icon::Exclamation : Icon::Information);
    std::vector<std::string> lineAnimals;
    // Collapses consecutive lines of one animal into one entry, giving the animals posted in line
    // order.
    for (const FLT10& l : treatmentLines(*s))
      if (lineAnimals.empty() || lineAnimals.back() != l.AnimalCode.str())
        lineAnimals.push_back(l.AnimalCode.str());
    EXPECT_EQ(lineAnimals, c.posted);
    // No document is written when no animal is posted.
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), c.posted.empty() ? 0 : 1);
    if (c.boughtLate) {
      EXPECT_TRUE(animalOf(*s, c.boughtLate).AnimalVetCosts.isZero());
    }
  }
}

TEST_F(MixPostingTest, ATreatmentBeforeTheLastCampChangeFollowsTheAnswer) {
  struct Case {
    const char* name;
    int answer; // of the date check: 1 the earlier camp, 2 skip, 3 the current camp
    const char* lineCamp;
  };
  const Case cases[] = {{"earlier camp", 1, "C1"}, {"skip", 2, ""}, {"current camp", 3, "C5"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = seeded("camp" + std::to_string(++n));
    // A1 moves from C1 to C5 after the treatment date, so the date check asks which camp its lines
    // go to.
    addCampChange(*s, "A1", march(15), "C1", "C5");
    port.answerChoice(c.answer);
    ASSERT_TRUE(postTreatmentMix(*s, input()).anyAnimalPosted());
    std::vector<std::string> camps;
    for (const FLT10& l : treatmentLines(*s))
      if (l.AnimalCode.str() == "A1")
        camps.push_back(l.CampCode.str());
    const std::vector<std::string> expected =
        *c.lineCamp ? std::vector<std::string>{c.lineCamp, c.lineCamp} : std::vector<std::string>{};
    EXPECT_EQ(camps, expected);
    FLA01 a1 = animalOf(*s, "A1");
    EXPECT_EQ(a1.CampCode.str(), "C5"); // the animal stays where it is
    // A1's costs are 37.45 when its lines were written and zero when it was skipped.
    EXPECT_EQ(a1.AnimalVetCosts.value(), num(*c.lineCamp ? "37.45" : "0"));
  }
}

TEST_F(MixPostingTest, WithoutAMixNothingIsPostedAndNothingSaid) {
  // An empty code, a code of spaces and an unknown code are each refused without a message.
  for (const char* code : {"", "  ", "NOSUCH"}) {
    SCOPED_TRACE(code);
    MixPostingInput in = input();
    in.processCode = code;
    MixPostingResult r = postTreatmentMix(*s, in);
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_FALSE(r.anyAnimalPosted());
  }
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_TRUE(treatmentLines(*s).empty());
  EXPECT_TRUE(animalOf(*s, "A1").AnimalVetCosts.isZero());

  // A mix with no components has no line to book its cost on: it is not posted either.
  addMix(*s, "EMPTY", "Nothing in it", "5.00", "V1", {});
  MixPostingInput in = input();
  // Typed in lower case, the empty mix is still found, then refused because it has no component.
  in.processCode = "empty";
  MixPostingResult r = postTreatmentMix(*s, in);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_FALSE(r.anyAnimalPosted());
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
  EXPECT_TRUE(animalOf(*s, "A1").AnimalVetCosts.isZero());

  // Without a date: refused whole, naming the field, not animal by animal by the date check.
  MixPostingInput undated = input();
  // A zero date is refused before any animal is looked at, with a message naming the field.
  undated.date = 0;
  r = postTreatmentMix(*s, undated);
  EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(r.posting.message, "Date: type a date.");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
}

TEST_F(MixPostingTest, AFailureRollsTheWholePostingBack) {
  struct Case {
    const char* name;
    bool refuseDocument; // the store refuses the document, after every line and animal
    const char* a3Costs; // A3's costs before; the largest cannot take another 37.45
    const char* stopText;
  };
  // Whether a document insert is refused after every line and animal is written, or A3's
  // 99999999990.00 cannot take 37.45 more, the posting must leave no document, no lines and every
  // animal's costs as before.
  const Case cases[] = {
      {"the document's write fails", true, "0", "disk full"},
      {"the last animal's costs overflow", false, "99999999990.00", "does not fit"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s = seeded("fail" + std::to_string(++n));
    setVetCosts(*s, "A3", c.a3Costs);
    // The write refusal lives in refuse until the end of the case, so it stays in force through
    // the posting.
    std::optional<test::FailWrites> refuse;
    if (c.refuseDocument) {
      auto& d = s->access<FLT01>();
      ASSERT_EQ(d.open(), Level::Benign);
      refuse.emplace(d.table(), test::Write::Insert);
      d.close();
    }
    port.shown.clear();
    MixPostingResult r = postTreatmentMix(*s, input());
    EXPECT_EQ(r.posting.outcome, PostingResult::Outcome::Failed);
    EXPECT_TRUE(port.shown.empty()) << "the form tells the failure";
    showPostingResult(&port, r.posting);
    ASSERT_EQ(port.shown.size(), 1u);
    // showPostingResult shows the failure as a stop message that contains the store's text.
    EXPECT_EQ(port.shown[0].kind, "stop");
    EXPECT_NE(port.shown[0].text.find(c.stopText), std::string::npos) << port.shown[0].text;
    EXPECT_EQ(recordsOf(*s, FLT01::desc()), 0);
    EXPECT_TRUE(treatmentLines(*s).empty());
    EXPECT_TRUE(animalOf(*s, "A1").AnimalVetCosts.isZero());
    EXPECT_EQ(animalOf(*s, "A2").AnimalVetCosts.value(), num("10.00"));
    EXPECT_EQ(animalOf(*s, "A3").AnimalVetCosts.value(), num(c.a3Costs));
  }
}

TEST_F(MixPostingTest, WhatTheDeleteRefusesOrIsToldNot) {
  MixPostingResult r = postTreatmentMix(*s, input());
  ASSERT_TRUE(r.anyAnimalPosted());
  port.shown.clear();

  // The user says No to the question: nothing changes.
  port.answerButton(ButtonNo);
  // With the answer No, the delete is Stopped after one question, and the lines and costs stay.
  EXPECT_EQ(deleteTreatmentMix(*s, r.documentNumber, true).posting.outcome,
            PostingResult::Outcome::Stopped);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(treatmentLines(*s).size(), 6u);
  EXPECT_EQ(animalOf(*s, "A1").AnimalVetCosts.value(), num("37.45"));

  struct Case {
    const char* name;
    LONG outCount;
    ULONG trNumber;
    BYTE trCode;
  };
  // Each case alters the stored document so that the delete refuses it before asking: an animal
  // out, no transaction number, or a document of another code.
  const Case cases[] = {
      {"an animal of it has left the herd", 1, 1, kTrTreatmentMix},
      {"no running number", 0, 0, kTrTreatmentMix},
      {"not a treatment-mix document", 0, 1, kTrInterest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& d = s->access<FLT01>();
    d.record.clear();
    d.record.DocumentNumber = r.documentNumber;
    ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
    d.record.AnimOutCount = c.outCount;
    d.record.TrNumber = c.trNumber;
    d.record.TrCode = c.trCode;
    ASSERT_EQ(d.update(), Level::Benign);
    port.shown.clear();
    EXPECT_EQ(deleteTreatmentMix(*s, r.documentNumber, true).posting.outcome,
              PostingResult::Outcome::Refused);
    EXPECT_TRUE(port.shown.empty()); // not even asked
    EXPECT_EQ(treatmentLines(*s).size(), 6u);
    EXPECT_EQ(animalOf(*s, "A1").AnimalVetCosts.value(), num("37.45"));
  }
  // An unknown document number is refused too.
  EXPECT_EQ(deleteTreatmentMix(*s, 999, false).posting.outcome, PostingResult::Outcome::Refused);
  // The document as it was posted, so the books agree again.
  auto& d = s->access<FLT01>();
  d.record.clear();
  d.record.DocumentNumber = r.documentNumber;
  ASSERT_EQ(d.fetch(FLT01::DocumentNoKey), Level::Benign);
  d.record.AnimOutCount = 0;
  d.record.TrNumber = r.trNumber;
  d.record.TrCode = kTrTreatmentMix;
  ASSERT_EQ(d.update(), Level::Benign);
}

TEST_F(MixPostingTest, InAfrikaansTheMessagesAndTitleFollow) {
  // Language 2 gives the Afrikaans texts and caption, both for the full posting and for the one
  // with no animal tagged.
  setLanguage(2);
  MixPostingResult posted = postTreatmentMix(*s, input());
  ASSERT_TRUE(posted.anyAnimalPosted());
  showPostingResult(&port, posted.posting);
  MixPostingInput none = input(false);
  MixPostingResult nothing = postTreatmentMix(*s, none);
  EXPECT_FALSE(nothing.anyAnimalPosted());
  showPostingResult(&port, nothing.posting);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Transaksie gepos vir 3 diere. |Totale koste : R112.35",
                                      "Waarskuwing! Geen diere gekies"}));
  for (const auto& m : port.shown)
    EXPECT_EQ(m.caption, "Velmoraan");
}
