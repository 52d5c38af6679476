#include "transactions/charges/interest.h"

#include "data/numbering.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "transactions/posting/posting_model.h"

#include <algorithm>

namespace ptl {

namespace {

using Money = PTL_DEC(7, 2);

std::string lastDateText(const FLA01& animal) {
  // The code keeps its full width here, trailing blanks and all.
  const std::string code(animal.AnimalCode.view());
  if (afrikaans())
    return "Transaksie datum voor dier " + code +
           "se laaste rente datum. |Geen transaksie vir dier gepos!";
  return "Transaction date before animal " + code +
         "'s last interest date. |No transaction posted for animal!";
}

std::string tooLargeText(const FLA01& animal) {
  const std::string code = animal.AnimalCode.str();
  if (afrikaans())
    return "Die rente op dier " + code + " is te groot om te pos. |Geen transaksie vir dier gepos!";
  return "The interest on animal " + code +
         " is too large to post. |No transaction posted for "
         "animal!";
}

DbResult recalculate(Table& a01, Table& t10) {
  std::vector<std::pair<std::int64_t, FLA01>> animals;
  {
    Cursor c(a01, -1);
    DbResult r;
    FLA01 a;
    while (readNext(c, &a, r))
      animals.emplace_back(c.position(), a);
    if (!r)
      return r;
  }
  for (auto& [position, animal] : animals) {
    bool any = false, anyInterest = false, opening = false;
    Number sum, openingDebit, otherDebits;
    LONG lastInterest = 0, purchase = 0, openingDate = 0;
    DbResult r = forEachAnimalLine(t10, animal.AnimalCode.view(), FLT10::AnimKey,
                                   [&](std::int64_t, const FLT10& l) {
                                     any = true;
                                     switch (l.TrCode) {
                                     case kTrInterest:
                                       sum += l.Debit.value();
                                       // Interest lines carry increasing dates; the latest holds
                                       // whatever order they are read.
                                       if (!anyInterest || l.Date > lastInterest)
                                         lastInterest = l.Date;
                                       anyInterest = true;
                                       break;
                                     case kTrPurchase:
                                       purchase = l.Date;
                                       break;
                                     case kTrOpening:
                                       opening = true;
                                       openingDebit += l.Debit.value();
                                       openingDate = std::max(openingDate, l.Date);
                                       break;
                                     case kTrFeeding:
                                     case kTrTreatment:
                                     case kTrAdditionalDebit:
                                     case kTrAdditionalCredit:
                                       otherDebits += l.Debit.value();
                                       break;
                                     default:
                                       break;
                                     }
                                   });
    if (!r)
      return r;
    if (!any)
      continue; // an animal without lines is left as it is
    LONG date = anyInterest ? lastInterest : purchase;
    if (opening) {
      // Brought over from an old data set: its opening line states its old interest within the
      // sum of its old costs. Its interest is what that sum leaves besides the opening parts of
      // its feed, other and veterinary costs (each total less its own lines), plus its interest
      // lines; without an interest line it was last charged when the upgrade says, or, after an
      // interest posting since wrote over that date, on the opening line's date at the latest.
      sum += openingDebit + otherDebits - animal.AnimalFeedCosts.value() -
             animal.AnimalOtherCosts.value() - animal.AnimalVetCosts.value();
      if (!anyInterest)
        date = animal.LastInterestDate <= openingDate ? animal.LastInterestDate : openingDate;
    }
    Money total;
    if (!total.tryAssign(sum))
      return {DbStatus::Error,
              "The interest of animal " + animal.AnimalCode.str() + " does not fit its total"};
    if (animal.AnimalInterest.raw() == total.raw() && animal.LastInterestDate == date)
      continue;
    animal.AnimalInterest = total;
    animal.LastInterestDate = date;
    if (DbResult put = a01.update(position, &animal); !put)
      return put;
  }
  return {};
}

} // namespace

Number dailyFactor(const Number& ratePercent) {
  return (Number(1) + ratePercent / Number(100) / Number(365)).rounded(8);
}

Number interestOn(const Number& debits, const Number& ratePercent, LONG days) {
  if (days <= 0)
    return Number::scaled(0, 2);
  return (dailyFactor(ratePercent).pow(days) * debits - debits).rounded(2);
}

InterestResult postInterest(Session& session, const InterestPosting& posting) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  InterestResult out;
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok()) {
    out.posting = PostingResult::failed("The files could not be opened");
    return out;
  }
  Number total;
  bool nothingCharged = false;
  const PostingResult result = runPosting(a01.database(), [&]() {
    DbResult r;
    // Numbers taken inside the transaction: no other user can take the same ones before the
    // document is written.
    {
      out.documentNumber = GETT01DOCNO(session);
      out.trNumber = GETT01TRNUMBER(session, kTrInterest);
      if (out.documentNumber == 0 || out.trNumber == 0)
        r = {DbStatus::Error, "No document number is left", 0};
    }
    std::vector<std::pair<std::int64_t, FLA01>> chosen;
    if (r) {
      Cursor c(a01.table(), FLA01::AnimalCodeKey);
      FLA01 a;
      while (readNext(c, &a, r)) {
        bool inHerd = a.Status == kInHerd;
        bool take = posting.allAnimals ? inHerd : (inHerd && a.Checked == 1);
        if (!posting.allAnimals && posting.forSalesGroup && a.SalesGroup == posting.salesGroup)
          take = true;
        if (take)
          chosen.emplace_back(c.position(), a);
      }
    }
    for (auto it = chosen.begin(); r && it != chosen.end(); ++it) {
      auto& [position, animal] = *it;
      if (animal.LastInterestDate >= posting.date) {
        out.refusals.push_back(lastDateText(animal));
        continue;
      }
      Number sum;
      r = forEachAnimalLine(
          t10.table(), animal.AnimalCode.view(), FLT10::AnimKey, [&](std::int64_t, const FLT10& l) {
            if (l.Date <= posting.date)
              sum += l.Debit.value(); // every debit counts, earlier interest included
          });
      if (!r)
        break;
      // The interest must fit the line, the animal's total and the document's total.
      Money interest, animalTotal, documentTotal;
      bool fits = false;
      try {
        Number charged = interestOn(sum, posting.rate, posting.date - animal.LastInterestDate);
        fits = interest.tryAssign(charged) &&
               animalTotal.tryAssign(animal.AnimalInterest.value() + charged) &&
               documentTotal.tryAssign(total + charged);
      } catch (const DecimalOverflow&) {
        fits = false;
      }
      if (!fits) {
        out.refusals.push_back(tooLargeText(animal));
        continue;
      }
      animal.AnimalInterest = animalTotal;
      animal.LastInterestDate = posting.date;
      if (r = a01.table().update(position, &animal); !r)
        break;
      FLT10 line;
      line.clear();
      line.AnimalCode = animal.AnimalCode;
      line.Date = posting.date;
      line.DocumentNumber = out.documentNumber;
      line.CampCode = " ";
      line.Debit = interest;
      line.TrCode = kTrInterest;
      line.AccountCode = posting.account;
      line.SalesGroup = posting.forSalesGroup ? static_cast<LONG>(posting.salesGroup) : 0;
      if (r = t10.table().insert(&line); !r)
        break;
      total = documentTotal;
      ++out.charged;
    }
    if (r && out.charged > 0) {
      FLT01 doc;
      doc.clear();
      doc.DocumentNumber = out.documentNumber;
      doc.TrCode = kTrInterest;
      doc.TrNumber = out.trNumber;
      doc.TrDate = posting.date;
      doc.Description = "Interest";
      doc.TrDebit = total;
      doc.AccCode = posting.account;
      doc.MonthDesc = GETMONTHDESC(session, posting.date);
      doc.NumberAnimals = out.charged;
      doc.LookUpdate = lookUpdateText(posting.date);
      if (!doc.Percentage.tryAssign(posting.rate))
        r = {DbStatus::Error, "The rate " + posting.rate.toString() + " does not fit the document",
             0};
      doc.SalesGroup = posting.forSalesGroup ? posting.salesGroup : 0;
      if (r)
        r = t01.table().insert(&doc);
    }
    // No animal charged: nothing is written, not even the numbers taken.
    if (r && out.charged == 0) {
      nothingCharged = true;
      return failedWrite("");
    }
    return r;
  });
  if (!result && !nothingCharged) {
    InterestResult failed;
    failed.posting = result.withFailureText("The interest could not be posted");
    return failed;
  }
  out.total = total;
  return out;
}

PostingResult deleteInterestDocument(Session& session, ULONG documentNumber) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  const PostingResult result = postOnFiles({&a01, &t10, &t01}, [&]() {
    FLT01 doc;
    doc.clear();
    doc.DocumentNumber = documentNumber;
    std::int64_t docPosition = 0;
    DbResult r = t01.table().fetch(FLT01::DocumentNoKey, &doc, &docPosition);
    std::vector<std::int64_t> lines;
    if (r)
      r = forEachDocumentLine(t10.table(), documentNumber,
                              [&lines](std::int64_t at, const FLT10&) { lines.push_back(at); });
    for (std::size_t i = 0; r && i < lines.size(); ++i)
      r = t10.table().remove(lines[i]);
    if (r)
      r = t01.table().remove(docPosition);
    // The lines went without touching the animals: their interest is rebuilt from what is left.
    if (r)
      r = recalculate(a01.table(), t10.table());
    return r;
  });
  return result.withFailureText("The interest document could not be deleted");
}

PostingResult recalculateInterest(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  const PostingResult r =
      postOnFiles({&a01, &t10}, [&]() { return recalculate(a01.table(), t10.table()); });
  return r.withFailureText("The interest could not be recalculated");
}

} // namespace ptl
