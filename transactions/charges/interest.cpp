#include "transactions/charges/interest.h"

#include "data/animal_lines.h"
#include "data/animal_selection.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/batch_writes.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_runs.h"

#include <algorithm>
#include <set>
#include <string>

namespace ptl {

namespace {

using Money = PTL_DEC(7, 2);

// Why an animal is passed over, a reason of the posting's one message. An animal charged up to a
// date is not charged for it again: the check is whether the date is after its last interest date.
std::string lastDateReason() {
  return userText("Transaction date not after the animal's last interest date, no transaction "
                  "posted");
}

// An animal bought on or after the date has no interest to pay up to it: said so, rather than
// that its last interest date (its purchase date) is not before it.
std::string boughtAfterReason() {
  return userText("Animal bought on or after the transaction date, no transaction posted");
}

std::string tooLargeReason() {
  return userText("The interest is too large to post, no transaction posted");
}

// What an animal's lines say of its interest: the sum charged and the date it was last charged
// up to, which without an interest line is its purchase date (its own, so that an animal whose
// purchase line is gone is not charged from the start of the calendar). `any` is false for an
// animal without lines.
struct LinesInterest {
  bool any = false;
  Number sum;
  LONG date = 0;
};

DbResult interestOfLines(Table& t10, const FLA01& animal, LinesInterest& out) {
  out = {};
  bool anyInterest = false, opening = false;
  Number openingDebit, otherDebits;
  LONG lastInterest = 0, openingDate = 0;
  DbResult r = forEachAnimalLine(t10, animal.AnimalCode.view(), FLT10::AnimKey,
                                 [&](std::int64_t, const FLT10& l) {
    out.any = true;
    switch (l.TrCode) {
    case kTrInterest:
      out.sum += l.Debit.value();
      // Interest lines carry increasing dates; the latest holds whatever order they are read.
      if (!anyInterest || l.Date > lastInterest)
        lastInterest = l.Date;
      anyInterest = true;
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
  if (!r || !out.any)
    return r;
  out.date = anyInterest ? lastInterest : animal.PurchaseDate;
  if (opening) {
    // Brought over from an old data set: its opening line states its old interest within the
    // sum of its old costs. Its interest is what that sum leaves besides the opening parts of
    // its feed, other and veterinary costs (each total less its own lines), plus its interest
    // lines; without an interest line it was last charged when the upgrade says, or, after an
    // interest posting since wrote over that date, on the opening line's date at the latest.
    out.sum += openingDebit + otherDebits - animal.AnimalFeedCosts.value() -
               animal.AnimalOtherCosts.value() - animal.AnimalVetCosts.value();
    if (!anyInterest)
      out.date = animal.LastInterestDate <= openingDate ? animal.LastInterestDate : openingDate;
  }
  return r;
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
    LinesInterest lines;
    if (DbResult r = interestOfLines(t10, animal, lines); !r)
      return r;
    if (!lines.any)
      continue; // an animal without lines is left as it is
    Money total;
    if (!total.tryAssign(lines.sum))
      return {DbStatus::Error,
              "The interest of animal " + animal.AnimalCode.str() + " does not fit its total"};
    if (animal.AnimalInterest.raw() == total.raw() && animal.LastInterestDate == lines.date)
      continue;
    animal.AnimalInterest = total;
    animal.LastInterestDate = lines.date;
    if (DbResult put = a01.update(position, &animal); !put)
      return put;
  }
  return {};
}

// The first interest line of another document charged on one of `lines`' animals on or after
// that line's date, in `later` (its DocumentNumber 0 when there is none). Each interest line
// compounds on the interest before it, so the earlier document cannot go while it stands.
DbResult laterInterest(Table& t10, const std::vector<FLT10>& lines, FLT10& later) {
  later.clear();
  for (const FLT10& line : lines) {
    Cursor c(t10, FLT10::AnimDateKey);
    placeAtAnimalDate(c, line.AnimalCode.view(), line.Date,
                      {FLT10::desc().fieldIndex("TrCode"),
                       FLT10::desc().fieldIndex("DocumentNumber")});
    DbResult r;
    FLT10 next;
    while (readNext(c, &next, r))
      if (next.TrCode == kTrInterest && next.DocumentNumber != line.DocumentNumber) {
        later = next;
        return r;
      }
    if (!r)
      return r;
  }
  return {};
}

std::string laterInterestText(const FLT10& later, ULONG trNumber) {
  return userText(
      "Animal %1 was charged interest again on %2 (transaction %3).|Delete the later "
      "one first.",
      {later.AnimalCode.str(), formatDate("@d06", later.Date), std::to_string(trNumber)});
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
  // Without a date every animal would be passed over in turn; at 0 % the animals' interest would
  // be taken as charged up to the day, and below 0 it would take money off their debits.
  if (posting.date == kNoDate) {
    out.field = InterestField::Date;
    out.posting = refusedLacking(messageEnglish("Date"), Lack::Date);
    return out;
  }
  if (PostingResult rate = refusedBelowZero(posting.rate, userText("Percentage"), true); !rate) {
    out.field = InterestField::Percentage;
    out.posting = rate;
    return out;
  }
  if (PostingResult open = refusedInClosedYear(session, posting.date); !open) {
    out.field = InterestField::Date;
    out.posting = open;
    return out;
  }
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly(); // the file's error handler told why
    return out;
  }
  // The lines and the document would carry no account, or one the books cannot name.
  if (PostingResult account = refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey,
                                                  posting.account, messageEnglish("Account"));
      !account) {
    out.field = InterestField::Account;
    out.posting = account;
    return out;
  }
  Number total;
  bool nothingCharged = false;
  const std::shared_ptr<AnimalSelection> selection =
      posting.animals || posting.allAnimals ? nullptr : animalSelection(session);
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
      std::set<std::string> listed;
      if (posting.animals)
        listed.insert(posting.animals->begin(), posting.animals->end());
      Cursor c(a01.table(), FLA01::AnimalCodeKey);
      FLA01 a;
      while (readNext(c, &a, r)) {
        bool inHerd = a.Status == kInHerd;
        bool tagged = posting.animals ? listed.count(a.AnimalCode.str()) > 0 : animalTagged(selection.get(), a);
        bool take = posting.allAnimals ? inHerd : (inHerd && tagged);
        if (!posting.allAnimals && posting.forSalesGroup && a.SalesGroup == posting.salesGroup)
          take = true;
        if (take)
          chosen.emplace_back(c.position(), a);
      }
    }
    // Each animal's debits read a batch of animals ahead, the animals and lines written a batch
    // at a time: on a server a few round trips a batch rather than three an animal.
    std::vector<std::string> codes;
    codes.reserve(chosen.size());
    for (const auto& c : chosen)
      codes.push_back(c.second.AnimalCode.str());
    const FileDesc& d = FLT10::desc();
    AnimalsLinesAhead debits(t10.table(), FLT10::AnimKey, std::move(codes),
                             {d.fieldIndex("Date"), d.fieldIndex("Debit")});
    std::vector<std::pair<std::int64_t, const void*>> charged;
    HeldLines added(t10.table());
    for (std::size_t i = 0; r && i < chosen.size(); ++i) {
      auto& [position, animal] = chosen[i];
      if (animal.LastInterestDate >= posting.date) {
        out.passedOver.add(animal.PurchaseDate >= posting.date ? boughtAfterReason()
                                                               : lastDateReason(),
                           animal.AnimalCode.str());
        continue;
      }
      const AnimalsLinesAhead::Lines* lines = debits.linesOf(i, r);
      if (!lines)
        break;
      Number sum;
      for (const auto& [at, l] : *lines)
        if (l.Date <= posting.date)
          sum += l.Debit.value(); // every debit counts, earlier interest included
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
        out.passedOver.add(tooLargeReason(), animal.AnimalCode.str());
        continue;
      }
      animal.AnimalInterest = animalTotal;
      animal.LastInterestDate = posting.date;
      charged.emplace_back(position, &animal);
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
      if (r = added.add(line); !r)
        break;
      total = documentTotal;
      ++out.charged;
    }
    if (r)
      r = added.flush();
    if (r)
      r = a01.table().updateAll(charged);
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

DocumentBackOut interestBackOut() {
  DocumentBackOut how;
  how.line = [](FLA01& animal, const FLT10& line) { animal.AnimalInterest -= line.Debit.value(); };
  // With no later interest left, the animal was last charged up to its latest interest line left,
  // or, with none left, from its purchase: the deleted document's date goes with it, whatever
  // other lines the animal has or lacks.
  how.settle = [](Table& t10, FLA01& animal) {
    LinesInterest lines;
    DbResult r = interestOfLines(t10, animal, lines);
    if (r)
      animal.LastInterestDate = lines.any ? lines.date : animal.PurchaseDate;
    return r;
  };
  how.overflowText = "The interest of an animal does not fit its total: ";
  return how;
}

DocumentDeleteResult deleteInterestDocument(Session& session, ULONG documentNumber) {
  DocumentBackOut how = interestBackOut();
  how.refuse = [&session](Table& t10, const FLT01& document, const std::vector<FLT10>& lines) {
    // As the list asks of the row, of the document as stored.
    if (document.TrDate == 0)
      return PostingResult::refusedQuietly();
    if (PostingResult out =
            refusedIfAnimalsOut(t10, session.access<FLA01>().table(), document, "Interest");
        !out)
      return out;
    FLT10 later;
    if (DbResult r = laterInterest(t10, lines, later); !r)
      return PostingResult::failed(r);
    if (later.DocumentNumber == 0)
      return PostingResult::posted();
    FLT01 laterDoc;
    laterDoc.clear();
    laterDoc.DocumentNumber = later.DocumentNumber;
    const ULONG trNumber = session.access<FLT01>().table().fetch(FLT01::DocumentNoKey, &laterDoc)
                               ? laterDoc.TrNumber
                               : 0;
    return PostingResult::refused(laterInterestText(later, trNumber));
  };
  DocumentDeleteResult out = deleteDocument(session, documentNumber, how);
  out.posting = out.posting.withFailureText("The interest document could not be deleted");
  return out;
}

PostingResult recalculateInterest(Session& session) {
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  return postOnFiles({&a01, &t10}, [&]() { return recalculate(a01.table(), t10.table()); },
                     "The interest could not be recalculated");
}

} // namespace ptl
