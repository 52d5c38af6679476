/*
 * Builds the browse of scale-program specifications and its edit form on BrowseWindow and
 * UpdateForm, leaving the rules to app/scale_programs. The browse seeds the table before its first
 * load, then guards the seeded rows with relation-manager checks, disabled Change and Delete
 * buttons and a key filter. Run and Read reread the highlighted row into the session's FLW90
 * buffer and act on it. The form groups its controls by import type, re-enables them when the
 * check box is accepted and refuses out-of-range numbers on OK.
 */
#include "app/scale_programs_window.h"

#include "app/scale_programs.h"
#include "data/files_control.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "platform/base/typed_number.h"
#include "platform/base/user_language.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/product_title.h"
#include "platform/framework/services.h"
#include "platform/framework/user_port.h"
#include "platform/windows/file_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ptl {

namespace {

int field(const char* name) {
  return FLW90::desc().fieldIndex(name);
}

// The session's own data folder wins; the global DATADIR is read only when the session has none.
std::string dataFolder(Session& session) {
  if (!session.dataDir.empty())
    return session.dataDir;
  return globals().read([](const Globals& g) { return g.DATADIR.str(); });
}

} // namespace

ScaleProgramsWindow::ScaleProgramsWindow(Session& session, QWidget* parent)
    : BrowseWindow(
          session,
          {"MainExtProgs", "Maintain External Programs", "QuickWindow", "PTLAPP", "MainExtProgs"},
          session.access<FLW90>(),
          {{"#", "@n4b", field("ProgNumber"), 20, Qt::AlignRight, {}},
           {"Prog Description", "@s40", field("ProgDescription"), 160, Qt::AlignLeft, {}},
           {"Program Path and Name", "@s128", field("ProgName"), 200, Qt::AlignLeft, {}}},
          {{"", {FLW90::ProgNumberKey, 0, {}, {}}, field("ProgNumber"), LocatorKind::Incremental}},
          parent) {
  BrowseButtons buttons;
  buttons.change = "&Edit";
  setButtons(buttons);
  setUpdateForm([](Session& s) {
    // The seeded rows are never edited, whichever way the form is asked for.
    if (s.GLOBALREQUEST == ChangeRecord && isProtectedScaleProgram(s.buffer<FLW90>()))
      return static_cast<BYTE>(RequestCancelled);
    // Every request other than a change of a protected row opens the form.
    EditExternalForm form(s);
    return form.run();
  });
}

bool ScaleProgramsWindow::init() {
  // Seeded before the base init, so its first load of the list finds the seeded rows; the count
  // returned is not needed here.
  seedScalePrograms(session());
  if (!BrowseWindow::init())
    return false;
  // m_run stays null until addButton below, which is why listReset checks it.
  protectSeededRows();
  m_run = addButton(
      "Ru&n", "?Run", [this] { runHighlighted(); }, "Run the highlighted program");
  m_read = addButton(
      "Re&ad", "?Read", [this] { readHighlighted(); }, "Read a selected import file");
  // Each move of the highlight re-decides which buttons take input.
  connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { enableButtons(); });
  // Ahead of the list's own keys, so Delete and Enter never reach a seeded row.
  list()->installEventFilter(this);
  enableButtons();
  return true;
}

void ScaleProgramsWindow::protectSeededRows() {
  // Beneath the buttons: whatever deletes or changes through this session keeps the seeded rows.
  RelationManager& rm = session().relate<FLW90>();
  // Deletes are judged on the record in the file's buffer, the one about to go.
  m_keepSeededDeletes = rm.addBeforeDelete([](RelationManager& r) {
    return isProtectedScaleProgram(*static_cast<const FLW90*>(r.file().buffer())) ? Level::Cancel
                                                                                  : Level::Benign;
  });
  // Updates are judged on the stored record, taken from the old image, so renumbering row 2 to 12
  // is still refused: "   2" loses its spaces, parses as 2 and cancels. An old number that does
  // not parse counts as 0 and is cancelled too.
  m_keepSeededUpdates = rm.addBeforeUpdate([](RelationManager&, const std::vector<char>& old) {
    FLW90 stored;
    stored.clear();
    std::string number = fieldText(FLW90::desc(), old.data(), field("ProgNumber"));
    std::erase(number, ' ');
    stored.ProgNumber = static_cast<USHORT>(plainWholeNumber(number).value_or(0));
    return isProtectedScaleProgram(stored) ? Level::Cancel : Level::Benign;
  });
}

void ScaleProgramsWindow::listReset() {
  // enableButtons dereferences m_run without a check, and m_run is null until init has added the
  // buttons.
  if (m_run)
    enableButtons();
}

bool ScaleProgramsWindow::highlightedIsProtected() const {
  int row = currentRow();
  // With no highlighted row nothing counts as protected, so keys pass.
  if (row < 0)
    return false;
  return isProtectedScaleProgram(*static_cast<const FLW90*>(model()->record(row)));
}

void ScaleProgramsWindow::enableButtons() {
  int row = currentRow();
  const auto* scale = row < 0 ? nullptr : static_cast<const FLW90*>(model()->record(row));
  // writes() gates only Change and Delete; Run and Read are offered on a read-only list as well.
  const bool may = writes();
  m_run->setEnabled(scale && mayRunScaleProgram(*scale));
  m_read->setEnabled(scale != nullptr);
  const bool editable = scale && !isProtectedScaleProgram(*scale) && may;
  // The base class's buttons are found by object name, and a missing one is skipped.
  for (const char* name : {"?Change", "?Delete"})
    if (auto* b = findChild<QPushButton*>(name))
      b->setEnabled(editable);
}

bool ScaleProgramsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list() && event->type() == QEvent::KeyPress && !editing()) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool guarded =
        key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Keys are left alone while editing() or during a selection request. Returning true swallows
    // the key before the list acts on it.
    if (guarded && request() != SelectRecord && highlightedIsProtected())
      return true;
  }
  return BrowseWindow::eventFilter(watched, event);
}

bool ScaleProgramsWindow::loadHighlighted() {
  int row = currentRow();
  if (row < 0)
    return false;
  // reget reloads the row from the file by its stored position into the file's buffer, so Run and
  // Read use the record as stored.
  return session().access<FLW90>().reget(model()->position(row)) == Level::Benign;
}

void ScaleProgramsWindow::runHighlighted() {
  // The run rule is checked again on the reloaded record, not only through the button's state.
  if (!loadHighlighted() || !mayRunScaleProgram(session().buffer<FLW90>()))
    return;
  // The list waits for the scale program, as the user does.
  setEnabled(false);
  runScaleProgram(session().buffer<FLW90>(), dataFolder(session()), session().userPort());
  setEnabled(true);
  refresh();
}

void ScaleProgramsWindow::readHighlighted() {
  if (!loadHighlighted())
    return;
  ProcedureRegistry none;
  Services* services = session().services();
  // A test's registry comes first, then the program's. With neither, the empty local registry
  // makes the import report that the procedure is not defined.
  ProcedureRegistry& registry = m_registry ? *m_registry : services ? services->procedures() : none;
  readScaleFile(session(), session().buffer<FLW90>(), registry,
                session().errors ? session().errors : activeErrorHandler());
  refresh();
}

EditExternalForm::EditExternalForm(Session& session, QWidget* parent)
    : UpdateForm(session,
                 {"EditExternal", "Edit External Program Specifications", "QuickWindow", "PTLAPP",
                  "EditExternal"},
                 session.access<FLW90>(), parent) {
  // Checked means a comma-separated file, as ImportType is then nonzero.
  m_ascii = bindCheck("?W90:ImportType", field("ImportType"), "ASCII file import ");
  formLayout()->addRow(m_ascii);
  addEntry("Description :", "?W90:ProgDescription", field("ProgDescription"), "@s25");

  QLineEdit* path = bindEntry("?W90:ProgName", field("ProgName"), "@s128");
  path->setMinimumWidth(path->fontMetrics().averageCharWidth() * 48);
  m_lookup = new QPushButton("...", this);
  m_lookup->setObjectName("?LookupFile");
  // Kept from becoming the default button, so Enter in the form does not open the file dialog.
  m_lookup->setAutoDefault(false);
  connect(m_lookup, &QPushButton::clicked, this, [this] { lookUpProgram(); });
  QLabel* pathPrompt = addRow("Path and Name :", path, m_lookup);
  m_program = {pathPrompt, path, m_lookup};
  addEntry("File Extension :", "?W90:FileExt", field("FileExt"), "@s3");

  QFormLayout* importGroup = addGroup("Data Import Specifications");
  // The start line joins neither toggle group: every import type reads it, so switching never
  // disables it.
  m_numbers.emplace_back(field("LineStart"), addEntry("Data start line no :", "?W90:LineStart",
                                                      field("LineStart"), "@n6", {}, importGroup));
  struct Row {
    const char* prompt;
    const char* control;
    const char* field;
    const char* picture;
    std::vector<QWidget*>* group;
  } rows[] = {
      {"ID Start Position :", "?W90:IdStart", "IdStart", "@n4", &m_positions},
      {"Length of the ID Field :", "?W90:IDLength", "IDLength", "@n4", &m_positions},
      {"Mass Start Position :", "?W90:MassStart", "MassStart", "@n4", &m_positions},
      {"Length of the Mass Field :", "?W90:MassLength", "MassLength", "@n4", &m_positions},
      {"ID Field No :", "?W90:IDFieldNo", "IDFieldNo", "@n6", &m_fieldNumbers},
      {"Mass Field No :", "?W90:MassFieldNo", "MassFieldNo", "@n6", &m_fieldNumbers},
  };
  for (const Row& r : rows) {
    QLineEdit* e = addEntry(r.prompt, r.control, field(r.field), r.picture, {}, importGroup);
    r.group->push_back(e);
    m_numbers.emplace_back(field(r.field), e);
    // Each prompt is found by the control's name plus ":Prompt" and dims with its entry; a missing
    // prompt is skipped.
    if (auto* prompt = findChild<QLabel*>(QString(r.control) + ":Prompt"))
      r.group->push_back(prompt);
  }
}

bool EditExternalForm::init() {
  if (!UpdateForm::init())
    return false;
  // Runs after the base init has filled the buffer, so the controls match its import type; this
  // also clears the other kind's fields in the buffer.
  applySwitch();
  if (request() != InsertRecord && request() != ChangeRecord)
    return true;
  // A number the import cannot read with is refused on OK, naming the field and what it takes:
  // the form stays open on it as typed, and nothing is saved.
  checkFieldsFirst([this](FileManager&, int number, bool) {
    // The check numbers fields from 1 and FLW90 indexes them from 0, so number 9 becomes field
    // index 8.
    const int f = number - 1;
    const QLineEdit* entry = nullptr;
    // A field with no entry here gets an empty name, and its refusal then has no field prefix.
    for (const auto& [numbered, e] : m_numbers)
      if (numbered == f)
        entry = e;
    const std::optional<std::string> refusal = scaleNumberRefusal(
        session().buffer<FLW90>(), f, entry ? nameOfField(entry) : std::string());
    if (!refusal)
      return Level::Benign;
    if (UserPort* port = session().userPort())
      port->message(*refusal, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    return Level::Notify;
  });
  return true;
}

void EditExternalForm::fieldAccepted(int changed) {
  if (changed == field("ImportType"))
    applySwitch();
}

void EditExternalForm::applySwitch() {
  FLW90& scale = session().buffer<FLW90>();
  ScaleFormState state = switchImportType(scale, scale.ImportType != 0);
  // A form that may not write keeps every control disabled, whichever import type is chosen.
  const bool may = writes();
  for (QWidget* w : m_program)
    w->setEnabled(state.programEnabled && may);
  for (QWidget* w : m_positions)
    w->setEnabled(state.positionsEnabled && may);
  for (QWidget* w : m_fieldNumbers)
    w->setEnabled(state.fieldNumbersEnabled && may);
  // Shows the fields switchImportType has just cleared in the buffer.
  refresh();
}

void EditExternalForm::lookUpProgram() {
  const std::string chosen = FileDialog::openFileName(this, "Select the External Program ...",
                                                      QDir::rootPath(), "All Files (*)")
                                 .toStdString();
  // A cancelled dialog gives an empty name and leaves ProgName as it was.
  if (chosen.empty())
    return;
  session().buffer<FLW90>().ProgName = chosen;
  refresh();
}

std::unique_ptr<ScaleProgramsWindow> makeScaleProgramsWindow(Session& session) {
  return std::make_unique<ScaleProgramsWindow>(session);
}

// Each procedure builds a fresh window or form on the session and runs it.
void MainExtProgs(Session& session) {
  makeScaleProgramsWindow(session)->run();
}

void EditExternal(Session& session) {
  EditExternalForm(session).run();
}

} // namespace ptl
