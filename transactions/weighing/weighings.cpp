#include "transactions/weighing/weighings.h"

#include "data/check_date.h"
#include "platform/framework/user_port.h"
#include "transactions/posting/posting_model.h"

#include <cstring>
#include <vector>

namespace ptl {

// ---- the weighing gain walk ----

Number dailyGain(const Number& gain, LONG days) {
  if (days == 0)
    return Number(0);
  return (gain / Number(days)).rounded(2);
}

namespace {

struct StoredLine {
  std::int64_t position;
  FLT10 line;
};

// Stores `value` in a gain field; a value too wide for the field (a nonsense mass) leaves 0.
void storeGain(decltype(FLT10::ADG)& field, const Number& value) {
  if (!field.tryAssign(value))
    field = Number(0);
}

} // namespace

GainWalkResult walkWeighingGains(Session& session, std::string_view animalCode,
                                 const GainWalkOptions& options) {
  GainWalkResult result;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  if ((result.level = a01.useFile()) != Level::Benign ||
      (result.level = t10.useFile()) != Level::Benign)
    return result;

  Transaction tx(a01.database());
  if (!tx.began()) {
    showPostingResult(session.userPort(), PostingResult::failed(tx.began()));
    result.level = Level::Program;
    return result;
  }
  a01.record.clear();
  a01.record.AnimalCode = animalCode;
  if (a01.tryFetch(FLA01::AnimalCodeKey) != Level::Benign) {
    result.level = Level::Notify;
    return result;
  }
  const Number purchaseMass = a01.record.PurchaseMass;
  const LONG purchaseDate = a01.record.PurchaseDate;

  // The lines are read whole before any is written, so that writing never disturbs the reading.
  std::vector<StoredLine> lines;
  {
    FLT10 from;
    from.clear();
    from.AnimalCode = a01.record.AnimalCode.str();
    from.Date = purchaseDate;
    Cursor c(t10.table(), FLT10::AnimDateKey);
    c.setRange(1, &from, &from);
    c.seek(&from);
    StoredLine l{};
    DbResult r;
    while (readNext(c, &l.line, r)) {
      l.position = c.position();
      lines.push_back(l);
    }
    if (!r) {
      showPostingResult(session.userPort(), PostingResult::failed(r));
      result.level = Level::Program;
      return result;
    }
  }

  Number previousMass = purchaseMass, lastAdg = 0, lastPdg = 0;
  LONG previousDate = purchaseDate;
  for (StoredLine& l : lines) {
    FLT10& line = l.line;
    if (line.TrCode != kTrWeighing && line.TrCode != kTrPurchase)
      continue;
    if (line.Weight.isZero() && !options.zeroMassCounts) {
      if (line.TrCode == kTrWeighing) {
        if ((result.level = t10.reget(l.position)) != Level::Benign ||
            (result.level = t10.remove()) != Level::Benign)
          return result;
        ++result.weighingsDeleted;
      }
      continue;
    }
    if (line.TrCode == kTrWeighing) {
      decltype(FLT10::ADG) adg, pdg;
      storeGain(pdg, dailyGain(line.Weight - previousMass, line.Date - previousDate));
      storeGain(adg, dailyGain(line.Weight - purchaseMass, line.Date - purchaseDate));
      if (adg != line.ADG || pdg != line.PDG) {
        if ((result.level = t10.reget(l.position)) != Level::Benign)
          return result;
        t10.record.ADG = adg;
        t10.record.PDG = pdg;
        if ((result.level = t10.update()) != Level::Benign)
          return result;
        line.ADG = adg;
        line.PDG = pdg;
      }
    }
    ++result.massLines;
    previousMass = line.Weight;
    previousDate = line.Date;
    lastAdg = line.ADG;
    lastPdg = line.PDG;
  }

  FLA01& animal = a01.record;
  const FLA01 before = animal;
  animal.LastMass = previousMass;
  animal.LastMassDate = previousDate;
  if (options.setAnimalGains) {
    animal.LastADG = lastAdg;
    animal.LastPDG = lastPdg;
  }
  if (std::memcmp(&before, &animal, sizeof animal) != 0 &&
      (result.level = a01.update()) != Level::Benign)
    return result;
  if (DbResult r = tx.commit(); !r) {
    showPostingResult(session.userPort(), PostingResult::failed(r));
    result.level = Level::Program;
  }
  return result;
}

// ---- posting a weighing row ----

namespace {} // namespace

std::optional<std::string> checkRowDate(Session& session, std::string_view animalCode, LONG date,
                                        RowResult& result) {
  auto& a01 = session.access<FLA01>();
  a01.record.clear();
  a01.record.AnimalCode = animalCode;
  if (a01.fetch(FLA01::AnimalCodeKey) != Level::Benign)
    return std::nullopt;
  const std::string keptCamp = a01.record.CampCode.str();
  if (!CHECKDATE(session, animalCode, date)) {
    result.outcome = RowOutcome::Refused;
    return std::nullopt;
  }
  std::string lineCamp = a01.record.CampCode.str();
  if (lineCamp != keptCamp) {
    if (DbResult r = restoreAnimalCamp(a01.table(), std::string(animalCode), keptCamp); !r) {
      showPostingResult(session.userPort(), PostingResult::failed(r));
      return std::nullopt;
    }
  }
  return lineCamp;
}

RowResult postWeighingRow(Session& session, const WeighingRow& row) {
  RowResult result;
  if (row.date == 0 || row.mass.isZero()) {
    showPostingResult(session.userPort(), PostingResult::refused(kNoDateOrWeight));
    result.outcome = RowOutcome::Incomplete;
    return result;
  }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  if (a01.useFile() != Level::Benign || t10.useFile() != Level::Benign)
    return result;

  // The date check may ask the user: before the row's transaction, so no question waits while
  // the data set is held.
  const std::optional<std::string> lineCamp =
      checkRowDate(session, row.animalCode, row.date, result);
  if (!lineCamp)
    return result;
  Transaction tx(a01.database());
  if (!tx.began()) {
    showPostingResult(session.userPort(), PostingResult::failed(tx.began()));
    return result;
  }

  if (row.position == 0) {
    t10.record.clear();
  } else if (t10.reget(row.position) != Level::Benign) {
    return result;
  }
  t10.record.AnimalCode = row.animalCode;
  t10.record.Date = row.date;
  if (!t10.record.Weight.tryAssign(row.mass)) {
    showPostingResult(session.userPort(), PostingResult::refused(kNoDateOrWeight));
    result.outcome = RowOutcome::Incomplete;
    return result;
  }
  t10.record.TrCode = kTrWeighing;
  t10.record.CampCode = *lineCamp;
  if ((row.position == 0 ? t10.insert() : t10.update()) != Level::Benign)
    return result;
  const std::int64_t written = t10.position();

  if (walkWeighingGains(session, row.animalCode).level != Level::Benign)
    return result;
  if (DbResult r = tx.commit(); !r) {
    showPostingResult(session.userPort(), PostingResult::failed(r));
    return result;
  }
  result.outcome = RowOutcome::Posted;
  result.position = written;
  return result;
}

Level deleteAnimalLine(Session& session, std::int64_t position,
                       const std::function<Level(const std::string& animal)>& refresh) {
  auto& t10 = session.access<FLT10>();
  if (Level l = t10.useFile(); l != Level::Benign)
    return l;
  Transaction tx(t10.database());
  if (!tx.began()) {
    showPostingResult(session.userPort(), PostingResult::failed(tx.began()));
    return Level::Program;
  }
  if (Level l = t10.reget(position); l != Level::Benign)
    return l;
  const std::string animal = t10.record.AnimalCode.str();
  if (Level l = t10.remove(); l != Level::Benign)
    return l;
  if (Level l = refresh(animal); l != Level::Benign && l != Level::Notify)
    return l;
  if (DbResult r = tx.commit(); !r) {
    showPostingResult(session.userPort(), PostingResult::failed(r));
    return Level::Program;
  }
  return Level::Benign;
}

Level deleteWeighingLine(Session& session, std::int64_t position) {
  return deleteAnimalLine(session, position, [&session](const std::string& animal) {
    return walkWeighingGains(session, animal).level;
  });
}

} // namespace ptl
