#include "transactions/purchases/purchases.h"
#include "platform/base/user_language.h"

#include "data/amount_split.h"
#include "data/animal_lines.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/framework/not_on_file.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/compare_no_case.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>

namespace ptl {

namespace {

// The whole kilograms of a mass, rounded half away from zero.
Number wholeKilograms(const Number& mass) {
  return mass.rounded(0);
}

// What the animal's other lines hold that rewriting its purchase must keep.
struct LaterLines {
  // The debits of its additional transactions: with the purchase's share of the group's
  // additional costs they make its other costs.
  Number debits;
  bool weighed = false;        // a weighing with a mass: its last mass is the weighing's
  LONG lastInterest = kNoDate; // interest is charged from here on
  // Moved since its purchase: the camp of its latest camp change is its camp, and the camp it
  // was bought into (its purchase line's, else the camp its first move left) stays the purchase's.
  bool moved = false;
  std::string campNow, boughtInto;
};
DbResult laterLines(Table& lines, const std::string& code, ULONG purchaseDocument,
                    LaterLines& later) {
  std::string purchaseCamp;
  // By date, then as written: the last camp change read is the latest.
  DbResult r =
      forEachAnimalLine(lines, code, FLT10::AnimDateKey, [&](std::int64_t, const FLT10& line) {
        if (line.TrCode == kTrAdditionalDebit || line.TrCode == kTrAdditionalCredit)
          later.debits += line.Debit.value();
        else if (line.TrCode == kTrWeighing && !line.Weight.isZero())
          later.weighed = true;
        else if (line.TrCode == kTrInterest && line.Date > later.lastInterest)
          later.lastInterest = line.Date;
        else if (line.TrCode == kTrPurchase && line.DocumentNumber == purchaseDocument)
          purchaseCamp = line.CampCode.str();
        else if (line.TrCode == kTrCampChange) {
          if (!later.moved)
            later.boughtInto = line.CampChangedFrom.str();
          later.moved = true;
          later.campNow = line.CampCode.str();
        }
      });
  if (later.moved && !purchaseCamp.empty())
    later.boughtInto = purchaseCamp;
  return r;
}

// The refusal of a camp typed for an animal that has moved camp since its purchase: a purchase
// cannot move it, only a camp change can.
std::string movedSinceText(const std::string& code) {
  return userText("Animal %1 has moved camp since its purchase: its camp cannot change "
                  "here.|Use a camp change.",
                  {code});
}

// The refusal of a change to a group some of whose animals have left the herd: what they were
// bought for is what they were sold with.
std::string animalsOutText(ULONG group) {
  return userText(
      "Animals of purchase group %1 have left the herd: the purchase can no longer be changed.",
      {std::to_string(group)});
}

// The camp field of an animal as the refusals name it: the group's camp, or the animal's own.
std::string campFieldName(bool groupCamp, const std::string& code) {
  if (groupCamp)
    return userText("Camp");
  return userText("Camp of animal %1", {code});
}

bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// One animal of the posting, with every value it is written with.
struct Row {
  std::string code, prefix, sex, camp, breed;
  ULONG number = 0;
  Number mass, lastMass, price, otherCosts;
};

} // namespace

std::string purchaseAnimalCode(std::string_view prefix, ULONG number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05lu", static_cast<unsigned long>(number));
  return std::string(clipped(prefix)) + digits;
}

std::vector<GroupShare> groupShares(const FLB10& g, const std::vector<Number>& masses) {
  const std::size_t n = masses.size();
  // As the figures read them back: each animal's part of the price and of the additional costs
  // is its own share of each (never below 0), and the parts add up to the group's amounts.
  const GroupAmountShares amounts = groupAmountShares(g, masses);
  std::vector<GroupShare> shares(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (g.AddCostPer == 1)
      shares[i].addCosts = amounts.addCosts[i];
    if (g.PricePer == 1)
      shares[i].price = amounts.price[i];
  }
  return shares;
}

bool wholeGroupEntry(const FLB10& g) {
  for (BYTE flag : {g.MassPer, g.PricePer, g.AddCostPer, g.SexPer, g.CampPer, g.BreedPer,
                    g.PrefixPer, g.NumberPer})
    if (flag != 1)
      return false;
  return true;
}

USHORT proposeStartNumber(Session& session, std::string_view prefix) {
  auto& a01 = session.access<FLA01>();
  OpenFiles files{&a01};
  if (!files.ok())
    return 1;
  const std::string p(clipped(prefix));
  Cursor c(a01.table(), FLA01::AnimalCodeKey);
  c.readOnly({FLA01::desc().fieldIndex("AnimalCode")});
  FLA01 a;
  while (c.previous(&a)) {
    const std::string code = a.AnimalCode.str();
    bool qualifies = p.empty() ? (!code.empty() && !isLetter(code[0]))
                               : (code.find(p) != std::string::npos &&
                                  (code.size() <= p.size() || !isLetter(code[p.size()])));
    if (!qualifies)
      continue;
    unsigned long value = 0;
    for (char ch : code)
      if (std::isdigit(static_cast<unsigned char>(ch)))
        value = value * 10 + static_cast<unsigned long>(ch - '0');
    return static_cast<USHORT>(std::min<unsigned long>(value + 1, 65535));
  }
  return 1;
}

namespace {

// The text of an amount below 0, naming its field as the purchase forms show it.
PurchaseAmountRefusal belowZero(PurchaseAmount amount, const Number& value,
                                std::string_view animal) {
  const std::vector<std::string> values = {plainNumber(value), std::string(clipped(animal))};
  const bool ofGroup = animal.empty();
  switch (amount) {
  case PurchaseAmount::Mass:
    return {amount, ofGroup ? userText("Mass: %1 cannot be below 0.", values)
                            : userText("Mass of animal %2: %1 cannot be below 0.", values)};
  case PurchaseAmount::Price:
    return {amount, ofGroup ? userText("Price: %1 cannot be below 0.", values)
                            : userText("Price of animal %2: %1 cannot be below 0.", values)};
  case PurchaseAmount::AddCosts:
    break;
  }
  return {amount, ofGroup
                      ? userText("Additional costs: %1 cannot be below 0.", values)
                      : userText("Additional costs of animal %2: %1 cannot be below 0.", values)};
}

} // namespace

std::optional<PurchaseAmountRefusal> groupAmountBelowZero(const FLB10& g) {
  if (g.MassPer == 1 && g.GroupMass.value().isNegative())
    return belowZero(PurchaseAmount::Mass, g.GroupMass, {});
  if (g.PricePer == 1 && g.PurchasePrice.value().isNegative())
    return belowZero(PurchaseAmount::Price, g.PurchasePrice, {});
  if (g.AddCostPer == 1 && g.AddCosts.value().isNegative())
    return belowZero(PurchaseAmount::AddCosts, g.AddCosts, {});
  return std::nullopt;
}

std::optional<PurchaseAmountRefusal> animalAmountBelowZero(const FLB10& g, const Number& mass,
                                                           const Number& price,
                                                           const Number& addCosts,
                                                           std::string_view code) {
  if (g.MassPer != 1 && mass.isNegative())
    return belowZero(PurchaseAmount::Mass, mass, code);
  if (g.PricePer != 1 && price.isNegative())
    return belowZero(PurchaseAmount::Price, price, code);
  if (g.AddCostPer != 1 && addCosts.isNegative())
    return belowZero(PurchaseAmount::AddCosts, addCosts, code);
  return std::nullopt;
}

namespace {

// The most an animal's mass holds.
Number mostAnimalMass() {
  using Mass = decltype(FLA01::PurchaseMass);
  return Number::scaled(pow10i(Mass::kDigits) - 1, Mass::kPlaces);
}

bool fitsAnimalMass(const Number& mass) {
  decltype(FLA01::PurchaseMass) probe;
  return probe.tryAssign(mass);
}

} // namespace

std::optional<PurchaseAmountRefusal> groupMassUnfit(const FLB10& g) {
  if (g.MassPer != 1 || g.NumberAnimals <= 0 || g.GroupMass.value().isNegative())
    return std::nullopt;
  // The largest share: the group's cents split so that the shares differ by a cent at most.
  const std::int64_t cents = g.GroupMass.raw(), n = g.NumberAnimals;
  const Number largest =
      Number::scaled(cents / n + (cents % n != 0 ? 1 : 0), decltype(FLB10::GroupMass)::kPlaces);
  if (fitsAnimalMass(largest))
    return std::nullopt;
  const std::vector<std::string> values = {plainNumber(g.GroupMass.value()), std::to_string(n),
                                           plainNumber(mostAnimalMass())};
  return PurchaseAmountRefusal{
      PurchaseAmount::Mass,
      n == 1 ? userText("Mass: %1 kg for %2 animal is more than an animal's mass holds: at most "
                        "%3 kg an animal.",
                        values)
             : userText("Mass: %1 kg for %2 animals is more than an animal's mass holds: at most "
                        "%3 kg an animal.",
                        values)};
}

std::optional<PurchaseAmountRefusal> animalMassUnfit(const FLB10& g, const Number& mass,
                                                     std::string_view code) {
  if (g.MassPer == 1 || fitsAnimalMass(mass))
    return std::nullopt;
  return PurchaseAmountRefusal{
      PurchaseAmount::Mass,
      userText("Mass of animal %1: %2 kg is more than an animal's mass holds: at most %3 kg.",
               {std::string(clipped(code)), plainNumber(mass), plainNumber(mostAnimalMass())})};
}

namespace {

// ---- check: what refuses a purchase as entered, before anything is worked out or written ----

std::size_t animalCount(const FLB10& g) {
  return static_cast<std::size_t>(std::max<LONG>(g.NumberAnimals, 0));
}

// The prefix and number that code animal `i`: the group's prefix with its start number counted on,
// or what the animal's own entry holds.
struct Numbered {
  std::string prefix;
  ULONG number = 0;
};
Numbered numbered(const PurchasePosting& posting, std::size_t i) {
  const FLB10& g = posting.group;
  if (wholeGroupEntry(g))
    return {g.AutoPrefix.str(), static_cast<ULONG>(g.AutoStartNumber) + static_cast<ULONG>(i)};
  const PurchaseAnimalEntry& e = posting.animals[i];
  return {std::string(clipped(e.prefix)), e.number};
}

} // namespace

std::optional<std::string> purchaseDateMissing(const FLB10& group) {
  if (group.PurchaseDate != kNoDate)
    return std::nullopt;
  return userText("Purchase date: type a date.");
}

namespace {

// Why the purchase cannot be posted as entered; nothing when it can.
std::optional<std::string> refusalOf(const PurchasePosting& posting) {
  const std::size_t n = animalCount(posting.group);
  // Without an animal the group's price and costs would be booked on no line.
  if (n == 0)
    return userText("A purchase group needs at least one animal");
  if (auto missing = purchaseDateMissing(posting.group))
    return missing;
  const bool whole = wholeGroupEntry(posting.group);
  if (!whole && posting.animals.size() != n)
    return userText("Every animal of the group must be entered");
  if (auto refused = groupAmountBelowZero(posting.group))
    return refused->text;
  if (auto refused = groupMassUnfit(posting.group))
    return refused->text;
  for (std::size_t i = 0; !whole && i < n; ++i) {
    const PurchaseAnimalEntry& e = posting.animals[i];
    const Numbered id = numbered(posting, i);
    const std::string code = purchaseAnimalCode(id.prefix, id.number);
    if (auto refused = animalAmountBelowZero(posting.group, e.mass, e.price, e.addCosts, code))
      return refused->text;
    if (auto refused = animalMassUnfit(posting.group, wholeKilograms(e.mass), code))
      return refused->text;
  }
  std::set<std::string> seen;
  for (std::size_t i = 0; i < n; ++i) {
    const Numbered id = numbered(posting, i);
    if (!seen.insert(purchaseAnimalCode(id.prefix, id.number)).second)
      return userText("You already entered that number");
  }
  return std::nullopt;
}

// ---- plan: every value the purchase writes, worked out in memory ----

struct PurchasePlan {
  FLB10 group{};         // as it is stored: a value given per animal is the animals' sum
  std::vector<Row> rows; // one per animal, in entry order
};

// The plan of a purchase its check let through. Refused (the refusal returned) only when a sum of
// the animals' values does not fit the group's field.
std::optional<std::string> planPurchase(const PurchasePosting& posting, PurchasePlan& plan) {
  FLB10& g = plan.group;
  g = posting.group;
  const std::size_t n = animalCount(g);
  const bool whole = wholeGroupEntry(g);
  std::vector<Row>& rows = plan.rows;
  rows.assign(n, Row{});
  std::vector<Number> ownPrices(n), ownAddCosts(n);
  for (std::size_t i = 0; i < n; ++i) {
    Row& r = rows[i];
    const Numbered id = numbered(posting, i);
    r.prefix = id.prefix;
    r.number = id.number;
    if (!whole) {
      const PurchaseAnimalEntry& e = posting.animals[i];
      r.mass = wholeKilograms(e.mass);
      ownPrices[i] = e.price.rounded(2);
      ownAddCosts[i] = e.addCosts.rounded(2);
      r.sex = e.sex;
      r.camp = e.camp;
      r.breed = e.breed;
    }
    r.code = purchaseAnimalCode(r.prefix, r.number);
    if (g.SexPer == 1)
      r.sex = g.GroupGender.str();
    if (g.CampPer == 1)
      r.camp = g.Camp.str();
    if (g.BreedPer == 1)
      r.breed = g.BreedCode.str();
  }

  // A value per animal makes the group's value the sum over the animals.
  auto sum = [&](auto value) {
    Number s;
    for (std::size_t i = 0; i < n; ++i)
      s += value(i);
    return s;
  };
  try {
    if (g.MassPer != 1)
      g.GroupMass = sum([&](std::size_t i) { return rows[i].mass; });
    if (g.PricePer != 1)
      g.PurchasePrice = sum([&](std::size_t i) { return ownPrices[i]; });
    if (g.AddCostPer != 1)
      g.AddCosts = sum([&](std::size_t i) { return ownAddCosts[i]; });
  } catch (const DecimalOverflow& e) {
    return e.what();
  }
  const std::vector<Number> equal(n, Number(1));
  if (g.MassPer == 1) {
    std::vector<Number> masses = splitAmount(g.GroupMass.value(), equal);
    for (std::size_t i = 0; i < n; ++i)
      rows[i].mass = masses[i];
  }
  std::vector<Number> masses;
  for (Row& r : rows) {
    r.lastMass = whole ? r.mass : wholeKilograms(r.mass);
    masses.push_back(r.mass);
  }
  // The price holds the animal's share of the additional costs; its other costs hold a share too,
  // by number whatever the split (the figures count it once: masters/figures/purchase_share.h).
  const std::vector<GroupShare> shares = groupShares(g, masses);
  const std::vector<Number> addCostShares = splitAmount(g.AddCosts.value(), equal);
  for (std::size_t i = 0; i < n; ++i) {
    rows[i].price =
        shares[i].price.value_or(ownPrices[i]) + shares[i].addCosts.value_or(ownAddCosts[i]);
    rows[i].otherCosts = g.AddCostPer == 1 ? addCostShares[i] : ownAddCosts[i];
  }
  return std::nullopt;
}

// ---- write: what a purchase writes, inside its transaction ----

class PurchaseWriter {
public:
  PurchaseWriter(Session& session, const PurchasePosting& posting, const PurchasePlan& plan)
      : m_session(session), m_newGroup(posting.newGroup), m_asOpened(posting.asOpened),
        m_group(plan.group), m_animals(session.access<FLA01>().table()),
        m_lines(session.access<FLT10>().table()), m_documents(session.access<FLT01>().table()),
        m_groups(session.access<FLB10>().table()), m_camps(session.access<FLC10>()) {}

  // The group's document number: the stored group's, or the next one for a new group.
  DbResult number() {
    if (!m_newGroup) {
      FLB10 stored;
      stored.clear();
      stored.PurchaseGroup = m_group.PurchaseGroup;
      DbResult r = m_asOpened ? stillAsOpened(m_groups, FLB10::PurchaseGroupKey, *m_asOpened,
                                              stored, &m_groupPosition)
                              : m_groups.fetch(FLB10::PurchaseGroupKey, &stored, &m_groupPosition);
      if (r.status == DbStatus::NotFound)
        r = failedWrite("Purchase group " + std::to_string(m_group.PurchaseGroup) +
                        " is not on file");
      if (!r)
        return r;
      m_documentNumber = stored.DocumentNumber;
      // The recount's and the tagging's, not the form's.
      m_group.AnimOutCount = stored.AnimOutCount;
      m_group.Mark = stored.Mark;
      if (stored.AnimOutCount > 0)
        return refusedWrite(animalsOutText(m_group.PurchaseGroup));
      return r;
    }
    // Asked inside the transaction, so no other user can take the same number meanwhile.
    m_documentNumber = GETT01DOCNO(m_session);
    if (m_documentNumber == 0)
      return failedWrite("No document number is left");
    return groupNumber();
  }

  // A new group keeps the number its form showed while no group holds it; one that another user's
  // new group took since the form opened takes the next one, here, as the document number is
  // taken, so that neither clerk meets the store's refusal of a second group of one number.
  DbResult groupNumber() {
    if (m_group.PurchaseGroup != 0) {
      FLB10 stored;
      stored.clear();
      stored.PurchaseGroup = m_group.PurchaseGroup;
      DbResult found = m_groups.fetch(FLB10::PurchaseGroupKey, &stored);
      if (found.status == DbStatus::NotFound)
        return {};
      if (!found)
        return found;
    }
    m_group.PurchaseGroup = GETB10NUMBER(m_session);
    if (m_group.PurchaseGroup == 0)
      return failedWrite(userText("No number is left for a new purchase group."));
    return {};
  }

  // The animal and its purchase line. A new group's animal that is on file already refuses the
  // whole purchase (refusal()).
  DbResult writeAnimal(const Row& row) {
    const FLB10& g = m_group;
    FLA01 a;
    a.clear();
    a.AnimalCode = row.code;
    std::int64_t pos = 0;
    DbResult found = m_animals.fetch(FLA01::AnimalCodeKey, &a, &pos);
    if (!found && found.status != DbStatus::NotFound)
      return found; // a read that failed is no animal missing
    if (found && m_newGroup) {
      m_refusal = userText("That number already exists! %1", {row.code});
      return failedWrite(*m_refusal);
    }
    // Rewritten, a sold animal's price and purchase line would no longer be what it was sold
    // with: the group's count of animals out may not have caught up with its sale yet.
    if (found && a.Status != kInHerd)
      return refusedWrite(animalsOutText(g.PurchaseGroup));
    if (!found) {
      a.clear();
      a.AnimalCode = row.code;
    }
    // An animal of an edited group keeps what was posted on it since its purchase, also by
    // another user while the form was open: its lines are read here, inside the transaction. Its
    // other costs lose the purchase's old share and take the new one, keeping its additional
    // debits; a weighing's mass, the date interest was charged to and a camp change's camp stay.
    LaterLines later;
    if (found)
      if (DbResult r = laterLines(m_lines, row.code, m_documentNumber, later); !r)
        return r;
    if (later.moved && compareNoCase(clipped(row.camp), clipped(later.boughtInto)) != 0) {
      m_refusal = movedSinceText(row.code);
      return failedWrite(*m_refusal);
    }
    // One moved since keeps the camp it was bought into, whatever became of that camp since.
    if (!later.moved)
      if (DbResult r = campOnFile(row); !r)
        return r;
    a.Sex = row.sex;
    a.CampCode = later.moved ? later.campNow : row.camp;
    a.Breedcode = row.breed;
    a.PurchaseDate = g.PurchaseDate;
    a.PurchaseGroup = g.PurchaseGroup;
    a.PurchaseMass = row.mass;
    a.PurchasePrice = row.price;
    a.AnimalOtherCosts = row.otherCosts + later.debits;
    if (!later.weighed) {
      a.LastMass = row.lastMass;
      a.LastMassDate = g.PurchaseDate;
    }
    a.SaleSiteCode = g.SaleSiteCode;
    a.NumberPrefix = row.prefix;
    a.AnimalNumber = row.number;
    a.LastInterestDate = later.lastInterest != kNoDate ? later.lastInterest : g.PurchaseDate;
    if (DbResult r = found ? m_animals.update(pos, &a) : m_animals.insert(&a); !r)
      return r;

    FLT10 l;
    l.clear();
    l.AnimalCode = row.code;
    l.DocumentNumber = m_documentNumber;
    DbResult lineFound = m_lines.fetch(FLT10::AnimDocKey, &l, &pos);
    if (!lineFound && lineFound.status != DbStatus::NotFound)
      return lineFound;
    if (!lineFound) {
      l.clear();
      l.AnimalCode = row.code;
      l.DocumentNumber = m_documentNumber;
    }
    l.Date = a.PurchaseDate;
    l.CampCode = row.camp; // the camp it was bought into, wherever it has moved since
    l.Debit = a.PurchasePrice;
    l.Weight = a.PurchaseMass;
    l.TrCode = kTrPurchase;
    l.AccountCode = g.AccCode;
    l.ADG.clear();
    l.PDG.clear();
    if (DbResult r = lineFound ? m_lines.update(pos, &l) : m_lines.insert(&l); !r)
      return r;
    m_posted.push_back({row.code, row.mass, row.price, row.otherCosts});
    return {};
  }

  // The purchase document: the group's price and costs over its animals.
  DbResult writeDocument() {
    const FLB10& g = m_group;
    const Number P = g.PurchasePrice, A = g.AddCosts, M = g.GroupMass;
    const std::size_t n = animalCount(g);
    const String<7> month = GETMONTHDESC(m_session, g.PurchaseDate);
    FLT01 d;
    d.clear();
    d.DocumentNumber = m_documentNumber;
    std::int64_t pos = 0;
    DbResult docFound = m_documents.fetch(FLT01::DocumentNoKey, &d, &pos);
    if (!docFound && docFound.status != DbStatus::NotFound)
      return docFound;
    if (!docFound) {
      d.clear();
      d.DocumentNumber = m_documentNumber;
    }
    d.TrCode = kTrPurchase;
    d.TrDate = g.PurchaseDate;
    d.Description = ("Purchase :" + g.BuyersCode.str() + "-" + g.SaleSiteCode.str() + "(" +
                     std::to_string(g.PurchaseGroup) + ")")
                        .substr(0, 25);
    d.TrDebit = P + A;
    d.AccCode = g.AccCode;
    d.MonthDesc = month;
    d.PurchaseGroup = g.PurchaseGroup;
    d.NumberAnimals = static_cast<LONG>(n);
    d.CostPerAnimal = n ? (P + A) / Number(static_cast<long long>(n)) : Number();
    d.TotalMass = static_cast<ULONG>(std::max(0LL, wholeKilograms(M).toInt()));
    d.LookUpdate = lookUpdateText(d.TrDate);
    m_debit = d.TrDebit;
    return docFound ? m_documents.update(pos, &d) : m_documents.insert(&d);
  }

  // The group record, with its document's number.
  DbResult writeGroup() {
    m_group.DocumentNumber = m_documentNumber;
    return m_newGroup ? m_groups.insert(&m_group) : m_groups.update(m_groupPosition, &m_group);
  }

  // The camp the animal is bought into must be one of the camps: a blank or unknown one refuses
  // the purchase (refusal()), naming the field and the animal. A camp that cannot be read fails it
  // with the store's text: it is no camp missing.
  DbResult campOnFile(const Row& row) {
    const std::string camp(clipped(row.camp));
    if (m_campsOnFile.count(camp))
      return {};
    const std::string field = campFieldName(m_group.CampPer == 1, row.code);
    if (camp.empty()) {
      m_refusal = userText("%1: it cannot be blank.", {field});
      return failedWrite(*m_refusal);
    }
    DbResult failure;
    switch (findCode(m_camps, FLC10::CampCodeKey, camp, &failure)) {
    case CodeFound::OnFile:
      m_campsOnFile.insert(camp);
      return {};
    case CodeFound::NotOnFile:
      m_refusal = notOnFileMessage(camp, userReadsAfrikaans(), field);
      return failedWrite(*m_refusal);
    case CodeFound::Unread:
      break;
    }
    return failure ? failedWrite("The camps could not be read") : failure;
  }

  // Why the purchase was refused while it was written; nothing when it was not.
  const std::optional<std::string>& refusal() const { return m_refusal; }
  ULONG documentNumber() const { return m_documentNumber; }
  const std::vector<PostedAnimal>& posted() const { return m_posted; }
  const Number& debit() const { return m_debit; }
  const FLB10& group() const { return m_group; }

private:
  Session& m_session;
  bool m_newGroup;
  std::optional<FLB10> m_asOpened;
  FLB10 m_group;
  Table& m_animals;
  Table& m_lines;
  Table& m_documents;
  Table& m_groups;
  FileManager& m_camps;
  std::set<std::string> m_campsOnFile; // the camps found so far
  std::int64_t m_groupPosition = 0;
  ULONG m_documentNumber = 0;
  std::optional<std::string> m_refusal;
  std::vector<PostedAnimal> m_posted;
  Number m_debit;
};

} // namespace

PurchaseResult postPurchase(Session& session, PurchasePosting posting) {
  PurchaseResult res;
  if (std::optional<std::string> refusal = refusalOf(posting)) {
    res.posting = PostingResult::refused(std::move(*refusal));
    return res;
  }
  PurchasePlan plan;
  if (std::optional<std::string> refusal = planPurchase(posting, plan)) {
    res.posting = PostingResult::refused(std::move(*refusal));
    return res;
  }

  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& b10 = session.access<FLB10>();
  // The numbering and month files are opened (made, in a new data set) before the transaction,
  // so that a rollback cannot take away a file their managers hold open.
  OpenFiles files{&a01,
                  &t10,
                  &t01,
                  &b10,
                  &session.access<FLHT01>(),
                  &session.access<FLM01>(),
                  &session.access<FLC10>()};
  if (!files.ok()) {
    // The file's error handler told why.
    res.posting = PostingResult::failedQuietly();
    return res;
  }
  // Whatever the form checked: the group's account must be on file.
  if (PostingResult account =
          refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey,
                              posting.group.AccCode.view(), messageEnglish("Account"));
      !account) {
    res.posting = account;
    return res;
  }
  if (PostingResult open =
          refusedInClosedYear(session, posting.group.PurchaseDate, userText("Purchase date"));
      !open) {
    res.posting = open;
    return res;
  }
  PurchaseWriter writer(session, posting, plan);
  const PostingResult result = runPosting(
      a01.database(),
      [&]() {
        DbResult r = writer.number();
        for (std::size_t i = 0; r && i < plan.rows.size(); ++i)
          r = writer.writeAnimal(plan.rows[i]);
        if (r)
          r = writer.writeDocument();
        if (r)
          r = writer.writeGroup();
        return r;
      },
      "");
  if (!result) {
    // A refusal found while writing is told as the refusals before it.
    const std::optional<std::string>& refusal = writer.refusal();
    res.posting = refusal ? PostingResult::refused(*refusal) : result;
    return res;
  }
  res.posting = result;
  res.documentNumber = writer.documentNumber();
  res.animals = writer.posted();
  res.debit = writer.debit();
  res.group = writer.group();
  b10.record = res.group;
  b10.tryFetch(FLB10::PurchaseGroupKey);
  return res;
}

DbResult purchaseGroupAnimals(Session& session, ULONG purchaseGroup, std::vector<FLA01>& animals) {
  animals.clear();
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& b10 = session.access<FLB10>();
  OpenFiles files{&a01, &t10, &b10};
  if (!files.ok())
    return failedWrite("The animals could not be opened");
  // The group as it was posted (the form's buffer may already hold the user's changes).
  FLB10 g;
  g.clear();
  g.PurchaseGroup = purchaseGroup;
  std::int64_t groupPos = 0;
  DbResult r = b10.table().fetch(FLB10::PurchaseGroupKey, &g, &groupPos);
  if (r.status == DbStatus::NotFound)
    r = failedWrite("Purchase group " + std::to_string(purchaseGroup) + " is not on file");
  if (!r)
    return r;
  FLA01 probe;
  probe.clear();
  probe.PurchaseGroup = purchaseGroup;
  Cursor c(a01.table(), FLA01::PurchaseGroupKey);
  c.setRange(1, &probe, &probe);
  FLA01 a;
  while (readNext(c, &a, r))
    animals.push_back(a);
  // An animal moved since shows the camp it was bought into, as its purchase line holds it: the
  // purchase keeps that camp, and its camp now is a camp change's.
  std::map<std::string, std::string> boughtInto;
  if (r)
    r = forEachDocumentLine(t10.table(), g.DocumentNumber, [&](std::int64_t, const FLT10& l) {
      if (l.TrCode == kTrPurchase)
        boughtInto[upperAscii(l.AnimalCode.str())] = l.CampCode.str();
    });
  for (FLA01& animal : animals)
    if (auto at = boughtInto.find(upperAscii(animal.AnimalCode.str())); at != boughtInto.end())
      animal.CampCode = at->second;
  // The form shows the animal's price as entered and its additional costs, not the debits booked
  // on it since, nor the price with the additional costs the posting added to it: posted again,
  // they would be counted twice.
  PurchaseShares shares(session);
  try {
    for (std::size_t i = 0; r && i < animals.size(); ++i) {
      const PurchaseShare share = shares.of(animals[i]);
      animals[i].AnimalOtherCosts = share.inPrice;
      animals[i].PurchasePrice = animals[i].PurchasePrice.value() - share.inPrice;
    }
  } catch (const DecimalOverflow& e) {
    r = failedWrite(e.what());
  }
  // Shares taken as 0 would be posted again on top of the prices that hold them.
  if (r && shares.unread())
    r = failedWrite("The purchase lines of the group could not be read");
  if (!r)
    animals.clear();
  return r;
}

PurchaseDeleteResult deletePurchaseGroup(Session& session, ULONG purchaseGroup) {
  PurchaseDeleteResult res;
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& b10 = session.access<FLB10>();
  OpenFiles files{&a01, &t10, &t01, &b10};
  if (!files.ok())
    return res;
  // A refusal found under the lock, and a group that is gone, write nothing and have nothing to
  // tell but the refusal.
  bool quiet = false;
  const PostingResult result = runPosting(a01.database(), [&]() {
    DbResult r;
    FLB10 g;
    g.clear();
    g.PurchaseGroup = purchaseGroup;
    std::int64_t groupPos = 0;
    if (r)
      r = b10.table().fetch(FLB10::PurchaseGroupKey, &g, &groupPos);
    // The document's lines, and whether any of their animals has a line besides its purchase.
    std::vector<std::pair<std::int64_t, std::string>> lines;
    if (r)
      r = forEachDocumentLine(t10.table(), g.DocumentNumber,
                              [&lines](std::int64_t at, const FLT10& l) {
                                lines.emplace_back(at, l.AnimalCode.str());
                              });
    for (const auto& [pos, code] : lines) {
      if (!r)
        break;
      Cursor c(t10.table(), FLT10::AnimKey);
      placeOnAnimal(c, code, {FLT10::desc().fieldIndex("AnimalCode")});
      FLT10 l;
      int count = 0;
      while (count < 2 && readNext(c, &l, r))
        ++count;
      if (r && count > 1) {
        res.posting =
            PostingResult::refused(userText("Transactions on animal %1 ! Can not delete.", {code}));
        res.animal = code;
        quiet = true;
        return failedWrite(""); // rolled back: it wrote nothing
      }
    }
    if (r && lines.empty()) {
      res.posting = PostingResult::refusedQuietly();
      quiet = true;
      return failedWrite("");
    }
    for (const auto& [pos, code] : lines) {
      if (!r)
        break;
      FLA01 a;
      a.clear();
      a.AnimalCode = code;
      std::int64_t animalPos = 0;
      if (a01.table().fetch(FLA01::AnimalCodeKey, &a, &animalPos))
        r = a01.table().remove(animalPos);
      if (r)
        r = t10.table().remove(pos);
    }
    if (r) {
      FLT01 d;
      d.clear();
      d.DocumentNumber = g.DocumentNumber;
      std::int64_t docPos = 0;
      if (t01.table().fetch(FLT01::DocumentNoKey, &d, &docPos))
        r = t01.table().remove(docPos);
    }
    if (r)
      r = b10.table().remove(groupPos);
    quiet = r.status == DbStatus::NotFound;
    return r;
  });
  if (!quiet)
    res.posting = result;
  return res;
}

std::string purchasePostedText(const PurchaseResult& posted) {
  return userText("Purchase group %1 posted for %2. |Total cost : R%3",
                  {std::to_string(posted.group.PurchaseGroup), animalsText(posted.animals.size()),
                   moneyText(posted.debit)});
}

} // namespace ptl
