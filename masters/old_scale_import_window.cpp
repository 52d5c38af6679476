/*
 * Imports a fixed-column scale file into the shared work file FLW01 and then passes the new rows
 * to a validation browse, where they can be edited and posted. The import window lets the user
 * pick the file, lists its lines and takes a weighing date. On Import it reads the file under a
 * fresh mark, keeps that mark in the session while validation runs, and then discards the rows of
 * that mark that are left. The browse and its edit form see only rows whose Description equals the
 * kept mark.
 */
#include "masters/old_scale_import_window.h"

#include "data/dictionary.h"
#include "data/library_frame.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <fstream>

namespace ptl {

namespace {

// Key of the session's kept byte buffer that holds the mark of the import being validated. The
// browse reads it when it is built, so the mark must be set before OLDVIEWIMPORTEDMASSES runs.
constexpr const char* kMarkSlot = "OldScaleImport.mark";

// Prefers the error handler's port, where the files' own errors appear, so the window's warnings
// show up alongside them. Otherwise it falls back to the session's port; callers still check the
// result for null.
UserPort* portOf(Session& session) {
  if (session.errors && session.errors->userPort())
    return session.errors->userPort();
  return session.userPort();
}

// The wait cursor for the life of a step.
class WaitCursor {
public:
  // Qt stacks cursor overrides, so each construction is matched by exactly one restore in the
  // destructor. Copying is deleted so that a copy cannot restore a second time.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Uses the session's own port, not portOf. The text is picked by the global language number: 2
// gives the Afrikaans wording and any other value gives the English.
void warnRemaining(Session& session) {
  UserPort* port = session.userPort();
  if (!port)
    return;
  const bool afrikaans = globals().read([](const Globals& g) { return g.LANGUAGENO == 2; });
  if (afrikaans)
    port->message("Die diere wat oor is kon nie gekry word nie", "Waarskuwing!", Icon::Exclamation);
  else
    port->message("The animals remaining could not be updated", "Warning!", Icon::Exclamation);
}

} // namespace

// Copies the kept bytes into a string, byte for byte.
std::string currentScaleImportMark(Session& session) {
  const std::vector<char>& kept = session.kept(kMarkSlot);
  return {kept.begin(), kept.end()};
}

// Replaces the slot's whole contents, so a shorter mark leaves no tail of a longer one before it.
void setCurrentScaleImportMark(Session& session, const std::string& mark) {
  session.kept(kMarkSlot).assign(mark.begin(), mark.end());
}

// ---- the import window ----

OldScaleImportWindow::OldScaleImportWindow(Session& session, QWidget* parent)
    : ProcedureWindow(session,
                      {"OldImportRuddScale", "Import Ruddweigh Scale Weighing Data", "QuickWindow",
                       "PTL05", ""},
                      parent) {
  // The file dialog sits behind a callback so the look-up can be replaced. A cancelled dialog
  // gives an empty string, which lookUpFile treats as no choice.
  chooseFile = [this](const std::string& title, const std::string& filter) {
    return QFileDialog::getOpenFileName(this, QString::fromStdString(title), QString(),
                                        QString::fromStdString(filter))
        .toStdString();
  };
  // The procedure that importFile runs once rows were imported, so the user can check and post
  // them.
  validate = OLDVIEWIMPORTEDMASSES;

  auto* grid = new QGridLayout;
  m_fileName = new QLineEdit(this);
  m_fileName->setObjectName("?LOC:FILENAME");
  // The value 129 matches the cut in lookUpFile, so a chosen path and a typed one are held to the
  // same length.
  m_fileName->setMaxLength(129);
  auto* look = new QPushButton("...", this);
  look->setObjectName("?LookupFile");
  look->setAutoDefault(false);
  look->setMaximumWidth(32);
  auto* filePrompt = new QLabel("Scale file .:", this);
  filePrompt->setObjectName("?LOC:FILENAME:Prompt");
  grid->addWidget(filePrompt, 0, 0);
  grid->addWidget(m_fileName, 0, 1);
  grid->addWidget(look, 0, 2);

  m_weighDate = new QLineEdit(this);
  m_weighDate->setObjectName("?LOC:WEIGHDATE");
  m_weighDate->setToolTip("The weighing date");
  // Today's date, formatted with the same @d17 picture that importFile parses the field with.
  m_weighDate->setText(QString::fromStdString(formatDate("@d17", clock().today())));
  auto* datePrompt = new QLabel("&Weigh Date .:", this);
  datePrompt->setObjectName("?LOC:WEIGHDATE:Prompt");
  datePrompt->setBuddy(m_weighDate);
  grid->addWidget(datePrompt, 1, 0);
  grid->addWidget(m_weighDate, 1, 1);

  auto* heading = new QLabel("Imported Data", this);
  m_lines = new QListWidget(this);
  m_lines->setObjectName("?List");
  // A fixed-width font keeps the file's columns lined up, so the user can see where the code and
  // the mass fall.
  m_lines->setFont(QFont("Monospace"));
  m_lines->setMinimumSize(520, 220);

  m_import = new QPushButton("I&mport", this);
  m_import->setObjectName("?OK");
  m_import->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("?Cancel");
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
  // A typed or changed name re-lists the file when editing finishes, just as picking a file does.
  connect(m_fileName, &QLineEdit::editingFinished, this, [this] { showFile(); });
  connect(m_import, &QPushButton::clicked, this, [this] { importFile(); });
  // Cancel ends the window without importing anything.
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
}

// The filter comes from the scale program's extension: "TXT" gives "TXT Files (*.TXT)", while an
// empty extension falls back to every file.
std::string OldScaleImportWindow::fileFilter(const FLW90& program) {
  std::string ext = program.FileExt.str();
  if (ext.empty())
    return "Txt Files (*.*)";
  return ext + " Files (*." + ext + ")";
}

// A zero-delay single shot runs from the event loop, so the dialog opens once the window is up
// rather than inside init.
bool OldScaleImportWindow::init() {
  // The file look-up comes up at once, as if "..." had been pressed.
  QTimer::singleShot(0, this, [this] { lookUpFile(); });
  return true;
}

// An empty choice leaves the current name and listing as they are. Otherwise the name is cut to
// 129 characters before the listing is rebuilt.
void OldScaleImportWindow::lookUpFile() {
  std::string chosen =
      chooseFile("Select the Mass File please ...", fileFilter(session().buffer<FLW90>()));
  if (chosen.empty())
    return;
  m_fileName->setText(QString::fromStdString(chosen.substr(0, 129)));
  showFile();
}

// Rebuilds the list from scratch. A name that cannot be opened leaves the list empty without a
// message, and each line is cut to 250 characters for display only.
void OldScaleImportWindow::showFile() {
  m_lines->clear();
  std::string name = m_fileName->text().toStdString();
  if (name.empty())
    return;
  std::ifstream in(name, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode does not translate CRLF endings, so the carriage return is stripped here.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    m_lines->addItem(QString::fromStdString(line.substr(0, 250)));
  }
  m_lines->setFocus();
}

// An unparsable date sends focus back to the date field and keeps the window open; nothing is
// read.
void OldScaleImportWindow::importFile() {
  std::optional<int32_t> date =
      parseDate(Picture::parse("@d17"), m_weighDate->text().toStdString());
  if (!date) {
    m_weighDate->setFocus();
    return;
  }
  const std::string name = m_fileName->text().toStdString();
  // Constructing the run creates a new mark, so this import's rows can be told apart from any
  // other rows in the work file.
  OldScaleImport run(session());
  int rows = 0;
  {
    // The wait cursor covers only the read; it is restored before the browse opens.
    WaitCursor wait;
    // FLW02 takes its disk name from this source when it is opened, so the source must be set
    // before importLines runs.
    session().access<FLW02>().setDiskNameSource([name] { return name; });
    // An empty file name reads nothing and counts as no rows.
    rows = name.empty() ? 0 : run.importLines(scaleLayoutOf(session().buffer<FLW90>()), *date);
  }
  if (rows > 0) {
    // The browse filters on the mark kept in the session, so the run's mark is kept while
    // validation runs. Afterwards the mark that was kept before is put back.
    const std::string previous = currentScaleImportMark(session());
    setCurrentScaleImportMark(session(), run.mark());
    validate(session());
    setCurrentScaleImportMark(session(), previous);
    // What the user left unposted goes; other windows' rows stay.
    if (!run.discard())
      if (UserPort* port = portOf(session()))
        port->message("The imported rows could not be removed from the work file", "Warning!",
                      Icon::Exclamation);
  }
  // The window closes as completed whether or not any row was imported.
  finish(RequestCompleted);
}

// ---- the validation browse ----

namespace {

// Browses FLW01, limited to one mark, and adds an Update button that posts that mark's rows.
class ImportedMassesWindow : public BrowseWindow {
public:
  ImportedMassesWindow(Session& session, std::vector<ListColumn> columns,
                       std::vector<BrowseOrder> orders, std::string mark)
      : BrowseWindow(session,
                     {"OldViewImportedMasses", "Validate Imported Masses", "QuickWindow", "PTL05",
                      "ViewImportedMasses"},
                     session.access<FLW01>(), std::move(columns), std::move(orders)),
        m_run(session, std::move(mark)) {}

  // The post runs under the wait cursor. The browse is refreshed before any message, so the list
  // shows what is still in the work file.
  void update() {
    PostResult r;
    {
      WaitCursor wait;
      r = m_run.post();
    }
    refresh();
    if (r.failed) {
      if (UserPort* port = portOf(session()))
        port->message("Transaction Error - " + r.error, "", Icon::Exclamation);
      return;
    }
    // Rows left over, for example those with an unknown code or a 0 kg mass, get one warning
    // rather than one per row.
    if (r.remaining > 0)
      warnRemaining(session());
  }

protected:
  // FLA01 must open before the browse starts; if it does not, the window does not open. The flag
  // records the open so that kill closes only what init opened.
  bool init() override {
    if (session().access<FLA01>().open() != Level::Benign)
      return false;
    m_a01Opened = true;
    session().access<FLA02>().useFile();
    if (!BrowseWindow::init())
      return false;
    // Guarded so that a second init does not add a second Update button.
    if (!m_update)
      m_update = addButton("&Update", "?Update", [this] { update(); });
    return true;
  }
  void kill() override {
    // The browse is torn down before FLA01 is closed.
    BrowseWindow::kill();
    if (m_a01Opened)
      session().access<FLA01>().close();
    m_a01Opened = false;
  }

private:
  // Built with the kept mark, so Update posts exactly the rows the browse shows.
  OldScaleImport m_run;
  bool m_a01Opened = false;
  QPushButton* m_update = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeImportedMassesWindow(Session& session) {
  const FileDesc& d = FLW01::desc();
  std::vector<ListColumn> columns = {
      {"Code", "@s6", d.fieldIndex("ClientsCode"), 38, Qt::AlignLeft, {}},
      {"Date", "@d17", d.fieldIndex("TrDate"), 48, Qt::AlignRight, {}},
      {"Mass", "@n4", d.fieldIndex("SoldMass"), 30, Qt::AlignRight, {}}};
  // The mark is read once here, so later changes to the kept slot do not affect this browse.
  const std::string mark = currentScaleImportMark(session);
  BrowseOrder order;
  order.order.key = FLW01::ClientsCodeKey;
  // Only this session's import: other windows' rows in the shared work file are not ours.
  order.order.filter = [mark](const void* r) {
    // Rows whose Description differs, such as another window's or another import's rows, stay
    // hidden.
    return static_cast<const FLW01*>(r)->Description == std::string_view(mark);
  };
  order.locatorField = d.fieldIndex("ClientsCode");
  order.locator = LocatorKind::Incremental;
  auto w = std::make_unique<ImportedMassesWindow>(session, std::move(columns),
                                                  std::vector<BrowseOrder>{order}, mark);
  BrowseButtons buttons;
  buttons.change = "&Edit";
  w->setButtons(buttons);
  w->setStatusText("Browsing Records");
  // Edit runs the form procedure and returns the response that procedure leaves in the session.
  w->setUpdateForm([](Session& s) {
    OLDEDITIMPORTEDMASSES(s);
    return s.GLOBALRESPONSE;
  });
  return w;
}

std::unique_ptr<UpdateForm> makeImportedMassForm(Session& session) {
  const FileDesc& d = FLW01::desc();
  auto form =
      std::make_unique<UpdateForm>(session,
                                   WindowIdentity{"OldEditImportedMasses", "Edit Imported Masses",
                                                  "QuickWindow", "PTL05", "EditImportedMasses"},
                                   session.access<FLW01>());
  form->setHistoryFields(true);
  form->addEntry("Animal Code .:", "?W01:ClientsCode", d.fieldIndex("ClientsCode"), "@s6");
  form->addEntry("Weigh date .:", "?W01:TrDate", d.fieldIndex("TrDate"), "@d17",
                 "The transaction date");
  // The form's @n13 picture allows a wider mass than the browse's @n4 column shows.
  form->addEntry("Mass .:", "?W01:SoldMass", d.fieldIndex("SoldMass"), "@n13", "The sold mass");
  return form;
}

void OLDIMPORTRUDDSCALE(Session& session) {
  OldScaleImportWindow w(session);
  w.run();
}

void OLDVIEWIMPORTEDMASSES(Session& session) {
  makeImportedMassesWindow(session)->run();
}

void OLDEDITIMPORTEDMASSES(Session& session) {
  if (session.GLOBALREQUEST == InsertRecord) {
    // The rows come from the scale file only: a typed-in row would carry no weighing of its own.
    if (UserPort* port = portOf(session))
      port->message("This form cannot be used to insert a record", "Invalid Request",
                    Icon::Exclamation);
    // The caller sees the request as cancelled.
    session.GLOBALRESPONSE = RequestCancelled;
    return;
  }
  makeImportedMassForm(session)->run();
}

// Makes the three procedures callable by name.
void registerOldScaleImportProcedures(ProcedureRegistry& registry) {
  registry.add("OLDIMPORTRUDDSCALE", OLDIMPORTRUDDSCALE);
  registry.add("OLDVIEWIMPORTEDMASSES", OLDVIEWIMPORTEDMASSES);
  registry.add("OLDEDITIMPORTEDMASSES", OLDEDITIMPORTEDMASSES);
}

} // namespace ptl
