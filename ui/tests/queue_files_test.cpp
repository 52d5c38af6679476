/*
 * Exercises PROQCLASS, which moves queue entries to and from text, CSV and XML files and copies
 * them between queues and data files. The record layouts declared by macros give the queues and
 * files used. PQLINE mixes text, whole and decimal fields, PQATTR and PQCOL hold text only, and
 * TCOPY and TCOPYB share one keyed layout. TCOPYQ adds a field kept in the queue only, TOLD claims
 * TCOPY's disk file with another layout, and TLINES is a file read by the text driver. Each case
 * gets a temporary folder and a scripted user port that records every message, and checks both the
 * result (1 done, 0 refused) and the messages.
 */
#include "ui/queue_files.h"

#include "data/globals.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/queue.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace ptl;

namespace pqtest {

// Each field gives its name, C++ type, display picture and description. The text export pads the
// 40-character Text to its full width, as the first exported line shows.
#define PQLINE_FIELDS(F)                                                                           \
  F(Text, ::ptl::String<40>, "@s40", "A text")                                                     \
  F(Count, ::ptl::LONG, "@n6", "A count")                                                          \
  F(Amount, PTL_DEC(4, 2), "@n8.2", "An amount")
// No keys: these records only give queues their layout.
#define PQLINE_KEYS(K)
PTL_DECLARE_RECORD(PQLINE, PQLINE_FIELDS, PQLINE_KEYS)
PTL_DEFINE_RECORD(PQLINE, PQLINE_FIELDS, PQLINE_KEYS, {.label = "PqLine", .prefix = "PL"})

#define PQATTR_FIELDS(F)                                                                           \
  F(Attribute, ::ptl::String<40>, "@s40", "The attribute")                                         \
  F(Value, ::ptl::String<255>, "@s255", "Its value")
#define PQATTR_KEYS(K)
PTL_DECLARE_RECORD(PQATTR, PQATTR_FIELDS, PQATTR_KEYS)
PTL_DEFINE_RECORD(PQATTR, PQATTR_FIELDS, PQATTR_KEYS, {.label = "AttributeQ", .prefix = "AT"})

#define PQCOL_FIELDS(F) F(Column, ::ptl::String<64>, "@s64", "One column")
#define PQCOL_KEYS(K)
PTL_DECLARE_RECORD(PQCOL, PQCOL_FIELDS, PQCOL_KEYS)
PTL_DEFINE_RECORD(PQCOL, PQCOL_FIELDS, PQCOL_KEYS, {.label = "ColumnQ", .prefix = "CQ"})

// Two data files of one layout, and a queue with one field more.
#define TCOPY_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<4>, "@s4", "The code")                                                     \
  F(Amount, PTL_DEC(4, 2), "@n8.2", "The amount")                                                  \
  F(Qty, ::ptl::LONG, "@n6", "The quantity")
#define TCOPY_KEYS(K) K(CodeKey, "TC:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TCOPY, TCOPY_FIELDS, TCOPY_KEYS)
PTL_DEFINE_RECORD(TCOPY, TCOPY_FIELDS, TCOPY_KEYS, {.label = "TCOPY", .prefix = "TC"})
#define TCOPYB_KEYS(K) K(CodeKey, "TB:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TCOPYB, TCOPY_FIELDS, TCOPYB_KEYS)
PTL_DEFINE_RECORD(TCOPYB, TCOPY_FIELDS, TCOPYB_KEYS, {.label = "TCOPYB", .prefix = "TB"})

#define TCOPYQ_FIELDS(F)                                                                           \
  TCOPY_FIELDS(F)                                                                                  \
  F(Note, ::ptl::String<10>, "@s10", "Kept in the queue only")
#define TCOPYQ_KEYS(K)
PTL_DECLARE_RECORD(TCOPYQ, TCOPYQ_FIELDS, TCOPYQ_KEYS)
PTL_DEFINE_RECORD(TCOPYQ, TCOPYQ_FIELDS, TCOPYQ_KEYS, {.label = "CopyQ", .prefix = "CQ"})

// TCOPY's disk file declared with another layout.
#define TOLD_FIELDS(F)                                                                             \
  F(Code, ::ptl::String<4>, "@s4", "The code")                                                     \
  F(Other, ::ptl::String<10>, "@s10", "Something else")
#define TOLD_KEYS(K) K(CodeKey, "TO:CodeKey", ::ptl::KeyPrimary, Code)
PTL_DECLARE_RECORD(TOLD, TOLD_FIELDS, TOLD_KEYS)
PTL_DEFINE_RECORD(TOLD, TOLD_FIELDS, TOLD_KEYS,
                  {.label = "TOLD", .prefix = "TO", .diskName = "TCOPY"})

// A text data file: one line a record.
#define TLINES_FIELDS(F) F(Line, ::ptl::String<40>, "@s40", "A line")
#define TLINES_KEYS(K)
PTL_DECLARE_RECORD(TLINES, TLINES_FIELDS, TLINES_KEYS)
PTL_DEFINE_RECORD(
    TLINES, TLINES_FIELDS, TLINES_KEYS,
    {.label = "TLINES", .prefix = "TL", .diskName = "lines.txt", .driver = ::ptl::Driver::Text})

} // namespace pqtest

using namespace pqtest;

namespace {

// Reads in binary mode, so line ends come back exactly as written.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// Clears the buffer first so no field of an earlier entry carries over. Amount is set from text
// through field number 3, so "3.5" is stored as 3.50.
void addLine(Queue<PQLINE>& q, const std::string& text, int count = 0, const char* amount = "0") {
  q.buffer().clear();
  q.buffer().Text = text;
  q.buffer().Count = count;
  q.assign(3, amount);
  q.add();
}

// Every entry as "field|field|field" through the reflection, for comparing whole queues.
std::vector<std::string> rows(QueueBase& q) {
  std::vector<std::string> r;
  for (std::int64_t i = 0; i < q.records(); ++i) {
    std::string row;
    for (int n = 1; !q.label(n).empty(); ++n)
      row += (n > 1 ? "|" : "") + reflect::value(q.desc(), q.entry(i), n);
    r.push_back(row);
  }
  return r;
}

class ProQueueTest : public ::testing::Test {
protected:
  std::string file(const std::string& name) const { return (dir / name).string(); }
  // The messages shown, as "caption: text".
  std::vector<std::string> shown() const {
    std::vector<std::string> r;
    for (const auto& s : port.shown)
      r.push_back(s.caption + ": " + s.text);
    return r;
  }

  test::TempDir dir{"ptl-pq"};
  ScriptedUserPort port;
  // Gets the scripted port, so everything PROQCLASS shows is recorded in port.shown.
  PROQCLASS pq{&port};
};

using Lines = std::vector<std::string>;

} // namespace

// ---- plain text ----

TEST_F(ProQueueTest, TextExportWritesOneLinePerEntryAndReadsBack) {
  Queue<PQLINE> q;
  addLine(q, "first", 12, "3.5");
  addLine(q, "");
  addLine(q, "last  line", -7, "-0.25");

  // Three entries give three CR LF-ended lines. The first line's Text is padded to 40 characters,
  // with the count and amount after it.
  ASSERT_EQ(pq.EXPORTTOASC(q, file("q.txt"), 1), 1);
  std::string text = readAll(dir / "q.txt");
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "first" + std::string(35, ' ') + "12         3.50");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

  // With clip 0 or 1 the import reads back the same rows, and it replaces the entry the queue held
  // before.
  for (BYTE clip : {BYTE{0}, BYTE{1}}) {
    SCOPED_TRACE(clip);
    ASSERT_EQ(pq.EXPORTTOASC(q, file("q.txt"), clip), 1);
    Queue<PQLINE> back;
    addLine(back, "replaced by the import");
    ASSERT_EQ(pq.IMPORTFROMASC(file("q.txt"), back), 1);
    EXPECT_EQ(rows(back), rows(q));
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(ProQueueTest, TextImportSplitsAtTheChosenSeparator) {
  struct Case {
    BYTE separator;
    std::string content;
    Lines texts;
  };
  // Separator 1 is CR LF, 2 is LF CR, 3 is CR, 4 is LF alone (so a CR before it stays in the
  // text), 5 is tab and 6 is bar. Separator 9 splits only at CR LF and keeps a bare LF in the
  // text. A trailing separator adds no empty entry, but two separators in a row do.
  const Case cases[] = {
      {1, "a\r\nb\r\n\r\nc", {"a", "b", "", "c"}},
      {2, "a\n\rb\n\r", {"a", "b"}},
      {3, "a\rb\r", {"a", "b"}},
      {4, "a\nb\r\nc\n", {"a", "b\r", "c"}},
      {5, "a\tb", {"a", "b"}},
      {6, "a|b||c", {"a", "b", "", "c"}},
      {9, "a\nb\r\nc", {"a\nb", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.separator));
    writeAll(dir / "in.txt", c.content);
    Queue<PQCOL> q;
    pq.MAXBUFSIZE = 1; // every piece boundary cuts a line or a separator
    ASSERT_EQ(pq.IMPORTFROMASC(file("in.txt"), q, c.separator), 1);
    Lines texts;
    for (std::int64_t i = 0; i < q.records(); ++i)
      texts.push_back(q[i].Column.str());
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(ProQueueTest, TextImportOfAMissingFileKeepsTheQueueAndALongLineRefuses) {
  Queue<PQCOL> q;
  q.buffer().Column = "kept";
  q.add();
  // A missing text file counts as done and leaves the queue's entry in place.
  EXPECT_EQ(pq.IMPORTFROMASC(file("missing.txt"), q), 1);
  EXPECT_EQ(q.records(), 1);

  writeAll(dir / "long.txt", "short\r\n" + std::string(65, 'x') + "\r\nafter\r\n");
  EXPECT_EQ(pq.IMPORTFROMASC(file("long.txt"), q), 0);
  // The queue is emptied before reading, so the earlier "kept" entry is gone and only the line
  // read before the long one remains.
  EXPECT_EQ(rows(q), Lines{"short"}) << "what came before the long line stays";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Line too long");
  EXPECT_NE(port.shown[0].text.find("Line 2 of " + file("long.txt") + " is longer than 64"),
            std::string::npos)
      << port.shown[0].text;
}

// The queue files tell what stopped them in the user's language: a line too long for the queue,
// an entry of XML outside its root, and a file that cannot be opened.
TEST_F(ProQueueTest, TheirMessagesSpeakTheUsersLanguage) {
  writeAll(dir / "long.txt", std::string(65, 'x') + "\r\n");
  writeAll(dir / "bad.xml", "<Entry>\r\n");
  writeAll(dir / "plain", "a");
  const struct {
    int language;
    Lines shown;
  } cases[] = {
      {kEnglish,
       {"Line too long: Line 1 of " + file("long.txt") +
            " is longer than 64 characters|Nothing after it was read.",
        "Err 3: <Entry>", "Error Open: " + file("plain/under-a-file")}},
      {kAfrikaans,
       {"Reël te lank: Reël 1 van " + file("long.txt") +
            " is langer as 64 karakters|Niks daarna is gelees nie.",
        "Fout 3: <Entry>", "Fout met oopmaak: " + file("plain/under-a-file")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // The same three failures run in each language, and each gives exactly one message in that
    // language.
    tellUserLanguage(c.language);
    port.shown.clear();
    Queue<PQCOL> q;
    EXPECT_EQ(pq.IMPORTFROMASC(file("long.txt"), q), 0);
    EXPECT_EQ(pq.IMPORTFROMXML(file("bad.xml"), q, "set"), 0);
    // A path under a plain file cannot be reached. It is reported as an open error, not taken as a
    // missing file.
    EXPECT_EQ(pq.IMPORTFROMASC(file("plain/under-a-file"), q), 0);
    EXPECT_EQ(shown(), c.shown);
  }
  // Puts the language back to English for the cases that follow.
  tellUserLanguage(kEnglish);
}

TEST_F(ProQueueTest, FileErrorsAreReportedWithTheirTexts) {
  Queue<PQCOL> q;
  q.buffer().Column = "x";
  q.add();
  writeAll(dir / "plain", "a");
  std::filesystem::create_directory(dir / "folder");

  // An export into folders that do not exist shows "Error Open" with an empty caption. Imports
  // below a plain file put the path in the text instead.
  EXPECT_EQ(pq.EXPORTTOASC(q, file("no/such/folder.txt")), 0);
  EXPECT_EQ(pq.EXPORTTOCSV(q, "", file("no/such/folder.csv"), 1), 0);
  EXPECT_EQ(pq.IMPORTFROMASC(file("plain/under-a-file"), q), 0);
  // A CSV import of an unreachable path fails, unlike a missing CSV file, which counts as done.
  EXPECT_EQ(pq.IMPORTFROMCSV(file("plain/under-a-file"), q), 0);
  EXPECT_EQ(pq.IMPORTFROMASC(file("folder"), q), 0);
  EXPECT_EQ(pq.IMPORTFROMXML(file("folder"), q, "Queue"), 0);
  // A folder (or a device) named as the file is refused as no file before anything reads it.
  const std::string noFile =
      "Error Open: " + file("folder") +
      " is not a file that can be read or written: it is a folder, a pipe or a device.|Choose "
      "another file.";
  EXPECT_EQ(shown(),
            (Lines{": Error Open", ": Error Open", "Error Open: " + file("plain/under-a-file"),
                   "Error Open: " + file("plain/under-a-file"), noFile, noFile}));
}

// A store's file named for a queue's file, in any folder, is refused in the user's language before
// it is opened: nothing is read into the queue and nothing is written over the file.
TEST_F(ProQueueTest, AStoresFileIsRefusedInTheUsersLanguage) {
  Queue<PQCOL> q;
  std::filesystem::create_directory(dir / "old");
  // The store's file sits in a subfolder, so the refusal goes by its name and not by the folder.
  const std::string store = file("old/pastrel.db");
  writeAll(dir / "old" / "pastrel.db", "kept");
  using Step = std::function<BYTE()>;
  const std::vector<std::pair<const char*, Step>> steps = {
      {"text export", [&] { return pq.EXPORTTOASC(q, store); }},
      {"csv export", [&] { return pq.EXPORTTOCSV(q, "", store, 1); }},
      {"xml export", [&] { return pq.EXPORTTOXML(q, "Queue", store); }},
      {"text import", [&] { return pq.IMPORTFROMASC(store, q); }},
      {"csv import", [&] { return pq.IMPORTFROMCSV(store, q); }},
      {"xml import", [&] { return pq.IMPORTFROMXML(store, q, "Queue"); }},
  };
  for (SHORT language : {1, 2}) {
    tellUserLanguage(language);
    for (const auto& [what, step] : steps) {
      SCOPED_TRACE(std::string(what) + ", language " + std::to_string(language));
      // Puts an entry back if an earlier step left the queue empty, so every export has something
      // to write.
      if (q.records() == 0) {
        q.buffer().Column = "x";
        q.add();
      }
      port.shown.clear();
      EXPECT_EQ(step(), 0);
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(store, language == 2));
      EXPECT_EQ(std::ranges::count(rows(q), "kept"), 0) << "nothing was read";
      // The store's file keeps its four bytes after every step, in both languages.
      EXPECT_EQ(readAll(dir / "old" / "pastrel.db"), "kept");
    }
  }
  tellUserLanguage(0);
}

// An export over a file the user had, cut off by a failed write (here the file size the system
// allows, as a full disk would), leaves that file as it was and nothing beside it.
TEST_F(ProQueueTest, AnExportThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  Queue<PQCOL> q;
  for (int i = 0; i < 200; ++i) {
    q.buffer().Column = "entry " + std::to_string(i);
    q.add();
  }
  using Step = std::function<BYTE()>;
  const std::vector<std::pair<const char*, Step>> steps = {
      {"text export", [&] { return pq.EXPORTTOASC(q, file("q.txt")); }},
      {"csv export", [&] { return pq.EXPORTTOCSV(q, "", file("q.txt"), 1); }},
      {"xml export", [&] { return pq.EXPORTTOXML(q, "Queue", file("q.txt")); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    writeAll(dir / "q.txt", "kept");
    port.shown.clear();
    // The old limit is saved so it can be restored after the step.
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    // 200 entries of "entry N" run well past 512 bytes in every format, so each export is cut off.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const BYTE done = step();
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(shown(), (Lines{": Error WriteFile"}));
    EXPECT_EQ(readAll(dir / "q.txt"), "kept");
    // Only q.txt is in the folder: the failed export leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

// ---- comma-separated ----

TEST_F(ProQueueTest, CsvQuotesTextColumnsAndLeavesNumberColumnsBare) {
  Queue<PQLINE> q;
  addLine(q, "x", 5, "1.5");
  addLine(q, "12", -3);
  addLine(q, "say \"hi\", then go", 0);
  // With the header flag the title comes first, then the field labels in quotes. Text columns are
  // quoted with inner quotes doubled, and numbers go bare with two decimals.
  ASSERT_EQ(pq.EXPORTTOCSV(q, "My queue", file("q.csv"), 1), 1);
  EXPECT_EQ(readAll(dir / "q.csv"), "My queue\r\n"
                                    "\"text\",\"count\",\"amount\"\r\n"
                                    "\"x\",5,1.50\r\n"
                                    "\"12\",-3,0.00\r\n"
                                    "\"say \"\"hi\"\", then go\",0,0.00\r\n");

  Queue<PQCOL> numbers;
  for (const char* v : {"7", "-1.25", "+3"}) {
    numbers.buffer().Column = v;
    numbers.add();
  }
  // With the header flag 0, neither the title nor the label line is written.
  ASSERT_EQ(pq.EXPORTTOCSV(numbers, "ignored without header", file("n.csv"), 0), 1);
  EXPECT_EQ(readAll(dir / "n.csv"), "7\r\n-1.25\r\n+3\r\n") << "a text column of numbers";
}

TEST_F(ProQueueTest, CsvRoundTripKeepsQuotesCommasAndLineBreaks) {
  Queue<PQLINE> q;
  addLine(q, "plain", 1, "2.50");
  addLine(q, "comma, inside", 2);
  addLine(q, "\"quoted\" and \"\"twice\"\"", 3);
  addLine(q, "two\r\nlines", 4);
  addLine(q, "lf\nonly, and \"", 5);
  addLine(q, "", 6);
  addLine(q, "  leading blanks", 7);
  ASSERT_EQ(pq.EXPORTTOCSV(q, "Title, with comma", file("q.csv"), 1), 1);

  // Each piece size, down to one byte, splits the quoted multi-line fields across reads. The rows
  // must still come back whole.
  for (LONG piece : {1048575, 7, 1}) {
    SCOPED_TRACE(piece);
    pq.MAXBUFSIZE = piece;
    Queue<PQLINE> back;
    // Skipping 2 lines drops the title and the label line.
    ASSERT_EQ(pq.IMPORTFROMCSV(file("q.csv"), back, 2), 1);
    EXPECT_EQ(rows(back), rows(q));
  }
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(ProQueueTest, CsvImportSkipsAppendsAndRefusesIllegalLines) {
  writeAll(dir / "a.csv", "\"text\",\"count\"\r\n\"a\",1\r\nb,2,extra\r\n\r\n,x");
  Queue<PQLINE> q;
  // Skipping 1 line leaves four entries, one per data line. The blank line and the ",x" line give
  // empty text and zero numbers.
  ASSERT_EQ(pq.IMPORTFROMCSV(file("a.csv"), q, 1), 1);
  EXPECT_EQ(rows(q), (Lines{"a|1|0.00", "b|2|0.00", "|0|0.00", "|0|0.00"}))
      << "columns past the fields are ignored; a number column that is no number stays zero";

  addLine(q, "old first"); // appending: the skip deletes the queue's first entries
  ASSERT_EQ(pq.IMPORTFROMCSV(file("a.csv"), q, 2, 1), 1);
  // When appending, all five lines are added and then the skip deletes the queue's first two
  // entries: 4 + 1 + 5 - 2 = 8.
  EXPECT_EQ(q.records(), 4 + 1 + 5 - 2);
  // With "a" and "b" deleted from the front, the first entry is the one from the blank line.
  EXPECT_EQ(q[0].Text, "");

  // A missing file with the append flag keeps all 8 entries. Without the flag the queue is
  // emptied, and both count as done.
  EXPECT_EQ(pq.IMPORTFROMCSV(file("missing.csv"), q, 0, 1), 1);
  EXPECT_EQ(q.records(), 8);
  EXPECT_EQ(pq.IMPORTFROMCSV(file("missing.csv"), q), 1);
  EXPECT_EQ(q.records(), 0) << "emptied unless appending";
  EXPECT_TRUE(port.shown.empty());

  pq.MAXLINESIZE = 10;
  // The second record, a quoted field over two physical lines, counts as one record longer than
  // 10. Reading stops after the first record.
  writeAll(dir / "long.csv", "\"1\"\r\n\"two\r\nlines, too long\"\r\n\"3\"\r\n");
  EXPECT_EQ(pq.IMPORTFROMCSV(file("long.csv"), q), 0);
  EXPECT_EQ(rows(q), Lines{"1|0|0.00"});
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "Line too long");
  EXPECT_EQ(port.shown[0].text.rfind("Line 2 of " + file("long.csv") + " is longer than 10", 0),
            0u);

  port.shown.clear();
  pq.MAXLINESIZE = 1024;
  // The unclosed quote runs to the end of the file. The message shows the text from the quote
  // onward after a bar, and only the first entry stays.
  writeAll(dir / "open.csv", "\"a\",1\r\n\"never closed,2\r\n\"c\",3\r\n");
  EXPECT_EQ(pq.IMPORTFROMCSV(file("open.csv"), q), 0);
  EXPECT_EQ(rows(q), Lines{"a|1|0.00"});
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Un-even number of \" in record: 3|\"never closed,2\r\n\"c\",3");
}

TEST_F(ProQueueTest, ExtractColumnsPairsQuotesInOrder) {
  struct Case {
    std::string line;
    Lines columns;
    std::string message; // "" when none
  };
  const Case cases[] = {
      {"1,\"a,b\",,x,", {"1", "a,b", "", "x", ""}, ""},
      {"   ", {}, ""},
      {",a", {"", "a"}, ""},
      {"\"a\"\"b\",\"\"", {"a\"b", ""}, ""},
      {"x\"y,z,w", {"x\"y", "z", "w"}, "x\"y,z,w..: Un-even number of \" in record: 1|x\"y,z,w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    port.shown.clear();
    // The "stale" column is replaced, not appended to, and a line of blanks leaves no columns.
    std::vector<std::string> columns{"stale"};
    pq.EXTRACTCOLUMNS(c.line, columns);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(shown(), c.message.empty() ? Lines{} : Lines{c.message});
  }
  Queue<PQCOL> q;
  // Each column becomes a queue entry; the blank before b stays.
  pq.EXTRACTCOLUMNS("a, b ,\"c\"", q);
  EXPECT_EQ(rows(q), (Lines{"a", " b", "c"}));
}

TEST(ProQueue, RemoveQuotesAndLegalizeFileName) {
  // An outer pair of quotes is removed, inner doubled quotes become single, and blanks after the
  // closing quote are dropped. A lone or unclosed quote stays as it is.
  const std::pair<std::string, std::string> unquote[] = {
      {"\"abc\"", "abc"}, {"\"\"", ""},   {"\"", "\""},           {"abc", "abc"},
      {"\"a\" ", "a"},    {"\"a", "\"a"}, {"\"x\"\"y\"", "x\"y"}, {"\"in\"side\"", "in\"side"},
  };
  for (auto [in, out] : unquote) {
    std::string s = in;
    PROQCLASS::REMOVEQUOTES(s);
    EXPECT_EQ(s, out) << in;
  }
  // Slash, backslash, colon, asterisk, question mark, double quote, angle brackets, bar and tab
  // become underscores. Trailing blanks are dropped, but blanks inside the name stay.
  const std::pair<std::string, std::string> names[] = {
      {"a/b:c?.txt", "a_b_c_.txt"},
      {"\\*\"<>|  ", "______"},
      {"tab\there", "tab_here"},
      {"Kraal 3 - mass.csv", "Kraal 3 - mass.csv"},
  };
  for (auto [in, out] : names) {
    std::string s = in;
    PROQCLASS::LEGALIZEFILENAME(s);
    EXPECT_EQ(s, out) << in;
  }
}

// ---- XML ----

TEST_F(ProQueueTest, XmlExportWritesOneElementPerLine) {
  Queue<PQATTR> q;
  q.buffer().Attribute = "ArrowAction";
  q.buffer().Value = "24";
  q.add();
  q.buffer().Attribute = "Blank";
  q.buffer().Value = "";
  q.add();
  q.buffer().Attribute = "text";
  q.buffer().Value = "a<<b&c \"'>";
  q.add();
  // The root name is trimmed to "browse". Element names are the field names in lower case, an
  // empty value writes no element, and the five XML special characters are escaped.
  ASSERT_EQ(pq.EXPORTTOXML(q, "browse ", file("s.xml")), 1);
  EXPECT_EQ(readAll(dir / "s.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<browse>\r\n"
            "<Entry>\r\n<attribute>ArrowAction</attribute>\r\n<value>24</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Blank</attribute>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>text</attribute>\r\n"
            "<value>a&lt;&lt;b&amp;c &quot;&apos;&gt;</value>\r\n</Entry>\r\n"
            "</browse>\r\n");

  // The fourth argument names each entry's element in place of Entry.
  ASSERT_EQ(pq.EXPORTTOXML(q, "set", file("t.xml"), "Pair"), 1);
  EXPECT_NE(readAll(dir / "t.xml").find("<set>\r\n<Pair>\r\n"), std::string::npos);
}

TEST_F(ProQueueTest, XmlRoundTripKeepsEveryValue) {
  Queue<PQLINE> q;
  addLine(q, "a<b&c", 1, "1.25");
  addLine(q, "&lt;", 0);
  addLine(q, "", -5, "-2.00");
  addLine(q, "two\r\nlines\nand 'quotes\"", 3);
  ASSERT_EQ(pq.EXPORTTOXML(q, "Queue", file("q.xml")), 1);
  // The ampersand of "&lt;" is escaped, so the import reads back the literal text and not a "<".
  EXPECT_NE(readAll(dir / "q.xml").find("<text>&amp;lt;</text>"), std::string::npos);

  Queue<PQLINE> back;
  ASSERT_EQ(pq.IMPORTFROMXML(file("q.xml"), back, "Queue"), 1);
  EXPECT_EQ(rows(back), rows(q));
  // The append flag adds a second copy of the four entries.
  ASSERT_EQ(pq.IMPORTFROMXML(file("q.xml"), back, "Queue", "Entry", 1), 1);
  EXPECT_EQ(back.records(), 8) << "appended";
  EXPECT_TRUE(port.shown.empty());
}

TEST_F(ProQueueTest, XmlImportReportsWhatItCannotRead) {
  const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  const std::string latin =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n";
  const std::string body = "<set>\r\n<Entry>\r\n<column>a</column>\r\n</Entry>\r\n";
  struct Case {
    const char* what;
    std::string content;
    bool withEntryName;
    BYTE result;
    Lines messages;
    Lines texts; // the entries read
  };
  // Without an entry name, only the program's own prolog and unindented lines are accepted. Errors
  // 1 to 5 cover a root opened twice, a root closed inside an entry, an entry outside the root, an
  // entry closed twice, and a field outside an entry. Entries read before an error stay, while the
  // "stale" entry is always cleared. An entry still open at the end of the file is dropped, and an
  // unknown element shows no message.
  const Case cases[] = {
      {"own prolog", prolog + body + "</set>\r\n", false, 1, {}, {"a"}},
      {"other prolog, fixed entry name",
       latin + body,
       false,
       0,
       {"Err 5: <?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>"},
       {}},
      {"other prolog, entry name given", latin + body, true, 1, {}, {"a"}},
      {"indented, fixed entry name",
       "<set>\r\n  <Entry>\r\n",
       false,
       0,
       {"Illegal:   <Entry>"},
       {}},
      {"indented, entry name given",
       "<set>\n\t<Entry>\n\t\t<column>b</column>\n\t</Entry>\n</set>\n",
       true,
       1,
       {},
       {"b"}},
      {"blank line", body + "\r\n<Entry>\r\n", false, 0, {"Illegal: "}, {"a"}},
      {"no closing bracket", body + "<Entry\r\n", false, 0, {"Illegal: <Entry"}, {"a"}},
      {"root twice", body + "</set>\r\n<set>\r\n<set>\r\n", false, 0, {"Err 1: <set>"}, {"a"}},
      {"root closed inside an entry",
       "<set>\r\n<Entry>\r\n</set>\r\n",
       false,
       0,
       {"Err 2: </set>"},
       {}},
      {"entry outside the root", "<Entry>\r\n", false, 0, {"Err 3: <Entry>"}, {}},
      {"entry closed twice", body + "</Entry>\r\n", false, 0, {"Err 4: </Entry>"}, {"a"}},
      {"field outside an entry",
       "<set>\r\n<text>x</text>\r\n",
       false,
       0,
       {"Err 5: <text>x</text>"},
       {}},
      {"unknown field, unclosed entry at the end",
       body + "<Entry>\r\n<nofield>1</nofield>\r\n<COLUMN>c</COLUMN>\r\n",
       false,
       1,
       {},
       {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port.shown.clear();
    writeAll(dir / "in.xml", c.content);
    Queue<PQCOL> q;
    q.buffer().Column = "stale";
    q.add();
    BYTE r = c.withEntryName ? pq.IMPORTFROMXML(file("in.xml"), q, "set", "Entry", 0)
                             : pq.IMPORTFROMXML(file("in.xml"), q, "set");
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(shown(), c.messages);
    Lines texts;
    for (std::int64_t i = 0; i < q.records(); ++i)
      texts.push_back(q[i].Column.str());
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(ProQueueTest, XmlImportOfAMissingFileGivesAnEmptyQueue) {
  Queue<PQCOL> q;
  q.add();
  // A missing XML file counts as done but empties the queue, unlike the text import.
  EXPECT_EQ(pq.IMPORTFROMXML(file("none.xml"), q, "set"), 1);
  EXPECT_EQ(q.records(), 0);
  EXPECT_TRUE(port.shown.empty());
}

// ---- data files ----

class ProQueueCopyTest : public ProQueueTest {
protected:
  void SetUp() override {
    // Messages from the error handler go to the scripted port, and the session's data files live
    // in the temporary folder.
    errors.setUserPort(&port);
    session.dataDir = dir.str();
    session.errors = &errors;
  }
  template <class R> void addRecord(const char* code, const char* amount, int qty) {
    auto& f = session.access<R>();
    f.record.clear();
    f.record.Code = code;
    // Index 1 here is Amount, the second field, so setFieldText counts from 0 where Queue::assign
    // counts from 1.
    setFieldText(R::desc(), &f.record, 1, amount);
    f.record.Qty = qty;
    ASSERT_EQ(f.insert(), Level::Benign);
  }
  template <class R> Lines records() {
    Queue<R> q;
    // Reads the file's records back through COPYFROMFILE to compare them as rows.
    EXPECT_EQ(pq.COPYFROMFILE(session.access<R>(), q), 1);
    return rows(q);
  }

  ErrorHandler errors;
  Session session{&port};
};

TEST_F(ProQueueCopyTest, DataFileToQueueToDataFile) {
  addRecord<TCOPY>("A", "1.50", 3);
  addRecord<TCOPY>("C", "10.00", 1);
  addRecord<TCOPY>("B", "7.25", 9);

  Queue<TCOPYQ> q;
  q.buffer().Note = "stale";
  q.add();
  ASSERT_EQ(pq.COPYFROMFILE(session.access<TCOPY>(), q), 1);
  // Rows come in the order the records were inserted: A, C, B.
  EXPECT_EQ(rows(q), (Lines{"A|1.50|3|", "C|10.00|1|", "B|7.25|9|"}))
      << "file order; the queue's own field is cleared";

  // Only C passes the filter (10.00 > 5 and 1 < 5), because B's quantity is 9. Appending gives 3 +
  // 1 = 4 entries.
  ASSERT_EQ(pq.COPYFROMFILE(session.access<TCOPY>(), q, 1, "TC:Amount > 5 AND Qty < 5"), 1);
  EXPECT_EQ(q.records(), 4);
  EXPECT_EQ(rows(q).back(), "C|10.00|1|");

  addRecord<TCOPYB>("Z", "0.00", 0);
  // The second C breaks TCOPYB's unique key, so the copy fails and reports the failure with the
  // file's name.
  ASSERT_EQ(pq.COPYTOFILE(session.access<TCOPYB>(), q, 1), 0) << "C twice: a duplicate key";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption.rfind("#4 Add File TCOPYB - ", 0), 0u) << port.shown[0].caption;
  EXPECT_EQ(records<TCOPYB>(), Lines{"Z|0.00|0"}) << "nothing of a failed copy stays";

  // The appended duplicate C is entry 4, counting from 1.
  ASSERT_TRUE(q.get(4));
  q.remove();
  ASSERT_EQ(pq.COPYTOFILE(session.access<TCOPYB>(), q, 1), 1);
  // After a successful copy the file holds just the queue's three records, and Z is gone.
  EXPECT_EQ(records<TCOPYB>(), (Lines{"A|1.50|3", "C|10.00|1", "B|7.25|9"}));
  EXPECT_FALSE(session.access<TCOPYB>().opened()) << "a file the copy opened is closed again";

  auto& open = session.access<TCOPY>();
  ASSERT_EQ(open.open(), Level::Benign);
  ASSERT_EQ(pq.COPYTOFILE(open, q, 1), 1);
  EXPECT_TRUE(open.opened()) << "a file that was open stays open";
  open.close();
  // The open-file copy adds no message: only the duplicate-key failure was shown.
  EXPECT_EQ(port.shown.size(), 1u);
}

TEST_F(ProQueueCopyTest, CopiesRefuseLayoutsThatDoNotMatch) {
  addRecord<TCOPY>("A", "1.00", 1);

  Queue<PQLINE> other;
  addLine(other, "x");
  // PQLINE's first field is compared with TCOPY's Code field by field and refused, in both
  // directions.
  EXPECT_EQ(pq.COPYTOFILE(session.access<TCOPY>(), other, 1), 0);
  EXPECT_EQ(pq.COPYFROMFILE(session.access<TCOPY>(), other), 0);
  Queue<PQCOL> shorter;
  // The empty PQCOL queue is refused for its record size before any field is compared.
  EXPECT_EQ(pq.COPYTOFILE(session.access<TCOPY>(), shorter, 1), 0);

  // The disk file holds TCOPY's layout; a declaration of another layout may not replace it.
  Queue<TOLD> old;
  old.buffer().Code = "N";
  old.add();
  // TOLD's declaration names TCOPY's disk file. Opening it reports the older record layout, and
  // the file keeps its record.
  EXPECT_EQ(pq.COPYTOFILE(session.access<TOLD>(), old, 1), 0);

  const auto& s = port.shown;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].text, "FileQ field 1 (PL:Text) differs from TC:Code of the file");
  EXPECT_EQ(s[0].caption, "TCOPY");
  EXPECT_EQ(s[1].text, s[0].text);
  EXPECT_EQ(s[2].text, "FileQ Size less than 12");
  EXPECT_EQ(s[3].text.rfind("Open File:", 0), 0u) << s[3].text;
  EXPECT_NE(s[3].text.find("older record layout"), std::string::npos) << s[3].text;
  EXPECT_EQ(s[3].caption, "TOLD");
  EXPECT_EQ(records<TCOPY>(), Lines{"A|1.00|1"}) << "the file and its records stay";
}

TEST_F(ProQueueCopyTest, CopyFromFileFilterErrorsAndMissingFiles) {
  Queue<TCOPY> q;
  q.add();
  // A filter on a missing file counts as done, empties the queue and creates no file.
  EXPECT_EQ(pq.COPYFROMFILE(session.access<TCOPY>(), q, 0, "Qty > 1"), 1);
  EXPECT_EQ(q.records(), 0);
  auto names = Database::open(dir.str())->tableNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "TCOPY"), 0) << "nor is the file created";
  EXPECT_TRUE(port.shown.empty()) << "a missing file is no error";

  addRecord<TCOPY>("A", "1.00", 1);
  // A syntax error, a division by zero and an unknown field each fail at evaluation, with an
  // exclamation icon and the filter after a bar in the text.
  const std::pair<const char*, const char*> bad[] = {
      {"Qty >", "Evaluate Error"},
      {"Qty / 0", "Evaluate Error"},
      {"Nosuchfield = 1", "Evaluate Error"},
  };
  for (auto [filter, caption] : bad) {
    SCOPED_TRACE(filter);
    port.shown.clear();
    EXPECT_EQ(pq.COPYFROMFILE(session.access<TCOPY>(), q, 0, filter), 0);
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].caption, caption);
    EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);
    EXPECT_NE(port.shown[0].text.find(std::string("|") + filter), std::string::npos)
        << port.shown[0].text;
  }
}

TEST_F(ProQueueCopyTest, ACopyFromAFileThatIsNotThereGivesNothingButOneThatCannotBeReadIsRefused) {
  addRecord<TCOPY>("A", "1.00", 1);

  auto& elsewhere = session.access<TCOPYB>();
  // The disk name now points into a folder that does not exist. The copy gives an empty queue and
  // creates no folder.
  elsewhere.setDiskNameSource([] { return std::string("nosuch/TCOPYB"); });
  Queue<TCOPYB> inFolder;
  inFolder.add();
  EXPECT_EQ(pq.COPYFROMFILE(elsewhere, inFolder), 1) << "a folder that is not there";
  EXPECT_EQ(inFolder.records(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "nosuch"));
  Queue<TLINES> lines;
  lines.add();
  EXPECT_EQ(pq.COPYFROMFILE(session.access<TLINES>(), lines), 1) << "a text file not there";
  EXPECT_EQ(lines.records(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "lines.txt"));
  EXPECT_TRUE(port.shown.empty()) << "a missing file is no error";

  // TCOPY is there in another layout: it is refused, not taken for an empty file.
  Queue<TOLD> old;
  // TCOPY on disk has another layout, so the copy is refused with an open error instead of reading
  // as empty.
  EXPECT_EQ(pq.COPYFROMFILE(session.access<TOLD>(), old), 0);
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text.rfind("Open File:", 0), 0u) << port.shown[0].text;
  EXPECT_EQ(port.shown[0].caption, "TOLD");
}
