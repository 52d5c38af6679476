/*
 * Gathers the building blocks postings share: the add-or-change mode, document line walks and
 * fetches, refusal texts in English or Afrikaans, batched reads and writes of animals and lines,
 * document deletion with its back-out callbacks, a group posting's chosen animals, and the texts
 * of a posting's summary. fetchAnimals, PostedAnimals and HeldLines trade one call per record for
 * one call per batch. PostedAnimals and HeldLines write only when kBatch records are waiting, so
 * the last partial batch reaches the file only through a final flush. Texts switch to Afrikaans
 * whenever userReadsAfrikaans says so.
 */
#include "transactions/posting/posting_model.h"
#include "platform/base/user_language.h"
#include "platform/records/compare_no_case.h"

#include "data/numbering.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/not_on_file.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

namespace ptl {

namespace {

// Stored as a byte so the atomic holds a plain integer. The casts in and out keep the enum's
// values.
std::atomic<BYTE> g_addOrChange{static_cast<BYTE>(PostingMode::Add)};

} // namespace

void setAddOrChange(PostingMode mode) {
  g_addOrChange = static_cast<BYTE>(mode);
}

PostingMode addOrChange() {
  return static_cast<PostingMode>(g_addOrChange.load());
}

std::string lookUpdateText(LONG date) {
  if (date == kNoDate)
    return std::string();
  Ymd d = ymdFromDate(date);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month, d.day);
  return text;
}

DbResult forEachDocumentLine(Table& lines, ULONG documentNumber,
                             const std::function<void(std::int64_t, const FLT10&)>& line) {
  FLT10 probe;
  probe.clear();
  probe.DocumentNumber = documentNumber;
  Cursor c(lines, FLT10::DocNumKey);
  // Limiting the range to the document number on the first key part restricts the walk to this
  // document's lines.
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    line(c.position(), l);
  return r;
}

// Appends the lack's phrase to the field's name in the user's language. "Date" with Lack::Date
// gives "Date: type a date.".
PostingResult refusedLacking(const char* english, const char* afrikaansName, Lack what) {
  const bool af = userReadsAfrikaans();
  std::string text = af ? afrikaansName : english;
  switch (what) {
  case Lack::Date:
    text += af ? ": tik 'n datum." : ": type a date.";
    break;
  case Lack::AboveZero:
    text += af ? ": tik 'n waarde groter as 0." : ": type a value above 0.";
    break;
  case Lack::Choice:
    text += af ? ": kies een." : ": choose one.";
    break;
  case Lack::Text:
    text += af ? ": dit mag nie leeg wees nie." : ": it cannot be blank.";
    break;
  }
  return PostingResult::refused(std::move(text));
}

PostingResult refusedUnlessOnFile(FileManager& file, int key, std::string_view code,
                                  const char* english, const char* afrikaansName) {
  // The clipped code is both checked and looked up. A blank one is refused as Lack::Text before
  // any file is opened.
  const std::string typed(clipped(code));
  if (typed.empty())
    return refusedLacking(english, afrikaansName, Lack::Text);
  OpenFiles opened{&file};
  if (!opened.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  DbResult failure;
  switch (findCode(file, key, typed, &failure)) {
  case CodeFound::OnFile:
    return PostingResult::posted();
  case CodeFound::Unread:
    return failure ? PostingResult::failedQuietly() : PostingResult::failed(failure);
  case CodeFound::NotOnFile:
    break;
  }
  const bool af = userReadsAfrikaans();
  // The refusal names the code as typed and the field in the user's language.
  return PostingResult::refused(notOnFileMessage(typed, af, af ? afrikaansName : english));
}

// The transaction runs on the database of the first file listed, so files must not be empty. A
// failure of the write takes failureText through withFailureText.
PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write, const char* failureText) {
  OpenFiles opened(files);
  if (!opened.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  return runPosting((*files.begin())->database(), write).withFailureText(failureText);
}

namespace {

// A kind of document as the texts name it, in Afrikaans.
std::string documentKindInAfrikaans(const std::string& kind) {
  if (kind == "Feeding")
    return "Voeding";
  if (kind == "Transaction")
    return "Transaksie";
  return kind;
}

} // namespace

DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position,
                               const std::optional<FLT01>& asOpened) {
  // Only a document with the opened number is compared with the form's copy; otherwise it is
  // simply fetched.
  if (asOpened && asOpened->DocumentNumber == number)
    return stillAsOpened(documents, FLT01::DocumentNoKey, *asOpened, document, position);
  document.clear();
  document.DocumentNumber = number;
  DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, position);
  // A document no longer on file fails with its kind and number in Afrikaans or English. Other
  // errors pass through.
  if (!r && r.status == DbStatus::NotFound)
    return failedWrite(userReadsAfrikaans() ? documentKindInAfrikaans(kind) + " " + std::to_string(number) +
                                         " is nie op lêer nie."
                                   : kind + " " + std::to_string(number) + " is not on file.");
  return r;
}

DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber) {
  // Both numbers are taken before either is checked. A result of 0 from either one fails the
  // posting.
  documentNumber = GETT01DOCNO(session);
  trNumber = GETT01TRNUMBER(session, trCode);
  if (documentNumber == 0 || trNumber == 0)
    return failedWrite("No document number is left for a new " + what + ".");
  return {};
}

// An animal not on file (deleted by another user since it was chosen) is NotFound with a text that
// names it: a posting that cannot go on without it is refused with that text (runPosting).
DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a, std::int64_t* position) {
  // The record is cleared so that only the code is set as the key value for the fetch.
  a.clear();
  a.AnimalCode = code;
  DbResult r = animals.fetch(FLA01::AnimalCodeKey, &a, position);
  // Only NotFound gets the naming text. Other failures keep the store's own text.
  if (r.status == DbStatus::NotFound) {
    const std::string animal(clipped(code));
    r.text = userReadsAfrikaans() ? "Dier " + animal + " is nie meer op lêer nie."
                         : "Animal " + animal + " is no longer on file.";
  }
  return r;
}

DbResult fetchAnimals(Table& animals, const std::vector<std::string>& codes,
                      std::vector<FetchedAnimal>& out) {
  // Every slot starts as not found, so a code the read never meets stays found=false with a
  // cleared record.
  out.assign(codes.size(), {});
  std::vector<FLA01> probes(codes.size());
  std::vector<const void*> at;
  at.reserve(codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    probes[i].clear();
    probes[i].AnimalCode = codes[i];
    at.push_back(&probes[i]);
  }
  const bool foldsCase = animals.desc().keys[FLA01::AnimalCodeKey].nocase;
  auto less = [foldsCase](const std::string& a, const std::string& b) {
    return foldsCase ? compareNoCase(a, b) < 0 : a < b;
  };
  // Indices are grouped by code under the key's case rule. A code listed twice, or in two
  // spellings a folding key treats as one, has both slots filled from the same record.
  std::map<std::string, std::vector<std::size_t>, decltype(less)> byKey(less);
  for (std::size_t i = 0; i < codes.size(); ++i)
    byKey[codes[i]].push_back(i);
  FLA01 read;
  read.clear();
  // The callback runs with the shared read buffer for each record met. A slot is filled only once,
  // so the first record of a code in key order wins.
  return animals.readOnKey(FLA01::AnimalCodeKey, at, {}, {}, &read, [&](std::int64_t position) {
    auto it = byKey.find(read.AnimalCode.str());
    if (it == byKey.end())
      return;
    for (std::size_t i : it->second)
      if (!out[i].found)
        out[i] = {read, position, true};
  });
}

DbResult PostedAnimals::fetch(std::size_t index, FLA01& a, std::int64_t& position) {
  // An index outside the current window reloads kBatch chosen positions starting at it. Index 0
  // with five chosen animals and a larger kBatch loads all five in one readAll.
  if (index < m_from || index >= m_to) {
    m_from = index;
    m_to = std::min(m_chosen.size(), index + kBatch);
    std::vector<std::int64_t> positions;
    for (std::size_t i = m_from; i < m_to; ++i)
      positions.push_back(m_chosen[i].second);
    m_read.clear();
    FLA01 record;
    if (DbResult r = m_animals.readAll(
            positions, &record, [&](std::int64_t at) { m_read[at] = record; });
        !r)
      return r;
  }
  const auto& [code, at] = m_chosen.at(index);
  // A record at the position counts only if it still carries the chosen code. Otherwise the animal
  // is fetched by code, which finds it wherever it now is or gives NotFound with its naming text.
  if (auto it = m_read.find(at); it != m_read.end() && it->second.AnimalCode.str() == code) {
    a = it->second;
    position = at;
    return {};
  }
  return fetchAnimal(m_animals, code, a, &position);
}

DbResult PostedAnimals::put(std::int64_t position, const FLA01& a) {
  // Records wait in m_held until kBatch are held. The caller's final flush writes the rest.
  m_held.emplace_back(position, a);
  return m_held.size() >= kBatch ? flush() : DbResult{};
}

DbResult PostedAnimals::flush() {
  std::vector<std::pair<std::int64_t, const void*>> records;
  records.reserve(m_held.size());
  for (const auto& [at, a] : m_held)
    records.emplace_back(at, &a);
  const DbResult r = m_animals.updateAll(records);
  // The held records are dropped whether or not the update succeeded, so a failed flush is not
  // retried with them.
  m_held.clear();
  return r;
}

DbResult HeldLines::add(const FLT10& line) {
  // Like PostedAnimals::put, lines are inserted kBatch at a time, and the rest only through flush.
  m_held.push_back(line);
  return m_held.size() >= kBatch ? flush() : DbResult{};
}

DbResult HeldLines::flush() {
  std::vector<const void*> records;
  records.reserve(m_held.size());
  for (const FLT10& l : m_held)
    records.push_back(&l);
  const DbResult r = m_lines.insertAll(records);
  m_held.clear();
  return r;
}

DbResult backOutLinesInside(Table& animals, Table& lines,
                            const std::vector<std::int64_t>& positions,
                            const std::vector<FLT10>& records, const DocumentBackOut& how,
                            std::vector<GoneAnimal>& gone) {
  // Each animal once, in the order of its first line.
  struct Animal {
    std::string code;
    FLA01 record;
    std::int64_t position = 0;
    bool found = false;
  };
  std::vector<Animal> touched;
  // Lines whose codes differ only as the animals' key does not tell apart are one animal's.
  const bool foldsCase = animals.desc().keys[FLA01::AnimalCodeKey].nocase;
  auto less = [foldsCase](const std::string& a, const std::string& b) {
    return foldsCase ? compareNoCase(a, b) < 0 : a < b;
  };
  // Slots are keyed under the key's case rule, so lines whose codes differ only in case back out
  // of one animal.
  std::map<std::string, std::size_t, decltype(less)> index(less);
  for (const FLT10& line : records) {
    const std::string code = line.AnimalCode.str();
    if (index.try_emplace(code, touched.size()).second)
      touched.push_back({code, {}, 0, false});
  }
  {
    std::vector<std::string> codes;
    codes.reserve(touched.size());
    for (const Animal& a : touched)
      codes.push_back(a.code);
    std::vector<FetchedAnimal> read;
    // The distinct codes are read in one batch; read[i] belongs to touched[i].
    if (DbResult r = fetchAnimals(animals, codes, read); !r)
      return r;
    for (std::size_t i = 0; i < touched.size(); ++i) {
      touched[i].record = read[i].record;
      touched[i].position = read[i].position;
      touched[i].found = read[i].found;
    }
  }
  // All lines change the records in memory first. Each animal is written once, after its lines are
  // removed.
  for (const FLT10& line : records) {
    Animal& a = touched[index[line.AnimalCode.str()]];
    if (a.found)
      how.line(a.record, line);
    else
      noteGone(gone, line.AnimalCode.str(), line.DocumentNumber);
  }
  // The lines are removed before settle, so settle reads only what remains of the animal's lines.
  if (DbResult r = lines.remove(positions); !r)
    return r;
  std::vector<std::pair<std::int64_t, const void*>> written;
  for (Animal& a : touched) {
    if (!a.found)
      continue;
    if (how.settle)
      if (DbResult r = how.settle(lines, a.record); !r)
        return r;
    written.emplace_back(a.position, &a.record);
  }
  // Animals not on file are skipped here; they are reported through gone.
  return animals.updateAll(written);
}

DbResult deleteDocumentInside(Table& animals, Table& lines, Table& documents, ULONG documentNumber,
                              const DocumentBackOut& how, std::vector<GoneAnimal>& gone,
                              PostingResult& refusal) {
  FLT01 document;
  document.clear();
  document.DocumentNumber = documentNumber;
  std::int64_t documentPosition = 0;
  // A missing document fails with a "not on file" text in the user's language; other errors pass
  // through.
  if (DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, &documentPosition); !r) {
    if (r.status == DbStatus::NotFound)
      return failedWrite(userReadsAfrikaans() ? "Transaksie " + std::to_string(documentNumber) +
                                           " is nie op lêer nie."
                                     : "Transaction " + std::to_string(documentNumber) +
                                           " is not on file.");
    return r;
  }
  std::vector<std::int64_t> positions;
  std::vector<FLT10> records;
  if (DbResult r = forEachDocumentLine(lines, documentNumber,
                                       [&](std::int64_t at, const FLT10& line) {
                                         positions.push_back(at);
                                         records.push_back(line);
                                       });
      !r)
    return r;
  // A veto is stored in refusal and returned as a failed write, so nothing is written.
  if (how.refuse) {
    refusal = how.refuse(lines, document, records);
    if (!refusal.isPosted())
      return failedWrite(refusal.message);
  }
  if (DbResult r = backOutLinesInside(animals, lines, positions, records, how, gone); !r)
    return r;
  return documents.remove(documentPosition);
}

DocumentDeleteResult deleteDocument(Session& session, ULONG documentNumber,
                                    const DocumentBackOut& how) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok())
    return {PostingResult::failedQuietly(), {}};
  std::vector<GoneAnimal> gone;
  PostingResult refusal = PostingResult::posted();
  const PostingResult r = runPosting(
      a01.database(),
      [&]() {
        // Cleared on each run of the lambda so that notes from an earlier attempt do not
        // accumulate.
        gone.clear();
        return deleteDocumentInside(a01.table(), t10.table(), t01.table(), documentNumber, how,
                                    gone, refusal);
      },
      how.overflowText);
  // The browse's position was the document's.
  t01.forgetPosition();
  // A refusal is reported as itself. Warnings follow only a delete that posted.
  if (!refusal.isPosted())
    return {refusal, {}};
  return {r, r ? goneWarnings(gone) : std::vector<std::string>{}};
}

namespace {

// The warning for an animal not on file whose `lineCount` lines of the document went without it.
std::string animalGoneText(const std::string& animal, int lineCount, ULONG documentNumber) {
  // One line takes the singular text. Two lines of document 50 for A2 give "its 2 lines of
  // transaction 50 were deleted without it.".
  const std::string number = std::to_string(documentNumber);
  const std::string count = std::to_string(lineCount);
  if (userReadsAfrikaans())
    return "Dier " + animal + " is nie op lêer nie: " +
           (lineCount == 1 ? "sy lyn van transaksie " + number + " is"
                           : "sy " + count + " lyne van transaksie " + number + " is") +
           " sonder dit geskrap.";
  return "Animal " + animal + " is not on file: " +
         (lineCount == 1 ? "its line of transaction " + number + " was"
                         : "its " + count + " lines of transaction " + number + " were") +
         " deleted without it.";
}

} // namespace

void noteGone(std::vector<GoneAnimal>& gone, const std::string& code, ULONG document, int lines) {
  for (GoneAnimal& g : gone)
    if (g.code == code && g.document == document) {
      g.lines += lines;
      return;
    }
  gone.push_back({code, document, lines});
}

std::vector<std::string> goneWarnings(const std::vector<GoneAnimal>& gone) {
  std::vector<std::string> out;
  for (const GoneAnimal& g : gone)
    out.push_back(animalGoneText(g.code, g.lines, g.document));
  return out;
}

namespace {

// Reads the animals a group posting takes in animal-code order, handing each with its position
// to `take`: only the fields `fields` (besides the code), or every field when it is empty.
template <class Take>
DbResult readChosenAnimals(Session& session, bool allAnimals, std::vector<int> fields, Take take) {
  FileManager& animals = session.access<FLA01>();
  // The file is opened only if it was closed, and closed again only then, so a caller's open file
  // is left open.
  bool opened = animals.opened();
  if (!opened && animals.open() != Level::Benign)
    return {DbStatus::Error, "The animals could not be opened", 0};
  Cursor c(animals.table(), FLA01::AnimalCodeKey);
  if (!fields.empty())
    c.readOnly(std::move(fields));
  DbResult r;
  FLA01 a;
  // Only animals in the herd are handed on. Unless every animal is wanted, they must also have
  // Checked equal to 1.
  while (readNext(c, &a, r))
    if (a.Status == kInHerd && (allAnimals || a.Checked == 1))
      take(c.position(), a);
  if (!opened)
    animals.close();
  return r;
}

} // namespace

DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes) {
  codes.clear();
  // Only Status and Checked are read besides the code, which is enough for the filter and the
  // codes.
  const DbResult r = readChosenAnimals(
      session, allAnimals,
      {FLA01::desc().fieldIndex("Status"), FLA01::desc().fieldIndex("Checked")},
      [&codes](std::int64_t, const FLA01& a) { codes.push_back(a.AnimalCode.str()); });
  // On a read error the list is emptied, so a caller never works from a partial list.
  if (!r)
    codes.clear();
  return r;
}

DbResult chosenAnimals(Session& session, bool allAnimals,
                       std::vector<std::pair<std::int64_t, FLA01>>& animals) {
  animals.clear();
  // An empty field list reads every field, so each record is whole with its position.
  const DbResult r =
      readChosenAnimals(session, allAnimals, {}, [&animals](std::int64_t at, const FLA01& a) {
        animals.emplace_back(at, a);
      });
  if (!r)
    animals.clear();
  return r;
}

std::string moneyText(const Number& value) {
  const std::string text = formatNumber("@n-15.2", static_cast<std::int64_t>(value.scaledTo(2)), 2);
  // Leading spaces of the formatted amount are dropped. An all-space text gives an empty string,
  // because npos is cut down to the length.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string animalsText(std::size_t count) {
  // Exactly 1 takes the singular, and 0 takes the plural: "0 animals".
  const bool one = count == 1;
  return std::to_string(count) +
         (userReadsAfrikaans() ? (one ? " dier" : " diere") : (one ? " animal" : " animals"));
}

std::string postedForAnimalsText(int count, const Number& total, bool credit) {
  // A negative count is first raised to 0, so the cast to size_t cannot wrap.
  const std::string n = animalsText(static_cast<std::size_t>(std::max(count, 0)));
  if (userReadsAfrikaans())
    return "Transaksie gepos vir " + n + ". " +
           (credit ? "|Totale krediet : R" : "|Totale koste : R") + moneyText(total);
  return "Transaction posted for " + n + ". " +
         (credit ? "|Total credit : R" : "|Total cost : R") + moneyText(total);
}

} // namespace ptl
