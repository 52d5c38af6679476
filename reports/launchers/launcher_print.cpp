/*
 * Carries out a report launcher's Print step without its window. preparePrint first checks the
 * selected-animals criteria. It then writes the tag flags that the "all" boxes stand for, or marks
 * animals from the tagged camps. Next it takes the "All dates" period from the transaction lines,
 * and finally it builds the report's arguments. Flags are written inside runPosting transactions
 * through setFlags, which reads a whole table before it updates the records that change.
 */
#include "reports/launchers/launcher_print.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"

#include "data/animal_selection.h"
#include "data/dictionary.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/field_codes.h"

#include <cctype>
#include <map>
#include <utility>

namespace ptl {

namespace {

// launcherSpec indexes this table by the enum's value, so the rows must follow the order of
// LauncherKind, with one row for each kind.
const std::vector<LauncherSpec> kSpecs = {
    {LauncherKind::Adg, "PRNADG", "PrnADG", "ADG report", "PRINTADG"},
    {LauncherKind::WeighList, "PRNWEIGHLIST", "PrnWeighList", "Weigh list", "PRINTWEIGHLIST"},
    {LauncherKind::AnimalCost, "PRNANIMALCOST", "PrnAnimalCost", "Animal costs", "PRINTANIMALCOST"},
    {LauncherKind::DryMatterIntake, "PRNDMI", "PrnDMI", "Dry matter intake report", "PRINTDMI"},
    {LauncherKind::CampTransactions, "PRNCAMPTRANSACTIONS", "PrnCampTransactions",
     "Camp transactions", "PRINTCAMPTRANS"},
    {LauncherKind::AnimalTransactions, "PRNANIMTRANS", "PrnAnimTrans", "Animal transactions",
     "PRINTANIMTRANS"},
    {LauncherKind::Slaughter, "PRNSLAUGHTER", "PrnSlaughter", "Slaughter report", "PRINTSLAUGHTER"},
    {LauncherKind::SelectedAnimals, "PRNSELECTEDANIMALS", "PrnSelectedAnimals", "Animal selections",
     "PRINTSELECTEDANIMALS"},
    {LauncherKind::AnimalView, "PRNANIMALVIEW", "PrnAnimalView", "Print Animals",
     "PRINTANIMALVIEW"},
};

// Gives each record of `table` the flag `flagOf` returns for it (none: it keeps its own), inside
// the caller's transaction. Every record is read before the first is written, so the walk never
// meets a record it has just written.
template <class R, class FlagOf> DbResult setFlags(Table& table, BYTE R::*flag, FlagOf flagOf) {
  // Holds the position and a full copy of each record whose flag changes, kept in memory until the
  // walk ends.
  std::vector<std::pair<std::int64_t, std::vector<char>>> changed;
  // Key -1, the same value the tag window's tab uses, walks the file in its own record order.
  Cursor c(table, -1);
  std::vector<char> buffer(table.desc().recordSize);
  DbResult read;
  // readNext stores its outcome in `read`. After the loop, `read` shows whether the walk reached
  // the end or stopped on an error.
  while (readNext(c, buffer.data(), read)) {
    // The buffer has the table's record size and is reinterpreted as R, so R must match the
    // table's layout.
    auto& record = *reinterpret_cast<R*>(buffer.data());
    std::optional<BYTE> wanted = flagOf(record);
    // Records that already hold the wanted value are skipped, so tagging twice writes nothing the
    // second time.
    if (!wanted || record.*flag == *wanted)
      continue;
    record.*flag = *wanted;
    // The whole buffer is copied with its position, so each entry keeps its own changed record.
    changed.emplace_back(c.position(), buffer);
  }
  // A read failure returns before any record is written.
  if (!read)
    return read;
  for (const auto& [position, record] : changed)
    if (DbResult r = table.update(position, record.data()); !r)
      return r; // the runner rolls everything back
  return DbResult{};
}

// Every record tagged.
constexpr auto one = [](const auto&) { return std::optional<BYTE>(1); };

// Opens the file for a posting: Posted when it is open, else Failed quietly - its manager said why.
PostingResult opened(FileManager& file) {
  return file.useFile() == Level::Benign ? PostingResult::posted() : PostingResult::failedQuietly();
}

} // namespace

const std::vector<LauncherSpec>& launcherSpecs() {
  return kSpecs;
}

const LauncherSpec& launcherSpec(LauncherKind kind) {
  // The enum value is the row index. For example, AnimalView (8) gives the ninth row.
  return kSpecs[static_cast<std::size_t>(kind)];
}

PostingResult writeLauncherFlags(Session& session, const LauncherFlags& flags) {
  // With nothing to tag, no file is opened, no transaction runs, and the result is Posted.
  if (!flags.any())
    return PostingResult::posted();
  auto& animals = session.access<FLA01>();
  auto& camps = session.access<FLC10>();
  auto& groups = session.access<FLS10>();
  auto& types = session.access<FLT90>();
  // Only the files that a flag asks for are opened. The first one that fails to open ends the call
  // before anything is written.
  for (auto [wanted, file] : {std::pair<bool, FileManager*>{flags.animals, &animals},
                              {flags.camps, &camps},
                              {flags.salesGroups, &groups},
                              {flags.transactionTypes, &types}})
    if (wanted)
      if (PostingResult open = opened(*file); !open)
        return open;

  // The camp and sales-group flags are written inside the transaction of the animal file's
  // database, even when the animal flag itself is off.
  const bool dataSetFlags = flags.animals || flags.camps || flags.salesGroups;
  // Codes of the herd animals tagged by the animal pass. They are handed to followTags after the
  // commit.
  std::vector<std::string> tagged;
  auto writeDataSet = [&]() -> DbResult {
    if (flags.animals) {
      // Only the animals in the herd: the others keep their flags.
      tagged.clear();
      DbResult r = setFlags(animals.table(), &FLA01::Checked, [&tagged](const FLA01& a) {
        // Animals out of the herd give no flag, so setFlags leaves them as they are. Herd animals
        // are listed even when their flag is already 1.
        if (a.Status != kInHerd)
          return std::optional<BYTE>();
        tagged.push_back(a.AnimalCode.str());
        return std::optional<BYTE>(1);
      });
      if (!r)
        return r;
    }
    if (flags.camps)
      if (DbResult r = setFlags(camps.table(), &FLC10::Checked, one); !r)
        return r;
    if (flags.salesGroups)
      if (DbResult r = setFlags(groups.table(), &FLS10::Checked, one); !r)
        return r;
    return DbResult{};
  };
  // Every transaction type gets 1, with no condition.
  auto writeTypes = [&] { return setFlags(types.table(), &FLT90::Checked, one); };

  // When only the types are asked for, a single posting runs on their own database.
  if (!dataSetFlags)
    return runPosting(types.database(), writeTypes);
  Database& dataSet = animals.database();
  PostingResult written;
  // When the types are not wanted, or share the data set's database, everything is written in one
  // transaction.
  if (!flags.transactionTypes || &types.database() == &dataSet)
    written = runPosting(dataSet, [&]() -> DbResult {
      if (DbResult r = writeDataSet(); !r)
        return r;
      return flags.transactionTypes ? writeTypes() : DbResult{};
    });
  else
    // The types lie in the program directory's store: they land just before the data set's
    // flags, once all of those are written.
    written = runPosting(dataSet, [&]() -> DbResult {
      if (DbResult r = writeDataSet(); !r)
        return r;
      // A nested posting on the types' database runs after the data-set writes. If it fails, its
      // message becomes the failure of the outer body, so the data-set writes are rolled back as
      // well.
      PostingResult typesWritten = runPosting(types.database(), writeTypes);
      return typesWritten ? DbResult{} : failedWrite(typesWritten.message);
    });
  // The tagged codes are handed on only after a successful posting that included the animals.
  if (written && flags.animals)
    followTags(session, tagged, true);
  return written;
}

PostingResult tagAnimalsOfTaggedCamps(Session& session) {
  auto& animals = session.access<FLA01>();
  auto& camps = session.access<FLC10>();
  // Both files must open before the transaction starts, and the first failure is returned as it
  // is.
  for (FileManager* file : {static_cast<FileManager*>(&animals), static_cast<FileManager*>(&camps)})
    if (PostingResult open = opened(*file); !open)
      return open;
  std::vector<std::string> tagged, untagged;
  const PostingResult written = runPosting(animals.database(), [&]() -> DbResult {
    tagged.clear();
    untagged.clear();
    // Camp codes are matched as their key matches them, without regard to case.
    std::map<std::string, BYTE> campFlag;
    Cursor c(camps.table(), -1);
    FLC10 camp;
    DbResult read;
    while (readNext(c, &camp, read))
      campFlag[upperAscii(camp.CampCode.str())] = camp.Checked;
    if (!read)
      return read;
    // Example: camp "n1" with Checked 2 matches an animal whose camp is "N1", and that animal gets
    // 1. An animal whose camp is not on file gets 0.
    return setFlags(animals.table(), &FLA01::Checked,
                    [&campFlag, &tagged, &untagged](const FLA01& a) -> std::optional<BYTE> {
                      if (a.Status != kInHerd)
                        return std::nullopt;
                      auto it = campFlag.find(upperAscii(a.CampCode.str()));
                      // Any non-zero camp flag counts as tagged.
                      const bool tag = it != campFlag.end() && it->second != 0;
                      (tag ? tagged : untagged).push_back(a.AnimalCode.str());
                      // Every herd animal is listed, but setFlags writes only the records whose
                      // flag actually changes.
                      return BYTE(tag ? 1 : 0);
                    });
  });
  if (written) {
    // Both lists reach followTags only after the commit, the untagged animals with false.
    followTags(session, tagged, true);
    followTags(session, untagged, false);
  }
  return written;
}

PeriodResult allDatesPeriod(Session& session, PeriodLines lines) {
  auto& file = session.access<FLT10>();
  PeriodResult result;
  // If the file cannot be opened, the period stays 0 to 0 and the read fails quietly, because the
  // file's manager has already reported the problem.
  if (file.useFile() != Level::Benign) {
    result.read = Attempt::failedQuietly();
    return result;
  }
  Table& table = file.table();
  FLT10 line;
  DbResult read;
  // The first (or last) date of the lines in the order of `key`, within `removable` when given.
  auto end = [&](int key, std::optional<BYTE> removable, bool first) -> LONG {
    Cursor c(table, key);
    if (removable) {
      FLT10 bound;
      bound.clear();
      bound.Removable = *removable;
      // The same bound is used at both ends, so the cursor keeps to lines with this Removable
      // value.
      c.setRange(1, &bound, &bound);
    }
    // From a fresh cursor, readNext gives the first line in key order and readPrevious gives the
    // last. If no line is found, the result is 0.
    bool found = first ? readNext(c, &line, read) : readPrevious(c, &line, read);
    return found ? line.Date : 0;
  };
  switch (lines) {
  case PeriodLines::InHerd:
    result.period = {end(FLT10::RemableKey, BYTE{0}, true), end(FLT10::RemableKey, BYTE{0}, false)};
    break;
  case PeriodLines::OutAnimals:
    // The start is the earliest line of an out animal (Removable 1). The end is the latest line of
    // the whole file by DateKey, whether its animal is in the herd or out.
    result.period = {end(FLT10::RemableKey, BYTE{1}, true),
                     end(FLT10::DateKey, std::nullopt, false)};
    break;
  case PeriodLines::All:
    result.period = {end(FLT10::DateKey, std::nullopt, true),
                     end(FLT10::DateKey, std::nullopt, false)};
    break;
  }
  // A failed read marks the whole result as failed, with the driver's text. The period keeps
  // whatever dates were found.
  if (!read)
    result.read = Attempt::failedWith(read.text);
  return result;
}

LauncherFlags launcherFlags(LauncherKind kind, const LauncherChoices& c) {
  LauncherFlags f;
  // "All animals" tags the herd only when out animals are not asked for. With out animals, no
  // animal flag is written.
  const bool herd = c.allAnimals && !c.outAnimals;
  switch (kind) {
  case LauncherKind::Adg:
  case LauncherKind::WeighList:
  case LauncherKind::AnimalCost:
  case LauncherKind::DryMatterIntake:
    f.animals = herd;
    break;
  case LauncherKind::AnimalTransactions:
    f.animals = herd;
    f.transactionTypes = c.allTransactionTypes;
    break;
  case LauncherKind::CampTransactions:
    f.camps = c.allCamps;
    f.transactionTypes = c.allTransactionTypes;
    break;
  case LauncherKind::Slaughter:
    f.salesGroups = c.allSalesGroups;
    break;
  case LauncherKind::SelectedAnimals:
    // For selected animals with all camps, tagging every herd animal takes the place of tagging
    // the camps. preparePrint uses this path only when allCamps is on.
    f.animals = c.allCamps;
    break;
  case LauncherKind::AnimalView:
    // The animal view writes no flags.
    break;
  }
  return f;
}

std::optional<PeriodLines> periodLines(LauncherKind kind, const LauncherChoices& c) {
  // With "All dates" off, preparePrint keeps the typed start and end dates.
  if (!c.allDates)
    return std::nullopt;
  switch (kind) {
  case LauncherKind::DryMatterIntake:
  case LauncherKind::AnimalTransactions:
    // Example: DMI with out animals reads from the earliest out-animal line to the latest line of
    // the file.
    return c.outAnimals ? PeriodLines::OutAnimals : PeriodLines::InHerd;
  case LauncherKind::CampTransactions:
    // Camp transactions take every line when out animals are included, and only the herd's lines
    // otherwise.
    return c.includeOutAnimals ? PeriodLines::All : PeriodLines::InHerd;
  default:
    return std::nullopt;
  }
}

ReportArguments reportArguments(LauncherKind kind, const LauncherChoices& c, const Period& p) {
  ReportArguments a;
  switch (kind) {
  case LauncherKind::Adg:
    a.outAnimals = c.outAnimals;
    a.sexCode = sexCodeOf(c.male, c.female);
    break;
  case LauncherKind::WeighList:
    a.sexCode = sexCodeOf(c.male, c.female);
    break;
  case LauncherKind::AnimalCost:
    a.outAnimals = c.outAnimals;
    break;
  case LauncherKind::DryMatterIntake:
    a.startDate = p.start;
    a.endDate = p.end;
    a.outAnimals = c.outAnimals;
    a.summarise = c.summarise;
    a.withWeights = c.withWeights;
    break;
  case LauncherKind::CampTransactions:
    a.startDate = p.start;
    a.endDate = p.end;
    a.includeOutAnimals = c.includeOutAnimals;
    break;
  case LauncherKind::AnimalTransactions:
    a.startDate = p.start;
    a.endDate = p.end;
    a.outAnimals = c.outAnimals;
    break;
  case LauncherKind::Slaughter:
    break;
  case LauncherKind::SelectedAnimals:
    a.leastMass = c.leastMass;
    a.leastDays = c.leastDays;
    a.highestAdg = c.highestAdg;
    a.leastGain = c.leastGain;
    a.sexCode = sexCodeOf(c.male, c.female);
    break;
  case LauncherKind::AnimalView:
    // Only the field of the chosen view is filled. Active and None hand over no group and no camp.
    if (c.view == LauncherChoices::View::PurchaseGroup)
      a.purchaseGroup = c.purchaseGroup;
    if (c.view == LauncherChoices::View::SalesGroup)
      a.salesGroup = c.salesGroup;
    if (c.view == LauncherChoices::View::Camp)
      a.campCode = c.campCode;
    break;
  }
  return a;
}

std::optional<std::string> criteriaRefusal(const LauncherChoices& c) {
  // kMostMass is a fixed literal and is parsed directly. least is its negation, -9,999.99.
  const Number most = *Number::parse(kMostMass);
  const Number least = Number() - most;
  // A criterion left empty is not checked. The mass may not be negative, while gain and ADG may
  // be. For example, a leastMass of 10000 is refused.
  if (c.leastMass && (*c.leastMass < Number() || *c.leastMass > most))
    return userText("The mass must lie between 0 and 9,999.99 kg.");
  if (c.leastGain && (*c.leastGain < least || *c.leastGain > most))
    return userText("The weight gain must lie between -9,999.99 and 9,999.99 kg.");
  if (c.highestAdg && (*c.highestAdg < least || *c.highestAdg > most))
    return userText("The ADG must lie between -9,999.99 and 9,999.99 kg.");
  return std::nullopt;
}

PreparedPrint preparePrint(Session& session, LauncherKind kind, const LauncherChoices& choices) {
  PostingResult written;
  // The criteria are checked before anything is written, so a refusal leaves the files untouched.
  if (kind == LauncherKind::SelectedAnimals) {
    if (std::optional<std::string> refusal = criteriaRefusal(choices))
      return {std::nullopt, PostingResult::refused(*refusal)};
    // With all camps, every herd animal is tagged. Otherwise each herd animal is marked from its
    // camp's Checked flag.
    written = choices.allCamps ? writeLauncherFlags(session, launcherFlags(kind, choices))
                               : tagAnimalsOfTaggedCamps(session);
  } else if (kind == LauncherKind::AnimalView) {
    // The animal view writes nothing. With no view chosen, it returns Posted news and no
    // arguments, so no report runs.
    if (choices.view == LauncherChoices::View::None)
      return {std::nullopt,
              PostingResult::posted(userText(kNoRecordsToPrint))}; // the texts: messageEnglish
  } else {
    written = writeLauncherFlags(session, launcherFlags(kind, choices));
  }
  // A failed write or marking ends Print before the period is read, and the report does not run.
  if (!written)
    return {std::nullopt, written};
  Period period{choices.startDate, choices.endDate};
  if (std::optional<PeriodLines> lines = periodLines(kind, choices)) {
    PeriodResult found = allDatesPeriod(session, *lines);
    if (!found.read)
      return {std::nullopt, PostingResult::failed(found.read.failure)};
    period = found.period;
  }
  // The posting result goes back with the arguments, so the window can still show any news it
  // carries.
  return {reportArguments(kind, choices, period), written};
}

} // namespace ptl
