/*
 * Posts one treatment mix to chosen animals in a single document, and deletes such a document
 * again. postTreatmentMix refuses a missing date or a closed year, opens the files, and reads the
 * mix and its components once. It then runs the chosen animals through the date check and turns
 * those that pass into plans. MixWriter offers postDocumentOverAnimals the steps of the write:
 * taking the numbers, posting each plan and writing the document. deleteTreatmentMix checks the
 * document before it asks, then lets deleteDocument check it again and take each line's debit off
 * its animal.
 */
#include "transactions/treatments/mix_postings.h"

#include "data/check_date.h"
#include "data/input_checks.h"
#include "data/numbering.h"
#include "data/transaction_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/cursor.h"
#include "transactions/feeding/feeding.h"
#include "transactions/posting/batch_writes.h"
#include "transactions/posting/chosen_animals.h"
#include "transactions/posting/document_delete.h"
#include "transactions/posting/document_numbers.h"
#include "transactions/posting/documents.h"
#include "transactions/posting/posting_refusals.h"
#include "transactions/posting/posting_runs.h"
#include "transactions/posting/posting_texts.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ptl {

namespace {

// One animal the posting takes, and the camp its lines carry.
struct Plan {
  std::string code;
  std::string lineCamp;
  // Set to plans.size() just before the plan is pushed, so it equals its index in the plans
  // vector; postAnimal fetches the animal by it.
  std::size_t index = 0;     // its place among the plans
  // The first member of the pair chosenAnimals returned for this animal.
  std::int64_t position = 0; // where the animal was read when it was chosen
};

// What one posting writes, inside its transaction.
class MixWriter : public AnimalsBatchWriter {
public:
  // The input, mix, components and plans are held by reference, so they must outlive the writer;
  // in postTreatmentMix they are locals of the same scope.
  MixWriter(Session& session, const MixPostingInput& in, const FLP01& mix,
            const std::vector<MixComponent>& components, const std::vector<Plan>& plans)
      : AnimalsBatchWriter(session.access<FLA01>().table(), session.access<FLT10>().table(), plans),
        m_session(session), m_in(in), m_mix(mix), m_components(components),
        m_documents(session.access<FLT01>().table()) {
    // What an animal is charged is what its lines carry, whatever cost the mix has stored.
    for (const MixComponent& c : m_components)
      m_perAnimal += decltype(FLT10::Debit)(c.cost).value();
  }

  // Fills m_documentNumber and m_trNumber, which postAnimal and writeDocument copy into the
  // records, so it has to run before either of them.
  DbResult number() {
    return takeDocumentNumbers(m_session, kTrTreatmentMix, "treatment mix", m_documentNumber,
                               m_trNumber);
  }

  DbResult postAnimal(const Plan& plan) {
    FLA01 a;
    std::int64_t position = 0;
    // A failed fetch returns before any line of this animal is added.
    if (DbResult r = m_animals.fetch(plan.index, a, position); !r)
      return r;
    // The lines of one animal differ only in the component's fields.
    FLT10 line;
    // One buffer serves every component; each pass of the loop overwrites only the treatment,
    // dosage and debit.
    line.clear();
    line.AnimalCode = plan.code;
    line.Date = m_in.date;
    line.DocumentNumber = m_documentNumber;
    line.CampCode = plan.lineCamp;
    line.TrCode = kTrTreatment;
    line.AccountCode = m_mix.AccCode.str();
    line.ProcessCode = m_mix.ProcessCode.str();
    for (const MixComponent& c : m_components) {
      line.VetTreatCode = c.treatmentCode;
      line.Dosage = c.quantity;
      line.Debit = c.cost;
      // A failed add stops the animal at once; m_lineCount counts only the lines that were added.
      if (DbResult r = m_added.add(line); !r)
        return r;
      ++m_lineCount;
    }
    // Adds the per-animal sum, which equals the debits of the lines just added; with components
    // costing 2.50 and 1.25 that is 3.75.
    a.AnimalVetCosts += m_perAnimal;
    return posted(position, a);
  }

  DbResult writeDocument() {
    FLT01 d;
    d.clear();
    d.DocumentNumber = m_documentNumber;
    d.TrDate = m_in.date;
    d.TrCode = kTrTreatmentMix;
    d.Description = m_mix.Description;
    d.AccCode = m_mix.AccCode;
    d.MonthDesc = GETMONTHDESC(m_session, m_in.date);
    d.ProcessCode = m_mix.ProcessCode;
    // The per-animal cost times the animals posted: 3.75 for 4 animals gives a debit of 15.00.
    d.TrDebit = m_perAnimal * Number(m_count);
    d.NumberAnimals = m_count;
    d.CostPerAnimal = m_perAnimal;
    d.LookUpdate = lookUpdateText(m_in.date);
    d.TrNumber = m_trNumber;
    // Kept so that totalCost() reports the debit that was actually written.
    m_totalCost = d.TrDebit.value();
    return m_documents.insert(&d);
  }

  int lineCount() const { return m_lineCount; }
  const Number& totalCost() const { return m_totalCost; }

private:
  Session& m_session;
  const MixPostingInput& m_in;
  const FLP01& m_mix;
  const std::vector<MixComponent>& m_components;
  Table& m_documents;
  int m_lineCount = 0;
  Number m_perAnimal;
  Number m_totalCost;
};

} // namespace

// The range has the same probe at both ends on KeyProcess, so it takes only the rows of this
// process code, in key order.
DbResult mixComponents(Session& session, std::string_view processCode,
                       std::vector<MixComponent>& out) {
  out.clear();
  auto& p02 = session.access<FLP02>();
  if (p02.useFile() != Level::Benign)
    return failedWrite("The treatment mix lines could not be opened.");
  FLP02 probe;
  probe.clear();
  probe.ProcessCode = std::string(processCode);
  Cursor c(p02.table(), FLP02::KeyProcess);
  c.setRange(1, &probe, &probe);
  DbResult r;
  FLP02 row;
  while (readNext(c, &row, r))
    out.push_back({row.TreatCode.str(), row.Quantity.value(), row.Cost.value()});
  // On a read error the list is emptied, so a caller never gets part of the components.
  if (!r)
    out.clear();
  return r;
}

MixPostingResult postTreatmentMix(Session& session, const MixPostingInput& in,
                                  const MixProgress& progress) {
  MixPostingResult out;
  // Without it every animal would be refused in turn as bought after the day.
  if (in.date == kNoDate) {
    out.posting = refusedLacking(messageEnglish("Date"), Lack::Date);
    return out;
  }
  if (PostingResult open = refusedInClosedYear(session, in.date); !open) {
    out.posting = open;
    return out;
  }
  auto& a01 = session.access<FLA01>();
  auto& t10 = session.access<FLT10>();
  auto& t01 = session.access<FLT01>();
  auto& p01 = session.access<FLP01>();
  auto& p02 = session.access<FLP02>();
  OpenFiles files{&a01, &t10, &t01, &p01, &p02};
  if (!files.ok()) {
    out.posting = PostingResult::failedQuietly();
    return out;
  }

  // Without a mix there is nothing to book: the form lets the user choose one. A mix that could
  // not be read is told as that.
  FLP01 mix;
  mix.clear();
  mix.ProcessCode = std::string(clipped(in.processCode));
  // A blank code counts as not found without any read; NotFound is then refused quietly, and any
  // other status fails with its error.
  DbResult found = mix.ProcessCode.blank() ? DbResult{DbStatus::NotFound, {}}
                                           : p01.table().fetch(FLP01::ProcessCodeKey, &mix);
  if (!found) {
    out.posting = found.status == DbStatus::NotFound ? PostingResult::refusedQuietly()
                                                     : PostingResult::failed(found);
    return out;
  }
  // Read once for the whole posting. A mix with nothing in it has nothing to book: the user
  // chooses another.
  std::vector<MixComponent> components;
  if (DbResult r = mixComponents(session, mix.ProcessCode.str(), components); !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  // An empty mix is refused before any animal is read or checked.
  if (components.empty()) {
    out.posting = PostingResult::refusedQuietly();
    return out;
  }

  // The date check of each animal, asked before anything is held.
  std::vector<Plan> plans;
  std::vector<std::pair<std::int64_t, FLA01>> animals;
  if (DbResult r = chosenAnimals(session, in.allAnimals, in.animals, animals); !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  std::vector<DateDecision> checks;
  // Fills checks with one decision per animal, in the order of animals; the animals it passes over
  // go into out.passedOver.
  if (DbResult r = checkPostingDates(
          session, in.date, animals,
          [](const std::pair<std::int64_t, FLA01>& a) -> const FLA01& { return a.second; },
          in.askCamp, checks, out.passedOver);
      !r) {
    out.posting = PostingResult::failed(r);
    return out;
  }
  // Only the animals whose decision posts become plans. With three animals and the second passed
  // over, the plans get indexes 0 and 1 for the first and third.
  for (std::size_t i = 0; i < animals.size(); ++i)
    if (checks[i].posts())
      plans.push_back(
          {animals[i].second.AnimalCode.str(), checks[i].camp, plans.size(), animals[i].first});

  MixWriter writer(session, in, mix, components, plans);
  // The progress callback always returns true, so reporting progress never stops the run.
  const PostingResult written =
      postDocumentOverAnimals(a01.database(), t01, writer, plans, false,
                              "An amount of the treatment mix does not fit its field: ",
                              [&progress](int done, int total) {
                                if (progress)
                                  progress(done, total);
                                return true;
                              });
  if (!written) {
    out.posting = written;
    return out;
  }

  out.animalsPosted = writer.count();
  out.linesWritten = writer.lineCount();
  // Posting no animal is not a failure; the result then carries no document or transaction number.
  if (out.animalsPosted == 0) {
    out.posting = PostingResult::postedNothing(userText("Warning! No animals selected"));
    return out;
  }
  out.documentNumber = writer.documentNumber();
  out.trNumber = writer.trNumber();
  out.totalCost = writer.totalCost();
  out.posting = PostingResult::posted(postedForAnimalsText(out.animalsPosted, out.totalCost));
  return out;
}

bool mixDocumentDeletable(const FLT01& document) {
  // An animal taken out of the herd, or a running number of 0, keeps the document from being
  // deleted.
  return document.AnimOutCount == 0 && document.TrNumber != 0;
}

DocumentDeleteResult deleteTreatmentMix(Session& session, ULONG documentNumber, bool ask) {
  // Adds a check of the transaction code, so documents of other kinds are refused as well.
  auto deletable = [](const FLT01& d) {
    return d.TrCode == kTrTreatmentMix && mixDocumentDeletable(d);
  };
  {
    auto& t01 = session.access<FLT01>();
    OpenFiles files{&t01};
    if (!files.ok())
      return {PostingResult::failedQuietly(), {}};
    FLT01 d;
    d.clear();
    d.DocumentNumber = documentNumber;
    if (!t01.table().fetch(FLT01::DocumentNoKey, &d) || !deletable(d))
      return {PostingResult::refusedQuietly(), {}};
    // Any answer but the benign one stops the delete before anything is written.
    if (ask && t01.errors().throwMessage(Msg::ConfirmDelete) != Level::Benign)
      return {PostingResult::stopped(), {}};
  }
  DocumentBackOut how;
  // Read again under the lock: another user may have changed it since the question.
  how.refuse = [deletable, &session](Table& lines, const FLT01& d, const std::vector<FLT10>&) {
    if (!deletable(d))
      return PostingResult::refusedQuietly();
    // The count of animals out may not have caught up with a sale yet.
    return refusedIfAnimalsOut(lines, session.access<FLA01>().table(), d, "Treatment");
  };
  // Reverses postAnimal line by line: the animal's veterinary costs fall by the debit of each of
  // its lines.
  how.line = [](FLA01& animal, const FLT10& line) { animal.AnimalVetCosts -= line.Debit.value(); };
  how.overflowText = "A veterinary cost does not fit its field: ";
  return deleteDocument(session, documentNumber, how);
}

} // namespace ptl
