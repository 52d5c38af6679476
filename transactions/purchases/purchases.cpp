#include "transactions/purchases/purchases.h"

#include "data/numbering.h"
#include "platform/base/date_time.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "transactions/posting/posting_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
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
};
DbResult laterLines(Table& lines, const std::string& code, LaterLines& later) {
  FLT10 probe;
  probe.clear();
  probe.AnimalCode = code;
  Cursor c(lines, FLT10::AnimKey);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLT10 line;
  while (readNext(c, &line, r)) {
    if (line.TrCode == kTrAdditionalDebit || line.TrCode == kTrAdditionalCredit)
      later.debits += line.Debit.value();
    else if (line.TrCode == kTrWeighing && !line.Weight.isZero())
      later.weighed = true;
    else if (line.TrCode == kTrInterest && line.Date > later.lastInterest)
      later.lastInterest = line.Date;
  }
  return r;
}

// Whether a group amount goes by the animals' masses: only when the masses are the animals' own
// and the split asks for it. With one mass for the group every animal weighs the same and the
// split is by number.
bool splitByMass(const FLB10& g) {
  return !wholeGroupEntry(g) && g.MassPer != 1 && clipped(g.PriceSplit.view()) != "2";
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

PurchaseResult postPurchase(Session& session, PurchasePosting posting) {
  PurchaseResult res;
  FLB10 g = posting.group;
  const std::size_t n = static_cast<std::size_t>(std::max<LONG>(g.NumberAnimals, 0));
  // Without an animal the group's price and costs would be booked on no line.
  if (n == 0) {
    res.refusal = afrikaans() ? "'n Aankoopgroep moet ten minste een dier hê"
                              : "A purchase group needs at least one animal";
    return res;
  }
  const bool whole = wholeGroupEntry(g);
  if (!whole && posting.animals.size() != n) {
    res.refusal = "Every animal of the group must be entered";
    return res;
  }

  // ---- the values of every animal ----
  std::vector<Row> rows(n);
  std::vector<Number> ownPrices(n), ownAddCosts(n);
  for (std::size_t i = 0; i < n; ++i) {
    Row& r = rows[i];
    if (whole) {
      r.prefix = g.AutoPrefix.str();
      r.number = static_cast<ULONG>(g.AutoStartNumber) + static_cast<ULONG>(i);
    } else {
      const PurchaseAnimalEntry& e = posting.animals[i];
      r.prefix = std::string(clipped(e.prefix));
      r.number = e.number;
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
  {
    std::set<std::string> seen;
    for (const Row& r : rows)
      if (!seen.insert(r.code).second) {
        res.refusal = "You already entered that number";
        return res;
      }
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
    res.refusal = e.what();
    return res;
  }
  const Number P = g.PurchasePrice, A = g.AddCosts, M = g.GroupMass;

  const std::vector<Number> equal(n, Number(1));
  if (g.MassPer == 1) {
    std::vector<Number> masses = splitAmount(M, equal);
    for (std::size_t i = 0; i < n; ++i)
      rows[i].mass = masses[i];
  }
  for (Row& r : rows)
    r.lastMass = whole ? r.mass : wholeKilograms(r.mass);
  std::vector<Number> weights = equal;
  if (splitByMass(g))
    for (std::size_t i = 0; i < n; ++i)
      weights[i] = rows[i].mass;
  const Number groupAmount = (g.PricePer == 1 ? P : Number()) + (g.AddCostPer == 1 ? A : Number());
  const std::vector<Number> groupShares = splitAmount(groupAmount, weights);
  const std::vector<Number> addCostShares = splitAmount(A, equal);
  for (std::size_t i = 0; i < n; ++i) {
    rows[i].price = groupShares[i] + (g.PricePer == 1 ? Number() : ownPrices[i]) +
                    (g.AddCostPer == 1 ? Number() : ownAddCosts[i]);
    rows[i].otherCosts = g.AddCostPer == 1 ? addCostShares[i] : ownAddCosts[i];
  }

  // ---- the writes, all in one transaction ----
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& b10 = session.access<FLB10>();
  // The numbering and month files are opened (made, in a new data set) before the transaction,
  // so that a rollback cannot take away a file their managers hold open.
  OpenFiles files{&a01, &t10, &t01, &b10, &session.access<FLHT01>(), &session.access<FLM01>()};
  if (!files.ok()) {
    res.refusal = "The files could not be opened";
    return res;
  }
  ULONG docNo = 0;
  const PostingResult result = runPosting(
      a01.database(),
      [&]() {
        DbResult r;
        {
          std::int64_t groupPos = 0;
          if (r && !posting.newGroup) {
            FLB10 stored;
            stored.clear();
            stored.PurchaseGroup = g.PurchaseGroup;
            r = b10.table().fetch(FLB10::PurchaseGroupKey, &stored, &groupPos);
            if (r)
              docNo = stored.DocumentNumber;
            else if (r.status == DbStatus::NotFound)
              r = failedWrite("Purchase group " + std::to_string(g.PurchaseGroup) +
                              " is not on file");
          }
          if (r && posting.newGroup) {
            // Asked inside the transaction, so no other user can take the same number meanwhile.
            docNo = GETT01DOCNO(session);
            if (docNo == 0)
              r = failedWrite("No document number is left");
          }
          for (std::size_t i = 0; r && i < n; ++i) {
            const Row& row = rows[i];
            FLA01 a;
            a.clear();
            a.AnimalCode = row.code;
            std::int64_t pos = 0;
            DbResult found = a01.table().fetch(FLA01::AnimalCodeKey, &a, &pos);
            if (found && posting.newGroup) {
              res.refusal = "That number already exists! " + row.code;
              r = failedWrite(res.refusal);
              break;
            }
            if (!found) {
              a.clear();
              a.AnimalCode = row.code;
            }
            a.Sex = row.sex;
            a.CampCode = row.camp;
            a.Breedcode = row.breed;
            a.PurchaseDate = g.PurchaseDate;
            a.PurchaseGroup = g.PurchaseGroup;
            a.PurchaseMass = row.mass;
            a.PurchasePrice = row.price;
            // An animal of an edited group keeps what was posted on it since its purchase, also by
            // another user while the form was open: its lines are read here, inside the
            // transaction. Its other costs lose the purchase's old share and take the new one,
            // keeping its additional debits; a weighing's mass and the date interest was charged to
            // stay.
            LaterLines later;
            if (found)
              r = laterLines(t10.table(), row.code, later);
            if (!r)
              break;
            a.AnimalOtherCosts = row.otherCosts + later.debits;
            if (!later.weighed) {
              a.LastMass = row.lastMass;
              a.LastMassDate = g.PurchaseDate;
            }
            a.SaleSiteCode = g.SaleSiteCode;
            a.NumberPrefix = row.prefix;
            a.AnimalNumber = row.number;
            a.LastInterestDate =
                later.lastInterest != kNoDate ? later.lastInterest : g.PurchaseDate;
            r = found ? a01.table().update(pos, &a) : a01.table().insert(&a);
            if (!r)
              break;

            FLT10 l;
            l.clear();
            l.AnimalCode = row.code;
            l.DocumentNumber = docNo;
            DbResult lineFound = t10.table().fetch(FLT10::AnimDocKey, &l, &pos);
            if (!lineFound) {
              l.clear();
              l.AnimalCode = row.code;
              l.DocumentNumber = docNo;
            }
            l.Date = a.PurchaseDate;
            l.CampCode = a.CampCode;
            l.Debit = a.PurchasePrice;
            l.Weight = a.PurchaseMass;
            l.TrCode = kTrPurchase;
            l.AccountCode = g.AccCode;
            l.ADG.clear();
            l.PDG.clear();
            r = lineFound ? t10.table().update(pos, &l) : t10.table().insert(&l);
            if (r) {
              PostedAnimal posted{row.code, row.mass, row.price, row.otherCosts};
              res.animals.push_back(posted);
            }
          }
          if (r) {
            const String<7> month = GETMONTHDESC(session, g.PurchaseDate);
            FLT01 d;
            d.clear();
            d.DocumentNumber = docNo;
            std::int64_t pos = 0;
            DbResult docFound = t01.table().fetch(FLT01::DocumentNoKey, &d, &pos);
            if (!docFound) {
              d.clear();
              d.DocumentNumber = docNo;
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
            r = docFound ? t01.table().update(pos, &d) : t01.table().insert(&d);
            res.debit = d.TrDebit;
          }
          if (r) {
            g.DocumentNumber = docNo;
            r = posting.newGroup ? b10.table().insert(&g) : b10.table().update(groupPos, &g);
          }
        }
        return r;
      },
      "");
  if (!result) {
    res.animals.clear();
    res.debit = Number();
    // A refusal is the window's to show; a failed write is shown here, once.
    if (res.refusal.empty()) {
      res.refusal = result.message;
      res.reported = true;
      showPostingResult(session.userPort(), result);
    }
    return res;
  }
  res.posted = true;
  res.documentNumber = docNo;
  res.group = g;
  b10.record = g;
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
  // The group as it was posted (the form's buffer may already hold the user's changes): its
  // flags say how the additional costs went into the animals' prices.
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
  // The form shows the purchase's additional costs, not the debits booked on the animal since:
  // posted again, they would be counted twice.
  for (std::size_t i = 0; r && i < animals.size(); ++i) {
    LaterLines later;
    r = laterLines(t10.table(), animals[i].AnimalCode.str(), later);
    if (r)
      animals[i].AnimalOtherCosts = animals[i].AnimalOtherCosts.value() - later.debits;
  }
  // Nor does it show the price with the additional costs the posting added to it, which OK would
  // add again: the price is the animal's own, as entered. Its share of the additional costs is its
  // other costs, except where group costs went by mass (the other costs go by number).
  try {
    std::vector<Number> included(animals.size());
    for (std::size_t i = 0; i < animals.size(); ++i)
      included[i] = animals[i].AnimalOtherCosts.value();
    if (r && g.AddCostPer == 1 && splitByMass(g)) {
      std::vector<Number> masses;
      for (const FLA01& animal : animals)
        masses.push_back(animal.PurchaseMass.value());
      included = splitAmount(g.AddCosts.value(), masses);
    }
    for (std::size_t i = 0; r && i < animals.size(); ++i)
      animals[i].PurchasePrice = animals[i].PurchasePrice.value() - included[i];
  } catch (const DecimalOverflow& e) {
    r = failedWrite(e.what());
  }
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
  // A refusal found under the lock, and a group that is gone, write nothing and show nothing.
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
      FLT10 probe;
      probe.clear();
      probe.AnimalCode = code;
      Cursor c(t10.table(), FLT10::AnimKey);
      c.setRange(1, &probe, &probe);
      c.readOnly({FLT10::desc().fieldIndex("AnimalCode")});
      FLT10 l;
      int count = 0;
      while (count < 2 && readNext(c, &l, r))
        ++count;
      if (r && count > 1) {
        res.outcome = PurchaseDeleteOutcome::OtherTransactions;
        res.animal = code;
        quiet = true;
        return failedWrite(""); // rolled back: it wrote nothing
      }
    }
    if (r && lines.empty()) {
      res.outcome = PurchaseDeleteOutcome::NothingToDelete;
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
  if (result) {
    res.outcome = PurchaseDeleteOutcome::Deleted;
    return res;
  }
  if (!quiet)
    showPostingResult(session.userPort(), result);
  return res;
}

} // namespace ptl
