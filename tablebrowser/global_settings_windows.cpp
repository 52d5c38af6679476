/*
 * Adds edit-in-place cell editing to table browse windows and provides the Global Settings and
 * Edit-In-Place Settings dialogs. setUpEipEditing, registered as a set-up step, attaches an
 * EipEditing child that holds the window's actions. It also installs one EipCellDelegate on the
 * list and its overlay. The delegate intercepts keys and focus loss in each cell editor, and
 * leave() decides whether to write the changed cell and which cell to edit next. globalSettings,
 * registered as a tool, copies the window's state into a GlobalSettingsEdit and runs
 * GlobalSettingsWindow, which can open EipSettingsWindow; once accepted, the edit is saved and
 * applied to the window. eipOf, eipActionsOf and setEipActions find the actions through the
 * child's object name.
 */
#include "tablebrowser/global_settings_windows.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/user_port.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse_window.h"
#include "tablebrowser/record_writes.h"
#include "ui/attribute_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Where a cell editor goes once it is left.
enum class Then { Stop, NextColumn, PreviousColumn, NextRowFirstColumn, RowUp, RowDown };

// The edit-in-place actions of one browse window, kept for as long as it is open.
class EipEditing : public QObject {
public:
  // Parented to the window so it is destroyed with it; the object name is what eipOf searches for.
  EipEditing(TableBrowseWindow& window, const EipActions& a)
      : QObject(&window), window(window), actions(a) {
    setObjectName("EipEditing");
  }
  TableBrowseWindow& window;
  EipActions actions;
};

// Searches only direct children, so it returns null on a window where setUpEipEditing has not run.
EipEditing* eipOf(TableBrowseWindow& w) {
  return w.findChild<EipEditing*>("EipEditing", Qt::FindDirectChildrenOnly);
}

// The list's views: the list and the overlay that keeps its first column in place.
std::vector<QTableView*> listViews(TableBrowseWindow& w) {
  // The main view always comes first, so when an overlay exists it is views[1], which editCell
  // relies on; an overlay is recognised only by sharing the main view's model.
  std::vector<QTableView*> views{w.view()};
  for (QTableView* v : w.view()->findChildren<QTableView*>())
    if (v->model() == w.view()->model())
      views.push_back(v);
  return views;
}

// An editor counts as open only while visible and not yet marked "left", because an editor that
// leave() has finished with can stay visible until the view closes it.
bool editorOpen(TableBrowseWindow& w) {
  for (auto* e : w.findChildren<QLineEdit*>("?EditInPlace"))
    if (e->isVisible() && !e->property("left").toBool())
      return true;
  return false;
}

// Opens the cell's editor; false when the cell is not edited in the list.
bool editCell(TableBrowseWindow& w, int row, int column) {
  // Every check happens before the selection changes, so an index of -1 from editableColumn just
  // returns false and leaves the row alone.
  QAbstractItemModel* m = w.view()->model();
  if (row < 0 || row >= m->rowCount() || column < 0 || column >= m->columnCount() ||
      w.view()->isColumnHidden(column) || !(m->flags(m->index(row, column)) & Qt::ItemIsEditable))
    return false;
  w.selectRow(row);
  // The first column is edited in the overlay that keeps it in place.
  std::vector<QTableView*> views = listViews(w);
  QTableView* v = column == 0 && views.size() > 1 ? views[1] : views[0];
  v->edit(m->index(row, column));
  // Asks again rather than trusting edit(), which can decline to open an editor.
  return editorOpen(w);
}

// The first column from `from` in `step` direction whose cell can be edited, -1 for none.
int editableColumn(TableBrowseWindow& w, int row, int from, int step) {
  QAbstractItemModel* m = w.view()->model();
  // Walks from `from` in steps of `step`, e.g. from 3 with step -1 it tries 3, 2, 1, 0; columns
  // past the list's column descriptions are skipped as well.
  for (int c = from; c >= 0 && c < m->columnCount(); c += step)
    if (!w.view()->isColumnHidden(c) && (m->flags(m->index(row, c)) & Qt::ItemIsEditable) &&
        w.list().columns().size() > static_cast<std::size_t>(c))
      return c;
  return -1;
}

// The list's cells edited through a line edit; what happens to a changed cell when it is left
// follows the window's edit-in-place actions.
class EipCellDelegate : public QStyledItemDelegate {
public:
  EipCellDelegate(TableBrowseWindow& window, EipEditing& eip)
      : QStyledItemDelegate(&window), m_window(window), m_eip(eip) {}

  // Row and column are stored on the editor because key() and leave() read them back after the
  // view's current index may have moved.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    e->setObjectName("?EditInPlace");
    e->setProperty("row", index.row());
    e->setProperty("column", index.column());
    return e;
  }
  // The "original" property is set only on the first fill, so a later refresh cannot overwrite
  // typed text; it is also the baseline leave() compares against to detect a change.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    if (e->property("original").isValid())
      return;
    const QString text = index.data(Qt::DisplayRole).toString();
    e->setProperty("original", text);
    e->setText(text);
    e->selectAll();
  }
  // The view commits an editor it lets go of (another cell clicked): as the edit losing focus.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    auto* e = static_cast<QLineEdit*>(editor);
    // Editors already handled by leave() are skipped, so a commit after Escape, Tab or Enter does
    // not save twice; focusLoss is masked to its low three bits before use as a save choice.
    if (!e->property("left").toBool())
      const_cast<EipCellDelegate*>(this)->leave(e, m_eip.actions.focusLoss & 7, Then::Stop);
  }

protected:
  // Editors already left get default handling only, so a late focus-out is not processed a second
  // time.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e || e->property("left").toBool())
      return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
      return key(e, *static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut) {
      // A message box or a pop-up taking the focus leaves the cell edited.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
      // Returning false still delivers the FocusOut to the editor itself.
      leave(e, m_eip.actions.focusLoss & 7, Then::Stop);
      return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

private:
  // Returns true for the keys it handles so the line edit never sees them; any other key returns
  // false and reaches the editor.
  bool key(QLineEdit* e, const QKeyEvent& key) {
    const int row = e->property("row").toInt();
    const int column = e->property("column").toInt();
    switch (key.key()) {
    case Qt::Key_Escape:
      // Marking the editor left before closing stops setModelData and the focus-out from saving
      // what Escape discards.
      e->setProperty("left", true);
      emit closeEditor(e, QAbstractItemDelegate::RevertModelCache);
      return true;
    case Qt::Key_Tab: {
      // Between the cells of a row the cell is saved as it is left; at the row's end the tab
      // action decides.
      if (editableColumn(m_window, row, column + 1, 1) >= 0) {
        leave(e, EipAlways, Then::NextColumn);
        return true;
      }
      EipActionParts tab = splitEipAction(m_eip.actions.tab);
      leave(e, tab.save, tab.remain ? Then::NextRowFirstColumn : Then::Stop);
      return true;
    }
    case Qt::Key_Backtab:
      leave(e, EipAlways, Then::PreviousColumn);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      EipActionParts enter = splitEipAction(m_eip.actions.enter);
      leave(e, enter.save, enter.remain ? Then::NextRowFirstColumn : Then::Stop);
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      EipActionParts arrow = splitEipAction(m_eip.actions.arrow);
      const bool down = key.key() == Qt::Key_Down;
      // leave() takes only a save choice and a Then, so the arrow's remain and retain-column flags
      // travel through these members; leave() copies them before its queued call runs.
      m_arrowRemains = arrow.remain;
      m_retainColumn = arrow.retainColumn;
      leave(e, arrow.save, down ? Then::RowDown : Then::RowUp);
      return true;
    }
    default:
      return false;
    }
  }

  // Whether a changed cell is saved under `save`: the default and "Always" save, "Never" drops
  // the change, "Prompted" asks.
  bool saves(int save) {
    // Default and Always both fall through to true. Prompted also counts as yes when the browser
    // has no user port to ask through.
    if (save == EipNever)
      return false;
    if (save != EipPrompted)
      return true;
    UserPort* port = m_window.browser().port();
    return !port || port->message("Save the changes?", m_window.windowTitle().toStdString(),
                                  Icon::Question, ButtonYes | ButtonNo, ButtonYes) == ButtonYes;
  }

  // The editor is marked left first, because closeEditor can move focus and fire a FocusOut that
  // would otherwise call leave() again. Text, change and the prompt answer are all taken before
  // the editor is closed.
  void leave(QLineEdit* e, int save, Then then) {
    e->setProperty("left", true);
    const int row = e->property("row").toInt();
    const int column = e->property("column").toInt();
    const std::string text = e->text().toStdString();
    // An unchanged cell is never written and never triggers the Prompted question.
    const bool changed = e->text() != e->property("original").toString();
    const bool write = changed && saves(save);
    const bool arrowRemains = m_arrowRemains, retainColumn = m_retainColumn;
    emit closeEditor(e, QAbstractItemDelegate::NoHint);
    // The write reads the list again: it runs once the editor has been let go of.
    QPointer<TableBrowseWindow> window(&m_window);
    QMetaObject::invokeMethod(
        &m_window,
        [window, row, column, text, write, then, arrowRemains, retainColumn] {
          if (!window)
            return;
          TableBrowseWindow& w = *window;
          int at = row;
          if (write) {
            w.writeCell(row, column, text);
            // Writing can reorder the list, so navigation continues from the window's current row,
            // clamped to 0 when there is none (-1).
            at = std::max(w.currentRow(), 0);
          }
          switch (then) {
          case Then::Stop:
            break;
          case Then::NextColumn:
            editCell(w, at, editableColumn(w, at, column + 1, 1));
            break;
          case Then::PreviousColumn:
            editCell(w, at, editableColumn(w, at, column - 1, -1));
            break;
          case Then::NextRowFirstColumn:
            // E.g. Enter with remain on row 4 opens the first editable column of row 5; past the
            // last row editCell simply returns false.
            editCell(w, at + 1, editableColumn(w, at + 1, 0, 1));
            break;
          case Then::RowUp:
          case Then::RowDown: {
            const int target = at + (then == Then::RowDown ? 1 : -1);
            // An arrow at the first or last row neither moves nor opens an editor.
            if (target < 0 || target >= w.view()->model()->rowCount())
              break;
            w.selectRow(target);
            if (arrowRemains)
              editCell(w, target, retainColumn ? column : editableColumn(w, target, 0, 1));
            break;
          }
          }
          // Whenever navigation ends with no open editor, focus returns to the list so the
          // keyboard keeps working.
          if (!editorOpen(w))
            w.view()->setFocus();
        },
        Qt::QueuedConnection);
  }

  TableBrowseWindow& m_window;
  EipEditing& m_eip;
  // Set only by the arrow keys and kept between edits; other keys pass them to leave() unchanged.
  bool m_arrowRemains = false;
  bool m_retainColumn = false;
};

// Delete edited in the list: "Always" deletes the record alone at once (refused while records
// depend on it), "Prompted" asks the browse's question, "Never" offers no delete.
Response deleteInList(TableBrowseWindow& w) {
  // The browse's own delete question is used when not editing in place, when the window has no
  // EipEditing, or when the action is Prompted.
  EipEditing* eip = eipOf(w);
  if (!w.editsInPlace() || !eip || eip->actions.deleteAction == EipPrompted)
    return deleteHighlightedRecord(w.file(), w.browser().port());
  if (eip->actions.deleteAction == EipNever)
    return RequestCancelled;
  // Always removes the highlighted record with the plain rule; only a Benign result counts as
  // completed.
  return RecordWrites(w.file()).remove(WriteRule::Plain) == Level::Benign ? RequestCompleted
                                                                          : RequestCancelled;
}

// "Never" takes Delete away while the list is edited in place.
void showDelete(TableBrowseWindow& w) {
  auto* button = w.findChild<QToolButton*>("?DELETE");
  EipEditing* eip = eipOf(w);
  if (!button || !eip)
    return;
  // The button needs a writable browse that allows deletes; Never disables it only while
  // edit-in-place mode is on.
  const bool offered = !w.browser().READONLY && w.browser().ALLOWDELETE;
  button->setEnabled(offered && !(w.editsInPlace() && eip->actions.deleteAction == EipNever));
}

// Actions come from the browse's attribute store when it has one, otherwise defaults. One delegate
// serves the main view and the overlay, and the delete question is replaced before the button
// state is set.
void setUpEipEditing(TableBrowseWindow& w) {
  EipActions actions;
  if (w.browser().BROWSEATTRIBUTE)
    actions = readGlobalSettings(*w.browser().BROWSEATTRIBUTE).actions;
  auto* eip = new EipEditing(w, actions);
  auto* delegate = new EipCellDelegate(w, *eip);
  for (QTableView* v : listViews(w))
    v->setItemDelegate(delegate);
  w.setDeleteAsk(deleteInList);
  showDelete(w);
}

std::string systemListSeparator() {
  // A browser object starts with the system's list separator.
  return PROBROWSECLASS().CSVSEPARATOR.str();
}

void globalSettings(TableBrowseWindow& w) {
  PROATTRIBUTECLASS* store = w.browser().BROWSEATTRIBUTE;
  if (!store)
    return;
  // The snapshot uses the same codes GlobalSettingsWindow reads: askProcedure 0 means
  // edit-in-place, 1 means form.
  BrowseSettingsState state;
  state.separator = w.listSeparator();
  state.filterMethod = static_cast<int>(w.filters().method());
  state.askProcedure = w.editsInPlace() ? 0 : 1;
  state.actions = eipActionsOf(w);
  GlobalSettingsEdit edit(*store, state);
  {
    // Scoped so the dialog is gone before the settings are saved and applied.
    GlobalSettingsWindow window(edit, &w);
    if (window.exec() != QDialog::Accepted)
      return;
  }
  const std::string system = systemListSeparator();
  // The result flags which settings changed compared with the snapshot, so only those are applied
  // below.
  GlobalSettingsEdit::Saved saved = edit.save(system, w.browser().port());
  if (saved.separatorChanged) {
    w.setListSeparator(saved.separator);
    // Every browser's own separator follows a cleared setting back to the system's.
    if (edit.separator.find_first_not_of(' ') == std::string::npos && w.browser().BROWSERLISTQ)
      for (BROWSERLISTQTYPE& b : *w.browser().BROWSERLISTQ)
        if (b.BROWSER && !system.empty())
          b.BROWSER->CSVSEPARATOR = system;
  }
  // The hook is called only when something has assigned it.
  if (saved.columnsChanged && columnRuleHook())
    columnRuleHook()(w);
  if (saved.filterMethodChanged)
    w.setFilterMethod(edit.filterMethod == 2 ? FilterMethod::QueryByExample : FilterMethod::Typed);
  if (saved.editModeChanged)
    w.setEditInPlace(edit.askProcedure == 0);
  // Actions are applied every time because configureEip changes them without a changed flag; this
  // also refreshes the Delete button.
  setEipActions(w, edit.actions);
  w.refresh();
}

// Parallel to kSaveValues: entry i of one goes with entry i of the other, and the order is the
// order shown in the lists.
const char* const kSaveChoices[] = {"Default", "Always", "Never", "Prompted"};
const int kSaveValues[] = {EipDefault, EipAlways, EipNever, EipPrompted};

// An unknown value selects the first item, e.g. "Default" in a save list or "Before" in the
// insertion list.
void choose(QComboBox* list, int value) {
  int i = list->findData(value);
  list->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

// One function-local hook shared by every window; it stays empty until assigned.
std::function<void(TableBrowseWindow&)>& columnRuleHook() {
  static std::function<void(TableBrowseWindow&)> hook;
  return hook;
}

// Prefers the live actions of an open window, then the stored settings, then defaults.
EipActions eipActionsOf(TableBrowseWindow& window) {
  if (EipEditing* eip = eipOf(window))
    return eip->actions;
  if (window.browser().BROWSEATTRIBUTE)
    return readGlobalSettings(*window.browser().BROWSEATTRIBUTE).actions;
  return {};
}

// Does nothing on a window without EipEditing.
void setEipActions(TableBrowseWindow& window, const EipActions& actions) {
  EipEditing* eip = eipOf(window);
  if (!eip)
    return;
  eip->actions = actions;
  showDelete(window);
}

// Each group is filled from the split form of its packed action.
EipSettingsWindow::EipSettingsWindow(const EipActions& actions, QWidget* parent) : QDialog(parent) {
  setObjectName("P25$EIPSETTINGWINDOW");
  // In the font of the browse window it was opened from.
  if (parent)
    setFont(parent->font());
  setWindowTitle("Edit-In-Place Settings");
  auto* layout = new QVBoxLayout(this);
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
  auto saveRow = [&](QHBoxLayout* row, const char* text, QComboBox* list) {
    auto* label = new QLabel(text, this);
    // The shared minimum width lines the "Save" combos up across groups, whether or not the text
    // has a trailing space.
    label->setMinimumWidth(fontMetrics().horizontalAdvance("Save  "));
    label->setBuddy(list);
    row->addWidget(label);
    row->addWidget(list);
  };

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
  // Only the masked save choice is shown; actions() writes back just the chosen value.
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

  auto* close = new QPushButton("Close", this);
  close->setObjectName("?EIPCLOSEBUTTON");
  // Close only accepts; configureEip reads actions() however the dialog is closed.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

QComboBox* EipSettingsWindow::saveList(const char* name, int value) {
  auto* list = new QComboBox(this);
  list->setObjectName(name);
  for (std::size_t i = 0; i < std::size(kSaveChoices); ++i)
    list->addItem(kSaveChoices[i], kSaveValues[i]);
  choose(list, value);
  return list;
}

// Tab and Enter are always packed with retain-column false; only the arrow group carries it.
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

// A replaceable runner shared by all instances; by default it shows the dialog modally.
std::function<void(EipSettingsWindow&)>& GlobalSettingsWindow::runEipWindow() {
  static std::function<void(EipSettingsWindow&)> run = [](EipSettingsWindow& w) { w.exec(); };
  return run;
}

// The controls start from `edit`, which is written back only by takeControls when Save is pressed.
GlobalSettingsWindow::GlobalSettingsWindow(GlobalSettingsEdit& edit, QWidget* parent)
    : QDialog(parent), m_edit(edit) {
  setObjectName("P25$GLOBALSETTINGSWINDOW");
  if (parent)
    setFont(parent->font());
  setWindowTitle("Global Settings");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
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
  // Sized to about five wide characters plus 12 pixels of room, which fits the 3-character limit.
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
  // Configure and Cancel are not auto-default, so Enter while they hold focus does not press them.
  m_configure->setAutoDefault(false);
  modeRow->addWidget(m_form);
  modeRow->addWidget(m_eip);
  modeRow->addStretch(1);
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

  // The two radio buttons toggle together, so watching Form alone catches every mode change.
  connect(m_form, &QRadioButton::toggled, this, [this] { showEditMode(); });
  connect(m_configure, &QPushButton::clicked, this, [this] { configureEip(); });
  connect(m_save, &QPushButton::clicked, this, [this] { save(); });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the Configure button's visibility for the initial mode.
  showEditMode();
}

void GlobalSettingsWindow::showEditMode() {
  m_configure->setVisible(m_eip->isChecked());
}

void GlobalSettingsWindow::configureEip() {
  EipSettingsWindow eip(m_edit.actions, this);
  // The runner may be replaced, but actions are read back afterwards in every case.
  runEipWindow()(eip);
  // Held here until "Save" or "Cancel".
  m_edit.actions = eip.actions();
}

void GlobalSettingsWindow::takeControls() {
  m_edit.separator = m_separator->text().toStdString();
  m_edit.wildcards = m_wildcards->text().toStdString();
  m_edit.filterMethod = m_qbe->isChecked() ? 2 : 1;
  // These are the same codes globalSettings reads and writes: filter 2 means query by example, 1
  // means typed.
  m_edit.askProcedure = m_eip->isChecked() ? 0 : 1;
}

void GlobalSettingsWindow::save() {
  takeControls();
  // Cancel rejects without calling takeControls, so typed separator, wildcards and modes are
  // dropped then.
  accept();
}

// The tool and the set-up step are registered under the same name.
void registerGlobalSettingsTools() {
  TableBrowseWindow::registerTool("Global settings", globalSettings);
  TableBrowseWindow::registerSetUp("Global settings", setUpEipEditing);
}

} // namespace ptl
