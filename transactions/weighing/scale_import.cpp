#include "transactions/weighing/scale_import.h"

#include "masters/scale/scale_file_reading.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "transactions/posting/posting_model.h"
#include "transactions/weighing/weighings.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>
#include <fstream>
#include <limits>
#include <random>

namespace ptl {

namespace {

// A mark no typed text or copied description can hold (see the header).
constexpr char kMarkLead = '\x1f';
constexpr std::string_view kMarkName = "WEIGH ";
constexpr const char* kMarkSlot = "ScaleImport.mark";

std::string randomToken() {
  std::random_device device;
  std::mt19937_64 engine((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::uint64_t bits = engine();
  std::string token;
  for (int i = 0; i < 16; ++i, bits >>= 4)
    token += kHex[bits & 0xF];
  return token;
}

bool isLetter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The part of `line` from 1-based column `start`, `length` characters long; empty from column 0.
std::string_view columns(std::string_view line, USHORT start, USHORT length) {
  if (start == 0 || start > line.size())
    return {};
  return line.substr(start - 1, length);
}

// Field `number` (1-based) of a comma-separated line, at most 128 characters, without an opening
// double quote; empty when the line has fewer fields.
std::string_view csvField(std::string_view line, USHORT number) {
  if (number == 0)
    return {};
  std::size_t from = 0;
  for (USHORT n = 1; n < number; ++n) {
    std::size_t comma = line.find(',', from);
    if (comma == std::string_view::npos)
      return {};
    from = comma + 1;
  }
  std::size_t comma = line.find(',', from);
  std::string_view field =
      line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
  field = field.substr(0, 128);
  if (!field.empty() && field.front() == '"')
    field.remove_prefix(1);
  return field;
}

// The wait cursor for the life of a step.
class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---- taking a line apart ----

ScaleFileSpec scaleFileSpecOf(const FLW90& p) {
  ScaleFileSpec s;
  s.commaSeparated = p.ImportType != 0;
  s.lineStart = p.LineStart;
  s.idField = p.IDFieldNo;
  s.massField = p.MassFieldNo;
  s.idStart = p.IdStart;
  s.idLength = p.IDLength;
  s.massStart = p.MassStart;
  s.massLength = p.MassLength;
  return s;
}

std::optional<ULONG> scaleMassOf(std::string_view text) {
  auto blankOrQuote = [](char c) { return c == ' ' || c == '"' || c == '\t'; };
  while (!text.empty() && blankOrQuote(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blankOrQuote(text.back()))
    text.remove_suffix(1);
  if (text.empty())
    return ULONG{0};
  // Only digits with at most one decimal point: a sign, letters or a second point are no mass.
  int points = 0;
  for (char c : text) {
    if (c == '.')
      ++points;
    else if (!isDigit(c))
      return std::nullopt;
  }
  if (points > 1 || text == ".")
    return std::nullopt;
  std::optional<Number> n = Number::parse(text);
  if (!n)
    return std::nullopt;
  Number whole = n->rounded(0);
  if (whole > Number(static_cast<long long>(std::numeric_limits<ULONG>::max())))
    return std::nullopt;
  return static_cast<ULONG>(whole.toInt());
}

ScaleLine readScaleFileLine(std::string_view raw, const ScaleFileSpec& spec) {
  std::string line(raw.substr(0, kScaleLineWidth));
  line.resize(kScaleLineWidth, ' ');
  ScaleLine out;
  std::string_view id, mass;
  if (spec.commaSeparated) {
    id = csvField(line, spec.idField);
    if (spec.massField != spec.idField)
      mass = csvField(line, spec.massField);
  } else {
    id = columns(line, spec.idStart, spec.idLength);
    std::size_t first = id.find_first_not_of(' ');
    id = first == std::string_view::npos ? std::string_view{} : id.substr(first);
    mass = columns(line, spec.massStart, spec.massLength);
  }
  out.identifier = std::string(id.substr(0, 8));
  out.mass = scaleMassOf(mass);
  return out;
}

std::string scaleAnimalCode(std::string_view identifier) {
  std::string prefix, digits;
  for (std::size_t i = 0; i < identifier.size() && i < 3 && isLetter(identifier[i]); ++i)
    prefix += identifier[i];
  for (char c : identifier)
    if (isDigit(c))
      digits += c;
  std::string number;
  if (!digits.empty() && digits.size() <= 5)
    number = std::string(5 - digits.size(), '0') + digits;
  return (prefix + number).substr(0, 8);
}

// ---- one import ----

ScaleImport::ScaleImport(Session& session)
    : ScaleImport(session, std::string(1, kMarkLead) + std::string(kMarkName) + randomToken()) {}

ScaleImport::ScaleImport(Session& session, std::string mark)
    : m_session(session), m_mark(std::move(mark)) {}

bool ScaleImport::owns(const FLW01& row) const {
  return row.Description == std::string_view(m_mark);
}

void ScaleImport::markRow(FLW01& row) const {
  row.Description = m_mark;
}

ScaleReadResult ScaleImport::readFile(const std::string& path, const ScaleFileSpec& spec,
                                      LONG weighDate) {
  ScaleReadResult out;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    out.readable = false;
    showRefusal(m_session, "The scale file " + path + " could not be opened.");
    return out;
  }
  // The rows are gathered first, so that the data set is held only while they are written.
  std::vector<FLW01> rows;
  ScaleFileReading reading;
  reading.read(ScaleFileReading::linesOf(in), spec.lineStart, [&](std::string_view line) {
    ScaleLine taken = readScaleFileLine(line, spec);
    if (taken.identifier.find(',') != std::string::npos)
      return ScaleLineYield::refused(taken.identifier + kIdInconsistent);
    if (!taken.mass)
      return ScaleLineYield::refused(taken.identifier + kMassInconsistent);
    FLW01 row;
    row.clear();
    row.AnimalCode = scaleAnimalCode(taken.identifier);
    // Nothing the user could correct into a weighing: no row.
    if (row.AnimalCode.str().empty() && *taken.mass == 0)
      return ScaleLineYield::refused(kNoCodeNoMass);
    row.TrDate = weighDate;
    row.SoldMass = *taken.mass;
    row.TrCode = 0;
    markRow(row);
    rows.push_back(row);
    return ScaleLineYield::row();
  });
  if (in.bad()) {
    out.readable = false;
    showRefusal(m_session, "The scale file " + path + " could not be read.");
    return out;
  }
  out.skipped = reading.problems().count();
  if (rows.empty()) {
    reading.tell(m_session.userPort(), path);
    return out;
  }

  auto& w01 = m_session.access<FLW01>();
  if (w01.useFile() != Level::Benign) {
    out.failed = true;
    return out;
  }
  const bool posted = postAndShow(m_session, w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i)
      r = w01.table().insert(&rows[i]);
    return r;
  });
  w01.forgetPosition();
  if (!posted) {
    out.failed = true;
    return out;
  }
  out.rows = static_cast<int>(rows.size());
  reading.tell(m_session.userPort(), path);
  return out;
}

std::vector<std::int64_t> ScaleImport::ownRows() {
  auto& w01 = m_session.access<FLW01>();
  std::vector<std::int64_t> rows;
  if (w01.useFile() != Level::Benign)
    return rows;
  Cursor c(w01.table(), FLW01::AnimCodeTrDateKey);
  FLW01 row;
  while (c.next(&row))
    if (owns(row))
      rows.push_back(c.position());
  return rows;
}

int ScaleImport::rowCount() {
  return static_cast<int>(ownRows().size());
}

ScaleUpdateResult ScaleImport::update() {
  ScaleUpdateResult out;
  auto& a01 = m_session.access<FLA01>();
  auto& t10 = m_session.access<FLT10>();
  auto& w01 = m_session.access<FLW01>();
  OpenFiles files{&a01, &t10, &w01};
  if (!files.ok()) {
    out.failed = true;
    return out;
  }
  const std::vector<std::int64_t> rows = ownRows();
  if (rows.empty())
    return out;

  GainWalkOptions options;
  options.zeroMassCounts = true;
  options.setAnimalGains = false;
  bool walkFailed = false;
  const PostingResult result = runPosting(w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i) {
      FLW01 row;
      if (r = w01.table().read(rows[i], &row); !r)
        break;
      if (!owns(row))
        continue; // no longer ours
      if (row.SoldMass == 0) {
        // No weighing of 0 kg: it would become the animal's last mass and spoil its gains. The
        // row stays for the user to give it a mass.
        ++out.remaining;
        ++out.massless;
        continue;
      }
      FLA01 animal;
      animal.clear();
      animal.AnimalCode = row.AnimalCode.str();
      DbResult found = row.AnimalCode.str().empty()
                           ? DbResult{DbStatus::NotFound, "", 0}
                           : a01.table().fetch(FLA01::AnimalCodeKey, &animal);
      if (!found) {
        if (found.status != DbStatus::NotFound) {
          r = found;
          break;
        }
        ++out.remaining; // stays for the user to correct
        continue;
      }
      FLT10 line;
      line.clear();
      line.AnimalCode = animal.AnimalCode.str();
      line.Date = row.TrDate;
      line.TrCode = kTrWeighing;
      if (!line.Weight.tryAssign(Number(static_cast<unsigned long>(row.SoldMass)))) {
        ++out.remaining; // a mass no weighing can hold: left to be corrected
        continue;
      }
      if (r = t10.table().insert(&line); !r)
        break;
      GainWalkResult walked = walkWeighingGains(m_session, animal.AnimalCode.str(), options);
      if (walked.level != Level::Benign) {
        walkFailed = true; // reported by the walk
        r = DbResult{DbStatus::Error, "", 0};
        break;
      }
      if (r = w01.table().remove(rows[i]); !r)
        break;
      ++out.posted;
    }
    return r;
  });
  w01.forgetPosition();
  if (!result) {
    if (!walkFailed)
      showPostingResult(m_session.userPort(), result);
    ScaleUpdateResult rolledBack;
    rolledBack.failed = true;
    rolledBack.remaining = static_cast<int>(rows.size());
    return rolledBack;
  }
  if (out.remaining > 0)
    warnScaleRowsRemaining(m_session.userPort(), "The animals remaining could not be found",
                           out.massless);
  return out;
}

bool ScaleImport::discard() {
  auto& w01 = m_session.access<FLW01>();
  const std::vector<std::int64_t> rows = ownRows();
  if (rows.empty())
    return true;
  const bool posted = postAndShow(m_session, w01.database(), [&]() {
    DbResult r;
    for (std::size_t i = 0; r && i < rows.size(); ++i)
      r = w01.table().remove(rows[i]);
    return r;
  });
  w01.forgetPosition();
  w01.record.clear();
  return posted;
}

// ---- the windows ----

std::string runningScaleImportMark(Session& session) {
  const std::vector<char>& kept = session.kept(kMarkSlot);
  return {kept.begin(), kept.end()};
}

void setRunningScaleImportMark(Session& session, const std::string& mark) {
  session.kept(kMarkSlot).assign(mark.begin(), mark.end());
}

ScaleImportWindow::ScaleImportWindow(Session& session, QWidget* parent)
    : ScaleFileWindow(session,
                      {"ImportRuddScale", "Import Ruddweigh Scale Weighing Data", "QuickWindow",
                       "PTL08", "ImportRuddScale"},
                      {"?LOOKUPFILE", "?LOC:FILENAME:PROMPT", "?LOC:WEIGHDATE:PROMPT", "?LIST",
                       "?UPDATEMASS", "?CANCEL"},
                      parent),
      m_program(session.buffer<FLW90>()) {
  validate = VIEWIMPORTEDMASSES;
  m_lines->installEventFilter(this);
}

bool ScaleImportWindow::init() {
  if (session().access<FLW01>().open() != Level::Benign)
    return false;
  m_w01Opened = true;
  return ScaleFileWindow::init();
}

void ScaleImportWindow::kill() {
  if (m_w01Opened)
    session().access<FLW01>().close();
  m_w01Opened = false;
}

bool ScaleImportWindow::eventFilter(QObject* watched, QEvent* event) {
  // The list shows the file named in the entry whenever it receives the focus.
  if (watched == m_lines && event->type() == QEvent::FocusIn)
    showFile();
  return ScaleFileWindow::eventFilter(watched, event);
}

void ScaleImportWindow::importFile() {
  std::optional<int32_t> date = takeDate(session(), m_weighDate, "@d17");
  if (!date)
    return;
  if (*date == 0) {
    m_weighDate->setFocus();
    return;
  }
  const std::string name = m_fileName->text().toStdString();
  if (name.empty()) {
    m_fileName->setFocus();
    return;
  }
  ScaleImport run(session());
  ScaleReadResult read;
  {
    WaitCursor wait;
    read = run.readFile(name, scaleFileSpecOf(m_program), *date);
  }
  if (read.rows == 0) {
    // Refused (and told why): another file may be chosen.
    m_fileName->setFocus();
    return;
  }
  const std::string previous = runningScaleImportMark(session());
  setRunningScaleImportMark(session(), run.mark());
  validate(session());
  setRunningScaleImportMark(session(), previous);
  // What the user left unposted goes; other windows' rows stay.
  run.discard();
  finish(RequestCompleted);
}

namespace {

class ImportedMassesWindow : public BrowseWindow {
public:
  ImportedMassesWindow(Session& session, std::vector<ListColumn> columns,
                       std::vector<BrowseOrder> orders, std::string mark)
      : BrowseWindow(session,
                     {"ViewImportedMasses", "Validate Imported Masses", "QuickWindow", "PTL08",
                      "ViewImportedMasses"},
                     session.access<FLW01>(), std::move(columns), std::move(orders)),
        m_run(session, std::move(mark)) {}

  void update() {
    {
      WaitCursor wait;
      m_run.update();
    }
    refresh();
  }

protected:
  bool init() override {
    if (session().access<FLA01>().open() != Level::Benign)
      return false;
    m_a01Opened = true;
    if (!BrowseWindow::init())
      return false;
    if (auto* insert = findChild<QPushButton*>("?Insert"))
      insert->hide(); // the rows come from the scale file only
    fitColumn(this, list(), 1, longestDate());
    addButton("&Update", "?Update", [this] { update(); });
    return true;
  }
  void kill() override {
    BrowseWindow::kill();
    if (m_a01Opened)
      session().access<FLA01>().close();
    m_a01Opened = false;
  }

private:
  ScaleImport m_run;
  bool m_a01Opened = false;
};

} // namespace

std::unique_ptr<BrowseWindow> makeValidateMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  std::vector<ListColumn> columns = {
      {"AnimCd", "@s8", d.fieldIndex("AnimalCode"), 40, Qt::AlignLeft, {}},
      {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
      {"Mass", "@n4", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}};
  const std::string mark = runningScaleImportMark(session);
  BrowseOrder order;
  order.order.key = FLW01::AnimCodeTrDateKey;
  // Only the running import's rows: other windows' rows in the shared work file are not ours.
  order.order.filter = [mark](const void* r) {
    return static_cast<const FLW01*>(r)->Description == std::string_view(mark);
  };
  order.locatorField = d.fieldIndex("AnimalCode");
  order.locator = LocatorKind::Incremental;
  auto w = std::make_unique<ImportedMassesWindow>(session, std::move(columns),
                                                  std::vector<BrowseOrder>{order}, mark);
  BrowseButtons buttons;
  buttons.change = "&Edit";
  w->setButtons(buttons);
  w->setUpdateForm([](Session& s) {
    EDITIMPORTEDMASSES(s);
    return s.GLOBALRESPONSE;
  });
  return w;
}

namespace {

// The row's form. A mass of 0 kg is refused on OK: "&Update" never posts it, so the row could
// only stay behind.
class EditImportedMassForm : public UpdateForm {
public:
  explicit EditImportedMassForm(Session& session)
      : UpdateForm(session,
                   WindowIdentity{"EditImportedMasses", "Changing a FLW01 Record", "QuickWindow",
                                  "PTL08", "EditImportedMasses"},
                   session.access<FLW01>()) {
    const FileDesc& d = FLW01::desc();
    m_massField = d.fieldIndex("SoldMass");
    addEntry("Animal Code .:", "?W01:AnimalCode", d.fieldIndex("AnimalCode"), "@s8");
    addEntry("Weigh date .:", "?W01:TrDate", d.fieldIndex("TrDate"), "@d17");
    addEntry("Mass .:", "?W01:SoldMass", m_massField, "@n13");
  }

protected:
  bool init() override {
    if (!UpdateForm::init())
      return false;
    if (request() == DeleteRecord)
      return true;
    // Checked as the mass's field check, so that a refusal leaves the focus there and the form
    // open.
    m_previous = file().VALIDATEFIELDSERVER;
    m_installed = true;
    file().VALIDATEFIELDSERVER = [this, previous = m_previous](FileManager& f, int field,
                                                               bool handle) {
      if (field == m_massField + 1 && session().buffer<FLW01>().SoldMass == 0) {
        if (UserPort* port = session().userPort())
          port->message("A mass must be more than 0 kg.", "Pastrel", Icon::Exclamation, ButtonOk,
                        ButtonOk);
        return Level::Notify;
      }
      return previous ? previous(f, field, handle) : Level::Benign;
    };
    return true;
  }

  void kill() override {
    if (m_installed) {
      file().VALIDATEFIELDSERVER = m_previous;
      m_installed = false;
    }
    UpdateForm::kill();
  }

private:
  int m_massField = 0;
  decltype(FileManager::VALIDATEFIELDSERVER) m_previous;
  bool m_installed = false;
};

} // namespace

std::unique_ptr<UpdateForm> makeEditImportedMassForm(Session& session) {
  return std::make_unique<EditImportedMassForm>(session);
}

void IMPORTRUDDSCALE(Session& session) {
  ScaleImportWindow w(session);
  w.run();
}

void VIEWIMPORTEDMASSES(Session& session) {
  makeValidateMassesWindow(session)->run();
}

void EDITIMPORTEDMASSES(Session& session) {
  if (session.GLOBALREQUEST == InsertRecord) {
    session.GLOBALREQUEST = NoRequest;
    if (UserPort* port = session.userPort())
      port->message("This form cannot be used to insert a record", "Invalid Request",
                    Icon::Exclamation, ButtonOk, ButtonOk);
    session.GLOBALRESPONSE = RequestCancelled;
    return;
  }
  makeEditImportedMassForm(session)->run();
}

void registerScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("IMPORTRUDDSCALE", IMPORTRUDDSCALE);
  registry.add("VIEWIMPORTEDMASSES", VIEWIMPORTEDMASSES);
  registry.add("EDITIMPORTEDMASSES", EDITIMPORTEDMASSES);
}

} // namespace ptl
