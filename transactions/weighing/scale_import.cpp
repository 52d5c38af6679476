#include "transactions/weighing/scale_import.h"

#include "data/transaction_codes.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/base/decimal.h"
#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_texts.h"
#include "transactions/weighing/weighings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace ptl {

namespace {

bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Field `number` (1-based) of a comma-separated line, at most 128 characters, without an opening
// double quote; empty when the line has fewer fields.
std::string_view csvField(std::string_view line, USHORT number) {
  if (number == 0)
    return {};
  std::size_t from = 0;
  for (USHORT n = 1; n < number; ++n) {
    std::size_t comma = line.find(',', from);
    if (comma == std::string_view::npos)
      return {};
    from = comma + 1;
  }
  std::size_t comma = line.find(',', from);
  std::string_view field =
      line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
  field = field.substr(0, 128);
  if (!field.empty() && field.front() == '"')
    field.remove_prefix(1);
  return field;
}

// A line refused for `why` (one of the texts above), told after its identifier.
ScaleLineYield refusedAfter(const std::string& identifier, const char* why) {
  // The message texts keep no space at their ends: the one between stays here.
  return ScaleLineYield::refused(identifier + " " + userText(why)); // the texts: messageEnglish
}

} // namespace

// ---- taking a line apart ----

ScaleFileSpec scaleFileSpecOf(const FLW90& p) {
  ScaleFileSpec s;
  s.commaSeparated = p.ImportType != 0;
  s.lineStart = p.LineStart;
  s.idField = p.IDFieldNo;
  s.massField = p.MassFieldNo;
  s.idStart = p.IdStart;
  s.idLength = p.IDLength;
  s.massStart = p.MassStart;
  s.massLength = p.MassLength;
  return s;
}

std::optional<ULONG> scaleMassOf(std::string_view text) {
  auto blankOrQuote = [](char c) { return c == ' ' || c == '"' || c == '\t'; };
  while (!text.empty() && blankOrQuote(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blankOrQuote(text.back()))
    text.remove_suffix(1);
  if (text.empty())
    return ULONG{0};
  // Only digits with at most one decimal point: a sign, letters or a second point are no mass.
  int points = 0;
  for (char c : text) {
    if (c == '.')
      ++points;
    else if (!isDigit(c))
      return std::nullopt;
  }
  if (points > 1 || text == ".")
    return std::nullopt;
  std::optional<Number> n = Number::parse(text);
  if (!n)
    return std::nullopt;
  Number whole = n->rounded(0);
  if (whole > Number(static_cast<long long>(std::numeric_limits<ULONG>::max())))
    return std::nullopt;
  return static_cast<ULONG>(whole.toInt());
}

ScaleLine readScaleFileLine(std::string_view raw, const ScaleFileSpec& spec) {
  std::string line(raw.substr(0, kScaleLineWidth));
  line.resize(kScaleLineWidth, ' ');
  ScaleLine out;
  std::string_view id, mass;
  bool readsMass = true;
  if (spec.commaSeparated) {
    id = csvField(line, spec.idField);
    readsMass = spec.massField != spec.idField;
    if (readsMass)
      mass = csvField(line, spec.massField);
  } else {
    readsMass = spec.massLength > 0;
    id = scaleColumns(line, spec.idStart, spec.idLength);
    std::size_t first = id.find_first_not_of(' ');
    id = first == std::string_view::npos ? std::string_view{} : id.substr(first);
    mass = scaleColumns(line, spec.massStart, spec.massLength);
  }
  out.identifier = std::string(id.substr(0, 8));
  out.mass = scaleMassOf(mass);
  out.massBlank = readsMass && mass.find_first_not_of(" \t\"") == std::string_view::npos;
  return out;
}

std::string scaleAnimalCode(std::string_view identifier) {
  std::string prefix, digits;
  for (std::size_t i = 0; i < identifier.size() && i < 3 && isLetter(identifier[i]); ++i)
    prefix += identifier[i];
  for (char c : identifier)
    if (isDigit(c))
      digits += c;
  std::string number;
  if (!digits.empty() && digits.size() <= 5)
    number = std::string(5 - digits.size(), '0') + digits;
  return (prefix + number).substr(0, 8);
}

// ---- one import ----

ScaleImport::ScaleImport(Session& session) : ScaleImport(session, newScaleImportMark("WEIGH ")) {}

ScaleImport::ScaleImport(Session& session, std::string mark)
    : ScaleImportRows(session, std::move(mark), FLW01::AnimCodeTrDateKey) {}

ScaleReadResult ScaleImport::readFile(const std::string& path, const ScaleFileSpec& spec,
                                      LONG weighDate, const ScaleReadProgress& progress,
                                      std::uintmax_t largest) {
  ScaleReadResult out;
  // A file far beyond any yard's is refused before it is read (its size taken with stat, which
  // opens nothing), and again should it have grown meanwhile.
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > largest) {
    out.posting = PostingResult::refused(scaleFileTooLargeText(path, size, largest));
    return out;
  }
  GatedRead read = readThroughGate(path);
  if (!read.refusal.empty()) {
    out.posting = PostingResult::refused(read.refusal);
    return out;
  }
  if (!read.bytes) {
    out.posting = PostingResult::refused(scaleFileNotOpenedText(path));
    return out;
  }
  if (read.bytes->size() > largest) {
    out.posting = PostingResult::refused(scaleFileTooLargeText(path, read.bytes->size(), largest));
    return out;
  }

  // Taking the lines apart is the first half of the way, writing the rows the second.
  bool stopped = false;
  int told = -1;
  auto tell = [&](int percent) {
    if (percent != told && progress && !stopped) {
      told = percent;
      stopped = !progress(percent);
    }
    return !stopped;
  };
  const std::size_t total = read.bytes->size();
  std::istringstream in(std::move(*read.bytes));
  read.bytes.reset();
  ScaleFileReading::NextLine lines = ScaleFileReading::linesOf(in);
  std::size_t consumed = 0;
  auto next = [&](std::string& line) {
    if (!tell(total == 0 ? 0 : static_cast<int>(50 * consumed / total)) || !lines(line))
      return false;
    consumed += line.size() + 1;
    return true;
  };
  // The rows are gathered first, so that the data set is held only while they are written.
  std::vector<FLW01> rows;
  ScaleFileReading reading;
  reading.read(next, spec.lineStart, [&](std::string_view line) {
    ScaleLine taken = readScaleFileLine(line, spec);
    if (taken.identifier.find(',') != std::string::npos)
      return refusedAfter(taken.identifier, kIdInconsistent);
    if (!taken.mass)
      return refusedAfter(taken.identifier, kMassInconsistent);
    FLW01 row;
    row.clear();
    row.AnimalCode = scaleAnimalCode(taken.identifier);
    // Nothing the user could correct into a weighing: no row.
    if (row.AnimalCode.str().empty() && *taken.mass == 0)
      return ScaleLineYield::refused(userText(kNoCodeNoMass)); // the texts: messageEnglish
    // An animal the scale weighed nothing for is no weighing of 0 kg.
    if (taken.massBlank)
      return refusedAfter(taken.identifier, kNoMass);
    row.TrDate = weighDate;
    row.SoldMass = *taken.mass;
    row.TrCode = 0;
    markRow(row);
    rows.push_back(row);
    return ScaleLineYield::row();
  });
  if (stopped) {
    out.posting = scaleReadCancelled();
    return out;
  }
  if (in.bad()) {
    out.posting = PostingResult::refused(scaleFileNotReadText(path));
    return out;
  }
  out.skipped = reading.problems().count();
  if (rows.empty()) {
    out.posting = reading.result(path);
    return out;
  }

  auto& w01 = m_session.access<FLW01>();
  if (w01.useFile() != Level::Benign) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  const PostingResult posted = runPosting(w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i) {
      if (!tell(50 + static_cast<int>(50 * i / rows.size())))
        return failedWrite("");
      r = w01.table().insert(&rows[i]);
    }
    return r;
  });
  w01.forgetPosition();
  if (stopped) {
    out.posting = scaleReadCancelled();
    return out;
  }
  if (!posted) {
    out.posting = posted;
    return out;
  }
  tell(100);
  out.rows = static_cast<int>(rows.size());
  out.warning = reading.warning(path);
  return out;
}

std::string noSuchAnimalReason() {
  return userText("No animal with this code");
}

std::string scaleWeighingsPostedText(int animals) {
  const std::string n = animalsText(static_cast<std::size_t>(std::max(animals, 0)));
  return userText("Weighings posted for %1.", {n});
}

ScaleUpdateResult ScaleImport::update(const CampAsker& askCamp) {
  ScaleUpdateResult out;
  auto& a01 = m_session.access<FLA01>();
  auto& t10 = m_session.access<FLT10>();
  auto& w01 = m_session.access<FLW01>();
  OpenFiles files{&a01, &t10, &w01};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }

  // This import's rows and their animals, read before anything is written.
  struct Taken {
    std::int64_t position;
    FLW01 row;
    bool found;
  };
  std::vector<Taken> taken;
  // The animals whose weigh date lies before their last camp change are asked about once for
  // each date, before the data set is held: the posting of each row then only takes the answer.
  std::map<LONG, DateChecks> checks;
  std::set<std::pair<LONG, std::string>> checked;
  for (std::int64_t position : ownRows()) {
    Taken t{position, {}, false};
    if (DbResult r = w01.table().read(position, &t.row); !r) {
      if (r.status == DbStatus::NotFound)
        continue;
      out.posting = PostingResult::failed(r);
      return out;
    }
    if (!owns(t.row))
      continue; // no longer ours
    const std::string code = t.row.AnimalCode.str();
    FLA01 animal;
    animal.clear();
    animal.AnimalCode = code;
    if (!code.empty()) {
      DbResult found = a01.table().fetch(FLA01::AnimalCodeKey, &animal);
      if (!found && found.status != DbStatus::NotFound) {
        out.posting = PostingResult::failed(found);
        return out;
      }
      t.found = static_cast<bool>(found);
    }
    if (t.found && animal.Status == kInHerd && checked.emplace(t.row.TrDate, code).second)
      checks.try_emplace(t.row.TrDate, m_session, t.row.TrDate).first->second.add(animal);
    taken.push_back(t);
  }
  if (taken.empty())
    return out;
  std::map<LONG, CampAnswer> answers;
  for (auto& [date, dateChecks] : checks) {
    DbResult r = dateChecks.answer([&, date = date](const CampQuestion& q) {
      const CampAnswer a = askCamp ? askCamp(q) : CampAnswer::Skip;
      answers[date] = a;
      return a;
    });
    if (!r) {
      out.posting = PostingResult::failed(r);
      return out;
    }
  }
  const CampAsker answered = [&answers](const CampQuestion& q) {
    auto it = answers.find(q.date);
    return it == answers.end() ? CampAnswer::Skip : it->second;
  };

  // Each row is posted as a weighing is, by the weighing's own rules; the rows it passes over
  // stay for the user to correct. A failed write undoes every row.
  std::set<std::string> weighed;
  PassedOver passed;
  std::optional<PostingResult> rowFailed;
  const PostingResult result = runPosting(w01.database(), [&]() {
    for (const Taken& t : taken) {
      const std::string code = t.row.AnimalCode.str();
      if (!t.found) {
        passed.add(noSuchAnimalReason(), code.empty() ? "?" : code);
        ++out.remaining;
        continue;
      }
      const WeighingRowResult posted = postWeighingRow(
          m_session,
          {code, 0, t.row.TrDate, Number(static_cast<unsigned long>(t.row.SoldMass)), answered});
      if (posted.posting.outcome == PostingResult::Outcome::Failed) {
        rowFailed = posted.walk.isPosted() ? posted.posting : posted.walk;
        return failedWrite("");
      }
      if (!posted.reason.empty())
        passed.add(posted.reason, code);
      if (!posted.posting.isPosted()) {
        ++out.remaining;
        continue;
      }
      if (DbResult r = w01.table().remove(t.position); !r)
        return r;
      ++out.posted;
      weighed.insert(code);
    }
    return DbResult::ok();
  });
  w01.forgetPosition();
  if (!result) {
    ScaleUpdateResult rolledBack;
    rolledBack.posting = rowFailed ? *rowFailed : result;
    rolledBack.remaining = static_cast<int>(taken.size());
    return rolledBack;
  }
  out.passedOver = std::move(passed);
  const std::string text = scaleWeighingsPostedText(static_cast<int>(weighed.size()));
  out.posting = out.posted > 0 ? PostingResult::posted(text) : PostingResult::postedNothing(text);
  return out;
}

} // namespace ptl
