#include "masters/scale/old_scale_import.h"

#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "platform/records/store.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace ptl {

namespace {

// The mass text read as a number: leading spaces, an optional sign, digits and a decimal part;
// anything after the number is ignored, and the kilograms are cut to a whole number. Nothing when
// that is no positive number: no weighing of "abc", "-250" or 0 kg is made.
std::optional<ULONG> massOf(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos)
    return std::nullopt;
  std::size_t end = i;
  if (end < text.size() && (text[end] == '-' || text[end] == '+'))
    ++end;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
    ++end;
  std::optional<Number> n = Number::parse(text.substr(i, end - i));
  if (!n || n->isNegative())
    return std::nullopt;
  Number whole = n->integerPart();
  if (!(whole > Number(0)))
    return std::nullopt;
  if (whole > Number(static_cast<long long>(std::numeric_limits<ULONG>::max())))
    return std::numeric_limits<ULONG>::max();
  return static_cast<ULONG>(whole.toInt());
}

} // namespace

UserPort* oldScaleImportPort(Session& session) {
  if (session.errors && session.errors->userPort())
    return session.errors->userPort();
  return session.userPort();
}

ScaleLayout scaleLayoutOf(const FLW90& program) {
  return {program.IdStart, program.IDLength, program.MassStart, program.MassLength};
}

ScaleReading readScaleLine(std::string_view line, const ScaleLayout& layout) {
  ScaleReading out;
  std::string_view code = scaleColumns(line, layout.idStart, layout.idLength);
  std::size_t first = code.find_first_not_of(' ');
  code = first == std::string_view::npos ? std::string_view{} : code.substr(first);
  code = code.substr(0, 6);
  // Trailing spaces mean nothing in a stored code; dropping them keeps the reading comparable.
  out.code = std::string(code.substr(0, code.find_last_not_of(' ') + 1));
  std::string_view mass = scaleColumns(line, layout.massStart, layout.massLength);
  out.mass = massOf(mass);
  first = mass.find_first_not_of(' ');
  mass = first == std::string_view::npos ? std::string_view{} : mass.substr(first);
  out.massText = std::string(mass.substr(0, mass.find_last_not_of(' ') + 1));
  return out;
}

SREAL unroundedDailyGain(const Number& mass, LONG date, const Number& earlierMass,
                         LONG earlierDate) {
  if (date == earlierDate)
    return 0; // no days between them: no gain to speak of, and no division by zero
  Number gain = (mass - earlierMass) / Number(static_cast<long long>(date) - earlierDate);
  return static_cast<SREAL>(gain.toDouble());
}

OldScaleImport::OldScaleImport(Session& session)
    : OldScaleImport(session, newScaleImportMark("SCALE ")) {}

OldScaleImport::OldScaleImport(Session& session, std::string mark)
    : ScaleImportRows(session, std::move(mark), FLW01::ClientsCodeKey) {}

ScaleReadResult OldScaleImport::importLines(const ScaleLayout& layout, LONG weighDate,
                                            const ScaleReadProgress& progress) {
  auto& text = m_session.access<FLW02>();
  auto& w01 = m_session.access<FLW01>();
  if (w01.useFile() != Level::Benign)
    return {PostingResult::failedQuietly()};
  text.CREATE = false; // a missing scale file is not made: it simply gives no rows
  if (text.open() != Level::Benign)
    return {PostingResult::failedQuietly()}; // told by the error handler

  // Once a row could not be written: the file's handler has told why, and the import fails
  // quietly.
  std::optional<PostingResult> notInserted;
  ScaleFileReading reading;
  // How far the reading has come: the bytes of the lines read of the file's size.
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(text.diskName(), sizeError);
  std::uintmax_t readBytes = 0;
  int told = -1;
  bool stopped = false;
  const PostingResult read = runPosting(w01.database(), [&]() {
    text.set();
    auto next = [&](std::string& line) {
      if (notInserted || stopped || text.next() != Level::Benign)
        return false;
      line = text.record.TxtLine.str();
      readBytes += line.size() + 1;
      const int percent =
          sizeError || size == 0
              ? 0
              : static_cast<int>(std::min<std::uintmax_t>(99, readBytes * 100 / size));
      if (progress && percent != told) {
        told = percent;
        stopped = !progress(percent);
      }
      return !stopped;
    };
    reading.read(next, 0, [&](std::string_view line) {
      ScaleReading taken = readScaleLine(line, layout);
      if (!taken.mass)
        return ScaleLineYield::refused(taken.code + " mass \"" + taken.massText +
                                       "\" is not a positive number, ignored!");
      w01.record.clear();
      w01.record.ClientsCode = taken.code;
      w01.record.TrDate = weighDate;
      w01.record.SoldMass = *taken.mass;
      markRow(w01.record);
      if (!notInserted && w01.insert() != Level::Benign)
        notInserted = PostingResult::failedQuietly();
      return ScaleLineYield::row();
    });
    // Rolled back when a row failed or the user cancelled: none of the file's rows stay.
    return notInserted || stopped ? failedWrite("") : DbResult::ok();
  });
  const std::string fileName = text.diskName();
  text.close();
  w01.forgetPosition();
  if (stopped)
    return {scaleReadCancelled()};
  if (!read)
    return {notInserted.value_or(read)};
  return {reading.result(fileName), reading.rows(), reading.problems().count(),
          reading.warning(fileName)};
}

OldScaleImport::LastWeighing OldScaleImport::regain(const FLA01& animal) {
  auto& a02 = m_session.access<FLA02>();
  const Number purchaseMass = animal.PurchaseMass;
  // Collected first, then written, so that no write disturbs the reading order.
  std::vector<std::int64_t> weighings;
  a02.record.clear();
  a02.record.AnimalCode = animal.AnimalCode;
  a02.record.WeighDate = std::numeric_limits<LONG>::min();
  a02.setAt(FLA02::AnimalDateKey);
  while (a02.tryNext() == Level::Benign && a02.record.AnimalCode == animal.AnimalCode)
    weighings.push_back(a02.position());

  LastWeighing last{purchaseMass.integerPart(), animal.PurchaseDate};
  for (std::int64_t at : weighings) {
    if (a02.reget(at) != Level::Benign)
      continue;
    const Number mass(static_cast<long long>(a02.record.Mass));
    a02.record.ADG =
        unroundedDailyGain(mass, a02.record.WeighDate, purchaseMass, animal.PurchaseDate);
    a02.record.PDG = unroundedDailyGain(mass, a02.record.WeighDate, last.mass, last.date);
    last = {mass, a02.record.WeighDate};
    if (a02.update() != Level::Benign)
      last.failed = true;
  }
  return last;
}

bool OldScaleImport::postRow(const FLW01& row) {
  if (row.SoldMass > std::numeric_limits<USHORT>::max())
    return false; // would not fit the weighing's mass
  auto& a01 = m_session.access<FLA01>();
  a01.record.clear();
  a01.record.AnimalCode = row.ClientsCode;
  if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign)
    return false;
  const FLA01 animal = a01.record;
  const std::int64_t animalAt = a01.position();

  auto& a02 = m_session.access<FLA02>();
  a02.record.clear();
  a02.record.AnimalCode = animal.AnimalCode;
  a02.record.WeighDate = row.TrDate;
  a02.record.Mass = static_cast<USHORT>(row.SoldMass);
  if (a02.tryInsert() != Level::Benign)
    return false; // the row stays for the user to mend

  LastWeighing last = regain(animal);
  if (last.failed || a01.reget(animalAt) != Level::Benign)
    return false;
  // Only the last mass and its date change: the animal's last gains stay as they were.
  a01.record.LastMass = last.mass;
  a01.record.LastMassDate = last.date;
  return a01.update() == Level::Benign;
}

PostResult OldScaleImport::post() {
  PostResult result;
  auto& w01 = m_session.access<FLW01>();
  std::vector<std::int64_t> rows = ownRows();
  if (rows.empty())
    return result;
  if (m_session.access<FLA01>().useFile() != Level::Benign ||
      m_session.access<FLA02>().useFile() != Level::Benign) {
    result.posting = PostingResult::failedQuietly();
    result.remaining = static_cast<int>(rows.size());
    return result;
  }

  const PostingResult update = runPosting(w01.database(), [&]() {
    for (std::int64_t at : rows) {
      if (w01.reget(at) != Level::Benign || !owns(w01.record))
        continue; // gone meanwhile, or no longer ours: not this import's to post
      const FLW01 row = w01.record;
      if (row.SoldMass == 0) {
        // No weighing of 0 kg: the animal's last mass would become 0. Left to be given a mass.
        ++result.remaining;
        ++result.massless;
        continue;
      }
      // Each row lands whole or not at all, within the one transaction of the update.
      const PostingResult landed = runPosting(w01.database(), [&]() {
        const bool written =
            postRow(row) && w01.reget(at) == Level::Benign && w01.remove() == Level::Benign;
        return written ? DbResult::ok() : failedWrite("");
      });
      if (landed)
        ++result.posted;
      else
        ++result.remaining;
    }
    return DbResult::ok();
  });
  if (!update) {
    result.posting = update;
    result.remaining = static_cast<int>(rows.size());
    result.posted = 0;
  }
  w01.forgetPosition();
  return result;
}

} // namespace ptl
