#include "masters/figures/purchase_share.h"
#include "platform/base/fixed_string.h"

#include "data/amount_split.h"
#include "data/posting_runner.h"
#include "data/transaction_codes.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ptl {

namespace {

// Purchase lines read in one statement: more than most groups hold.
constexpr int kGroupLinesAtOnce = 1024;

// Codes match as their keys do, without regard to case.
std::string codeKey(std::string_view code) {
  return upperAscii(clipped(code));
}

// What a group's purchase lines tell: the animal and its mass, in the lines' order (the order the
// posting split the group's amounts in).
struct PurchaseLine {
  std::string animal;
  Number weight;
};

// A group moved to the history by a year-end closing, with the fields its shares need.
FLB10 fromHistory(const FLHB10& h) {
  FLB10 g;
  g.clear();
  g.PurchaseGroup = h.PURCHASEGROUP;
  g.PurchasePrice = h.PURCHASEPRICE;
  g.AddCosts = h.ADDCOSTS;
  g.PriceSplit = h.PRICESPLIT;
  g.NumberAnimals = h.NUMBERANIMALS;
  g.GroupMass = h.GROUPMASS;
  g.DocumentNumber = h.DOCUMENTNUMBER;
  g.MassPer = h.MASSPER;
  g.PricePer = h.PRICEPER;
  g.AddCostPer = h.ADDCOSTPER;
  return g;
}

} // namespace

bool purchaseSplitByMass(const FLB10& g) {
  return g.MassPer != 1 && clipped(g.PriceSplit.view()) != "2";
}

GroupAmountShares groupAmountShares(const FLB10& g, const std::vector<Number>& masses) {
  const std::vector<Number> weights =
      purchaseSplitByMass(g) ? masses : std::vector<Number>(masses.size(), Number(1));
  GroupAmountShares out;
  if (g.PricePer == 1 && g.AddCostPer == 1) {
    // Split together, so that each animal's purchase line is its share of both to the cent too.
    const AmountsSplitTogether both({g.PurchasePrice.value(), g.AddCosts.value()}, weights);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      out.price.push_back(both.share(0, i));
      out.addCosts.push_back(both.share(1, i));
    }
  } else if (g.PricePer == 1) {
    out.price = splitAmount(g.PurchasePrice.value(), weights);
  } else if (g.AddCostPer == 1) {
    out.addCosts = splitAmount(g.AddCosts.value(), weights);
  }
  return out;
}

PurchaseShares::PurchaseShares(Session& session) : m_session(session) {}

void PurchaseShares::forget() {
  for (auto& [number, g] : m_groups)
    if (g.read)
      m_earlierGroups[number] = std::move(g);
  for (auto& [code, share] : m_own)
    m_earlierOwn[code] = share;
  m_groups.clear();
  m_own.clear();
  m_unread = false;
  m_missing = false;
}

PurchaseShares::Group& PurchaseShares::notRead(ULONG number, Group& g) {
  m_unread = true;
  if (auto earlier = m_earlierGroups.find(number); earlier != m_earlierGroups.end())
    g = earlier->second;
  else
    g = Group{};
  return g;
}

const std::vector<int>& PurchaseShares::fieldsRead() {
  static const std::vector<int> fields = [] {
    const FileDesc& d = FLA01::desc();
    std::vector<int> f;
    for (const char* name : {"AnimalCode", "PurchaseGroup", "YearEndNumber", "AnimalOtherCosts"})
      f.push_back(d.fieldIndex(name));
    return f;
  }();
  return fields;
}

PurchaseShares::Group& PurchaseShares::group(ULONG number) {
  if (auto it = m_groups.find(number); it != m_groups.end())
    return it->second;
  Group& g = m_groups[number];

  // The group, current or moved to the history by a year-end closing, which moves its purchase
  // lines with it.
  auto& b10 = m_session.access<FLB10>();
  if (b10.useFile() != Level::Benign)
    return notRead(number, g);
  g.stored.clear();
  g.stored.PurchaseGroup = number;
  std::int64_t at = 0;
  DbResult r = b10.table().fetch(FLB10::PurchaseGroupKey, &g.stored, &at);
  const bool moved = r.status == DbStatus::NotFound;
  if (moved) {
    auto& hb10 = m_session.access<FLHB10>();
    if (hb10.useFile() != Level::Benign)
      return notRead(number, g);
    FLHB10 h;
    h.clear();
    h.PURCHASEGROUP = number;
    r = hb10.table().fetch(FLHB10::PURCHASEGROUPKEY, &h, &at);
    g.stored = fromHistory(h);
  }
  if (r.status == DbStatus::NotFound) {
    g.read = true;
    return g; // not on file: its animals have no share to find
  }
  if (!r)
    return notRead(number, g);
  // Without additional costs there is no share; a group without a purchase document of its own
  // (number 0 is an upgraded data set's opening document) was not posted here.
  if (g.stored.AddCosts.isZero() || g.stored.DocumentNumber == 0) {
    g.read = true;
    return g;
  }

  std::vector<PurchaseLine> lines;
  if (!moved) {
    auto& t10 = m_session.access<FLT10>();
    if (t10.useFile() != Level::Benign)
      return notRead(number, g);
    FLT10 probe;
    probe.clear();
    probe.DocumentNumber = g.stored.DocumentNumber;
    Cursor c(t10.table(), FLT10::DocNumKey);
    c.setRange(1, &probe, &probe);
    // A group's lines in one read: the cursor's batches start small for a browse's first page,
    // and a walk over every group would pay a statement or two more for each.
    c.setBatch(kGroupLinesAtOnce);
    const FileDesc& d = FLT10::desc();
    c.readOnly({d.fieldIndex("AnimalCode"), d.fieldIndex("Weight"), d.fieldIndex("TrCode")});
    FLT10 l;
    while (readNext(c, &l, r))
      if (l.TrCode == kTrPurchase)
        lines.push_back({codeKey(l.AnimalCode.view()), l.Weight.value()});
  } else {
    auto& ht10 = m_session.access<FLHT10>();
    if (ht10.useFile() != Level::Benign)
      return notRead(number, g);
    FLHT10 probe;
    probe.clear();
    probe.DOCUMENTNUMBER = g.stored.DocumentNumber;
    Cursor c(ht10.table(), FLHT10::DOCNUMKEY);
    c.setRange(1, &probe, &probe);
    FLHT10 l;
    while (readNext(c, &l, r))
      if (l.TRCODE == kTrPurchase)
        lines.push_back({codeKey(l.ANIMALCODE.view()), l.WEIGHT.value()});
  }
  if (!r)
    return notRead(number, g);

  g.places.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    g.places.emplace_back(std::move(lines[i].animal), i);
  // By code, and a code's lines by their place: its first line stays, the others go.
  std::sort(g.places.begin(), g.places.end());
  g.places.erase(std::unique(g.places.begin(), g.places.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 g.places.end());
  if (g.stored.AddCostPer == 1) {
    // As the posting split them: by number into the other costs, and by the group's rule into the
    // prices once a share in a price is asked for.
    for (const PurchaseLine& l : lines)
      g.masses.push_back(l.weight);
    g.inOtherCosts =
        splitAmount(g.stored.AddCosts.value(), std::vector<Number>(lines.size(), Number(1)));
  }
  g.read = true;
  g.found = true;
  return g;
}

bool PurchaseShares::laterDebits(const FLA01& a, Number& debits) {
  debits = Number();
  auto& t10 = m_session.access<FLT10>();
  if (t10.useFile() != Level::Benign)
    return false;
  FLT10 low, high;
  low.clear();
  low.AnimalCode = a.AnimalCode.view();
  high = low;
  low.TrCode = kTrAdditionalDebit;
  high.TrCode = kTrAdditionalCredit;
  Cursor c(t10.table(), FLT10::AnimalTrCodeDateKey);
  c.setRange(2, &low, &high);
  c.readOnly({FLT10::desc().fieldIndex("Debit")});
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    debits += l.Debit.value();
  if (!r)
    return false;
  // A year-end closing took some of its lines to the history.
  if (a.YearEndNumber == 0)
    return true;
  auto& ht10 = m_session.access<FLHT10>();
  if (ht10.useFile() != Level::Benign)
    return false;
  FLHT10 probe;
  probe.clear();
  probe.ANIMALCODE = a.AnimalCode.view();
  Cursor h(ht10.table(), FLHT10::ANIMKEY);
  h.setRange(1, &probe, &probe);
  FLHT10 moved;
  while (readNext(h, &moved, r))
    if (moved.TRCODE == kTrAdditionalDebit || moved.TRCODE == kTrAdditionalCredit)
      debits += moved.DEBIT.value();
  return static_cast<bool>(r);
}

PurchaseShare PurchaseShares::of(const FLA01& a) {
  return known(a).value_or(PurchaseShare{});
}

std::optional<PurchaseShare> PurchaseShares::known(const FLA01& a) {
  return share(a, true);
}

Number PurchaseShares::inOtherCostsOf(const FLA01& a) {
  const std::optional<PurchaseShare> s = share(a, false);
  return s ? s->inOtherCosts : Number();
}

std::optional<PurchaseShare> PurchaseShares::share(const FLA01& a, bool withPrice) {
  Group& g = group(a.PurchaseGroup);
  if (!g.read) {
    m_missing = true;
    return std::nullopt;
  }
  if (!g.found)
    return PurchaseShare{};
  const std::string code = codeKey(a.AnimalCode.view());
  auto place = std::lower_bound(g.places.begin(), g.places.end(), code,
                                [](const std::pair<std::string, std::size_t>& p,
                                   const std::string& c) { return p.first < c; });
  if (place == g.places.end() || place->first != code)
    return PurchaseShare{};
  if (g.stored.AddCostPer == 1) {
    if (!withPrice)
      return PurchaseShare{Number(), g.inOtherCosts[place->second]};
    if (g.inPrice.empty())
      g.inPrice = groupAmountShares(g.stored, g.masses).addCosts;
    return PurchaseShare{g.inPrice[place->second], g.inOtherCosts[place->second]};
  }
  if (auto known = m_own.find(code); known != m_own.end())
    return known->second;
  // Its own additional costs: what its other costs hold besides its additional debits.
  Number debits;
  if (!laterDebits(a, debits)) {
    m_unread = true;
    if (auto earlier = m_earlierOwn.find(code); earlier != m_earlierOwn.end())
      return earlier->second;
    m_missing = true;
    return std::nullopt;
  }
  const Number own = a.AnimalOtherCosts.value() - debits;
  return m_own[code] = {own, own};
}

} // namespace ptl
