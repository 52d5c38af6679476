/*
 * Carries out a mass update in three stages that must come in order. `setValues` checks each
 * chosen column's value or expression and keeps them only when every one passes. `start` collects
 * the positions of the records to change through a cursor over the view. `runBatch` is then called
 * until it stops returning More: each call rereads up to RECORDSPERUPDATE of those records into
 * the file manager's buffer, applies the columns through the scope bound to that buffer, and
 * writes each record through the MassUpdateWriter inside one transaction. The counters `m_next`,
 * `m_done`, `m_failure` and `m_lastChanged` carry the run's state between batches and feed
 * `percent`, `failure` and `summary`.
 */
#include "tablebrowser/edit/mass_update.h"

#include "data/globals.h"
#include "platform/base/picture.h"
#include "platform/base/process.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "tablebrowser/edit/collected_messages.h"
#include "tablebrowser/edit/record_writes.h"
#include "tablebrowser/filter/table_filter.h"

#include <algorithm>
#include <cstdio>

namespace ptl {

namespace {

// String and CString fields keep text as typed: they skip picture formatting and are the only
// fields checked against their width.
bool isTextField(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

// A field's value as the list shows it: through its picture, without the padding.
std::string shownValue(const FileDesc& desc, const void* record, int field) {
  // An empty picture or a text field gives the stored text. Otherwise the field's value is a
  // double or an int64_t: a double is formatted as a number; an int64_t is formatted as a date or
  // time by the field's use, or else as a number with decimal places only for Decimal fields.
  const FieldDesc& f = desc.fields[field];
  if (f.picture.empty() || isTextField(f))
    return fieldText(desc, record, field);
  FieldValue v = getField(desc, record, field);
  if (auto* d = std::get_if<double>(&v))
    return trimmed(formatNumber(f.picture, *d));
  auto i = std::get<std::int64_t>(v);
  if (f.use == FieldUse::Date)
    return trimmed(formatDate(f.picture, static_cast<int32_t>(i)));
  if (f.use == FieldUse::Time)
    return trimmed(formatTime(f.picture, static_cast<int32_t>(i)));
  return trimmed(formatNumber(f.picture, i, f.type == FieldType::Decimal ? f.places : 0));
}

// CR and LF each become one space, so "a\r\nb" gives "a  b" with two spaces.
std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\r', ' ');
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

// A number, or a text that Number::parse accepts, counts as numeric: "12.5" passes, "abc" does
// not.
bool isNumeric(const Value& v) {
  if (v.isNumber())
    return true;
  return v.isText() && Number::parse(v.view()).has_value();
}

// The write rule is fixed at construction; each `change` builds a RecordWrites over the file and
// writes its buffer under that rule.
class BrowseWriter : public MassUpdateWriter {
public:
  explicit BrowseWriter(bool cascade) : m_rule(cascade ? WriteRule::Cascade : WriteRule::Plain) {}
  PostingResult change(FileManager& file) override { return RecordWrites(file).change(m_rule); }

private:
  WriteRule m_rule;
};

} // namespace

std::unique_ptr<MassUpdateWriter> browseRecordWriter(bool cascade) {
  return std::make_unique<BrowseWriter>(cascade);
}

// PROGRAMDIR and DATADIR are read in one `globals().read` call. No "ptlback" program found means
// false without running anything. The working folder is the session's data directory, else the
// global one, else the program directory. The backup counts only when the program started and
// exited with code 0.
bool runBackupProgram(Session& session) {
  const auto [programDir, dataDir] = globals().read([](const Globals& g) {
    return std::pair{g.PROGRAMDIR.str(), g.DATADIR.str()};
  });
  std::string program = findProgram("ptlback", programDir);
  if (program.empty())
    return false;
  std::string folder = !session.dataDir.empty() ? session.dataDir : dataDir;
  RunResult r = runAndWait(program, {}, folder.empty() ? programDir : folder, programDir);
  return r.started && r.exitCode == 0;
}

MassUpdate::MassUpdate(FileManager& file, MassUpdateMode mode, MassUpdateWriter& writer,
                       UserPort* port)
    : m_file(file), m_mode(mode), m_writer(writer), m_port(port) {
  // Binding the scope to the file's buffer lets expressions read, and `assign` write, whatever
  // record `reget` last loaded there.
  m_scope.bindRecord(file.desc(), file.buffer());
}

MassUpdate::~MassUpdate() = default;

// `expressions` gets one entry per column on every path, including failures, so that
// `m_expressions[i]` in applyColumns belongs to `m_columns[i]`.
std::vector<MassUpdateError> MassUpdate::setValues(std::vector<MassUpdateColumn> columns) {
  const FileDesc& desc = m_file.desc();
  std::vector<MassUpdateError> errors;
  std::vector<std::optional<Expression>> expressions;
  // Basic values are tried on a record of their own; the buffer is the one being edited.
  std::vector<char> scratch(desc.recordSize);
  clearRecord(desc, scratch.data());
  for (auto& c : columns) {
    const std::string label = desc.fieldLabel(c.field);
    c.value = oneLine(std::move(c.value));
    if (m_mode == MassUpdateMode::Basic) {
      // Read through the field's picture, as the record form reads it; an empty value writes a
      // blank text or zero. A text wider than its field is refused, never cut.
      const FieldDesc& f = desc.fields[c.field];
      // This text is reported only when the width test skips conversion; otherwise
      // fieldValueOfText fills in its own reason. For example, "ABCDEF" typed for a text field of
      // width 5 gives "'ABCDEF' is wider than the field (label)".
      std::string problem = "is wider than the field";
      std::optional<FieldValue> v;
      if (!isTextField(f) || clipped(c.value).size() <= f.width)
        v = fieldValueOfText(desc, c.field, c.value, f.picture, &problem);
      if (!v || !setField(desc, scratch.data(), c.field, *v)) {
        const std::string hint = typedNumberHint(desc, c.field, c.value, f.picture);
        errors.push_back({c.value, "", "'" + c.value + "' " + problem + " (" + label + ")" +
                                           (hint.empty() ? "" : ". " + hint)});
        expressions.emplace_back();
        continue;
      }
      // The value is replaced by the field's stored text, so applyColumns later assigns exactly
      // what the field holds; `display` shows it through the picture.
      c.value = fieldText(desc, scratch.data(), c.field);
      c.display = shownValue(desc, scratch.data(), c.field);
      expressions.emplace_back();
      continue;
    }
    c.display = c.value;
    std::string why;
    auto e = Expression::parse(c.value, m_scope, &why);
    if (!e) {
      errors.push_back({c.value, "", why});
      expressions.emplace_back();
      continue;
    }
    // The expression is evaluated once here, on the buffer as it stands, only to check it;
    // applyColumns evaluates it again for each record.
    Value v = e->evaluate(m_scope);
    if (v.isError())
      errors.push_back({c.value, "", v.errorText()});
    else if (!isTextField(desc.fields[c.field]) && !isNumeric(v))
      errors.push_back({c.value, v.text(), "Result is not a numeric value"});
    expressions.push_back(std::move(e));
  }
  // A failed call clears `m_valuesSet` but leaves `m_columns` and `m_expressions` from the last
  // accepted call in place.
  m_valuesSet = errors.empty();
  if (m_valuesSet) {
    m_columns = std::move(columns);
    m_expressions = std::move(expressions);
  }
  return errors;
}

std::string MassUpdate::confirmationText(bool filtered) {
  return filtered ? "Changes will be final, backup table before update||Apply changes to records "
                    "according to the current filter ?|"
                  : "Changes will be final, backup table before update||Apply changes to all "
                    "records in the table ?|";
}

// All run state is reset here, so one MassUpdate can be started again. The cursor reads in `key`
// order, in batches of 1024, under the filter. `alsoPassing` drops further records. NotFound ends
// the pass; any other read status clears the positions and fails.
Attempt MassUpdate::start(int key, const TableFilter* filter,
                          const std::function<bool(const void*)>& alsoPassing) {
  m_positions.clear();
  m_next = 0;
  m_done = 0;
  m_batches = 0;
  m_stopRequested = false;
  m_failure.clear();
  m_lastChanged.clear();
  m_started = std::chrono::steady_clock::now();
  m_taken = {};
  Cursor cursor(m_file.table(), key);
  cursor.setBatch(1024);
  if (filter)
    filter->applyTo(cursor);
  std::vector<char> rec(m_file.desc().recordSize);
  for (;;) {
    DbResult r = cursor.next(rec.data());
    if (r.status == DbStatus::NotFound)
      break;
    if (!r) {
      m_failure = "The records to update could not be read: " + r.text;
      m_positions.clear();
      return Attempt::failedWith(m_failure);
    }
    if (alsoPassing && !alsoPassing(rec.data()))
      continue;
    // Only positions are kept; runBatch rereads each record, so it writes the record's contents as
    // they are at that time.
    m_positions.push_back(cursor.position());
  }
  return Attempt::done();
}

// Uses the primary key, else the first unique key, and names each component. Example: "Code = A12,
// position 4096". It needs `m_next` to be at least 1, because it names record `m_next - 1`.
std::string MassUpdate::keyValues() const {
  const FileDesc& desc = m_file.desc();
  const void* rec = const_cast<FileManager&>(m_file).buffer();
  auto key =
      std::find_if(desc.keys.begin(), desc.keys.end(), [](const KeyDesc& k) { return k.primary; });
  if (key == desc.keys.end())
    key =
        std::find_if(desc.keys.begin(), desc.keys.end(), [](const KeyDesc& k) { return k.unique; });
  std::string values;
  if (key != desc.keys.end())
    for (int f : key->components)
      values += (values.empty() ? "" : ", ") + desc.fieldLabel(f) + " = " + fieldText(desc, rec, f);
  return (values.empty() ? "" : values + ", ") + "position " +
         std::to_string(m_positions[m_next - 1]);
}

// `m_next` is the 1-based number of the current record, giving for example "Record 7 of 300 (Code
// = A12, position 4096)".
std::string MassUpdate::recordName() const {
  return "Record " + std::to_string(m_next) + " of " + std::to_string(total()) + " (" +
         keyValues() + ")";
}

// Columns are assigned into the buffer by label, one by one, stopping at the first that fails.
// Columns already assigned stay in the buffer, but runBatch then rolls back the whole batch.
bool MassUpdate::applyColumns(std::string* why) {
  const FileDesc& desc = m_file.desc();
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const MassUpdateColumn& c = m_columns[i];
    const std::string label = desc.fieldLabel(c.field);
    Value v =
        m_mode == MassUpdateMode::Basic ? Value(c.value) : m_expressions[i]->evaluate(m_scope);
    if (v.isError()) {
      *why = label + ": " + v.errorText();
      return false;
    }
    if (!assign(m_scope, label, v)) {
      *why = label + ": the value '" + v.text() + "' does not fit the column";
      return false;
    }
  }
  return true;
}

// Everything written in one call shares one transaction and one message collector. The batch
// either commits whole or is rolled back and ends the run.
MassUpdate::Step MassUpdate::runBatch() {
  if (m_next >= m_positions.size())
    return Step::Done;
  if (m_stopRequested)
    return Step::Stopped;
  std::string why;
  // `atRecord` turns true as soon as a record is entered and false once it is written, so a
  // failure with it false came from the lock or the commit.
  bool atRecord = false; // the failure belongs to the record m_next - 1
  std::int64_t written = 0;
  {
    CollectedMessages collecting(m_file);
    Transaction tx(m_file.database());
    if (!tx.began()) {
      why = "The records could not be locked for the update: " + tx.began().text;
    } else {
      // With the default of 2500, 6000 picked records go in three batches: 2500, 2500 and 1000.
      while (m_next < m_positions.size() && written < RECORDSPERUPDATE) {
        ++m_next;
        atRecord = true;
        Level got = m_file.reget(m_positions[m_next - 1]);
        if (got != Level::Benign) {
          why = collecting.text();
          break;
        }
        if (!applyColumns(&why))
          break;
        if (!m_writer.change(m_file)) {
          why = collecting.text();
          if (why.empty())
            why = "the record was not written";
          break;
        }
        ++written;
        atRecord = false;
      }
      if (why.empty()) {
        // The buffer holds the batch's last record as it was written.
        const std::string last = written > 0 ? keyValues() : std::string();
        if (DbResult r = tx.commit(); !r)
          why = "The batch could not be committed: " + r.text;
        else if (written > 0)
          m_lastChanged = last;
      }
    }
    if (!why.empty())
      tx.rollback();
  }
  // Failed batches count too, and `m_taken` is brought up to date after each batch, so the
  // summary's time covers every batch run so far.
  ++m_batches;
  m_taken = std::chrono::steady_clock::now() - m_started;
  if (!why.empty()) {
    m_failure = why;
    if (atRecord) {
      // Named by its values as stored, not as the refused change left them in the buffer.
      m_file.reget(m_positions[m_next - 1]);
      m_failure = recordName() + ": " + why;
    }
    if (m_port)
      m_port->message("Mass update stopped: nothing of its last batch was written.|" + m_failure +
                          "|Records updated before it: " + std::to_string(m_done) + " of " +
                          std::to_string(total()) + "|" + lastChangedText(),
                      atRecord ? "Mass update" : "Logout Error", Icon::Exclamation);
    return Step::Failed;
  }
  // `m_done` grows only after a commit, so a failed batch adds nothing to "Records updated before
  // it".
  m_done += written;
  if (m_next >= m_positions.size())
    return Step::Done;
  // A stop is checked only after the batch has committed, so a stopped run keeps this batch; a
  // stop during the last batch still ends as Done.
  return m_stopRequested ? Step::Stopped : Step::More;
}

int MassUpdate::percent() const {
  if (total() == 0)
    return 100;
  // Integer division: 2500 of 6000 gives 41.
  return static_cast<int>(m_done * 100 / total());
}

std::string MassUpdate::lastChangedText() const {
  return "Last record updated: " + (m_lastChanged.empty() ? std::string("none") : m_lastChanged);
}

std::string MassUpdate::summary() const {
  // Example: 83450 ms is 8345 hundredths, passed as 8346, which shows as 1 minute 23 seconds.
  auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(m_taken).count() / 10;
  // The time picture @T04 (hh:mm:ss) takes a time of day: hundredths of a second plus 1.
  const std::string taken =
      "||Time taken: " + trimmed(formatTime("@T04", static_cast<int32_t>(hundredths + 1)));
  if (finished())
    return "Number of records updated: " + std::to_string(m_done) + taken;
  // Stopped or failed part-way: where the update stands, so that it can be taken up again.
  return "The update did not reach its end.||Number of records updated: " + std::to_string(m_done) +
         " of " + std::to_string(total()) + "||" + lastChangedText() + taken;
}

} // namespace ptl
