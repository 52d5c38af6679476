#include "transactions/charges/additional.h"

#include "data/amount_split.h"
#include "data/check_date.h"
#include "data/dictionary.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/framework/open_files.h"
#include "platform/records/cursor.h"
#include "platform/records/store.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/posting_mode.h"
#include "transactions/posting/posting_refusals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ptl {

namespace {

// The animals a run takes, in code order: a change the document's own in the herd, else those
// the form listed (or, without a list, tagged).
DbResult takenAnimals(Session& session, const AdditionalInput& in,
                      std::vector<std::string>& codes) {
  if (in.mode == PostingMode::Change) {
    std::vector<std::string> own;
    if (DbResult r = documentAnimals(session, in.documentNumber, own); !r)
      return r;
    return chosenAnimals(session, false, std::move(own), codes);
  }
  if (in.salesGroup == 0)
    return chosenAnimals(session, in.allAnimals, in.animals, codes);
  // For a sales group the animals may already be out: the list (or the tag) alone decides.
  if (!in.animals)
    return taggedAnimals(session, codes);
  codes = *in.animals;
  return {};
}

// Reads the animal's line of the document into `line`; `found` says whether it has one. A read
// that fails is returned: a line that could not be read is not a line the animal lacks.
DbResult lineOf(Table& lines, const std::string& code, ULONG document, FLT10& line, bool& found,
                std::int64_t* position = nullptr) {
  line.clear();
  line.AnimalCode = code;
  line.DocumentNumber = document;
  const DbResult r = lines.fetch(FLT10::AnimDocKey, &line, position);
  found = static_cast<bool>(r);
  return r || r.status == DbStatus::NotFound ? DbResult{} : r;
}

// Takes an additional line's debit and credit off its animal's totals: the line a change posts
// again, or one that goes.
void backOutAdditionalLine(FLA01& animal, const FLT10& line) {
  animal.AnimalOtherCosts -= line.Debit.value();
  animal.AnimalIncome -= line.Credit.value();
}

// One animal as the questions left it.
struct Plan {
  std::string code;
  std::string lineCamp; // the camp its line carries
  bool asked = false;   // split per animal: an amount was asked
  Number answer;        // the answer to it
};

// What one run writes, inside its transaction.
class AdditionalWriter {
public:
  // `shares`: split by number, each posted animal's part of the total, in the order posted.
  AdditionalWriter(Session& session, const AdditionalInput& in, std::vector<Number> shares)
      : m_session(session), m_in(in), m_shares(std::move(shares)),
        m_animals(session.access<FLA01>().table()), m_lines(session.access<FLT10>().table()),
        m_documents(session.access<FLT01>().table()) {}

  DbResult number() {
    m_document.clear();
    if (m_in.mode == PostingMode::Add) {
      // Taken inside the transaction, so that no other user can take the same number.
      m_documentNumber = GETT01DOCNO(m_session);
      if (m_documentNumber == 0)
        return failedWrite("No document number is left for a new transaction.");
      return {};
    }
    if (DbResult r = fetchDocumentToChange(m_documents, m_in.documentNumber, "Transaction",
                                           m_document, &m_position, m_in.asOpened);
        !r)
      return r;
    if (DbResult r = refusedWithAnimalsOut(m_lines, m_animals, m_document, "Transaction"); !r)
      return r;
    m_documentNumber = m_document.DocumentNumber;
    return {};
  }

  DbResult postAnimal(const Plan& plan, std::size_t index) {
    FLA01 a;
    std::int64_t animalPosition = 0;
    if (DbResult r = fetchAnimal(m_animals, plan.code, a, &animalPosition); !r)
      return r;

    FLT10 line;
    std::int64_t linePosition = 0;
    bool stored = false;
    if (m_in.mode == PostingMode::Change)
      if (DbResult r = lineOf(m_lines, plan.code, m_documentNumber, line, stored, &linePosition);
          !r)
        return r;
    if (stored) {
      backOutAdditionalLine(a, line);
    } else {
      line.clear();
      line.AnimalCode = plan.code;
      line.DocumentNumber = m_documentNumber;
    }
    line.Date = m_in.date;
    line.CampCode = plan.lineCamp;
    line.TrCode = m_in.trCode;
    line.AccountCode = m_in.accountCode;
    line.SalesGroup = m_in.salesGroup;

    bool keep = true;
    if (m_in.splitOption == kSplitByNumber) {
      const bool debit = m_in.trCode == kTrAdditionalDebit;
      line.Debit = debit ? m_shares.at(index) : Number(0);
      line.Credit = debit ? Number(0) : m_shares.at(index);
    } else {
      const bool debit = m_in.trCode == kTrAdditionalDebit;
      // A negative answer keeps the amount the line had; it still counts in the document.
      if (!plan.answer.isNegative()) {
        if (debit)
          line.Debit = plan.answer;
        else
          line.Credit = plan.answer;
      }
      keep = !line.Debit.isZero() || !line.Credit.isZero();
    }

    if (keep) {
      if (DbResult r = stored ? m_lines.update(linePosition, &line) : m_lines.insert(&line); !r)
        return r;
      a.AnimalOtherCosts += line.Debit.value();
      a.AnimalIncome += line.Credit.value();
      ++m_written;
    } else if (stored) {
      // A cancelled amount takes the animal out of the posting: its old line goes too.
      if (DbResult r = m_lines.remove(linePosition); !r)
        return r;
    }
    return m_animals.update(animalPosition, &a);
  }

  DbResult writeDocument() {
    FLT01& d = m_document;
    if (m_in.mode == PostingMode::Add) {
      d.clear();
      d.DocumentNumber = m_documentNumber;
    }
    d.TrCode = m_in.trCode;
    d.TrDate = m_in.date;
    d.Description = m_in.description;
    d.AccCode = m_in.accountCode;
    // The document holds what its lines hold: in a change, also the lines of animals this run
    // did not take.
    Number debit, credit;
    LONG lines = 0;
    if (DbResult r = forEachDocumentLine(m_lines, m_documentNumber,
                                         [&](std::int64_t, const FLT10& l) {
                                           debit += l.Debit.value();
                                           credit += l.Credit.value();
                                           ++lines;
                                         });
        !r)
      return r;
    d.TrDebit = debit;
    d.TrCredit = credit;
    d.MonthDesc = GETMONTHDESC(m_session, m_in.date);
    d.LookUpdate = lookUpdateText(m_in.date);
    d.NumberAnimals = lines;
    d.SalesGroup = static_cast<ULONG>(m_in.salesGroup < 0 ? 0 : m_in.salesGroup);
    d.SplitOption = m_in.splitOption;
    return m_in.mode == PostingMode::Add ? m_documents.insert(&d)
                                         : m_documents.update(m_position, &d);
  }

  int written() const { return m_written; }
  ULONG documentNumber() const { return m_documentNumber; }
  const FLT01& document() const { return m_document; }

private:
  Session& m_session;
  const AdditionalInput& m_in;
  std::vector<Number> m_shares;
  Table& m_animals;
  Table& m_lines;
  Table& m_documents;
  FLT01 m_document;
  std::int64_t m_position = 0;
  ULONG m_documentNumber = 0;
  int m_written = 0;
};

} // namespace

PostingResult additionalRefusal(AdditionalField field) {
  switch (field) {
  case AdditionalField::SplitOption:
    return refusedLacking(messageEnglish("Split between"), Lack::Choice);
  case AdditionalField::Date:
    return refusedLacking(messageEnglish("Date"), Lack::Date);
  case AdditionalField::TransactionType:
    return refusedLacking(messageEnglish("Transaction type"), Lack::Choice);
  case AdditionalField::Debit:
    return refusedLacking(messageEnglish("Debit Amount"), Lack::AboveZero);
  case AdditionalField::Credit:
    return refusedLacking(messageEnglish("Credit Amount"), Lack::AboveZero);
  case AdditionalField::Account: // refused by the posting, which looks it up
  case AdditionalField::None:
    break;
  }
  return PostingResult::posted();
}

AdditionalResult postAdditional(Session& session, const AdditionalInput& input,
                                const AmountQuestion& ask) {
  AdditionalResult out;
  AdditionalInput in = input;
  const auto refuse = [&out](AdditionalField field) {
    out.posting = additionalRefusal(field);
    out.field = field;
    return out;
  };
  if (in.splitOption != kSplitByNumber && in.splitOption != kSplitPerAnimal)
    return refuse(AdditionalField::SplitOption);
  // Without it every animal would be refused in turn as bought after the day.
  if (in.date == kNoDate)
    return refuse(AdditionalField::Date);
  // A posting without a valid code would book lines no report knows: the type is asked for.
  if (!isAdditional(in.trCode))
    return refuse(AdditionalField::TransactionType);
  if (in.splitOption == kSplitByNumber) {
    // Below 0 a debit would be a credit in disguise, and the other way round.
    if (in.trCode == kTrAdditionalDebit && in.debit <= Number(0))
      return refuse(AdditionalField::Debit);
    if (in.trCode == kTrAdditionalCredit && in.credit <= Number(0))
      return refuse(AdditionalField::Credit);
    // Only the type's own side is posted.
    (in.trCode == kTrAdditionalDebit ? in.credit : in.debit) = Number(0);
  }
  if (in.salesGroup != 0)
    in.allAnimals = false;

  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  OpenFiles files{&a01, &t10, &t01};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }
  if (PostingResult account = refusedUnlessOnFile(session.access<FLA10>(), FLA10::AccCodeKey,
                                                  in.accountCode, messageEnglish("Account"));
      !account) {
    out.posting = account;
    out.field = AdditionalField::Account;
    return out;
  }
  if (PostingResult open = refusedInClosedYear(session, in.date); !open) {
    out.posting = open;
    out.field = AdditionalField::Date;
    return out;
  }

  std::vector<std::string> chosen;
  if (DbResult r = takenAnimals(session, in, chosen); !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  out.chosen = static_cast<int>(chosen.size());

  // The questions, before anything is held: the date check's one camp question and, per animal
  // posted, its amount.
  std::vector<FLA01> animals;
  std::vector<std::string> checked;
  for (const std::string& code : chosen) {
    FLA01 a;
    if (DbResult r = fetchAnimal(a01.table(), code, a); !r) {
      if (r.status == DbStatus::NotFound)
        continue; // gone meanwhile
      out.posting = PostingResult::failed(r);
      return out;
    }
    animals.push_back(a);
    checked.push_back(code);
  }
  std::vector<DateDecision> checks;
  if (DbResult r = checkPostingDates(
          session, in.date, animals, [](const FLA01& a) -> const FLA01& { return a; },
          in.askCamp, checks, out.passedOver);
      !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  std::vector<Plan> plans;
  for (std::size_t i = 0; i < checked.size(); ++i) {
    if (!checks[i].posts())
      continue;
    const std::string& code = checked[i];
    Plan plan{code, checks[i].camp, false, Number()};
    if (in.splitOption == kSplitPerAnimal) {
      Number preset;
      FLT10 line;
      bool stored = false;
      if (in.mode == PostingMode::Change)
        if (DbResult r = lineOf(t10.table(), code, in.documentNumber, line, stored); !r) {
          out.posting = PostingResult::failed(r);
          return out;
        }
      if (stored)
        preset = in.trCode == kTrAdditionalDebit ? line.Debit.value() : line.Credit.value();
      plan.asked = true;
      plan.answer = ask ? ask(code, preset) : Number();
    }
    plans.push_back(std::move(plan));
  }
  a01.record.clear();

  // Split by number, the total goes over the animals actually posted, each line its own share to
  // the cent, so that the lines add up to the document.
  std::vector<Number> shares;
  if (in.splitOption == kSplitByNumber)
    shares = splitAmount(in.trCode == kTrAdditionalDebit ? in.debit : in.credit,
                         std::vector<Number>(plans.size(), Number(1)));
  AdditionalWriter writer(session, in, std::move(shares));
  bool nothingWritten = false;
  const PostingResult written = runPosting(
      a01.database(),
      [&]() {
        DbResult r = writer.number();
        for (std::size_t i = 0; r && i < plans.size(); ++i)
          r = writer.postAnimal(plans[i], i);
        if (r && writer.written() > 0)
          r = writer.writeDocument();
        // Nothing written (every animal skipped or cancelled) is no posting: roll the run back.
        if (r && writer.written() == 0) {
          nothingWritten = true;
          return failedWrite("");
        }
        return r;
      },
      "An amount of the transaction does not fit its field: ");
  // The number procedure leaves the document buffer blank; so does a posting.
  t01.record.clear();
  if (!written && !nothingWritten) {
    out.posting = written;
    return out;
  }
  out.linesWritten = writer.written();
  if (out.linesWritten == 0) {
    out.posting = PostingResult::postedNothing(
        userText(kNoAdditionalPostedText)); // the texts: messageEnglish
    return out;
  }
  out.documentNumber = writer.documentNumber();
  out.totalDebit = writer.document().TrDebit.value();
  out.totalCredit = writer.document().TrCredit.value();
  return out;
}

DocumentBackOut additionalBackOut() {
  DocumentBackOut how;
  how.line = backOutAdditionalLine;
  return how;
}

DocumentDeleteResult deleteAdditional(Session& session, ULONG documentNumber) {
  DocumentBackOut how = additionalBackOut();
  // Asked of the document as stored, as its list asks of the row: only an additional document
  // of no sales group (the out group's own go with it) all of whose animals are in the herd.
  how.refuse = [&session](Table& lines, const FLT01& document, const std::vector<FLT10>&) {
    if ((document.TrCode != kTrAdditionalDebit && document.TrCode != kTrAdditionalCredit) ||
        document.SalesGroup != 0)
      return PostingResult::refusedQuietly();
    return refusedIfAnimalsOut(lines, session.access<FLA01>().table(), document, "Transaction");
  };
  return deleteDocument(session, documentNumber, how);
}

} // namespace ptl
