/*
 * Checks, for tests, that a data directory's books agree with themselves. Documents, lines,
 * animals, and purchase and sales groups are read from the current and history files into one
 * snapshot. Each stored total is then compared with what its lines add up to. Books loads
 * everything in its constructor, and disagreements runs four checks in order, each adding one
 * sentence to m_out for every mismatch. booksAgree wraps that list as a googletest assertion, and
 * the expect functions report it at the caller's source location, for one folder or for every
 * store folder under a root.
 */
#include "transactions/posting/tests/books_check.h"

#include "data/dictionary.h"
#include "masters/figures/animal_figures.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/records/store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

namespace ptl::test {

namespace {

// A document or a line as the check needs it, from the current or the history file.
struct Doc {
  ULONG number = 0;
  BYTE code = 0;
  LONG date = 0;
  // kg holds the document's kilograms of feed; it is compared only for documents of code 6.
  Number debit, credit, kg;
  // The name of the file the record was read from, quoted in every message about it.
  const char* file = "";
};

struct Line {
  std::string animal; // as stored
  ULONG document = 0;
  BYTE code = 0;
  LONG date = 0;
  // weight is compared with the animal's A01:PurchaseMass when this is its purchase line.
  Number debit, credit, kg, weight;
  const char* file = "";
};

// Every record of a file, in record order; none when the file is not there (it is not made, here
// or by the figures read afterwards through the same session).
template <class R> std::vector<R> allOf(Session& s) {
  std::vector<R> out;
  auto& fm = s.access<R>();
  // This is set before useFile, so a missing file fails to open and the empty vector stands for
  // it.
  fm.CREATE = false;
  if (fm.useFile() != Level::Benign)
    return out;
  Cursor c(fm.table(), -1);
  R r;
  while (c.next(&r))
    out.push_back(r);
  return out;
}

// Animal codes match without trailing blanks and without regard to case: "ab12  " and "AB12" both
// give the key "AB12".
std::string key(std::string code) {
  while (!code.empty() && code.back() == ' ')
    code.pop_back();
  for (char& ch : code)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return code;
}

std::string money(const Number& n) {
  return n.toString(2);
}

std::string dateText(LONG date) {
  // kNoDate is spelled out; any other date prints as zero-padded year-month-day.
  if (date == kNoDate)
    return "no date";
  const Ymd d = ymdFromDate(date);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string lineName(const Line& l) {
  return "line of animal " + l.animal + " dated " + dateText(l.date) + ", code " +
         std::to_string(l.code) + " (" + l.file + ")";
}

// What a line's amounts go to on its animal.
enum class Into { None, Purchase, Feed, Interest, Vet, Other, Income, Opening };

// Gives the animal total a line's debit goes to, by transaction code. None marks a debit that no
// total takes; checkLines reports it and checkAnimals ignores it.
Into debitInto(BYTE code) {
  switch (code) {
  case 1:
    return Into::Purchase;
  case 5:
    return Into::Interest;
  case 6:
    return Into::Feed;
  case 7:
    return Into::Vet;
  case 10:
  case 11:
    return Into::Other;
  case 15:
    return Into::Opening;
  default:
    return Into::None;
  }
}

// Codes 10 and 11 appear here and in debitInto, so such a line may carry a debit into other costs
// and a credit into income at the same time.
Into creditInto(BYTE code) {
  switch (code) {
  case 2:
  case 10:
  case 11:
  case 12:
  case 13:
  case 14:
    return Into::Income;
  case 15:
    return Into::Opening;
  default:
    return Into::None;
  }
}

// The code a document's lines carry: a treatment-mix document holds treatment lines.
BYTE lineCodeOf(BYTE documentCode) {
  // A document of code 3 expects lines of code 7; every other document expects its own code, so a
  // code 6 document expects code 6 lines.
  return documentCode == 3 ? BYTE{7} : documentCode;
}

// What an animal's lines add up to.
struct Sums {
  Number feed, kg, interest, vet, other, income, slaughter;
  Number openingDebit, openingCredit, openingKg;
  bool opening = false;
  // These are pointers into m_lines, which stay valid because nothing is added to m_lines after
  // the constructor.
  std::vector<const Line*> purchases;
};

// What a purchase group was bought for.
struct GroupCosts {
  Number price, addCosts;
};

class Books {
public:
  // Current and history records go into the same lists, so moved records are checked with the
  // rest. For purchase groups, a history record with the same number overwrites the current one in
  // m_groupCosts.
  explicit Books(const std::string& dataDir) {
    Session& s = m_session;
    s.dataDir = dataDir;
    for (const FLT01& d : allOf<FLT01>(s))
      m_docs.push_back(
          {d.DocumentNumber, d.TrCode, d.TrDate, d.TrDebit, d.TrCredit, d.KgFeed, "FLT01"});
    for (const FLHT01& d : allOf<FLHT01>(s))
      m_docs.push_back(
          {d.DOCUMENTNUMBER, d.TRCODE, d.TRDATE, d.TRDEBIT, d.TRCREDIT, d.KGFEED, "FLHT01"});
    for (const FLT10& l : allOf<FLT10>(s))
      m_lines.push_back({l.AnimalCode.str(), l.DocumentNumber, l.TrCode, l.Date, l.Debit, l.Credit,
                         l.KgFeed, l.Weight, "FLT10"});
    for (const FLHT10& l : allOf<FLHT10>(s))
      m_lines.push_back({l.ANIMALCODE.str(), l.DOCUMENTNUMBER, l.TRCODE, l.DATE, l.DEBIT, l.CREDIT,
                         l.KGFEED, l.WEIGHT, "FLHT10"});
    m_animals = allOf<FLA01>(s);
    for (const FLB10& g : allOf<FLB10>(s))
      m_groupCosts[g.PurchaseGroup] = {g.PurchasePrice, g.AddCosts};
    for (const FLHB10& g : allOf<FLHB10>(s))
      m_groupCosts[g.PURCHASEGROUP] = {g.PURCHASEPRICE, g.ADDCOSTS};
    m_salesGroups = allOf<FLS10>(s);
  }

  // checkDocuments must run before checkLines, because it fills m_docCodes, which checkLines looks
  // documents up in. A second call appends every finding again.
  std::vector<std::string> disagreements() {
    checkDocuments();
    checkLines();
    checkAnimals();
    checkSalesGroups();
    return m_out;
  }

private:
  void say(std::string text) { m_out.push_back(std::move(text)); }

  void checkDocuments() {
    std::map<ULONG, Number> debit, credit, kg;
    for (const Line& l : m_lines) {
      // Lines with document number 0 belong to no document and add to no document's totals.
      if (l.document == 0)
        continue;
      debit[l.document] += l.debit;
      credit[l.document] += l.credit;
      kg[l.document] += l.kg;
    }
    std::map<ULONG, const char*> seen;
    for (const Doc& d : m_docs) {
      const std::string name = "document " + std::to_string(d.number) + " (code " +
                               std::to_string(d.code) + ", " + d.file + ")";
      // seen keeps the file where a number first appeared. A second document with that number, in
      // either file, is reported together with the first one's file.
      if (auto [at, added] = seen.emplace(d.number, d.file); !added)
        say(name + ": its number is on file twice (also in " + at->second + ")");
      // The code is recorded even for documents that fail the next test, so their lines are not
      // reported as orphans. With a duplicate number, the document read last sets it.
      m_docCodes[d.number] = d.code;
      // A document without a number, code or date is reported once and its totals are not
      // compared.
      if (d.number == 0 || d.code == 0 || d.date == kNoDate) {
        say(name + ": not a posting (number " + std::to_string(d.number) + ", code " +
            std::to_string(d.code) + ", " + dateText(d.date) + ")");
        continue;
      }
      auto compare = [&](const char* field, const Number& stored, const Number& lines) {
        if (stored != lines)
          say(name + ": " + field + " is " + money(stored) + ", its lines add up to " +
              money(lines));
      };
      compare("T01:TrDebit", d.debit, debit[d.number]);
      compare("T01:TrCredit", d.credit, credit[d.number]);
      if (d.code == 6)
        compare("T01:KgFeed", d.kg, kg[d.number]);
    }
  }

  void checkLines() {
    for (const Line& l : m_lines) {
      if (l.code == 0)
        say(lineName(l) + ": no transaction code");
      // A line with a document number must find that document, and its code must be the one
      // lineCodeOf expects for the document's code.
      if (l.document != 0) {
        auto it = m_docCodes.find(l.document);
        if (it == m_docCodes.end())
          say(lineName(l) + ": its document " + std::to_string(l.document) + " is not on file");
        else if (lineCodeOf(it->second) != l.code)
          say(lineName(l) + ": under document " + std::to_string(l.document) + " of code " +
              std::to_string(it->second));
      }
      // A nonzero amount whose code maps to no total would be missing from every figure of the
      // animal.
      if (!l.debit.isZero() && debitInto(l.code) == Into::None)
        say(lineName(l) + ": a debit of " + money(l.debit) + " that no total of the animal holds");
      if (!l.credit.isZero() && creditInto(l.code) == Into::None)
        say(lineName(l) + ": a credit of " + money(l.credit) +
            " that no total of the animal holds");
      // Feed kilograms count only on codes 6 and 15, the only codes checkAnimals sums kilograms
      // for.
      if (!l.kg.isZero() && l.code != 6 && l.code != 15)
        say(lineName(l) + ": " + money(l.kg) + " kilograms fed that no total of the animal holds");
    }
  }

  void checkAnimals() {
    std::map<std::string, Sums> sums;
    for (const Line& l : m_lines) {
      // Lines are grouped by key, so case or trailing blanks in a stored code do not split one
      // animal in two.
      Sums& s = sums[key(l.animal)];
      switch (debitInto(l.code)) {
      case Into::Purchase:
        // Purchase debits are not summed; the line is kept so its debit, weight and date can be
        // compared field by field.
        s.purchases.push_back(&l);
        break;
      case Into::Feed:
        s.feed += l.debit;
        break;
      case Into::Interest:
        s.interest += l.debit;
        break;
      case Into::Vet:
        s.vet += l.debit;
        break;
      case Into::Other:
        s.other += l.debit;
        break;
      case Into::Opening:
        s.opening = true;
        s.openingDebit += l.debit;
        break;
      default:
        break;
      }
      if (creditInto(l.code) == Into::Income)
        s.income += l.credit;
      else if (creditInto(l.code) == Into::Opening)
        s.openingCredit += l.credit;
      // A code 14 credit also counts as income through creditInto, so it is added to both income
      // and slaughter.
      if (l.code == 14)
        s.slaughter += l.credit;
      if (l.code == 6)
        s.kg += l.kg;
      else if (l.code == 15)
        s.openingKg += l.kg;
    }

    std::map<ULONG, Number> fromPurchase; // each purchase group's additional costs on its animals
    // Each purchase group's animals' total cost as the figures count it, less what was posted on
    // them since the purchase.
    std::map<ULONG, Number> boughtFor;
    PurchaseShares shares(m_session);
    std::set<std::string> onFile;
    for (const FLA01& a : m_animals) {
      const std::string code = a.AnimalCode.str();
      onFile.insert(key(code));
      const Sums& s = sums[key(code)];
      const std::string name = "animal " + code;
      auto compare = [&](const char* field, const Number& stored, const Number& lines) {
        if (stored != lines)
          say(name + ": " + field + " is " + money(stored) + ", its lines give " + money(lines));
      };

      // Only the first purchase line in record order is compared; any further ones are only
      // counted in this message.
      if (s.purchases.size() > 1)
        say(name + ": " + std::to_string(s.purchases.size()) + " purchase lines");
      if (!s.purchases.empty()) {
        const Line& p = *s.purchases.front();
        if (a.PurchasePrice != p.debit)
          say(name + ": A01:PurchasePrice is " + money(a.PurchasePrice) +
              ", its purchase line debits " + money(p.debit));
        if (a.PurchaseMass != p.weight)
          say(name + ": A01:PurchaseMass is " + money(a.PurchaseMass) +
              ", its purchase line weighs " + money(p.weight));
        if (a.PurchaseDate != p.date)
          say(name + ": A01:PurchaseDate is " + dateText(a.PurchaseDate) +
              ", its purchase line is dated " + dateText(p.date));
      } else if (!s.opening && !a.PurchasePrice.isZero()) {
        say(name + ": A01:PurchasePrice is " + money(a.PurchasePrice) + " without a purchase line");
      }

      // An opening line's single debit and credit cover several totals, so only the sums are
      // compared. The continue skips the slaughter, separate other-costs and purchase-group checks
      // for such an animal.
      if (s.opening) {
        // The opening line states the costs and the income as one sum each.
        compare("A01:AnimalFeedCosts + AnimalInterest + AnimalOtherCosts + AnimalVetCosts",
                a.AnimalFeedCosts.value() + a.AnimalInterest.value() + a.AnimalOtherCosts.value() +
                    a.AnimalVetCosts.value(),
                s.openingDebit + s.feed + s.interest + s.other + s.vet);
        compare("A01:AnimalIncome", a.AnimalIncome, s.openingCredit + s.income);
        compare("A01:KgFeedIntake", a.KgFeedIntake, s.openingKg + s.kg);
        continue;
      }
      compare("A01:AnimalFeedCosts", a.AnimalFeedCosts, s.feed);
      compare("A01:KgFeedIntake", a.KgFeedIntake, s.kg);
      compare("A01:AnimalInterest", a.AnimalInterest, s.interest);
      compare("A01:AnimalVetCosts", a.AnimalVetCosts, s.vet);
      compare("A01:AnimalIncome", a.AnimalIncome, s.income);
      compare("A01:SlaughterIncome", a.SlaughterIncome, s.slaughter);
      // Besides its additional debits an animal carries its share of its purchase group's
      // additional costs: the shares of a group add up to the group's.
      const bool bought = !s.purchases.empty() && m_groupCosts.count(a.PurchaseGroup) > 0;
      if (bought) {
        // The other costs beyond the animal's own other debits are its share of the group's added
        // costs. With other costs of 80 against debits of 30, the animal carries 50; two such
        // animals give 100, which must match B10:AddCosts.
        fromPurchase[a.PurchaseGroup] += a.AnimalOtherCosts.value() - s.other;
        const AnimalCosts c = animalCosts(a, shares.of(a));
        boughtFor[a.PurchaseGroup] += c.total() - c.feed - c.vet - c.interest - s.other;
      } else {
        compare("A01:AnimalOtherCosts", a.AnimalOtherCosts, s.other);
      }
    }
    // Every known group is checked, including one none of whose animals counted as bought;
    // operator[] then yields a default-constructed entry for it.
    for (const auto& [group, costs] : m_groupCosts) {
      const std::string name = "purchase group " + std::to_string(group);
      const Number carried = fromPurchase[group];
      if (carried != costs.addCosts)
        say(name + ": B10:AddCosts is " + money(costs.addCosts) + ", its animals carry " +
            money(carried) + " of other costs besides their additional debits");
      // What the figures make the animals cost before anything was posted on them since is what
      // was paid: the price with the additional costs, these counted once.
      const Number paid = costs.price + costs.addCosts;
      if (boughtFor[group] != paid)
        say(name + ": B10:PurchasePrice + B10:AddCosts is " + money(paid) +
            ", the figures make its animals cost " + money(boughtFor[group]) +
            " before what was posted on them since");
    }
    std::set<std::string> told;
    // An animal missing from A01 is reported once, at its first line in record order.
    for (const Line& l : m_lines)
      if (!onFile.count(key(l.animal)) && told.insert(key(l.animal)).second)
        say(lineName(l) + ": the animal is not on file");
  }

  void checkSalesGroups() {
    std::map<ULONG, const Doc*> byNumber;
    for (const Doc& d : m_docs)
      byNumber.emplace(d.number, &d);
    for (const FLS10& g : m_salesGroups) {
      // Only sales groups with OutType 2 and a document number are compared.
      if (g.OutType != 2 || g.DocumentNumber == 0)
        continue;
      const std::string name = "sales group " + std::to_string(g.SalesGroup);
      auto it = byNumber.find(g.DocumentNumber);
      if (it == byNumber.end())
        say(name + ": its sale document " + std::to_string(g.DocumentNumber) + " is not on file");
      else if (g.SalesIncome != it->second->credit)
        say(name + ": S10:SalesIncome is " + money(g.SalesIncome) + ", its sale document " +
            std::to_string(g.DocumentNumber) + " credits " + money(it->second->credit));
    }
  }

  // The files are read through this session, and PurchaseShares in checkAnimals reads through it
  // too; the constructor sets its data directory first.
  Session m_session;
  std::vector<Doc> m_docs;
  std::vector<Line> m_lines;
  std::vector<FLA01> m_animals;
  std::map<ULONG, GroupCosts> m_groupCosts;
  std::vector<FLS10> m_salesGroups;
  std::map<ULONG, BYTE> m_docCodes;
  std::vector<std::string> m_out;
};

} // namespace

std::vector<std::string> booksDisagreements(const std::string& dataDir) {
  // A new Books is built on each call, so every check reads the directory again from the store.
  return Books(dataDir).disagreements();
}

::testing::AssertionResult booksAgree(const std::string& dataDir) {
  const std::vector<std::string> found = booksDisagreements(dataDir);
  if (found.empty())
    return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  // The message leads with the directory and the count, then lists each finding on its own
  // indented line.
  failure << "The books of " << dataDir << " disagree in " << found.size() << " place(s):";
  for (const std::string& f : found)
    failure << "\n  " << f;
  return failure;
}

void expectBooksAgree(const std::string& dataDir, std::source_location where) {
  // ADD_FAILURE_AT records a non-fatal failure at the file and line given by where, so the test
  // goes on after it.
  if (::testing::AssertionResult r = booksAgree(dataDir); !r)
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << r.message();
}

void expectBooksAgree(const Session& session, std::source_location where) {
  // Only the session's directory is used; the check reads the files through its own Session.
  expectBooksAgree(session.dataDir, where);
}

} // namespace ptl::test

namespace ptl::test {

// Checks root itself when it holds the store file, then each direct subfolder that does; deeper
// folders are not visited. The error_code overloads make a missing or unreadable root yield no
// folders instead of throwing.
void expectBooksAgreeUnder(const std::filesystem::path& root, std::source_location where) {
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  if (std::filesystem::exists(root / kStoreFileName, ec))
    folders.push_back(root);
  for (const auto& entry : std::filesystem::directory_iterator(root, ec))
    if (entry.is_directory(ec) && std::filesystem::exists(entry.path() / kStoreFileName, ec))
      folders.push_back(entry.path());
  // Sorted so that folders, and their failures, come in the same order on every run.
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders)
    expectBooksAgree(folder.string(), where);
}

} // namespace ptl::test
