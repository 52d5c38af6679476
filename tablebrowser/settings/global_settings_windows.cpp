/*
 * Two modal dialogs edit the browse settings held in a GlobalSettingsEdit. The global dialog shows
 * the export separator, the column wildcards, the filter method and the edit mode. Its Configure
 * EIP button opens the edit-in-place dialog on the edit's actions and copies that dialog's values
 * back when it returns. Each EIP action code is split into a save choice and check boxes for
 * display, and actions() packs them again. Save copies the remaining controls into the edit before
 * accepting, while Cancel only rejects.
 */
#include "tablebrowser/settings/global_settings_windows.h"

#include "platform/framework/user_port.h"
#include "ui/attribute_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Parallel arrays: entry i of kSaveChoices is shown for the code kSaveValues[i], so both must keep
// the same order and length, and saveList loops over the names' count.
const char* const kSaveChoices[] = {"Default", "Always", "Never", "Prompted"};
const int kSaveValues[] = {EipDefault, EipAlways, EipNever, EipPrompted};

// Selects the entry whose item data equals value. A value that no entry carries selects the first
// entry instead of leaving the list blank; for example, an unknown delete code shows Always and is
// read back as EipAlways.
void choose(QComboBox* list, int value) {
  int i = list->findData(value);
  list->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

EipSettingsWindow::EipSettingsWindow(const EipActions& actions, QWidget* parent) : QDialog(parent) {
  setObjectName("P25$EIPSETTINGWINDOW");
  // In the font of the browse window it was opened from.
  if (parent)
    setFont(parent->font());
  setWindowTitle("Edit-In-Place Settings");
  auto* layout = new QVBoxLayout(this);
  // Each group box holds one horizontal row and is added to the dialog's column in call order, so
  // the groups appear top to bottom in the order the constructor creates them.
  auto group = [&](const char* title) {
    auto* g = new QGroupBox(title, this);
    auto* row = new QHBoxLayout(g);
    layout->addWidget(g);
    return row;
  };
  auto check = [&](const char* name, const char* text, bool on) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
  };
  // Every label gets the width of "Save  " so that the lists in the stacked groups start at the
  // same x position.
  auto saveRow = [&](QHBoxLayout* row, const char* text, QComboBox* list) {
    auto* label = new QLabel(text, this);
    label->setMinimumWidth(fontMetrics().horizontalAdvance("Save  "));
    label->setBuddy(list);
    row->addWidget(label);
    row->addWidget(list);
  };

  // Only the arrow action uses the retain-column part. Tab and Enter show just the save choice and
  // Remain editing, and actions() packs them with retainColumn false.
  EipActionParts tab = splitEipAction(actions.tab), enter = splitEipAction(actions.enter),
                 arrow = splitEipAction(actions.arrow);
  QHBoxLayout* row = group("Action upon tab at end of row");
  saveRow(row, "Save ", m_tabSave = saveList("?THISTABSAVE", tab.save));
  row->addWidget(m_tabRetain = check("?THISTABRETAIN", "Remain editing", tab.remain));
  row->addStretch(1);
  row = group("Action upon ENTER key");
  saveRow(row, "Save", m_enterSave = saveList("?THISENTERSAVE", enter.save));
  row->addWidget(m_enterRetain = check("?THISENTERRETAIN", "Remain editing", enter.remain));
  row->addStretch(1);
  row = group("Default action upon arrow key");
  saveRow(row, "Save", m_arrowSave = saveList("?THISARROWSAVE", arrow.save));
  row->addWidget(m_arrowRetain = check("?THISARROWRETAIN", "Remain editing", arrow.remain));
  row->addWidget(m_arrowRetainColumn =
                     check("?THISARROWRETAINCOL", "Retain column", arrow.retainColumn));
  row->addStretch(1);
  row = group("Action upon focus loss");
  // Focus loss has only a save choice. The & 7 keeps the low three bits before the lookup, and a
  // value that still matches no entry shows Default.
  saveRow(row, "Save", m_focusLoss = saveList("?THISFOCUSLOSSACTION", actions.focusLoss & 7));
  row->addStretch(1);

  auto* form = new QFormLayout;
  m_insert = new QComboBox(this);
  m_insert->setObjectName("?THISEIPINSERT");
  m_insert->addItem("Before", EipInsertBefore);
  m_insert->addItem("After", EipInsertAfter);
  m_insert->addItem("Append", EipInsertAppend);
  choose(m_insert, actions.insert);
  form->addRow("Insertion point", m_insert);
  m_delete = new QComboBox(this);
  m_delete->setObjectName("?THISDELETEACTION");
  m_delete->addItem("Always", EipAlways);
  m_delete->addItem("Prompted", EipPrompted);
  m_delete->addItem("Never", EipNever);
  choose(m_delete, actions.deleteAction);
  form->addRow("Action  on delete", m_delete);
  layout->addLayout(form);

  // Close accepts whatever is shown, and configureEip reads actions() however the dialog ends.
  auto* close = new QPushButton("Close", this);
  close->setObjectName("?EIPCLOSEBUTTON");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

// Builds one save list with the four choices in kSaveChoices order and selects value through
// choose.
QComboBox* EipSettingsWindow::saveList(const char* name, int value) {
  auto* list = new QComboBox(this);
  list->setObjectName(name);
  for (std::size_t i = 0; i < std::size(kSaveChoices); ++i)
    list->addItem(kSaveChoices[i], kSaveValues[i]);
  choose(list, value);
  return list;
}

// Reads the current combo data and check boxes. Nothing is kept between calls, so the result is
// the controls as they stand at the moment of the call.
EipActions EipSettingsWindow::actions() const {
  EipActions a;
  a.tab = packEipAction({m_tabSave->currentData().toInt(), m_tabRetain->isChecked(), false});
  a.enter = packEipAction({m_enterSave->currentData().toInt(), m_enterRetain->isChecked(), false});
  a.arrow = packEipAction({m_arrowSave->currentData().toInt(), m_arrowRetain->isChecked(),
                           m_arrowRetainColumn->isChecked()});
  a.focusLoss = m_focusLoss->currentData().toInt();
  a.insert = m_insert->currentData().toInt();
  a.deleteAction = m_delete->currentData().toInt();
  return a;
}

// A function-local static returned by reference. Assigning to the result replaces how every later
// configureEip runs the dialog until it is assigned again; the default runs it modal with exec.
std::function<void(EipSettingsWindow&)>& GlobalSettingsWindow::runEipWindow() {
  static std::function<void(EipSettingsWindow&)> run = [](EipSettingsWindow& w) { w.exec(); };
  return run;
}

GlobalSettingsWindow::GlobalSettingsWindow(GlobalSettingsEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit) {
  setObjectName("P25$GLOBALSETTINGSWINDOW");
  if (parent)
    setFont(parent->font());
  setWindowTitle("Global Settings");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Puts the prompt in column 0 and the edit in column 1 of row, with the note under the edit in
  // row + 1, so two entries take grid rows 0 to 3. The edit starts with value and accepts at most
  // length characters.
  auto entry = [&](int row, const char* promptName, const char* prompt, const char* name,
                   const std::string& value, int length, const char* noteName, const char* note) {
    auto* label = new QLabel(prompt, this);
    label->setObjectName(promptName);
    auto* e = new QLineEdit(QString::fromStdString(value), this);
    e->setObjectName(name);
    e->setMaxLength(length);
    label->setBuddy(e);
    auto* hint = new QLabel(note, this);
    hint->setObjectName(noteName);
    grid->addWidget(label, row, 0);
    grid->addWidget(e, row, 1);
    grid->addWidget(hint, row + 1, 1);
    return e;
  };
  m_separator = entry(0, "?LIST:PROMPT", "List separator for export:", "?THISCSVSEPARATOR",
                      edit.separator, 3, "?PROMPT2", "(Leave blank for default Windows setting)");
  // The width of five M characters plus a small margin, enough for the three characters the field
  // accepts.
  m_separator->setMaximumWidth(fontMetrics().horizontalAdvance("MMMMM") + 12);
  m_wildcards =
      entry(2, "?WILD:PROMPT", "Wildcards to disable columns:", "?WILDCARDSTR", edit.wildcards, 255,
            "?PROMPT4", "(Delimit with pipe character if more than one)");
  m_wildcards->setMinimumWidth(fontMetrics().horizontalAdvance(QString(40, 'x')));
  layout->addLayout(grid);

  auto* method = new QGroupBox("Filter Method", this);
  method->setObjectName("?THISFILTERMETHOD");
  auto* methodRows = new QVBoxLayout(method);
  m_manual =
      new QRadioButton("Manual filter statements written in the expression language", method);
  m_manual->setObjectName("?THISFILTERMETHOD:MANUAL");
  m_qbe = new QRadioButton("Advanced QBE list filter class", method);
  m_qbe->setObjectName("?THISFILTERMETHOD:QBE");
  // Once both buttons are in the box, filterMethod 2 checks QBE and any other value checks Manual.
  // takeControls writes back 2 or 1, so an unexpected stored value becomes 1 if saved.
  methodRows->addWidget(m_manual);
  methodRows->addWidget(m_qbe);
  (edit.filterMethod == 2 ? m_qbe : m_manual)->setChecked(true);
  layout->addWidget(method);

  auto* mode = new QGroupBox("Edit mode", this);
  mode->setObjectName("?THISASKPROCEDURE");
  auto* modeRow = new QHBoxLayout(mode);
  m_form = new QRadioButton("Form", mode);
  m_form->setObjectName("?THISASKPROCEDURE:FORM");
  m_eip = new QRadioButton("Edit-In-Place", mode);
  m_eip->setObjectName("?THISASKPROCEDURE:EIP");
  m_configure = new QPushButton("Configure EIP", mode);
  m_configure->setObjectName("?CONFIGUREEIPBUTTON");
  // Not auto-default, so giving it focus does not make it the dialog's default button, and Enter
  // stays with Save.
  m_configure->setAutoDefault(false);
  modeRow->addWidget(m_form);
  modeRow->addWidget(m_eip);
  modeRow->addStretch(1);
  // Once both buttons are placed, askProcedure 0 checks Edit-In-Place and any other value checks
  // Form, the reverse of the 0 or 1 that takeControls writes.
  modeRow->addWidget(m_configure);
  (edit.askProcedure == 0 ? m_eip : m_form)->setChecked(true);
  layout->addWidget(mode);

  m_save = new QPushButton("Save", this);
  m_save->setObjectName("?SAVEBUTTON");
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName("?CANCELBUTTON");
  m_cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_save);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  // The two edit-mode buttons are exclusive, so Form's toggled signal fires on every switch in
  // either direction, and this one connection keeps Configure in step. The call below sets the
  // initial visibility, because setChecked ran before the connection existed.
  connect(m_form, &QRadioButton::toggled, this, [this] { showEditMode(); });
  connect(m_configure, &QPushButton::clicked, this, [this] { configureEip(); });
  connect(m_save, &QPushButton::clicked, this, [this] { save(); });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  showEditMode();
}

void GlobalSettingsWindow::showEditMode() {
  m_configure->setVisible(m_eip->isChecked());
}

void GlobalSettingsWindow::configureEip() {
  // The EIP dialog starts from the actions held in the edit, so a second Configure shows the first
  // one's changes.
  EipSettingsWindow eip(m_edit.actions, this);
  // The dialog's result is not looked at: the actions are taken back whether it was closed or
  // dismissed.
  runEipWindow()(eip);
  // Held here until "Save" or "Cancel".
  m_edit.actions = eip.actions();
}

// Copies the line edits and radio buttons into the edit; the EIP actions are already there from
// configureEip.
void GlobalSettingsWindow::takeControls() {
  m_edit.separator = m_separator->text().toStdString();
  m_edit.wildcards = m_wildcards->text().toStdString();
  m_edit.filterMethod = m_qbe->isChecked() ? 2 : 1;
  m_edit.askProcedure = m_eip->isChecked() ? 0 : 1;
}

// Only Save calls takeControls, so after Cancel the edit still holds the text and radio values it
// came with.
void GlobalSettingsWindow::save() {
  takeControls();
  accept();
}

} // namespace ptl
