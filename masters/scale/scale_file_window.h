#pragma once
// The window of both scale imports: the scale file with its look-up, the weigh date, the file's
// lines under "Imported Data", and Import and Cancel. Import reads the file into a new import's
// rows (the user told once what the file gave, through masters/scale/scale_file_reading.h), runs
// their validation with the import's mark kept in the session, removes what the validation left
// and ends the window. An import supplies what differs: its names, how it reads the file and
// removes its rows, and three small differences of behaviour (ScaleImportSetup). The validation
// browse of the rows is built the same way too (makeImportedRowsBrowse).

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/scale/scale_file_reading.h"
#include "masters/scale/scale_import_rows.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/procedure_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ptl {

class UserPort;

struct ScaleFileNames {
  const char* lookUp;
  const char* filePrompt;
  const char* datePrompt;
  const char* list;
  const char* import;
  const char* cancel;
};

// What reading a scale file into a new import's rows came to, for the window to show once.
struct ScaleFileTaken {
  std::string mark;                  // the import's mark; empty when no row landed
  std::vector<std::string> warnings; // shown before the result (lines that gave no row)
  PostingResult posting;             // refused, saying why, when no row landed
};

// What a reading by `import` came to: its mark when rows landed, the lines skipped as the warning.
ScaleFileTaken scaleFileTaken(const ScaleImportRows& import, const ScaleReadResult& read);

// What one scale import makes of the window.
struct ScaleImportSetup {
  WindowIdentity identity;
  ScaleFileNames names;
  // The session's slot of the running import's mark, which the validation reads.
  const char* markSlot = "";
  // Runs the validation of the imported rows once they are in.
  std::function<void(Session&)> validate;
  // Reads the file `name` (never empty) into a new import's rows, all dated `date`, as `program`
  // lays the file out, telling `progress` how far it has come and stopping when it says so;
  // tells nothing itself.
  std::function<ScaleFileTaken(Session&, const std::string& name, LONG date, const FLW90& program,
                               const ScaleReadProgress& progress)>
      read;
  // Where what the reading came to is told (the session's user port when not given).
  std::function<UserPort*(Session&)> port = {};
  // Removes what the validation left of the import marked `mark`.
  std::function<void(Session&, const std::string& mark)> discard;
  // Import refuses a blank weigh date and puts the focus back on it; otherwise it is taken as is.
  bool dateRequired = false;
  // The list shows the file named in the entry whenever the list gets the focus; otherwise when
  // the name has been edited.
  bool showFileOnListFocus = false;
  // The work file (FLW01) is held open while the window is.
  bool holdsWorkFile = false;
};

class ScaleFileWindow : public ProcedureWindow {
  Q_OBJECT

public:
  // The scale program the file is laid out by is the one the caller left in the FLW90 buffer.
  ScaleFileWindow(Session& session, ScaleImportSetup setup, QWidget* parent = nullptr);

  // Asks for the scale file: (dialog title, filter) -> the chosen name, "" when none. A file
  // dialog unless replaced (tests).
  std::function<std::string(const std::string& title, const std::string& filter)> chooseFile;
  // Runs the validation of the imported rows once they are in; the import's own unless replaced.
  std::function<void(Session&)> validate;
  // A file of at least this many bytes is read in a window that shows how far the reading has
  // come and offers Cancel; a smaller one under the wait cursor.
  std::uintmax_t progressFrom = std::uintmax_t{256} << 10;
  // A file larger than this is not shown: refused saying its size, as the import refuses it.
  std::uintmax_t largestShown = kLargestScaleFile;

  // The file type the look-up offers, from W90:FileExt of the scale program.
  static std::string fileFilter(const FLW90& program);

  void lookUpFile();
  // Shows the lines of the file named in the entry, read afresh. A file larger than any yard's
  // (largestShown) is refused as the import refuses it; a long one shows how far it has come and
  // may be stopped.
  void showFile();
  void importFile();

protected:
  // The file look-up comes up at once, as if "..." had been pressed.
  bool init() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Shows the file named in the entry unless it shows already: the list taking the focus again
  // reads nothing.
  void showNewFile();

  ScaleImportSetup m_setup;
  FLW90 m_program;
  QLineEdit* m_fileName = nullptr;
  QLineEdit* m_weighDate = nullptr;
  QListWidget* m_lines = nullptr;
  QPushButton* m_import = nullptr;
  std::string m_refused; // the name refused last, told once
  std::string m_shown;   // the name whose lines the list shows
};

// Runs `read` in the window a long read of a scale file shows ("Reading the scale file ..."), kept
// and translated under the name of the import window `import` followed by "Reading": a bar of
// how far it has come, and Cancel, which makes the progress `read` is given say stop. `read`
// returns whether its rows landed.
void readScaleFileWithProgress(Session& session, const WindowIdentity& import,
                               const std::function<bool(const ScaleReadProgress&)>& read,
                               QWidget* parent = nullptr);

// The order of an import's validation browse: the rows marked `mark` by `key` (no row another
// window wrote into the shared work file), found by typing the start of `codeField`.
BrowseOrder importedRowsOrder(int key, const char* codeField, const std::string& mark);

// What one import makes of its validation browse: a browse of the running import's rows in the
// work file, with Edit running the row's form and "&Update" posting the rows. The animals file is
// open while the browse is.
struct ImportedRowsSetup {
  WindowIdentity identity;
  std::vector<ListColumn> columns;
  // The rows' order and the field the locator finds by (importedRowsOrder).
  int key = 0;
  const char* codeField = "";
  // The session's slot of the running import's mark: the browse shows that import's rows.
  const char* markSlot = "";
  // The row's form, run by Edit on the row in the FLW01 buffer; it leaves its response in the
  // session.
  std::function<void(Session&)> form;
  // The form's procedure name, whose right Edit asks first.
  std::string formProcedure;
  // "&Update": posts the rows of the import marked `mark` and tells the user what came of it.
  std::function<void(Session&, const std::string& mark)> update;
  // Runs as the browse opens, once the animals file is open and before the list is read.
  std::function<void(Session&)> opening = {};
  // The list's column that is fitted to the widest date; -1 for none.
  int dateColumn = -1;
  // Insert is not shown (the rows come from the scale file only).
  bool hideInsert = false;
};

std::unique_ptr<BrowseWindow> makeImportedRowsBrowse(Session& session, ImportedRowsSetup setup);

// The row form's answer to an insert request, which it refuses: the rows come from the scale
// file only, and a typed-in row would carry no weighing of its own. Tells the user through `port`
// and leaves the request cancelled. False, doing nothing, for any other request.
bool refuseImportedRowInsert(Session& session, UserPort* port);

// The mark of the session's running import kept in `slot` ("" when none runs), and setting it.
std::string runningImportMark(Session& session, const char* slot);
void setRunningImportMark(Session& session, const char* slot, const std::string& mark);

// Shows the warning of the rows an update left (scaleRowsRemainingText) under "Warning!" in the
// user's language; nothing when it is empty. No port, no word.
void warnScaleRowsRemaining(UserPort* port, const std::string& text);

} // namespace ptl
