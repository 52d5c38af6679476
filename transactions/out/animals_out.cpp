#include "transactions/out/animals_out.h"

#include "data/amount_split.h"
#include "data/animal_lines.h"
#include "data/animal_selection.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/charges/additional.h"
#include "transactions/charges/interest.h"
#include "transactions/posting/batch_writes.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/gone_animals.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_runs.h"
#include "transactions/posting/posting_texts.h"
#include "transactions/posting/retagging.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

namespace {

std::string failureText(const DbResult& r, const char* fallback) {
  return r.text.empty() ? fallback : r.text;
}

bool blank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

// The animals' lines dated after `date`, read a batch of animals ahead: an animal with any is
// passed over.
AnimalsLinesAhead linesAfter(Table& lines, std::vector<std::string> codes, LONG date) {
  const int field = FLT10::desc().fieldIndex("Date");
  return AnimalsLinesAhead(lines, FLT10::AnimDateKey, std::move(codes), {field},
                           {field, {date}, true});
}

// Takes an out line's credit off its animal's income: the line a change posts again, or one
// that goes.
void backOutOutLine(FLA01& a, const FLT10& line) {
  a.AnimalIncome -= line.Credit.value();
}

// Takes a line of the group's out posting off its animal and puts the animal back in the herd as
// before it went out: the line's credit off its income, no out code, grade, date, sales group,
// tag, slaughter mass or price.
void bookBackIn(FLA01& a, const FLT10& line) {
  backOutOutLine(a, line);
  a.OutCode = "";
  a.GradeCode = "";
  a.OutDate = 0;
  a.SalesGroup = 0;
  a.Status = kInHerd;
  a.Checked = 0;
  a.SlaughterMass = Number(0);
  a.SalesUnitPrice = Number(0);
}

DocumentBackOut outBackOut() {
  DocumentBackOut how;
  how.line = bookBackIn;
  return how;
}

// The group's documents (by T01:SalesGroupKey) of the transaction codes `codes`, in key order.
DbResult groupDocuments(Table& documents, LONG salesGroup, std::initializer_list<BYTE> codes,
                        std::vector<FLT01>& found) {
  FLT01 probe;
  probe.clear();
  probe.SalesGroup = static_cast<ULONG>(salesGroup);
  Cursor c(documents, FLT01::SalesGroupKey);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLT01 d;
  while (readNext(c, &d, r))
    if (std::find(codes.begin(), codes.end(), d.TrCode) != codes.end())
      found.push_back(d);
  return r;
}

// Deletes each of `docs` through the one delete of a document over animals (inside the caller's
// transaction), backing out its lines as `how` says for its kind; the animals no longer on file
// whose lines went are noted in `gone`.
DbResult deleteGroupDocuments(Table& animals, Table& lines, Table& documents,
                              const std::vector<FLT01>& docs,
                              const std::function<DocumentBackOut(const FLT01&)>& how,
                              std::vector<GoneAnimal>& gone) {
  for (const FLT01& d : docs) {
    PostingResult refusal = PostingResult::posted();
    if (DbResult r = deleteDocumentInside(animals, lines, documents, d.DocumentNumber, how(d),
                                          gone, refusal);
        !r)
      return r;
  }
  return {};
}

// The interest and additional documents of the group with their lines (inside the caller's
// transaction), each through the one delete of a document over animals. `interestGone` tells
// whether an interest document went, so that the animals' interest is to be rebuilt; the animals
// no longer on file whose lines went are noted in `gone`.
DbResult deletePreviousInside(Table& animals, Table& lines, Table& documents, LONG salesGroup,
                              bool& interestGone, std::vector<GoneAnimal>& gone) {
  std::vector<FLT01> docs;
  if (DbResult r = groupDocuments(documents, salesGroup,
                                  {kTrInterest, kTrAdditionalDebit, kTrAdditionalCredit}, docs);
      !r)
    return r;
  interestGone = std::any_of(docs.begin(), docs.end(),
                             [](const FLT01& d) { return d.TrCode == kTrInterest; });
  return deleteGroupDocuments(
      animals, lines, documents, docs,
      [](const FLT01& d) {
        return d.TrCode == kTrInterest ? interestBackOut() : additionalBackOut();
      },
      gone);
}

// The group's record and position.
DbResult fetchGroup(Table& groups, LONG salesGroup, FLS10& g, std::int64_t& position) {
  g.clear();
  g.SalesGroup = salesGroup;
  return groups.fetch(FLS10::SalesGroupKey, &g, &position);
}

// One listed animal's decision before the transaction.
struct Plan {
  std::string code;
  Number lastMass;
  bool refused = false;
  Number price; // a price per animal as entered (0: cancelled)
  Number share; // a group price: the animal's part of it
};

// What one posting writes, inside its transaction.
class OutWriter {
public:
  // `booked` and `bookedMass`: how many of the listed animals are booked out, and their mass.
  OutWriter(Session& session, const AnimalsOutInput& in, int booked, ULONG bookedMass)
      : m_session(session), m_in(in), m_g(in.group), m_bookedCount(booked),
        m_bookedMass(bookedMass), m_animals(session.access<FLA01>().table()),
        m_lines(session.access<FLT10>().table()), m_documents(session.access<FLT01>().table()),
        m_groups(session.access<FLS10>().table()), m_added(m_lines) {}

  DbResult begin() {
    if (m_in.mode == PostingMode::Change && m_in.asOpened) {
      FLS10 stored;
      std::int64_t at = 0;
      if (DbResult r = stillAsOpened(m_groups, FLS10::SalesGroupKey, *m_in.asOpened, stored, &at);
          !r)
        return r;
    }
    if (m_in.mode == PostingMode::Add)
      if (DbResult r = groupNumber(); !r)
        return r;
    m_sold = m_g.OutType == kOutSold;
    m_groupPrice = m_sold && m_g.PricePer == 1;
    if (m_groupPrice && m_g.PriceSplit == 2 && m_bookedCount > 0)
      m_perAnimal = (m_g.SalesIncome.value() / Number(m_bookedCount)).rounded(2);
    m_documentNumber = m_sold ? m_g.DocumentNumber : 0;
    if (m_sold && m_documentNumber == 0) {
      m_documentNumber = GETT01DOCNO(m_session);
      if (m_documentNumber == 0)
        return failedWrite("No document number is left for the sale.");
    }
    return {};
  }

  // A new group keeps the number its form showed while no group holds it; one that another
  // user's new group took since the form opened takes the next one, here, as the sale's document
  // number is taken, so that the form can always be saved.
  DbResult groupNumber() {
    if (m_g.SalesGroup > 0) {
      FLS10 stored;
      std::int64_t at = 0;
      DbResult found = fetchGroup(m_groups, m_g.SalesGroup, stored, at);
      if (found.status == DbStatus::NotFound)
        return {};
      if (!found)
        return found;
    }
    m_g.SalesGroup = GETS10NUMBER(m_session);
    if (m_g.SalesGroup <= 0)
      return failedWrite(userText("No number is left for a new out group."));
    return {};
  }

  // Reads the animals of `plans` together, ahead of booking them out one by one (bookOut).
  DbResult readAnimals(const std::vector<Plan>& plans) {
    std::vector<std::string> codes;
    codes.reserve(plans.size());
    for (const Plan& p : plans)
      codes.push_back(p.code);
    return fetchAnimals(m_animals, codes, m_read);
  }

  // Books out the animal of plans[index] (its lines and the animal written by finish()).
  DbResult bookOut(const Plan& plan, std::size_t index) {
    FLA01 a;
    std::int64_t animalAt = 0;
    if (index < m_read.size() && m_read[index].found) {
      a = m_read[index].record;
      animalAt = m_read[index].position;
    } else if (DbResult r = fetchAnimal(m_animals, plan.code, a, &animalAt); !r) {
      return r;
    }
    // As read inside this transaction: an animal another user booked out meanwhile is not booked
    // out again (a change books again only the animals out in its own group).
    if (!bookable(a))
      return refusedWrite(notInHerdText(plan.code, a.SalesGroup));
    FLT10 line;
    line.clear();
    std::int64_t lineAt = 0;
    bool stored = false;
    Number oldCredit;
    if (m_in.mode == PostingMode::Change) {
      line.SalesGroup = m_g.SalesGroup;
      line.AnimalCode = plan.code;
      line.TrCode = outTrCode(m_in.typeAtOpen);
      DbResult r = m_lines.fetch(FLT10::SalegrAnimTrcdKey, &line, &lineAt);
      if (!r && r.status != DbStatus::NotFound)
        return r;
      stored = static_cast<bool>(r);
      // The animal keeps its grading: only the old credit comes off, the new one goes on below.
      if (stored) {
        oldCredit = line.Credit.value();
        backOutOutLine(a, line);
      } else {
        line.clear();
      }
    }
    line.AnimalCode = plan.code;
    line.SalesGroup = m_g.SalesGroup;
    line.Date = m_g.OutDate;
    line.DocumentNumber = m_documentNumber;
    line.CampCode = a.CampCode;
    line.TrCode = outTrCode(m_g.OutType);
    line.AccountCode = m_g.AccCode.view();
    line.Removable = 1;

    Number credit;
    if (m_sold) {
      if (m_groupPrice)
        credit = plan.share;
      else if (m_g.PricePer == 2)
        credit = plan.price.isZero() ? oldCredit : plan.price;
      else
        credit = line.Credit.value(); // no price chosen: as it was
    }
    line.Credit = credit;
    if (DbResult r = stored ? m_lines.update(lineAt, &line) : m_added.add(line); !r)
      return r;
    a.AnimalIncome += credit;
    a.OutCode = m_g.OutCode;
    a.OutDate = m_g.OutDate;
    a.SalesGroup = static_cast<ULONG>(m_g.SalesGroup);
    a.Status = m_g.OutType == kOutSlaughtered ? kAwaitingGrading : kOutOfHerd;
    m_written.emplace_back(animalAt, a);
    ++m_booked;
    return {};
  }

  // The new lines and the animals booked out go in together.
  DbResult finish() {
    if (DbResult r = m_added.flush(); !r)
      return r;
    std::vector<std::pair<std::int64_t, const void*>> animals;
    animals.reserve(m_written.size());
    for (const auto& [at, a] : m_written)
      animals.emplace_back(at, &a);
    return m_animals.updateAll(animals);
  }

  // The sale document of a sold group; a group no longer sold loses the one it had.
  DbResult writeDocument() {
    FLT01 d;
    d.clear();
    std::int64_t at = 0;
    if (!m_sold) {
      if (m_g.DocumentNumber == 0)
        return {};
      d.DocumentNumber = m_g.DocumentNumber;
      DbResult r = m_documents.fetch(FLT01::DocumentNoKey, &d, &at);
      if (r.status == DbStatus::NotFound || (r && d.TrCode != kTrSold))
        return {};
      return r ? m_documents.remove(at) : r;
    }
    d.DocumentNumber = m_documentNumber;
    DbResult r = m_documents.fetch(FLT01::DocumentNoKey, &d, &at);
    if (!r && r.status != DbStatus::NotFound)
      return r;
    const bool exists = static_cast<bool>(r);
    if (!exists) {
      d.clear();
      d.DocumentNumber = m_documentNumber;
    }
    // The sale holds what its lines hold (in a change, also a line this run did not book again).
    Number total;
    if (DbResult lines = forEachDocumentLine(
            m_lines, m_documentNumber,
            [&total](std::int64_t, const FLT10& l) { total += l.Credit.value(); });
        !lines)
      return lines;
    m_total = total;
    d.TrCode = kTrSold;
    d.TrDate = m_g.OutDate;
    d.Description = saleDescription(m_booked, m_g.SalesGroup);
    d.TrCredit = m_total;
    d.AccCode = m_g.AccCode;
    d.MonthDesc = GETMONTHDESC(m_session, m_g.OutDate);
    d.SalesGroup = static_cast<ULONG>(m_g.SalesGroup);
    d.NumberAnimals = m_booked;
    d.CostPerAnimal = m_groupPrice && m_g.PriceSplit == 2 ? m_perAnimal : Number(0);
    d.TotalMass = m_bookedMass;
    d.LookUpdate = lookUpdateText(m_g.OutDate);
    return exists ? m_documents.update(at, &d) : m_documents.insert(&d);
  }

  // The group itself: its stored fields that the form does not show are kept.
  DbResult writeGroup(FLS10& saved) {
    std::int64_t at = 0;
    bool exists = false;
    if (m_in.mode == PostingMode::Change) {
      DbResult r = fetchGroup(m_groups, m_g.SalesGroup, saved, at);
      if (!r && r.status != DbStatus::NotFound)
        return r;
      exists = static_cast<bool>(r);
    }
    if (!exists)
      saved = m_g;
    saved.OutDate = m_g.OutDate;
    saved.OutType = m_g.OutType;
    saved.OutCode = m_g.OutCode;
    saved.Remark = m_g.Remark;
    saved.ClientsCode = m_g.ClientsCode;
    saved.AccCode = m_g.AccCode;
    saved.PricePer = m_g.PricePer;
    saved.PriceSplit = m_g.PriceSplit;
    // A group slaughtered when the form opened keeps its income from grading as read here, so
    // that a grading stored meanwhile by another user counts too.
    const bool graded =
        exists && m_in.mode == PostingMode::Change && m_in.typeAtOpen == kOutSlaughtered;
    if (m_sold)
      saved.SalesIncome = m_total;
    else if (!graded)
      saved.SalesIncome = Number(0);
    saved.DocumentNumber = m_sold ? m_documentNumber : 0;
    saved.NumberAnimals = m_booked;
    saved.SoldMass = m_bookedMass;
    return exists ? m_groups.update(at, &saved) : m_groups.insert(&saved);
  }

  int booked() const { return m_booked; }
  bool bookable(const FLA01& a) const {
    return a.Status == kInHerd ||
           (m_in.mode == PostingMode::Change && a.SalesGroup == static_cast<ULONG>(m_g.SalesGroup));
  }
  ULONG documentNumber() const { return m_sold ? m_documentNumber : 0; }

private:
  Session& m_session;
  const AnimalsOutInput& m_in;
  FLS10 m_g; // the form's group, with the number it is saved under
  int m_bookedCount;
  ULONG m_bookedMass;
  Table& m_animals;
  Table& m_lines;
  Table& m_documents;
  Table& m_groups;
  HeldLines m_added;                                     // new out lines
  std::vector<FetchedAnimal> m_read;                     // the plans' animals, by the plan's index
  std::vector<std::pair<std::int64_t, FLA01>> m_written; // the animals booked out
  bool m_sold = false;
  bool m_groupPrice = false;
  Number m_total;
  Number m_perAnimal;
  ULONG m_documentNumber = 0;
  int m_booked = 0;
};

// The checks of OK that need no file, in the form's order after the out type and the list.
AnimalsOutField checkFields(const FLS10& g) {
  switch (g.OutType) {
  case kOutLeftHerd:
    if (blank(g.OutCode.view()))
      return AnimalsOutField::OutCode;
    break;
  case kOutSold:
    if (blank(g.ClientsCode.view()))
      return AnimalsOutField::Client;
    if (blank(g.AccCode.view()))
      return AnimalsOutField::Account;
    // Below 0 the sale would book a cost as its income.
    if (g.PricePer == 1 && g.SalesIncome.value() <= Number(0))
      return AnimalsOutField::Price;
    if (g.PricePer == 1 && g.PriceSplit != 1 && g.PriceSplit != 2)
      return AnimalsOutField::PriceSplit;
    break;
  default:
    if (blank(g.ClientsCode.view()))
      return AnimalsOutField::Client;
    if (blank(g.AccCode.view()))
      return AnimalsOutField::Account;
    break;
  }
  return AnimalsOutField::None;
}

// The refusal for what `field` lacks, naming it by its prompt; the form puts the focus on it.
AnimalsOutResult refusedAt(AnimalsOutResult& out, AnimalsOutField field) {
  switch (field) {
  case AnimalsOutField::OutDate:
    out.posting = refusedLacking(messageEnglish("Date"), Lack::Date);
    break;
  case AnimalsOutField::OutType:
    out.posting = refusedLacking(messageEnglish("Out Type"), Lack::Choice);
    break;
  case AnimalsOutField::OutCode:
    out.posting = refusedLacking(messageEnglish("Out reason"), Lack::Text);
    break;
  case AnimalsOutField::Client:
    out.posting = refusedLacking(messageEnglish("Out client"), Lack::Text);
    break;
  case AnimalsOutField::Account:
    out.posting = refusedLacking(messageEnglish("Account"), Lack::Text);
    break;
  case AnimalsOutField::Price:
    out.posting = refusedLacking(messageEnglish("Price"), Lack::AboveZero);
    break;
  default:
    out.posting = refusedLacking(messageEnglish("Split price per"), Lack::Choice);
    break;
  }
  out.field = field;
  return out;
}

} // namespace

BYTE outTrCode(BYTE outType) {
  switch (outType) {
  case kOutLeftHerd:
    return kTrLeftHerd;
  case kOutSold:
    return kTrSold;
  case kOutSlaughtered:
    return kTrSlaughtered;
  default:
    return 0;
  }
}

ListedAnimals listedAnimals(Session& session) {
  ListedAnimals out;
  const std::shared_ptr<AnimalSelection> selection = animalSelection(session);
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return out;
  const FileDesc& d = FLA01::desc();
  Cursor c(a01.table(), FLA01::AnimalCodeKey);
  c.readOnly({d.fieldIndex("Checked"), d.fieldIndex("LastMass"), d.fieldIndex("Status"),
              d.fieldIndex("SalesGroup")});
  c.setFilter([&selection](const void* r) {
    return animalTagged(selection.get(), *static_cast<const FLA01*>(r));
  });
  Number total;
  FLA01 a;
  while (readNext(c, &a, out.read)) {
    out.animals.push_back({a.AnimalCode.str(), a.LastMass.value(), a.Status, a.SalesGroup});
    total += a.LastMass.value();
  }
  if (!out.read) {
    out.animals.clear();
    total = Number();
  }
  out.totalMass = wholeKilograms(total);
  return out;
}

ListedAnimals listedAnimals(Session& session, const std::vector<std::string>& codes) {
  ListedAnimals out;
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return out;
  std::vector<FetchedAnimal> read;
  out.read = fetchAnimals(a01.table(), codes, read);
  Number total;
  for (std::size_t i = 0; out.read && i < read.size(); ++i) {
    if (!read[i].found) {
      FLA01 gone;
      out.read = fetchAnimal(a01.table(), codes[i], gone); // names the animal
      if (out.read)
        read[i] = {gone, 0, true};
      else
        break;
    }
    const FLA01& a = read[i].record;
    out.animals.push_back({a.AnimalCode.str(), a.LastMass.value(), a.Status, a.SalesGroup});
    total += read[i].record.LastMass.value();
  }
  if (!out.read) {
    out.animals.clear();
    total = Number();
  }
  out.totalMass = wholeKilograms(total);
  return out;
}

DbResult salesGroupAnimals(Session& session, LONG salesGroup, std::vector<std::string>& codes) {
  codes.clear();
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return {DbStatus::Error, "The animals could not be opened", 0};
  FLA01 probe;
  probe.clear();
  probe.SalesGroup = static_cast<ULONG>(salesGroup);
  Cursor c(a01.table(), FLA01::SalesGroupKey);
  c.setRange(1, &probe, &probe);
  c.readOnly({FLA01::desc().fieldIndex("SalesGroup")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    codes.push_back(a.AnimalCode.str());
  if (!r)
    codes.clear();
  const bool foldsCase = FLA01::desc().keys[FLA01::AnimalCodeKey].nocase;
  std::sort(codes.begin(), codes.end(), [foldsCase](const std::string& x, const std::string& y) {
    return foldsCase ? compareNoCase(x, y) < 0 : x < y;
  });
  return r;
}

std::string notInHerdText(const std::string& animalCode, ULONG outGroup) {
  const std::vector<std::string> values = {std::string(clipped(animalCode)),
                                           std::to_string(outGroup)};
  return outGroup != 0
             ? userText("Animal %1 is no longer in the herd: another user booked it out "
                        "in out group %2. Nothing was posted.",
                        values)
             : userText("Animal %1 is no longer in the herd. Nothing was posted.", values);
}

ULONG wholeKilograms(const Number& mass) {
  return mass.isNegative() ? 0 : static_cast<ULONG>(mass.rounded(0).toInt());
}

PostingResult tagSalesGroupAnimals(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return PostingResult::failed("The animals could not be opened");
  Table& animals = a01.table();
  std::vector<std::string> tagged;
  const PostingResult r = runPosting(a01.database(), [&]() {
    DbResult w;
    std::vector<std::pair<std::int64_t, FLA01>> changed;
    tagged.clear();
    Cursor c(animals, FLA01::AnimalCodeKey);
    FLA01 a;
    while (readNext(c, &a, w)) {
      const BYTE tag = salesGroup != 0 && a.SalesGroup == static_cast<ULONG>(salesGroup) ? 1 : 0;
      if (tag == 1)
        tagged.push_back(a.AnimalCode.str());
      if (a.Checked == tag)
        continue;
      a.Checked = tag;
      changed.emplace_back(c.position(), a);
    }
    for (std::size_t i = 0; w && i < changed.size(); ++i)
      w = animals.update(changed[i].first, &changed[i].second);
    return w;
  });
  // The clerk's own tags are the group's animals alone, whatever another computer tags.
  if (r)
    followTagsOnly(session, tagged);
  return r.withFailureText("The animals could not be tagged");
}

std::string outRefusalReason(LONG outDate) {
  const Ymd d = ymdFromDate(outDate);
  const std::string date =
      std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
  return userText("Transactions posted after %1, animal can not be moved out", {date});
}

std::string saleDescription(int bookedOut, LONG salesGroup) {
  return (std::to_string(bookedOut) + "-Sold" + " Outgroup#" + std::to_string(salesGroup))
      .substr(0, 25);
}

std::string animalsOutPostedText(const AnimalsOutResult& posted) {
  const std::vector<std::string> values = {std::to_string(posted.group.SalesGroup),
                                           animalsText(static_cast<std::size_t>(posted.bookedOut)),
                                           moneyText(posted.income)};
  if (posted.group.OutType == kOutSold)
    return userText("Out group %1 posted for %2. |Income : R%3", values);
  // The text ends in a space, as it always has.
  return userText("Out group %1 posted for %2.", values) + " ";
}

AnimalsOutResult postAnimalsOut(Session& session, const AnimalsOutInput& in) {
  AnimalsOutResult out;
  const FLS10& g = in.group;
  // Without its date every animal's out line, document and month would carry none.
  if (g.OutDate == kNoDate)
    return refusedAt(out, AnimalsOutField::OutDate);
  if (outTrCode(g.OutType) == 0)
    return refusedAt(out, AnimalsOutField::OutType);
  if (PostingResult open = refusedInClosedYear(session, g.OutDate); !open) {
    out.posting = open;
    out.field = AnimalsOutField::OutDate;
    return out;
  }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &t10, &t01, &s10};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  // Told before the animals are listed: a save by another user has taken the tags off them, and
  // "No animals selected!" would hide why.
  if (in.mode == PostingMode::Change && in.asOpened)
    if (PostingResult still = runPosting(s10.database(),
                                         [&]() {
                                           FLS10 stored;
                                           std::int64_t at = 0;
                                           return stillAsOpened(s10.table(), FLS10::SalesGroupKey,
                                                                *in.asOpened, stored, &at);
                                         });
        !still) {
      out.posting = still;
      return out;
    }
  // The form's own list; else a change books the group's own animals again, a new group the
  // tagged ones.
  std::optional<std::vector<std::string>> own = in.animals;
  if (!own && in.mode == PostingMode::Change) {
    own.emplace();
    if (DbResult r = salesGroupAnimals(session, g.SalesGroup, *own); !r) {
      out.posting = PostingResult::failed(failureText(r, "The animals could not be read"));
      return out;
    }
  }
  const ListedAnimals listed = own ? listedAnimals(session, *own) : listedAnimals(session);
  if (!listed.read) {
    // An animal of the list deleted by another user meanwhile: refused, naming it.
    out.posting =
        listed.read.status == DbStatus::NotFound && !listed.read.text.empty()
            ? PostingResult::refused(userText("%1 Nothing was posted.", {listed.read.text}))
            : PostingResult::failed(failureText(listed.read, "The animals could not be read"));
    return out;
  }
  out.listed = listed.count();
  out.totalMass = listed.totalMass;
  if (listed.count() == 0) {
    out.posting = PostingResult::refused(userText("No animals selected!"));
    return out;
  }
  // Told before any price is asked; the transaction checks again as it books each one out.
  for (const ListedAnimal& l : listed.animals)
    if (l.status != kInHerd &&
        !(in.mode == PostingMode::Change && l.salesGroup == static_cast<ULONG>(g.SalesGroup))) {
      out.posting = PostingResult::refused(notInHerdText(l.code, l.salesGroup));
      return out;
    }
  if (AnimalsOutField field = checkFields(g); field != AnimalsOutField::None)
    return refusedAt(out, field);
  // The income would be booked to an account no list knows.
  if (g.OutType != kOutLeftHerd || !blank(g.AccCode.view()))
    if (PostingResult account = refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey,
                                                    g.AccCode.view(), messageEnglish("Account"));
        !account) {
      out.posting = account;
      out.field = AnimalsOutField::Account;
      return out;
    }
  const bool sold = g.OutType == kOutSold;
  if (sold && g.PricePer == 1 && g.PriceSplit == 1 && listed.totalMass == 0) {
    out.posting = PostingResult::refused(
        userText("The chosen animals have no mass. The price cannot be split by mass."));
    out.field = AnimalsOutField::PriceSplit;
    return out;
  }

  // Each animal's test and price, before anything is held: an animal passed over is noted, to be
  // told with the result.
  std::vector<Plan> plans;
  std::vector<std::string> codes;
  codes.reserve(listed.animals.size());
  for (const ListedAnimal& l : listed.animals)
    codes.push_back(l.code);
  AnimalsLinesAhead later = linesAfter(t10.table(), std::move(codes), g.OutDate);
  for (std::size_t i = 0; i < listed.animals.size(); ++i) {
    const ListedAnimal& l = listed.animals[i];
    Plan plan{l.code, l.lastMass, false, {}, {}};
    DbResult r;
    const AnimalsLinesAhead::Lines* after = later.linesOf(i, r);
    if (!after) {
      out.posting = PostingResult::failed(failureText(r, "The animals' lines could not be read"));
      return out;
    }
    plan.refused = !after->empty();
    if (plan.refused) {
      out.passedOver.add(outRefusalReason(g.OutDate), l.code);
      out.refused.push_back(l.code);
    } else if (sold && g.PricePer == 2 && in.askPrice) {
      plan.price = in.askPrice(l.code);
      if (std::optional<std::string> below =
              belowZeroRefusal(plan.price, userText("Price of %1", {l.code}))) {
        out.posting = PostingResult::refused(*below);
        out.field = AnimalsOutField::Price;
        return out;
      }
    }
    plans.push_back(std::move(plan));
  }

  // A group price goes over the animals booked out, by their masses or in equal parts, each line
  // its own share to the cent: the lines add up to the price.
  std::vector<Number> weights;
  Number bookedMass;
  for (const Plan& plan : plans)
    if (!plan.refused) {
      weights.push_back(g.PriceSplit == 1 ? plan.lastMass : Number(1));
      bookedMass += plan.lastMass;
    }
  if (sold && g.PricePer == 1) {
    std::vector<Number> shares = splitAmount(g.SalesIncome.value(), weights);
    std::size_t next = 0;
    for (Plan& plan : plans)
      if (!plan.refused)
        plan.share = shares[next++];
  }
  out.totalMass = wholeKilograms(bookedMass);

  OutWriter writer(session, in, static_cast<int>(weights.size()), out.totalMass);
  FLS10 saved;
  saved.clear();
  bool nothingBooked = false;
  const PostingResult r = runPosting(
      a01.database(),
      [&]() {
        DbResult w = writer.begin();
        if (w)
          w = writer.readAnimals(plans);
        for (std::size_t i = 0; w && i < plans.size(); ++i)
          if (!plans[i].refused)
            w = writer.bookOut(plans[i], i);
        if (w)
          w = writer.finish();
        if (w && writer.booked() == 0) {
          // With nothing booked out the transaction ends unwritten.
          nothingBooked = true;
          return failedWrite("");
        }
        if (w)
          w = writer.writeDocument();
        if (w)
          w = writer.writeGroup(saved);
        return w;
      },
      "An amount of the sale does not fit its field: ");
  // The number procedures leave the document buffer blank; so does a posting.
  t01.record.clear();
  if (!r && !nothingBooked) {
    out.posting = r.withFailureText("The animals could not be booked out");
    return out;
  }
  out.bookedOut = writer.booked();
  if (out.bookedOut > 0) {
    out.group = saved;
    out.documentNumber = writer.documentNumber();
    out.income = saved.SalesIncome.value();
  }
  return out;
}

DocumentDeleteResult deletePreviousTransactions(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  std::vector<GoneAnimal> gone;
  const PostingResult r = postOnFiles({&a01, &t10, &t01}, [&]() {
    bool interestGone = false;
    gone.clear();
    DbResult w =
        deletePreviousInside(a01.table(), t10.table(), t01.table(), salesGroup, interestGone, gone);
    if (w && interestGone)
      if (const PostingResult rebuilt = recalculateInterest(session); !rebuilt)
        return failedWrite(rebuilt.message); // the runner rolls back
    return w;
  }, "The previous transactions could not be deleted");
  if (!r)
    return {r, {}};
  return {r, goneWarnings(gone)};
}

DocumentDeleteResult deleteSalesGroup(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &t10, &t01, &s10};
  if (!files.ok())
    return {PostingResult::failedQuietly(), {}}; // the file's error handler told why
  Table& animals = a01.table();
  Table& lines = t10.table();
  Table& documents = t01.table();
  std::vector<GoneAnimal> gone;
  const PostingResult deleted = runPosting(a01.database(), [&]() {
    bool interestGone = false;
    gone.clear();
    // Asked of the group as stored: another user may have graded it since the list offered the
    // delete, and its grading stays.
    {
      FLS10 g;
      std::int64_t at = 0;
      DbResult got = fetchGroup(s10.table(), salesGroup, g, at);
      if (!got && got.status != DbStatus::NotFound)
        return got;
      if (got && g.AnimOutCount > 0)
        return refusedWrite(userText("Sales group %1 is graded and cannot be deleted.",
                                     {std::to_string(salesGroup)}));
    }
    DbResult r = deletePreviousInside(animals, lines, documents, salesGroup, interestGone, gone);
    if (r && interestGone)
      if (const PostingResult rebuilt = recalculateInterest(session); !rebuilt)
        return failedWrite(rebuilt.message);

    // The sale document through the one delete, then the group's lines left but its weighings
    // (those of a group not sold have no document), each taken off its animal alike.
    std::vector<FLT01> sale;
    if (r)
      r = groupDocuments(documents, salesGroup, {kTrSold}, sale);
    if (r)
      r = deleteGroupDocuments(
          animals, lines, documents, sale, [](const FLT01&) { return outBackOut(); }, gone);
    std::vector<std::int64_t> positions;
    std::vector<FLT10> left;
    if (r) {
      FLT10 probe;
      probe.clear();
      probe.SalesGroup = salesGroup;
      Cursor c(lines, FLT10::SalesGroupKey);
      c.setRange(1, &probe, &probe);
      FLT10 line;
      while (readNext(c, &line, r))
        if (line.TrCode != kTrWeighing) {
          positions.push_back(c.position());
          left.push_back(line);
        }
    }
    if (r)
      r = backOutLinesInside(animals, lines, positions, left, outBackOut(), gone);
    if (r) {
      FLS10 g;
      std::int64_t at = 0;
      DbResult got = fetchGroup(s10.table(), salesGroup, g, at);
      if (got)
        r = s10.table().remove(at);
      else if (got.status != DbStatus::NotFound)
        r = got;
    }
    return r;
  });
  if (!deleted)
    return {deleted.withFailureText("The sales group could not be deleted"), {}};
  t01.forgetPosition();
  s10.forgetPosition();
  // The lines went whatever the recount comes to: their warnings come first.
  std::vector<std::string> warnings = goneWarnings(gone);
  // Recounted once the group's writes are in; its failure is the caller's to show.
  if (const PostingResult recounted = RESETCOUNTERS(session); !recounted)
    return {recounted, std::move(warnings)};
  return {deleted, std::move(warnings)};
}

PostingResult moveBackForGrading(Session& session, LONG salesGroup) {
  auto& a01 = session.access<FLA01>();
  auto& s10 = session.access<FLS10>();
  OpenFiles files{&a01, &s10};
  if (!files.ok())
    return PostingResult::failedQuietly(); // the file's error handler told why
  Table& animals = a01.table();
  const PostingResult result = runPosting(a01.database(), [&]() {
    DbResult r;
    std::vector<std::pair<std::int64_t, FLA01>> moved;
    {
      FLA01 probe;
      probe.clear();
      probe.SalesGroup = static_cast<ULONG>(salesGroup);
      Cursor c(animals, FLA01::SalesGroupKey);
      c.setRange(1, &probe, &probe);
      FLA01 a;
      while (readNext(c, &a, r) && a.Status == kOutOfHerd) {
        a.Status = kAwaitingGrading;
        moved.emplace_back(c.position(), a);
      }
    }
    for (std::size_t i = 0; r && i < moved.size(); ++i)
      r = animals.update(moved[i].first, &moved[i].second);
    if (r) {
      FLS10 g;
      std::int64_t at = 0;
      if (fetchGroup(s10.table(), salesGroup, g, at)) {
        g.PricePer = 0;
        r = s10.table().update(at, &g);
      }
    }
    return r;
  });
  s10.forgetPosition();
  return result.withFailureText("The animals could not be moved back");
}

} // namespace ptl
