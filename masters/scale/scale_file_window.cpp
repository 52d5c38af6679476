/*
 * Builds the window both scale imports share and the validation browse of the rows an import
 * wrote. `init` opens the work file when the setup asks and queues the file look-up. Choosing or
 * typing a name lists the file's lines through `showFile`. `importFile` reads the file with the
 * setup's `read` and tells the result. It then keeps the new mark in the session slot while
 * `validate` runs, restores the slot, discards what is left and ends the window. The validation
 * browse shows only the rows whose Description equals the mark read from that slot when the browse
 * is made.
 */
#include "masters/scale/scale_file_window.h"
#include "platform/base/user_language.h"

#include "data/posting_runner.h"
#include "platform/base/date_time.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/base/store_files.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/progress_window.h"
#include "platform/windows/wait_cursor.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace ptl {

// The mark is passed on only when rows landed. An empty mark makes `importFile` stop before
// validation and discard.
ScaleFileTaken scaleFileTaken(const ScaleImportRows& import, const ScaleReadResult& read) {
  return {read.rows > 0 ? import.mark() : std::string(), {read.warning}, read.posting};
}

// Members are initialised in declaration order, and `validate` is declared before `m_setup`, so
// `setup.validate` is copied before `setup` is moved. `m_program` is a copy of the FLW90 buffer as
// it is now.
ScaleFileWindow::ScaleFileWindow(Session& session, ScaleImportSetup setup, QWidget* parent)
    : ProcedureWindow(session, setup.identity, parent), validate(setup.validate),
      m_setup(std::move(setup)), m_program(session.buffer<FLW90>()) {
  const ScaleFileNames& names = m_setup.names;
  chooseFile = [this](const std::string& title, const std::string& filter) {
    return FileDialog::openFileName(this, QString::fromStdString(title), QString(),
                                    QString::fromStdString(filter))
        .toStdString();
  };

  auto* grid = new QGridLayout;
  m_fileName = new QLineEdit(this);
  m_fileName->setObjectName("?LOC:FILENAME");
  // 129 characters, the same limit the look-up's name is cut to.
  m_fileName->setMaxLength(129);
  m_fileName->setMinimumWidth(m_fileName->fontMetrics().horizontalAdvance(QString(40, 'x')));
  auto* look = new QPushButton("...", this);
  look->setObjectName(names.lookUp);
  look->setAutoDefault(false);
  look->setMaximumWidth(32);
  auto* filePrompt = new QLabel("Scale file .:", this);
  filePrompt->setObjectName(names.filePrompt);
  filePrompt->setBuddy(m_fileName); // names the field in its refusals
  grid->addWidget(filePrompt, 0, 0);
  grid->addWidget(m_fileName, 0, 1);
  grid->addWidget(look, 0, 2);

  m_weighDate = new QLineEdit(this);
  markDateEntry(m_weighDate, "@d17");
  m_weighDate->setObjectName("?LOC:WEIGHDATE");
  m_weighDate->setToolTip("The weighing date");
  m_weighDate->setMaximumWidth(m_weighDate->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  // The weigh date starts as today's date.
  m_weighDate->setText(QString::fromStdString(formatDate("@d17", clock().today())).trimmed());
  auto* datePrompt = new QLabel("&Weigh Date .:", this);
  datePrompt->setObjectName(names.datePrompt);
  datePrompt->setBuddy(m_weighDate);
  grid->addWidget(datePrompt, 1, 0);
  grid->addWidget(m_weighDate, 1, 1, Qt::AlignLeft);

  auto* heading = new QLabel("Imported Data", this);
  m_lines = new QListWidget(this);
  m_lines->setObjectName(names.list);
  // A fixed-width font keeps the columns of the file's lines aligned under one another.
  m_lines->setFont(QFont("Monospace"));
  m_lines->setMinimumSize(520, 220);

  m_import = new QPushButton("I&mport", this);
  m_import->setObjectName(names.import);
  m_import->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName(names.cancel);
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_import);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(heading);
  layout->addWidget(m_lines, 1);
  layout->addLayout(buttons);

  connect(look, &QPushButton::clicked, this, [this] { lookUpFile(); });
  connect(m_import, &QPushButton::clicked, this, [this] { importFile(); });
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  // The file is shown from exactly one trigger: the list taking the focus, or the name entry
  // finishing an edit.
  if (m_setup.showFileOnListFocus)
    m_lines->installEventFilter(this);
  else
    connect(m_fileName, &QLineEdit::editingFinished, this, [this] { showNewFile(); });
}

std::string ScaleFileWindow::fileFilter(const FLW90& program) {
  std::string ext = program.FileExt.str();
  // Without an extension in the scale program, the look-up offers every file.
  if (ext.empty())
    return userText("Txt Files (*.*)");
  return userText("%1 Files (*.%1)", {ext});
}

bool ScaleFileWindow::init() {
  if (m_setup.holdsWorkFile && !openFiles({&session().access<FLW01>()}))
    return false;
  // Queued on the event loop, so the look-up opens only after `init` has returned.
  QTimer::singleShot(0, this, [this] { lookUpFile(); });
  return true;
}

bool ScaleFileWindow::eventFilter(QObject* watched, QEvent* event) {
  if (m_setup.showFileOnListFocus && watched == m_lines && event->type() == QEvent::FocusIn)
    showNewFile();
  // The event is passed on, not consumed, so the list still takes the focus.
  return ProcedureWindow::eventFilter(watched, event);
}

void ScaleFileWindow::lookUpFile() {
  std::string chosen =
      chooseFile(userText("Select the Mass File please ..."), fileFilter(m_program));
  // A cancelled look-up leaves the entry and the list as they were.
  if (chosen.empty())
    return;
  m_fileName->setText(QString::fromStdString(chosen.substr(0, 129)));
  showFile();
  m_lines->setFocus();
}

void ScaleFileWindow::showNewFile() {
  // Compared with the name whose lines are listed, so taking the focus again does not reread the
  // file.
  if (m_fileName->text().toStdString() != m_shown)
    showFile();
}

void ScaleFileWindow::showFile() {
  m_lines->clear();
  m_shown.clear();
  const std::string name = m_fileName->text().toStdString();
  if (name.empty())
    return;
  // The list asks again whenever it gets the focus: the same name is told once.
  auto refuse = [&](const std::string& why) {
    if (m_refused != name)
      tell(session(), why);
    m_refused = name;
    m_fileName->setFocus();
  };
  // A file far beyond any yard's is not shown either: the import would refuse it, and its lines
  // would take the program's memory (its size taken with stat, which opens nothing).
  std::error_code sizeError;
  // If the size cannot be taken, this check is skipped and the read below reports what is wrong.
  const std::uintmax_t size = std::filesystem::file_size(name, sizeError);
  if (!sizeError && size > largestShown)
    return refuse(scaleFileTooLargeText(name, size, largestShown));
  const GatedRead read = readThroughGate(name);
  if (!read.refusal.empty())
    return refuse(read.refusal);
  // Checked again on the bytes read, which covers a file whose size could not be taken beforehand.
  if (read.bytes && read.bytes->size() > largestShown)
    return refuse(scaleFileTooLargeText(name, read.bytes->size(), largestShown));
  // A name read without refusal clears `m_refused`, so a later refusal of that same name is told
  // again.
  m_refused.clear();
  // No bytes and no refusal: the list stays empty.
  if (!read.bytes)
    return;
  const std::string& bytes = *read.bytes;
  // The lines go into the list in batches; a long file shows how far it has come and may be
  // stopped, leaving the list empty.
  auto fill = [&](const ScaleReadProgress& progress) {
    QStringList batch;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos)
        end = bytes.size();
      std::string_view line(bytes.data() + at, end - at);
      if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      // Each line shown is cut to 250 characters.
      batch.push_back(QString::fromStdString(std::string(line.substr(0, 250))));
      at = end + 1;
      // The list is fed 2000 lines at a time, or whatever remains at the end.
      if (batch.size() == 2000 || at >= bytes.size()) {
        m_lines->addItems(batch);
        batch.clear();
        // Past the last line without a newline, `at` is one beyond the size, so it is clamped. Of
        // 4000 bytes with `at` 1000, 25 percent is shown.
        if (progress && !progress(static_cast<int>(std::min(at, bytes.size()) * 100 / bytes.size())))
          return false;
      }
    }
    return true;
  };
  // Named as shown while it is read: the entry losing the focus to the progress window does not
  // start it again.
  m_shown = name;
  // Stays true when the read shows no progress, since `fill` is then not stopped.
  bool shown = true;
  if (bytes.size() >= progressFrom) {
    readScaleFileWithProgress(
        session(), m_setup.identity,
        [&](const ScaleReadProgress& progress) { return shown = fill(progress); }, this);
  } else {
    WaitCursor wait;
    fill({});
  }
  // After a cancel, the list and `m_shown` are cleared so the next trigger reads the file again.
  if (!shown) {
    m_lines->clear();
    m_shown.clear();
  }
}

void ScaleFileWindow::importFile() {
  // With `dateRequired` a blank date is refused; otherwise a blank date is taken as it is. In
  // either case a refused date stops the import here.
  std::optional<int32_t> date = m_setup.dateRequired
                                    ? takeRequiredDate(session(), m_weighDate, "@d17")
                                    : takeDate(session(), m_weighDate, "@d17");
  if (!date)
    return;
  const std::string name = m_fileName->text().toStdString();
  if (name.empty()) {
    // A blank name is refused under the name of the field, through the file prompt's buddy.
    tell(session(), blankMessage(fieldName(m_fileName), userReadsAfrikaans()));
    m_fileName->setFocus();
    return;
  }
  ScaleFileTaken taken;
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(name, sizeError);
  // If the size cannot be taken, the file is read under the wait cursor and `read` reports the
  // problem.
  if (!sizeError && size >= progressFrom) {
    // A long read shows how far it has come and can be stopped; stopped, it wrote nothing.
    readScaleFileWithProgress(
        session(), m_setup.identity,
        [&](const ScaleReadProgress& progress) {
          taken = m_setup.read(session(), name, *date, m_program, progress);
          // The result goes back to the progress window: true only when the rows were posted.
          return taken.posting.isPosted();
        },
        this);
  } else {
    WaitCursor wait;
    taken = m_setup.read(session(), name, *date, m_program, {});
  }
  // The warnings are shown before the result, through the setup's port when it gives one.
  showPostingResult(m_setup.port ? m_setup.port(session()) : session().userPort(), taken.warnings,
                    taken.posting);
  const std::string mark = taken.mark;
  if (mark.empty()) {
    // No row landed: another file may be chosen.
    m_fileName->setFocus();
    return;
  }
  // The slot's earlier value is saved and put back after validation. Whatever used the slot before
  // then sees its own mark again.
  const std::string previous = runningImportMark(session(), m_setup.markSlot);
  setRunningImportMark(session(), m_setup.markSlot, mark);
  // The validation browse reads the mark from the slot while it is built.
  validate(session());
  setRunningImportMark(session(), m_setup.markSlot, previous);
  // What the user left unposted goes; other windows' rows stay.
  m_setup.discard(session(), mark);
  // The window ends as completed after every import that landed rows, whatever validation did.
  finish(RequestCompleted);
}

void readScaleFileWithProgress(Session& session, const WindowIdentity& import,
                               const std::function<bool(const ScaleReadProgress&)>& read,
                               QWidget* parent) {
  WindowIdentity reading = import;
  // The progress window is kept and translated under the import window's procedure name with
  // "Reading" added.
  reading.procedure += "Reading";
  reading.caption = "Reading the scale file ...";
  reading.structure = "ProgressWindow";
  reading.helpTopic.clear();
  ProgressWindow progress(
      session, reading,
      [&read](const ProgressWindow::Progress& tell) {
        // Percent goes to the window as a part of 100. A false from `tell` (Cancel) comes back to
        // `read` as stop.
        return read([&tell](int percent) { return tell(percent, 100); });
      },
      [](bool) {}, parent);
  progress.offerCancel();
  progress.run();
}

BrowseOrder importedRowsOrder(int key, const char* codeField, const std::string& mark) {
  BrowseOrder order;
  order.order.key = key;
  order.order.filter = [mark](const void* r) {
    // A row is shown only if its Description is exactly the mark, so rows of other windows and
    // other imports stay hidden.
    return static_cast<const FLW01*>(r)->Description == std::string_view(mark);
  };
  order.locatorField = FLW01::desc().fieldIndex(codeField);
  order.locator = LocatorKind::Incremental;
  return order;
}

namespace {

class ImportedRowsWindow : public BrowseWindow {
public:
  ImportedRowsWindow(Session& session, ImportedRowsSetup setup, std::string mark)
      : BrowseWindow(session, setup.identity, session.access<FLW01>(), std::move(setup.columns),
                     {importedRowsOrder(setup.key, setup.codeField, mark)}),
        m_setup(std::move(setup)), m_mark(std::move(mark)) {}

protected:
  bool init() override {
    // The animals file is opened before `opening` runs and before the base class reads the list.
    if (!openFiles({&session().access<FLA01>()}))
      return false;
    if (m_setup.opening)
      m_setup.opening(session());
    if (!BrowseWindow::init())
      return false;
    if (m_setup.dateColumn >= 0)
      fitColumn(this, list(), m_setup.dateColumn, longestDate());
    // Update posts the rows of the mark this browse was made with.
    addButton("&Update", "?Update", [this] { m_setup.update(session(), m_mark); });
    return true;
  }

private:
  ImportedRowsSetup m_setup;
  std::string m_mark;
};

} // namespace

std::unique_ptr<BrowseWindow> makeImportedRowsBrowse(Session& session, ImportedRowsSetup setup) {
  BrowseButtons buttons;
  buttons.change = "&Edit";
  if (setup.hideInsert)
    buttons.hidden = {BrowseButton::Insert};
  // `form` and `formProcedure` are copied before `setup` is moved into the window.
  std::function<void(Session&)> form = setup.form;
  std::string formProcedure = setup.formProcedure;
  // The mark is read once, here; a later change of the slot does not change this browse.
  std::string mark = runningImportMark(session, setup.markSlot);
  auto w = std::make_unique<ImportedRowsWindow>(session, std::move(setup), std::move(mark));
  w->setButtons(buttons);
  w->setUpdateForm(
      [form = std::move(form)](Session& s) {
        form(s);
        // Edit's answer is the response the form left in the session.
        return s.GLOBALRESPONSE;
      },
      std::move(formProcedure));
  return w;
}

bool refuseImportedRowInsert(Session& session, UserPort* port) {
  if (session.GLOBALREQUEST != InsertRecord)
    return false;
  session.GLOBALREQUEST = NoRequest;
  // With no port the user is told nothing, but the request is still cancelled.
  if (port)
    port->message(userText("This form cannot be used to insert a record"),
                  userText("Invalid Request"), Icon::Exclamation, ButtonOk, ButtonOk);
  session.GLOBALRESPONSE = RequestCancelled;
  return true;
}

std::string runningImportMark(Session& session, const char* slot) {
  const std::vector<char>& kept = session.kept(slot);
  // A slot that holds nothing gives an empty mark.
  return {kept.begin(), kept.end()};
}

void setRunningImportMark(Session& session, const char* slot, const std::string& mark) {
  session.kept(slot).assign(mark.begin(), mark.end());
}

void warnScaleRowsRemaining(UserPort* port, const std::string& text) {
  if (!port || text.empty())
    return;
  port->message(text, userText("Warning!"), Icon::Exclamation, ButtonOk, ButtonOk);
}

} // namespace ptl
