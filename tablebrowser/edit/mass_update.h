#pragma once
// Mass update: chosen columns of every record of a browse's view (all records, or those that pass
// the filter in force) set to one constant value per column (Basic) or to one expression per
// column evaluated anew for each record (Extended).
//
// The run first picks the records (a read-only pass), so that a record whose changed values move
// it within the view's order or out of its filter is neither met twice nor missed, and the
// progress is counted against the records really picked. It then writes them in batches, one
// transaction per batch, each record through the browser's record writes with the relation
// rules and the file's field checks. A record that cannot be written rolls its whole batch back
// and ends the run, naming the record and the reason; the batches before it stay. The user may
// stop between batches. A run that stops or fails part-way says how many records were updated and
// which was the last, so the user knows where the update stands. No question is asked while a batch
// holds the data set: whatever a write would have said is collected and told after the batch has
// ended.

#include "data/posting_runner.h"
#include "platform/base/attempt.h"
#include "platform/base/types.h"
#include "platform/framework/expression.h"
#include "platform/records/descriptor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

class FileManager;
class Session;
class TableFilter;
class UserPort;

enum class MassUpdateMode : BYTE { Basic = 1, Extended = 2 };

// One chosen column: a field of the file and its value (Basic) or expression (Extended).
struct MassUpdateColumn {
  int field = 0;
  std::string value;
  // What the list shows as "Change to": the value through the field's picture, or the
  // expression as typed.
  std::string display = {};
};

// A value or expression refused by the check of "Set values".
struct MassUpdateError {
  std::string expression; // EVALVALUE
  std::string result;     // EVALRESULT
  std::string message;    // ERRORMSG
};

// Writes the file manager's buffer over the record last read into it, with the relation rules
// and the field checks of the browser's record writes. Posted when it landed; anything else when
// it did not (the reason having gone through the error handler or the user port).
class MassUpdateWriter {
public:
  virtual ~MassUpdateWriter() = default;
  virtual PostingResult change(FileManager& file) = 0;
};

// The writer of a browse: the browser's record writes, cascading the changes of linking fields
// when `cascade` is set (the class's CASCADEUPDATES), else refusing them while children depend on
// the record.
std::unique_ptr<MassUpdateWriter> browseRecordWriter(bool cascade);

// How the data set is backed up before a mass update. It returns when the backup is done: true
// when it was made.
using MassUpdateBackup = std::function<bool(Session& session)>;
// The backup program of the program directory, opened on the data set and waited for; a backup
// counts as made when it ends without an error.
bool runBackupProgram(Session& session);
// The backup the mass update offers, a service of the program found through the window's
// session: the backup program unless the program connects another; empty, none is offered.
struct MassUpdateBackupOffer {
  MassUpdateBackup backup = runBackupProgram;
};

class MassUpdate {
public:
  static constexpr LONG kRecordsPerUpdate = 2500;

  // `file` is the session's manager of the browsed file, open; its buffer is the one written.
  MassUpdate(FileManager& file, MassUpdateMode mode, MassUpdateWriter& writer, UserPort* port);
  ~MassUpdate();

  MassUpdateMode mode() const { return m_mode; }
  LONG RECORDSPERUPDATE = kRecordsPerUpdate;

  // ---- "Set values" ----
  // Basic: each value must be a value of its field (through the field's picture); it is stored
  // as the field stores it and `display` is set. Extended: each expression must parse over the
  // file's fields and evaluate on the buffer without error; a column whose field is not a text
  // field needs a numeric result ("Result is not a numeric value"). CR and LF become spaces.
  // Empty when every column passes; the columns are then the ones an update writes.
  std::vector<MassUpdateError> setValues(std::vector<MassUpdateColumn> columns);
  const std::vector<MassUpdateColumn>& columns() const { return m_columns; }
  bool valuesSet() const { return m_valuesSet; }

  // The question before "Update", by whether a filter is in force.
  static std::string confirmationText(bool filtered);

  // ---- "Update" ----
  // Picks the records to change in the order of `key` (-1: record order), those that pass
  // `filter` when one is given. Failed, with the text the window shows, when the file cannot be
  // read. `alsoPassing`, when given, is a further test of the view (a related browse's link).
  Attempt start(int key, const TableFilter* filter,
                const std::function<bool(const void*)>& alsoPassing = {});
  enum class Step { More, Done, Failed, Stopped };
  // Writes the next batch in one transaction.
  Step runBatch();
  // Asks the run to end before its next batch.
  void stop() { m_stopRequested = true; }

  std::int64_t total() const { return static_cast<std::int64_t>(m_positions.size()); }
  std::int64_t done() const { return m_done; }
  int batches() const { return m_batches; }
  // Whole percent of the picked records written; 100 when there were none.
  int percent() const;
  // Why the run failed, naming the record.
  const std::string& failure() const { return m_failure; }
  // Every picked record written, nothing failed.
  bool finished() const { return m_failure.empty() && m_next >= m_positions.size(); }
  // Finished: "Number of records updated: n||Time taken: h:mm:ss". Stopped or failed part-way,
  // where the update stands: the records updated of those picked and the last one updated.
  std::string summary() const;

private:
  bool applyColumns(std::string* why);
  // The current record's key values and position; the record `m_next - 1`.
  std::string keyValues() const;
  std::string recordName() const;
  std::string lastChangedText() const;

  FileManager& m_file;
  MassUpdateMode m_mode;
  MassUpdateWriter& m_writer;
  UserPort* m_port;
  std::vector<MassUpdateColumn> m_columns;
  std::vector<std::optional<Expression>> m_expressions;
  bool m_valuesSet = false;
  Scope m_scope;

  std::vector<std::int64_t> m_positions;
  std::size_t m_next = 0;
  std::int64_t m_done = 0;
  int m_batches = 0;
  bool m_stopRequested = false;
  std::string m_failure;
  // The key values (and position) of the last record written by a batch that landed; empty when
  // none has.
  std::string m_lastChanged;
  std::chrono::steady_clock::time_point m_started;
  std::chrono::steady_clock::duration m_taken{};
};

} // namespace ptl
