#include "transactions/weighing/scale_import.h"

#include "masters/scale/scale_file_reading.h"
#include "platform/base/store_files.h"
#include "platform/base/decimal.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_model.h"
#include "transactions/weighing/weighings.h"

#include <cctype>
#include <limits>
#include <sstream>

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
  if (spec.commaSeparated) {
    id = csvField(line, spec.idField);
    if (spec.massField != spec.idField)
      mass = csvField(line, spec.massField);
  } else {
    id = scaleColumns(line, spec.idStart, spec.idLength);
    std::size_t first = id.find_first_not_of(' ');
    id = first == std::string_view::npos ? std::string_view{} : id.substr(first);
    mass = scaleColumns(line, spec.massStart, spec.massLength);
  }
  out.identifier = std::string(id.substr(0, 8));
  out.mass = scaleMassOf(mass);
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
                                      LONG weighDate) {
  ScaleReadResult out;
  GatedRead read = readThroughGate(path);
  if (!read.refusal.empty()) {
    out.posting = PostingResult::refused(read.refusal);
    return out;
  }
  if (!read.bytes) {
    out.posting = PostingResult::refused("The scale file " + path + " could not be opened.");
    return out;
  }
  std::istringstream in(std::move(*read.bytes));
  // The rows are gathered first, so that the data set is held only while they are written.
  std::vector<FLW01> rows;
  ScaleFileReading reading;
  reading.read(ScaleFileReading::linesOf(in), spec.lineStart, [&](std::string_view line) {
    ScaleLine taken = readScaleFileLine(line, spec);
    if (taken.identifier.find(',') != std::string::npos)
      return ScaleLineYield::refused(taken.identifier + kIdInconsistent);
    if (!taken.mass)
      return ScaleLineYield::refused(taken.identifier + kMassInconsistent);
    FLW01 row;
    row.clear();
    row.AnimalCode = scaleAnimalCode(taken.identifier);
    // Nothing the user could correct into a weighing: no row.
    if (row.AnimalCode.str().empty() && *taken.mass == 0)
      return ScaleLineYield::refused(kNoCodeNoMass);
    row.TrDate = weighDate;
    row.SoldMass = *taken.mass;
    row.TrCode = 0;
    markRow(row);
    rows.push_back(row);
    return ScaleLineYield::row();
  });
  if (in.bad()) {
    out.posting = PostingResult::refused("The scale file " + path + " could not be read.");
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
    for (std::size_t i = 0; r && i < rows.size(); ++i)
      r = w01.table().insert(&rows[i]);
    return r;
  });
  w01.forgetPosition();
  if (!posted) {
    out.posting = posted;
    return out;
  }
  out.rows = static_cast<int>(rows.size());
  out.warning = reading.warning(path);
  return out;
}

ScaleUpdateResult ScaleImport::update() {
  ScaleUpdateResult out;
  auto& a01 = m_session.access<FLA01>();
  auto& t10 = m_session.access<FLT10>();
  auto& w01 = m_session.access<FLW01>();
  OpenFiles files{&a01, &t10, &w01};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  const std::vector<std::int64_t> rows = ownRows();
  if (rows.empty())
    return out;

  GainWalkOptions options;
  options.zeroMassCounts = true;
  options.setAnimalGains = false;
  std::optional<PostingResult> walkFailed; // how the walk of an animal failed
  const PostingResult result = runPosting(w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i) {
      FLW01 row;
      if (r = w01.table().read(rows[i], &row); !r)
        break;
      if (!owns(row))
        continue; // no longer ours
      if (row.SoldMass == 0) {
        // No weighing of 0 kg: it would become the animal's last mass and spoil its gains. The
        // row stays for the user to give it a mass.
        ++out.remaining;
        ++out.massless;
        continue;
      }
      FLA01 animal;
      animal.clear();
      animal.AnimalCode = row.AnimalCode.str();
      DbResult found = row.AnimalCode.str().empty()
                           ? DbResult{DbStatus::NotFound, "", 0}
                           : a01.table().fetch(FLA01::AnimalCodeKey, &animal);
      if (!found) {
        if (found.status != DbStatus::NotFound) {
          r = found;
          break;
        }
        ++out.remaining; // stays for the user to correct
        continue;
      }
      FLT10 line;
      line.clear();
      line.AnimalCode = animal.AnimalCode.str();
      line.Date = row.TrDate;
      line.TrCode = kTrWeighing;
      if (!line.Weight.tryAssign(Number(static_cast<unsigned long>(row.SoldMass)))) {
        ++out.remaining; // a mass no weighing can hold: left to be corrected
        continue;
      }
      if (r = t10.table().insert(&line); !r)
        break;
      GainWalkResult walked = walkWeighingGains(m_session, animal.AnimalCode.str(), options);
      if (walked.level != Level::Benign) {
        walkFailed = walked.posting;
        r = failedWrite("");
        break;
      }
      if (r = w01.table().remove(rows[i]); !r)
        break;
      ++out.posted;
    }
    return r;
  });
  w01.forgetPosition();
  if (!result) {
    ScaleUpdateResult rolledBack;
    rolledBack.posting = walkFailed ? *walkFailed : result;
    rolledBack.remaining = static_cast<int>(rows.size());
    return rolledBack;
  }
  if (out.remaining > 0)
    out.warning = scaleRowsRemainingText("The animals remaining could not be found", out.massless);
  return out;
}

} // namespace ptl
