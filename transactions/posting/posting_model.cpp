#include "transactions/posting/posting_model.h"

#include "data/numbering.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <atomic>
#include <cstdio>

namespace ptl {

namespace {

std::atomic<BYTE> g_addOrChange{static_cast<BYTE>(PostingMode::Add)};

} // namespace

void setAddOrChange(PostingMode mode) {
  g_addOrChange = static_cast<BYTE>(mode);
}

PostingMode addOrChange() {
  return static_cast<PostingMode>(g_addOrChange.load());
}

std::string lookUpdateText(LONG date) {
  if (date == kNoDate)
    return std::string();
  Ymd d = ymdFromDate(date);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month, d.day);
  return text;
}

namespace {

// The lines whose first component of `key` is that of `probe`, in the key's order.
DbResult forEachLineOf(Table& lines, int key, const FLT10& probe,
                       const std::function<void(std::int64_t, const FLT10&)>& line,
                       const std::vector<int>& fields) {
  Cursor c(lines, key);
  c.setRange(1, &probe, &probe);
  if (!fields.empty())
    c.readOnly(fields);
  DbResult r;
  FLT10 l;
  while (readNext(c, &l, r))
    line(c.position(), l);
  return r;
}

} // namespace

DbResult forEachDocumentLine(Table& lines, ULONG documentNumber,
                             const std::function<void(std::int64_t, const FLT10&)>& line) {
  FLT10 probe;
  probe.clear();
  probe.DocumentNumber = documentNumber;
  return forEachLineOf(lines, FLT10::DocNumKey, probe, line, {});
}

DbResult forEachAnimalLine(Table& lines, std::string_view animal, int key,
                           const std::function<void(std::int64_t, const FLT10&)>& line,
                           const std::vector<int>& fields) {
  FLT10 probe;
  probe.clear();
  probe.AnimalCode = animal;
  return forEachLineOf(lines, key, probe, line, fields);
}

PostingResult postOnFiles(std::initializer_list<FileManager*> files,
                          const std::function<DbResult()>& write) {
  OpenFiles opened(files);
  if (!opened.ok())
    return PostingResult::failed("The files could not be opened");
  return runPosting((*files.begin())->database(), write);
}

DbResult fetchDocumentToChange(Table& documents, ULONG number, const std::string& kind,
                               FLT01& document, std::int64_t* position) {
  document.clear();
  document.DocumentNumber = number;
  DbResult r = documents.fetch(FLT01::DocumentNoKey, &document, position);
  if (!r && r.status == DbStatus::NotFound)
    return failedWrite(kind + " " + std::to_string(number) + " is not on file.");
  return r;
}

DbResult takeDocumentNumbers(Session& session, BYTE trCode, const std::string& what,
                             ULONG& documentNumber, ULONG& trNumber) {
  documentNumber = GETT01DOCNO(session);
  trNumber = GETT01TRNUMBER(session, trCode);
  if (documentNumber == 0 || trNumber == 0)
    return failedWrite("No document number is left for a new " + what + ".");
  return {};
}

DbResult fetchAnimal(Table& animals, std::string_view code, FLA01& a, std::int64_t* position) {
  a.clear();
  a.AnimalCode = code;
  return animals.fetch(FLA01::AnimalCodeKey, &a, position);
}

DbResult chosenAnimals(Session& session, bool allAnimals, std::vector<std::string>& codes) {
  codes.clear();
  FileManager& animals = session.access<FLA01>();
  bool opened = animals.opened();
  if (!opened && animals.open() != Level::Benign)
    return {DbStatus::Error, "The animals could not be opened", 0};
  Cursor c(animals.table(), FLA01::AnimalCodeKey);
  c.readOnly({FLA01::desc().fieldIndex("Status"), FLA01::desc().fieldIndex("Checked")});
  DbResult r;
  FLA01 a;
  while (readNext(c, &a, r))
    if (a.Status == kInHerd && (allAnimals || a.Checked == 1))
      codes.push_back(a.AnimalCode.str());
  if (!opened)
    animals.close();
  if (!r)
    codes.clear();
  return r;
}

std::string plainNumber(const Number& value) {
  std::string text = value.toString();
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

std::string moneyText(const Number& value) {
  const std::string text = formatNumber("@n-15.2", static_cast<std::int64_t>(value.scaledTo(2)), 2);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string postedForAnimalsText(int count, const Number& total, bool credit) {
  const std::string n = std::to_string(count);
  if (afrikaans())
    return "Transaksie gepos vir " + n + " diere. " +
           (credit ? "|Totale krediet : R" : "|Totale koste : R") + moneyText(total);
  return "Transaction posted for " + n + " animals. " +
         (credit ? "|Total credit : R" : "|Total cost : R") + moneyText(total);
}

} // namespace ptl
