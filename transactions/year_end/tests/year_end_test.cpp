#include "transactions/year_end/year_end.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "data/tests/data_set_test.h"
#include "data/transaction_codes.h"
#include "platform/base/data_set_lock.h"
#include "platform/base/date_time.h"
#include "platform/framework/data_set_alone.h"
#include "platform/records/server_store.h"
#include "platform/records/store.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/records/testing/test_stores.h"
#include "transactions/out/animals_out.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/retagging.h"
#include "transactions/posting/tests/books_check.h"
#include "transactions/weighing/weighings.h"
#include "transactions/year_end/year_end_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace ptl;

namespace {

LONG day(int y, int m, int d) {
  return dateFromYmd(y, m, d);
}

// Every field of a record as text, for comparing whole records.
template <class R> std::string wholeRecord(const R& r) {
  std::string out;
  for (std::size_t i = 0; i < R::desc().fields.size(); ++i)
    out += R::desc().fields[i].name + "=" + fieldText(R::desc(), &r, static_cast<int>(i)) + ";";
  return out;
}

// Another program with the data set open and idle: a process of its own holding what a program
// holds - the lock in the set's folder, or, for a set on a server, a connection to it as from
// another computer - until it is closed.
class OtherProgram {
public:
  explicit OtherProgram(const std::string& folder) : m_folder(folder) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
      return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      DataSetLock lock;
      std::shared_ptr<Database> db;
      if (test::storeKindOfRun() == test::StoreKind::Server)
        db = Database::open(folder);
      else
        lock = DataSetLock::shared(folder);
      char c = lock.held() || db ? 1 : 0;
      if (::write(ready[1], &c, 1) == 1)
        while (::read(go[0], &c, 1) < 0) {
        }
      db.reset();
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    m_go = go[1];
    char c = 0;
    m_open = ::read(ready[0], &c, 1) == 1 && c == 1;
    ::close(ready[0]);
  }
  ~OtherProgram() { close(); }
  bool open() const { return m_open; }
  // Closes it; a server lets go of its connection a moment later.
  void close() {
    if (m_go < 0)
      return;
    ::close(m_go);
    m_go = -1;
    ::waitpid(m_pid, nullptr, 0);
    if (test::storeKindOfRun() != test::StoreKind::Server)
      return;
    auto db = Database::open(m_folder);
    bool others = true;
    for (int i = 0; db && others && i < 100; ++i) {
      if (!otherProgramsOnServer(*db, others))
        break;
      if (others)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Whether a program that opens the set now gets in (a store file's lock tells).
  static bool opens(const std::string& folder) {
    OtherProgram other(folder);
    return other.open();
  }

private:
  std::string m_folder;
  pid_t m_pid = -1;
  int m_go = -1;
  bool m_open = false;
};

// Whatever a scenario posts, the books must still agree.
class YearEndTest : public test::BooksChecked<test::DataSetTest> {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s = newSession();
  }

  template <class R> FileManagerT<R>& file() {
    auto& f = s->access<R>();
    f.useFile();
    return f;
  }
  template <class R> std::vector<R> all() {
    std::vector<R> out;
    Cursor c(file<R>().table(), 0);
    R r;
    while (c.next(&r))
      out.push_back(r);
    return out;
  }
  template <class R> std::vector<std::string> wholeRecords() {
    std::vector<std::string> out;
    for (const R& r : all<R>())
      out.push_back(wholeRecord(r));
    return out;
  }
  template <class R> std::int64_t count() { return file<R>().table().count(); }

  void period(ULONG number, LONG start, LONG end, BYTE closed = 0) {
    FLH01 p;
    p.clear();
    p.YearEndNumber = number;
    p.StartDate = start;
    p.EndDate = end;
    p.ClosedOff = closed;
    ASSERT_TRUE(file<FLH01>().table().insert(&p));
  }
  FLH01 periodOf(ULONG number) {
    FLH01 p;
    p.clear();
    p.YearEndNumber = number;
    if (!file<FLH01>().table().fetch(FLH01::YearEndNumKey, &p))
      p.clear();
    return p;
  }
  // An animal; bought for `price` on `bought` when a purchase line is to go with it.
  void animal(const char* code, BYTE status, LONG outDate = 0, LONG bought = 0,
              const char* price = "0") {
    FLA01 a;
    a.clear();
    a.AnimalCode = code;
    a.Status = status;
    a.OutDate = outDate;
    a.PurchaseDate = bought;
    a.PurchasePrice = *Number::parse(price);
    if (bought != 0)
      a.PurchaseMass = *Number::parse("231.50"); // as its lines weigh
    ASSERT_TRUE(file<FLA01>().table().insert(&a));
  }
  // The animal's slaughter income booked, as its grading does.
  void graded(const char* code) {
    auto& a = file<FLA01>();
    a.record.clear();
    a.record.AnimalCode = code;
    ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
    a.record.SlaughterIncome = *Number::parse("5200.00");
    a.record.AnimalIncome = *Number::parse("5200.00");
    ASSERT_EQ(a.update(), Level::Benign);
    FLT10 l;
    l.clear();
    l.AnimalCode = code;
    l.Date = a.record.OutDate;
    l.TrCode = kTrSlaughterIncome;
    l.CampCode = "K1";
    l.Credit = *Number::parse("5200.00");
    l.Removable = 1; // the animal is out of the herd
    ASSERT_TRUE(file<FLT10>().table().insert(&l));
  }
  FLA01 animalOf(const char* code) {
    FLA01 a;
    a.clear();
    a.AnimalCode = code;
    if (!file<FLA01>().table().fetch(FLA01::AnimalCodeKey, &a))
      a.clear();
    return a;
  }
  void line(const char* code, LONG date, ULONG document, BYTE trCode, const char* debit = "0") {
    FLT10 l;
    l.clear();
    l.AnimalCode = code;
    l.Date = date;
    l.DocumentNumber = document;
    l.TrCode = trCode;
    l.CampCode = "K1";
    l.Debit = *Number::parse(debit);
    l.Weight = *Number::parse("231.50");
    ASSERT_TRUE(file<FLT10>().table().insert(&l));
  }
  void document(ULONG number, LONG date, BYTE trCode, const char* debit = "0") {
    FLT01 d;
    d.clear();
    d.DocumentNumber = number;
    d.TrDate = date;
    d.TrCode = trCode;
    d.Description = "Document " + std::to_string(number);
    d.TrDebit = *Number::parse(debit);
    d.LookUpdate = lookUpdateText(date);
    ASSERT_TRUE(file<FLT01>().table().insert(&d));
  }
  void purchaseGroup(ULONG number, LONG date) {
    FLB10 g;
    g.clear();
    g.PurchaseGroup = number;
    g.PurchaseDate = date;
    g.GroupMass = *Number::parse("123456.78");
    g.AutoPrefix = "ABC";
    g.PriceSplit = "2";
    g.Mark = 1;
    g.DocumentNumber = number;
    ASSERT_TRUE(file<FLB10>().table().insert(&g));
  }
  void salesGroup(LONG number, LONG date) {
    FLS10 g;
    g.clear();
    g.SalesGroup = number;
    g.OutDate = date;
    g.OutType = kOutSold;
    g.SalesIncome = *Number::parse("9876.54");
    g.Remark = "to the abattoir";
    g.Checked = 1;
    ASSERT_TRUE(file<FLS10>().table().insert(&g));
  }
  // The backup program's count of the lines, as if a backup had just been made (`offset` lines
  // ago when negative).
  void backup(int offset = 0) {
    auto& w = file<FLW90>();
    ASSERT_TRUE(w.table().removeAll());
    FLW90 r;
    r.clear();
    r.ProgNumber = 1;
    r.LastTransaction = static_cast<LONG>(count<FLT10>() + offset);
    ASSERT_TRUE(w.table().insert(&r));
  }
  // Makes the next insert into the file fail as a full disk would, until the next case.
  template <class R> void failInserts() {
    auto& f = file<R>();
    refuse.emplace(f.table(), test::Write::Insert);
  }
  std::optional<test::FailWrites> refuse;
  // A data set of its own for the next case of a table.
  void freshDataSet() {
    static int n = 0;
    s = newSession("case" + std::to_string(++n));
    port.shown.clear();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& m : port.shown)
      out.push_back(m.text);
    return out;
  }

  // The 2025 season, closed off into period 1: A1 bought and sold in it, A2 still in the herd and
  // bought in 2026, with a group, a sale and documents on either side of the year end.
  void season() {
    period(1, day(2025, 1, 1), day(2025, 12, 31));
    period(2, day(2026, 1, 1), day(2026, 12, 31));
    animal("A1", kOutOfHerd, day(2025, 11, 1), day(2025, 3, 1), "5000.00");
    animal("A2", kInHerd, 0, day(2026, 2, 1), "4100.00");
    purchaseGroup(1, day(2025, 3, 1));
    purchaseGroup(2, day(2026, 2, 1));
    salesGroup(1, day(2025, 11, 1));
    salesGroup(2, day(2026, 3, 1));
    document(1, day(2025, 3, 1), kTrPurchase, "5000.00");
    document(2, day(2025, 11, 1), kTrSold);
    document(3, day(2026, 2, 1), kTrPurchase, "4100.00");
    line("A1", day(2025, 3, 1), 1, kTrPurchase, "5000.00");
    line("A1", day(2025, 6, 30), 0, kTrWeighing);
    line("A1", day(2025, 12, 31), 2, kTrSold);
    line("A2", day(2026, 2, 1), 3, kTrPurchase, "4100.00");
    // The flags and counters as the postings would have left them.
    ASSERT_TRUE(RESETCOUNTERS(*s));
    backup();
  }

  std::unique_ptr<Session> s;
};

TEST_F(YearEndTest, TheButtonsFollowThePeriodsInNumberOrder) {
  period(1, day(2022, 1, 1), day(2022, 12, 31), 1);
  period(2, day(2023, 1, 1), day(2023, 12, 31), 1);
  period(3, day(2024, 1, 1), day(2024, 12, 31));
  period(4, day(2025, 1, 1), day(2025, 12, 31));
  YearEndFacts facts = yearEndFacts(*s);
  EXPECT_EQ(facts.firstClosed, 1u);
  EXPECT_EQ(facts.lastClosed, 2u);
  EXPECT_EQ(facts.last, 4u);
  EXPECT_EQ(facts.firstOpen, 3u);

  struct Case {
    const char* name;
    YearEndFacts facts;
    ULONG number;
    bool closed;
    YearEndActions want; // edit, remove, closeOff, recall
  };
  const YearEndFacts onlyClosed{1, 1, 1, 0};
  const YearEndFacts onlyOpen{0, 0, 1, 1};
  const Case cases[] = {
      {"oldest closed: purge only", facts, 1, true, {false, true, false, false}},
      {"newest closed: recall only", facts, 2, true, {false, false, false, true}},
      {"first open: close off only", facts, 3, false, {false, false, true, false}},
      {"last, open: edit and delete", facts, 4, false, {true, true, false, false}},
      {"empty list", facts, 0, false, {false, false, false, false}},
      {"one closed period: recall and purge", onlyClosed, 1, true, {false, true, false, true}},
      {"one open period: everything but recall", onlyOpen, 1, false, {true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    YearEndActions a = yearEndActions(c.facts, c.number, c.closed);
    EXPECT_EQ(a.edit, c.want.edit);
    EXPECT_EQ(a.remove, c.want.remove);
    EXPECT_EQ(a.closeOff, c.want.closeOff);
    EXPECT_EQ(a.recall, c.want.recall);
  }
}

TEST_F(YearEndTest, ANewPeriodFollowsTheLastOne) {
  NewYearEnd first = nextYearEnd(*s);
  EXPECT_EQ(first.number, 1u);
  EXPECT_EQ(first.startDate, 0);
  period(1, day(2024, 3, 1), day(2025, 2, 28));
  NewYearEnd second = nextYearEnd(*s);
  EXPECT_EQ(second.number, 2u);
  EXPECT_EQ(second.startDate, day(2025, 3, 1));
}

// A period's dates are both given, in order, clear of every other period, open or closed off
// (whose lines are in the history files), and of the lines still on file before its start.
TEST_F(YearEndTest, ThePeriodsDatesAreChecked) {
  period(1, day(2024, 3, 1), day(2025, 2, 28), 1);
  period(2, day(2025, 3, 1), day(2026, 2, 28));
  animal("A1", kInHerd);
  line("A1", day(2025, 3, 1), 0, kTrWeighing);
  struct Case {
    const char* name;
    ULONG number;
    LONG start, end;
    int language;
    const char* refusal; // none: valid
  };
  const Case cases[] = {
      {"a year from the first line", 2, day(2025, 3, 1), day(2026, 2, 28), 1, nullptr},
      {"one day", 2, day(2025, 3, 1), day(2025, 3, 1), 1, nullptr},
      {"no dates at all", 2, 0, 0, 1, "Start date: type a date."},
      {"no start date", 2, 0, day(2026, 2, 28), 2, "Begindatum: tik 'n datum."},
      {"no end date", 2, day(2025, 3, 1), 0, 1, "End date: type a date."},
      {"no end date, Afrikaans", 2, day(2025, 3, 1), 0, 2, "Einddatum: tik 'n datum."},
      {"end before start", 2, day(2025, 3, 2), day(2025, 3, 1), 1,
       "End date must be after start date!"},
      {"end before start, Afrikaans", 2, day(2025, 3, 2), day(2025, 3, 1), 2,
       "Eind-datum moet na begin-datum wees!"},
      {"over the closed-off period", 2, day(2025, 2, 1), day(2026, 1, 15), 1,
       "The dates overlap year-end 1 (01/03/2024 - 28/02/2025)."},
      {"over the closed-off period, Afrikaans", 2, day(2025, 2, 28), day(2026, 1, 15), 2,
       "Die datums oorvleuel jaareinde 1 (01/03/2024 - 28/02/2025)."},
      {"a new period over the open one", 3, day(2026, 2, 28), day(2027, 2, 28), 1,
       "The dates overlap year-end 2 (01/03/2025 - 28/02/2026)."},
      {"a line before the start", 2, day(2025, 3, 2), day(2026, 3, 1), 1,
       "Transactions before start date. Invalid start date!"},
      {"a line before the start, Afrikaans", 2, day(2025, 3, 2), day(2026, 3, 1), 2,
       "Transaksies voor begin-datum. Ongeldige begin-datum!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setLanguage(c.language);
    FLH01 p;
    p.clear();
    p.YearEndNumber = c.number;
    p.StartDate = c.start;
    p.EndDate = c.end;
    const PostingResult got = checkYearEndDates(*s, p);
    setLanguage(1);
    EXPECT_EQ(got.outcome,
              c.refusal ? PostingResult::Outcome::Refused : PostingResult::Outcome::Posted);
    EXPECT_EQ(got.message, c.refusal ? c.refusal : "");
  }
}

// Dates that could not be checked are not valid: the form keeps them for the user to try again.
TEST_F(YearEndTest, ThePeriodsDatesAreNotValidWhenTheLinesCannotBeRead) {
  auto holder = newSession();
  std::string why;
  ASSERT_EQ(holder->access<FLT10>().openExclusive(&why), Level::Benign) << why;
  auto checker = newSession();
  FLH01 p;
  p.clear();
  p.YearEndNumber = 1;
  p.StartDate = day(2025, 3, 1);
  p.EndDate = day(2026, 2, 28);
  EXPECT_EQ(checkYearEndDates(*checker, p).outcome, PostingResult::Outcome::Failed);
}

TEST_F(YearEndTest, TheBackupTestComparesTheLineCountWithTheLastBackup) {
  animal("A1", kInHerd);
  line("A1", day(2025, 3, 1), 0, kTrWeighing);
  EXPECT_FALSE(backupIsCurrent(*s)) << "no backup yet counts no lines";
  backup();
  EXPECT_TRUE(backupIsCurrent(*s));
  line("A1", day(2025, 4, 1), 0, kTrWeighing);
  EXPECT_FALSE(backupIsCurrent(*s));
}

TEST_F(YearEndTest, ACloseOffIsRefusedWithoutMovingAnything) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a line posted after the last backup",
       [this] {
         line("A1", day(2025, 7, 1), 0, kTrWeighing);
         backup(-1);
       },
       {std::string(kYearEndBackupFirst) + "|" + yearEndCancelledText()}},
      {"an animal in the herd with a line in the period",
       [this] {
         animal("A3", kInHerd);
         line("A3", day(2025, 12, 1), 0, kTrWeighing);
         backup();
       },
       {kYearEndActiveAnimals}},
      {"a line before the start",
       [this] {
         line("A1", day(2024, 12, 31), 0, kTrWeighing);
         backup();
       },
       {kYearEndLinesBeforeStart}},
      {"a slaughtered animal not graded before the end",
       [this] { animal("A3", kAwaitingGrading, day(2025, 12, 30)); },
       {kYearEndNotGraded}},
      {"every slaughtered animal graded, one group not moved to history",
       [this] {
         animal("A3", kAwaitingGrading, day(2025, 12, 30));
         graded("A3");
         backup();
       },
       {kYearEndNotMoved}},
      {"one slaughtered animal graded and one not",
       [this] {
         animal("A3", kAwaitingGrading, day(2025, 12, 30));
         graded("A3");
         animal("A4", kAwaitingGrading, day(2025, 12, 30));
         backup();
       },
       {kYearEndNotGraded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDataSet();
    season();
    c.spoil();
    const auto groups = wholeRecords<FLB10>();
    const auto documents = wholeRecords<FLT01>();
    const auto lines = count<FLT10>();
    port.shown.clear();
    YearEndResult out = closeOffYearEnd(*s, 1);
    EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(out.posting.message, c.shown.front());
    EXPECT_TRUE(port.shown.empty()) << "the window shows the refusal";
    showYearEndResult(*s, out);
    EXPECT_EQ(texts(), c.shown);
    if (c.shown.size() > 1) {
      EXPECT_EQ(port.shown.back().icon, Icon::Hand);
    }
    EXPECT_EQ(wholeRecords<FLB10>(), groups);
    EXPECT_EQ(wholeRecords<FLT01>(), documents);
    EXPECT_EQ(count<FLT10>(), lines);
    EXPECT_EQ(count<FLHT10>() + count<FLHT01>() + count<FLHB10>() + count<FLHS10>(), 0);
    EXPECT_EQ(periodOf(1).ClosedOff, 0);
  }
}

// Another user posts between the close-off's checks and its moves (at its first progress report):
// the checks are made again where nothing can change any more, and refuse as they would have.
TEST_F(YearEndTest, ACloseOffIsRefusedWhenAnotherUserPostsAfterItsChecks) {
  struct Case {
    const char* name;
    std::function<void(Session& other)> post;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a weighing posted since the last backup",
       [](Session& other) {
         ASSERT_EQ(postWeighingRow(other, {"A2", 0, day(2026, 3, 1), *Number::parse("410")})
                       .posting.outcome,
                   PostingResult::Outcome::Posted);
       },
       {std::string(kYearEndBackupFirst) + "|" + yearEndCancelledText()}},
      {"a graded group moved back for grading",
       [](Session& other) { ASSERT_TRUE(moveBackForGrading(other, 3).isPosted()); },
       {kYearEndNotGraded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDataSet();
    season();
    // A3 was slaughtered in the period, graded and moved to history with its group.
    animal("A3", kOutOfHerd, day(2025, 12, 1));
    {
      auto& a = file<FLA01>();
      a.record.clear();
      a.record.AnimalCode = "A3";
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.SalesGroup = 3;
      ASSERT_EQ(a.update(), Level::Benign);
      FLS10 g;
      g.clear();
      g.SalesGroup = 3;
      g.OutDate = day(2025, 12, 1);
      g.OutType = kOutSlaughtered;
      g.PricePer = 3;
      ASSERT_TRUE(file<FLS10>().table().insert(&g));
    }
    auto other = newSession(std::filesystem::path(s->dataDir).filename().string());
    const auto documents = wholeRecords<FLT01>();
    port.shown.clear();
    bool posted = false;
    YearEndResult out = closeOffYearEnd(*s, 1, [&](std::int64_t, std::int64_t) {
      if (!std::exchange(posted, true))
        c.post(*other);
    });
    ASSERT_TRUE(posted);
    EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
    EXPECT_EQ(out.posting.message, c.shown.front());
    // The question before the move, the refusal found under the lock left to the window.
    EXPECT_EQ(texts(), std::vector<std::string>{closeOffQuestion(periodOf(1))});
    port.shown.clear();
    showYearEndResult(*s, out);
    EXPECT_EQ(texts(), c.shown);
    EXPECT_EQ(wholeRecords<FLT01>(), documents);
    EXPECT_EQ(count<FLHT10>() + count<FLHT01>() + count<FLHB10>() + count<FLHS10>(), 0);
    EXPECT_EQ(periodOf(1).ClosedOff, 0);
  }
}

// A close-off that another user's writes hold up past its wait (asked, and given up) moves
// nothing and is told once as not posted, to be tried again: a warning with OK, never a stop whose
// Ignore would suggest it went on.
TEST_F(YearEndTest, ACloseOffHeldUpByAnotherUsersWritesMovesNothingAndIsToldSo) {
  freshDataSet();
  season();
  auto other = newSession(std::filesystem::path(s->dataDir).filename().string());
  s->database(s->dataDir)->setBusyTimeout(100);
  const auto documents = wholeRecords<FLT01>();
  std::optional<Transaction> held;
  port.shown.clear();
  YearEndResult out = closeOffYearEnd(*s, 1, [&](std::int64_t, std::int64_t) {
    if (held)
      return;
    // Another user begins writing as the move is about to begin.
    held.emplace(*other->database(other->dataDir));
    ASSERT_TRUE(held->began());
  });
  held.reset();
  EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Failed);
  EXPECT_EQ(texts().back(), ErrorHandler::entry(Msg::DataSetBusy).text) << "asked to wait";
  port.shown.clear();
  showYearEndResult(*s, out);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "message");
  EXPECT_EQ(port.shown[0].text, "Nothing was posted or changed: another user was writing to the "
                                "data set and had not finished in time.|Try again in a moment.");
  EXPECT_EQ(wholeRecords<FLT01>(), documents);
  EXPECT_EQ(count<FLHT10>() + count<FLHT01>() + count<FLHB10>() + count<FLHS10>(), 0);
  EXPECT_EQ(periodOf(1).ClosedOff, 0);
}

// Twenty animals slaughtered on the period's last day and not yet graded: their sale belongs to the
// period, so the close-off waits for their grading and moves none of it.
TEST_F(YearEndTest, AnimalsSlaughteredOnTheEndDateAreGradedBeforeTheCloseOff) {
  season();
  salesGroup(3, day(2025, 12, 31));
  for (int i = 0; i < 20; ++i) {
    const std::string code = "S" + std::to_string(100 + i);
    animal(code.c_str(), kAwaitingGrading, day(2025, 12, 31));
    line(code.c_str(), day(2025, 12, 31), 0, kTrSlaughtered);
  }
  ASSERT_TRUE(RESETCOUNTERS(*s));
  backup();
  const auto sales = wholeRecords<FLS10>();
  const auto lines = wholeRecords<FLT10>();
  YearEndResult out = closeOffYearEnd(*s, 1);
  EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
  EXPECT_EQ(out.posting.message, kYearEndNotGraded);
  EXPECT_EQ(wholeRecords<FLS10>(), sales);
  EXPECT_EQ(wholeRecords<FLT10>(), lines);
  EXPECT_EQ(count<FLHT10>() + count<FLHT01>() + count<FLHB10>() + count<FLHS10>(), 0);
  EXPECT_EQ(periodOf(1).ClosedOff, 0);
}

TEST_F(YearEndTest, CloseOffMovesThePeriodAndRecallBringsItBackWhole) {
  season();
  const auto groups = wholeRecords<FLB10>();
  const auto sales = wholeRecords<FLS10>();
  const auto documents = wholeRecords<FLT01>();
  const auto lines = wholeRecords<FLT10>();

  std::int64_t lastDone = -1, total = 0;
  YearEndResult closed = closeOffYearEnd(*s, 1, [&](std::int64_t done, std::int64_t of) {
    lastDone = done;
    total = of;
  });
  ASSERT_TRUE(closed.posting) << closed.posting.message;
  // The question says what moves; once moved, the result says what moved.
  EXPECT_EQ(closed.posting.message, "Year-end 1 (01/01/2025 - 31/12/2025) is closed off: 7 "
                                    "records moved to the history files.");
  EXPECT_EQ(texts(),
            std::vector<std::string>{"Close off year-end 1 (01/01/2025 - 31/12/2025)?|Every "
                                     "purchase group, sales group, transaction and "
                                     "transaction line dated up to 31/12/2025 moves to "
                                     "the history files."});
  // Up to the end date: group 1, sale 1, documents 1 and 2, A1's three lines.
  EXPECT_EQ(closed.moved, 7);
  EXPECT_EQ(lastDone, 7);
  EXPECT_EQ(total, 2 + 2 + 3 + 4);
  EXPECT_EQ(periodOf(1).ClosedOff, 1);
  EXPECT_EQ(periodOf(2).ClosedOff, 0);

  ASSERT_EQ(all<FLB10>().size(), 1u);
  EXPECT_EQ(all<FLB10>()[0].PurchaseGroup, 2u);
  ASSERT_EQ(all<FLS10>().size(), 1u);
  EXPECT_EQ(all<FLS10>()[0].SalesGroup, 2);
  ASSERT_EQ(all<FLT01>().size(), 1u);
  EXPECT_EQ(all<FLT01>()[0].DocumentNumber, 3u);
  ASSERT_EQ(all<FLT10>().size(), 1u);
  EXPECT_EQ(all<FLT10>()[0].AnimalCode.str(), "A2");

  ASSERT_EQ(all<FLHB10>().size(), 1u);
  const FLHB10 group = all<FLHB10>()[0];
  EXPECT_EQ(group.PURCHASEGROUP, 1u);
  EXPECT_EQ(group.YearEndNumber, 1u);
  EXPECT_EQ(group.GROUPMASS.value(), *Number::parse("123456.78"));
  ASSERT_EQ(all<FLHS10>().size(), 1u);
  EXPECT_EQ(all<FLHS10>()[0].REMARK.str(), "to the abattoir");
  EXPECT_EQ(all<FLHS10>()[0].YearEndNumber, 1u);
  ASSERT_EQ(all<FLHT01>().size(), 2u);
  for (const FLHT01& d : all<FLHT01>())
    EXPECT_EQ(d.YearEndNumber, 1u);
  ASSERT_EQ(all<FLHT10>().size(), 3u);
  for (const FLHT10& l : all<FLHT10>()) {
    EXPECT_EQ(l.ANIMALCODE.str(), "A1");
    EXPECT_EQ(l.YearEndNumber, 1u);
    EXPECT_EQ(l.REMOVABLE, 1);
  }
  EXPECT_EQ(animalOf("A1").YearEndNumber, 1u);
  EXPECT_EQ(animalOf("A2").YearEndNumber, 0u);

  YearEndResult back = recallYearEnd(*s, 1);
  ASSERT_TRUE(back.posting) << back.posting.message;
  EXPECT_EQ(back.moved, 7);
  EXPECT_EQ(back.posting.message, "Year-end 1 (01/01/2025 - 31/12/2025) is recalled: 7 records "
                                  "moved back into the current files.");
  EXPECT_EQ(periodOf(1).ClosedOff, 0);
  EXPECT_EQ(count<FLHB10>() + count<FLHS10>() + count<FLHT01>() + count<FLHT10>(), 0);
  EXPECT_EQ(animalOf("A1").YearEndNumber, 0u);
  EXPECT_EQ(wholeRecords<FLT10>(), lines);
  EXPECT_EQ(wholeRecords<FLT01>(), documents);
  // The tags have no place in the history files: the moved group and sale come back untagged, the
  // rest whole.
  auto untagged = [](std::vector<std::string> records, const std::string& moved,
                     const std::string& flag) {
    for (std::string& r : records)
      if (r.rfind(moved, 0) == 0)
        if (auto at = r.find(";" + flag + "="); at != std::string::npos)
          r.replace(at, flag.size() + 4, ";" + flag + "=0;");
    return records;
  };
  EXPECT_EQ(wholeRecords<FLB10>(), untagged(groups, "PurchaseGroup=1;", "Mark"));
  EXPECT_EQ(wholeRecords<FLS10>(), untagged(sales, "SalesGroup=1;", "Checked"));
}

TEST_F(YearEndTest, AWriteFailureHalfWayLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    bool recall;
  };
  for (const Case& c : {Case{"close-off", false}, Case{"recall", true}}) {
    SCOPED_TRACE(c.name);
    freshDataSet();
    season();
    if (c.recall) {
      ASSERT_TRUE(closeOffYearEnd(*s, 1).posting);
      failInserts<FLT10>(); // the lines come back last
    } else {
      failInserts<FLHT10>(); // the lines go last
    }
    const auto groups = wholeRecords<FLB10>();
    const auto historyGroups = wholeRecords<FLHB10>();
    const auto historyLines = wholeRecords<FLHT10>();
    const auto animals = wholeRecords<FLA01>();
    const auto periods = wholeRecords<FLH01>();
    port.shown.clear();

    YearEndResult out = c.recall ? recallYearEnd(*s, 1) : closeOffYearEnd(*s, 1);
    EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Failed);
    EXPECT_NE(out.posting.message.find("disk full"), std::string::npos) << out.posting.message;
    ASSERT_EQ(port.shown.size(), 1u); // the question before the move
    port.shown.clear();
    showYearEndResult(*s, out); // as the window does
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].kind, "stop");
    EXPECT_EQ(wholeRecords<FLB10>(), groups);
    EXPECT_EQ(wholeRecords<FLHB10>(), historyGroups);
    EXPECT_EQ(wholeRecords<FLHT10>(), historyLines);
    EXPECT_EQ(wholeRecords<FLA01>(), animals);
    EXPECT_EQ(wholeRecords<FLH01>(), periods);
  }
}

TEST_F(YearEndTest, APurgeRemovesThePeriodsHistoryAndItsAnimals) {
  struct Case {
    const char* name;
    bool backupCurrent;
    Button answer;
    bool purged;
    std::vector<std::string> shown;
  };
  freshDataSet();
  season();
  // What the purge tells once it has landed: the period it purged and what it deleted.
  const std::string purged = purgedText(periodOf(1), 7);
  EXPECT_EQ(purged.substr(0, 11), "Year-end 1 ");
  EXPECT_NE(purged.find(" is purged: 7 history records deleted."), std::string::npos) << purged;
  const Case cases[] = {
      {"yes", true, ButtonYes, true, {kYearEndPurgeQuestion, purged}},
      {"no", true, ButtonNo, false, {kYearEndPurgeQuestion}},
      {"no backup since the close-off", false, ButtonYes, false, {kYearEndBackupFirst}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshDataSet();
    season();
    ASSERT_TRUE(closeOffYearEnd(*s, 1).posting);
    if (c.backupCurrent)
      backup();
    port.shown.clear();
    port.answerButton(c.answer);

    YearEndResult out = purgeYearEnd(*s, 1);
    EXPECT_EQ(out.posting.isPosted(), c.purged);
    showYearEndResult(*s, out); // as the window does: the purge asked its own question
    EXPECT_EQ(texts(), c.shown);
    const std::int64_t history =
        count<FLHB10>() + count<FLHS10>() + count<FLHT01>() + count<FLHT10>();
    if (c.purged) {
      EXPECT_EQ(out.moved, 7);
      EXPECT_EQ(history, 0);
      EXPECT_EQ(animalOf("A1").AnimalCode.str(), "") << "the animal of the period is gone";
      EXPECT_EQ(periodOf(1).YearEndNumber, 0u);
    } else {
      EXPECT_EQ(history, 7);
      EXPECT_EQ(animalOf("A1").YearEndNumber, 1u);
      EXPECT_EQ(periodOf(1).ClosedOff, 1);
    }
    EXPECT_EQ(animalOf("A2").AnimalCode.str(), "A2");
    EXPECT_EQ(periodOf(2).YearEndNumber, 2u);
    EXPECT_EQ(count<FLT10>(), 1);
  }
}

// Close-off, recall and purge move the data set whole: while another program has it open (idle)
// each is refused, asking nothing and moving nothing; once it is closed each asks, holding the set
// alone (no program opens a set kept in a file meanwhile), and lets go of it as it was.
TEST_F(YearEndTest, EveryMoveNeedsTheDataSetAloneAsARestoreDoes) {
  season();
  // This program's own lock on the set, as the main program holds it while the set is chosen.
  DataSetLock mine = DataSetLock::shared(s->dataDir);
  ASSERT_TRUE(mine.held());
  services.set(OpenSetLock{[&mine] { return &mine; }});
  const bool file = test::storeKindOfRun() == test::StoreKind::File;

  struct Move {
    const char* name;
    std::function<YearEndResult()> run;
    std::string question;
    BYTE closedAfter;
  };
  const FLH01 first = periodOf(1);
  const Move moves[] = {
      {"close-off", [this] { return closeOffYearEnd(*s, 1); }, closeOffQuestion(first), 1},
      {"recall", [this] { return recallYearEnd(*s, 1); }, recallQuestion(first), 0},
      {"close-off again", [this] { return closeOffYearEnd(*s, 1); }, closeOffQuestion(first), 1},
      {"purge",
       [this] {
         backup();
         return purgeYearEnd(*s, 1);
       },
       kYearEndPurgeQuestion, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    {
      OtherProgram other(s->dataDir);
      ASSERT_TRUE(other.open());
      const auto periods = wholeRecords<FLH01>();
      const auto lines = wholeRecords<FLT10>();
      const auto history = wholeRecords<FLHT10>();
      port.shown.clear();
      const YearEndResult out = m.run();
      EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused);
      EXPECT_EQ(out.posting.message, yearEndInUseText());
      EXPECT_TRUE(port.shown.empty()) << "asked nothing: " << port.shown.front().text;
      EXPECT_EQ(wholeRecords<FLH01>(), periods);
      EXPECT_EQ(wholeRecords<FLT10>(), lines);
      EXPECT_EQ(wholeRecords<FLHT10>(), history);
      EXPECT_TRUE(mine.held()) << "the set stays open here";
    }
    port.shown.clear();
    bool keptOut = false;
    port.whileShown = [&](const ScriptedUserPort::Shown&) {
      keptOut = !file || !OtherProgram::opens(s->dataDir);
    };
    YearEndResult out = m.run();
    // A server lets go of a closed connection's hold on the set a moment after the program has
    // gone: until then the set is still in use there.
    for (int tries = 0; !file && tries < 50 && !out.posting.isPosted() &&
                        out.posting.message == yearEndInUseText() && port.shown.empty();
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      out = m.run();
    }
    port.whileShown = nullptr;
    EXPECT_TRUE(out.posting.isPosted()) << out.posting.message;
    EXPECT_EQ(texts(), std::vector<std::string>{m.question});
    EXPECT_TRUE(keptOut) << "another program opened the set while it was held alone";
    EXPECT_EQ(periodOf(1).ClosedOff, m.closedAfter);
    // Shared again: another program opens it, a restore still cannot take it.
    EXPECT_TRUE(mine.held());
    EXPECT_TRUE(OtherProgram::opens(s->dataDir));
    if (file) {
      EXPECT_EQ(DataSetLock::exclusive(s->dataDir).outcome(), DataSetLock::Outcome::InUse);
    }
  }
  EXPECT_EQ(periodOf(1).YearEndNumber, 0u) << "purged";
  services.set(OpenSetLock{});
}

// The set's folder is asked as well as the lock file: another program that has the set chosen,
// its lock file renamed away since, keeps the year end from taking the set alone.
TEST_F(YearEndTest, TheSetIsNeverTakenAloneWhateverBecameOfTheLockFile) {
  if (test::storeKindOfRun() != test::StoreKind::File)
    GTEST_SKIP() << "a set on a server keeps no lock file";
  season();
  const std::filesystem::path folder(s->dataDir);
  struct Case {
    const char* what;
    bool programsLock; // this program holds its lock on the set, as the main program does
  };
  const Case cases[] = {
      {"this program's lock asked", true},
      {"a lock of its own", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OtherProgram other(s->dataDir);
    ASSERT_TRUE(other.open());
    std::filesystem::rename(folder / kDataSetLockFile, folder / "old.lock");
    DataSetLock mine;
    if (c.programsLock) {
      mine = DataSetLock::shared(s->dataDir);
      ASSERT_TRUE(mine.held());
      services.set(OpenSetLock{[&mine] { return &mine; }});
    }
    const auto periods = wholeRecords<FLH01>();
    const auto lines = wholeRecords<FLT10>();
    port.shown.clear();
    const YearEndResult out = closeOffYearEnd(*s, 1);
    services.set(OpenSetLock{});
    EXPECT_EQ(out.posting.outcome, PostingResult::Outcome::Refused) << out.posting.message;
    EXPECT_EQ(out.posting.message, yearEndInUseText());
    EXPECT_TRUE(port.shown.empty()) << "asked nothing: " << port.shown.front().text;
    EXPECT_EQ(wholeRecords<FLH01>(), periods);
    EXPECT_EQ(wholeRecords<FLT10>(), lines);
    EXPECT_EQ(mine.held(), c.programsLock) << "the set stays open here";
  }
}

} // namespace
