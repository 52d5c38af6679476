/*
 * Implements the find/replace dialog of one column and the per-window tool that drives searches.
 * The tool copies a column's find fields into FindSettings and runs FindWindow. When the dialog is
 * accepted, the taken settings are written back into that column, which marks the find active. A
 * search then reads the settings from the column again and hands them to FindReplace, starting
 * from the highlighted record. The "?FIND" button's checked state mirrors whether a column is
 * active. A cancelled dialog or a search that ends the find clears that state.
 */
#include "tablebrowser/browse/find_replace_window.h"

#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/record_list.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/edit/record_writes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Caps both the find and the replace entry at this many characters.
constexpr int kFindTextLength = 64;

// Copies only the column's field identity, picture and find fields; the dialog works on this copy,
// never on the column itself.
FindSettings settingsOf(const ColumnNameQType& c) {
  FindSettings s;
  s.field = c.COLFIELDNO;
  s.fieldName = c.RECORDFIELDNAME;
  s.picture = c.FIELDPICTURE;
  s.REPLACE = c.REPLACE;
  s.FINDTYPE = c.FINDTYPE;
  s.FINDCASE = c.FINDCASE;
  s.FINDSTRING = c.FINDSTRING;
  s.REPLACESTRING = c.REPLACESTRING;
  return s;
}

// The fields the list reads in: those chosen by a column header, else its key's.
std::vector<int> orderFields(const FileDesc& desc, const SortOrder& order) {
  // Fields chosen by a column header take precedence over the key.
  if (!order.fields.empty())
    return order.fields;
  // A key index outside the file's keys yields no fields, so no column counts as part of the sort
  // order.
  if (order.key >= 0 && order.key < static_cast<int>(desc.keys.size()))
    return desc.keys[static_cast<std::size_t>(order.key)].components;
  return {};
}

} // namespace

// ---- The find window ----

FindWindow::FindWindow(Session& session, const FileDesc& desc, FindSettings settings,
                       std::string sortOrder, bool inSortOrder, QWidget* parent)
    : ProcedureWindow(session,
                      {.procedure = "FindWindow",
                       .caption = "Find and Replace",
                       .structure = "P29$FINDWINDOW",
                       .application = "PTL01",
                       .helpTopic = "",
                       .translated = false},
                      parent),
      m_desc(desc), m_settings(std::move(settings)), m_sortOrder(std::move(sortOrder)),
      m_inSortOrder(inSortOrder) {
  // The object name matches the window's structure name.
  setObjectName("P29$FINDWINDOW");
}

bool FindWindow::init() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The column's name is shown in bold across both grid columns, above the entries.
  m_fieldName = new QLabel(q(m_settings.fieldName), this);
  m_fieldName->setObjectName("?FIELDNAME");
  QFont bold = m_fieldName->font();
  bold.setBold(true);
  m_fieldName->setFont(bold);
  grid->addWidget(m_fieldName, 0, 0, 1, 2);

  auto* findPrompt = new QLabel(tr("Find:"), this);
  findPrompt->setObjectName("?FINDPROMPT");
  m_findText = new QLineEdit(this);
  m_findText->setObjectName("?THISFINDSTRING");
  m_findText->setMaxLength(kFindTextLength);
  findPrompt->setBuddy(m_findText);
  grid->addWidget(findPrompt, 1, 0);
  grid->addWidget(m_findText, 1, 1);

  m_replace = new QCheckBox(tr("Replace with:"), this);
  m_replace->setObjectName("?THISREPLACE");
  m_replaceText = new QLineEdit(this);
  m_replaceText->setObjectName("?THISREPLACESTRING");
  m_replaceText->setMaxLength(kFindTextLength);
  grid->addWidget(m_replace, 2, 0);
  grid->addWidget(m_replaceText, 2, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  auto* kinds = new QGroupBox(this);
  kinds->setObjectName("?THISFINDTYPE");
  auto* kindsLayout = new QVBoxLayout(kinds);
  m_findType = new QButtonGroup(this);
  const char* kindTexts[] = {"Match w&hole column", "Match anywhere &in column",
                             "Match wi&ldcards"};
  // The button ids 1 to 3 are the FINDTYPE values themselves, so checkedId() can be stored
  // directly and button(kind) finds the stored kind.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(tr(kindTexts[i]), kinds);
    r->setObjectName(q("?FINDTYPE" + std::to_string(i + 1)));
    m_findType->addButton(r, i + 1);
    kindsLayout->addWidget(r);
  }
  layout->addWidget(kinds);

  m_findCase = new QCheckBox(tr("Case &sensitive"), this);
  m_findCase->setObjectName("?THISFINDCASE");
  layout->addWidget(m_findCase);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_findButton = new QPushButton(tr("&Find"), this);
  m_findButton->setObjectName("?FINDBUTTON");
  m_findButton->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("?CANCELBUTTON");
  buttons->addWidget(m_findButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The entries read through the column's picture; a date entry says which form it reads.
  const Picture pic = Picture::parse(m_settings.picture);
  // The entries show the raw settings converted through the column's picture; takeFind converts
  // them back.
  m_findText->setText(
      q(shownRawValue(m_desc, m_settings.field, m_settings.FINDSTRING, m_settings.picture)));
  m_replaceText->setText(
      q(shownRawValue(m_desc, m_settings.field, m_settings.REPLACESTRING, m_settings.picture)));
  if (!m_settings.picture.empty() && pic.kind == Picture::Kind::Date) {
    markDateEntry(m_findText, m_settings.picture);
    markDateEntry(m_replaceText, m_settings.picture);
  }
  // A FINDTYPE of 0 means no kind has been stored yet and is treated as the whole column.
  const int kind = m_settings.FINDTYPE == 0 ? int{FindWholeColumn} : int{m_settings.FINDTYPE};
  // A kind no button stands for is shown, and taken, as the whole column.
  QAbstractButton* kindButton = m_findType->button(kind);
  (kindButton ? kindButton : m_findType->button(FindWholeColumn))->setChecked(true);
  m_findCase->setChecked(m_settings.FINDCASE != 0);
  m_replace->setChecked(m_settings.REPLACE != 0);
  // Applied by hand because the toggled signal is connected only afterwards; the entry and button
  // text match the saved setting from the start.
  setReplaceMode(m_settings.REPLACE != 0);

  connect(m_replace, &QCheckBox::toggled, this, &FindWindow::setReplaceMode);
  connect(m_findButton, &QPushButton::clicked, this, &FindWindow::takeFind);
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  setMinimumWidth(360);
  // The find text is focused and selected, so typing replaces it at once.
  m_findText->setFocus();
  m_findText->selectAll();
  return true;
}

void FindWindow::setReplaceMode(bool on) {
  m_replaceText->setVisible(on);
  m_findButton->setText(on ? tr("&Replace") : tr("&Find"));
}

void FindWindow::takeFind() {
  const bool replace = m_replace->isChecked();
  const Picture pic = Picture::parse(m_settings.picture);
  // The same test init used to mark the entries as date entries.
  const bool dates = !m_settings.picture.empty() && pic.kind == Picture::Kind::Date;
  // A text that is no value of the field is refused where it was typed.
  auto take = [&](QLineEdit* entry, bool forReplacement, std::string& out) {
    const std::string typed = entry->text().toStdString();
    std::string problem;
    auto raw = rawValueOfTyped(m_desc, m_settings.field, typed, m_settings.picture, &problem);
    // A negative field number leaves no field description; the width check and the field's label
    // in the message are then skipped.
    const FieldDesc* f = m_settings.field >= 0 ? &m_desc.fields[m_settings.field] : nullptr;
    // Only a replacement into a String or CString field is checked against the width; for example
    // a raw value of 12 bytes for a field of width 10 is refused as wider than the field.
    if (raw && forReplacement && f &&
        (f->type == FieldType::String || f->type == FieldType::CString) && raw->size() > f->width) {
      raw.reset();
      problem = "is wider than the field";
    }
    if (raw) {
      out = *raw;
      return true;
    }
    // Date entries are refused through refuseDate with the picture, instead of the general message
    // below.
    if (dates) {
      refuseDate(session(), entry, pic);
      return false;
    }
    const std::string hint =
        typedNumberHint(m_desc, m_settings.field, typed, m_settings.picture);
    // The message reads like "\"abc\" <problem> <field label>." with an optional hint after "|";
    // with no user port nothing is shown, but the entry is still refocused.
    if (UserPort* port = session().userPort())
      port->message("\"" + trimmed(typed) + "\" " + problem + " " +
                        (f ? m_desc.fieldLabel(m_settings.field) : std::string()) + "." +
                        (hint.empty() ? "" : "|" + hint),
                    "Invalid Value", Icon::Exclamation);
    entry->setFocus();
    entry->selectAll();
    return false;
  };
  // The replacement starts from the saved one, so a plain Find keeps the earlier replacement text.
  std::string findString, replaceString = m_settings.REPLACESTRING;
  if (!take(m_findText, false, findString))
    return;
  // The replacement text is checked only when Replace is ticked.
  if (replace && !take(m_replaceText, true, replaceString))
    return;
  // The warning is informational only; the replace still goes ahead after it.
  if (replace && m_inSortOrder)
    if (UserPort* port = session().userPort())
      port->message(m_desc.fieldLabel(m_settings.field) + " is part of the sort order:||" +
                        m_sortOrder + "||Changing this column will change the browse sequence",
                    "Warning", Icon::Information, ButtonOk, ButtonOk);
  m_settings.REPLACE = replace ? 1 : 0;
  // checkedId() is -1 when no button is checked; the max turns that into 1.
  m_settings.FINDTYPE = static_cast<BYTE>(std::max(1, m_findType->checkedId()));
  m_settings.FINDCASE = m_findCase->isChecked() ? 1 : 0;
  m_settings.FINDSTRING = findString;
  m_settings.REPLACESTRING = replaceString;
  finish(RequestCompleted);
}

// ---- The tool ----

FindReplaceTool::FindReplaceTool(TableBrowseWindow& window) : QObject(&window), m_window(window) {
  // findReplaceTool() looks the tool up by this name.
  setObjectName("?FINDTOOL");
  // Ctrl+F works only while the focus is in the list view or one of its children.
  auto* ctrlF = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window.view());
  ctrlF->setContext(Qt::WidgetWithChildrenShortcut);
  connect(ctrlF, &QShortcut::activated, this, [this] { openWindow(m_window.lastMouseColumn()); });
  // F3 works anywhere in the browse window.
  auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), &window);
  f3->setContext(Qt::WindowShortcut);
  connect(f3, &QShortcut::activated, this, &FindReplaceTool::findNext);
  if (auto* b = window.findChild<QToolButton*>("?FIND"))
    b->setCheckable(true);
  // Starts with no active find and the button unchecked.
  setActive(-1);
}

void FindReplaceTool::setActive(int column) {
  const auto& columns = m_window.list().columns();
  // Any out-of-range column, including -1, means no active find.
  m_column = column >= 0 && column < static_cast<int>(columns.size()) ? column : -1;
  auto* b = m_window.findChild<QToolButton*>("?FIND");
  if (!b)
    return;
  // No icons here: the button stays pressed while a find is active.
  b->setChecked(m_column >= 0);
  // The state is also kept as a dynamic property on the button.
  b->setProperty("findActive", m_column >= 0);
}

void FindReplaceTool::openWindow(int column) {
  auto& columns = m_window.list().columns();
  // A column that is out of range changes nothing, but the current state is pushed back onto the
  // button, whose check a click on it may have toggled.
  if (column < 0 || column >= static_cast<int>(columns.size())) {
    setActive(m_column);
    return;
  }
  const FileDesc& desc = m_window.file().desc();
  const std::vector<int> fields = orderFields(desc, m_window.list().model()->order());
  std::string order;
  // For example fields labelled A and B give "+A,+B".
  for (int f : fields)
    order += (order.empty() ? "+" : ",+") + desc.fieldLabel(f);
  const ColumnNameQType& c = columns[static_cast<std::size_t>(column)];
  // Tells the dialog whether a replace in this column would touch a field of the list's order.
  const bool inOrder = std::find(fields.begin(), fields.end(), c.COLFIELDNO) != fields.end();
  FindWindow w(m_window.file().session(), desc, settingsOf(c), order, inOrder, &m_window);
  // Cancelling the dialog ends any active find, even on another column.
  if (w.run() != RequestCompleted) {
    setActive(-1);
    return;
  }
  // The taken settings go back into the column itself; this is where search() reads them.
  ColumnNameQType& row = columns[static_cast<std::size_t>(column)];
  const FindSettings& s = w.settings();
  row.REPLACE = s.REPLACE;
  row.FINDTYPE = s.FINDTYPE;
  row.FINDCASE = s.FINDCASE;
  row.FINDSTRING = s.FINDSTRING;
  row.REPLACESTRING = s.REPLACESTRING;
  setActive(column);
  // The first search includes the highlighted record.
  search(false);
}

void FindReplaceTool::findNext() {
  // With an active find F3 searches past the highlighted record; without one it opens the dialog.
  if (m_column >= 0)
    search(true);
  else
    openWindow(m_window.lastMouseColumn());
}

void FindReplaceTool::search(bool skipFirst) {
  if (m_column < 0)
    return;
  const std::int64_t from = m_window.currentPosition();
  // A current position of 0 ends here and leaves the active state unchanged.
  if (from == 0)
    return;
  // Read from the column on every call, so a later dialog's changes take effect at the next F3.
  const FindSettings settings =
      settingsOf(m_window.list().columns()[static_cast<std::size_t>(m_column)]);
  RecordListModel* model = m_window.list().model();
  FindReplace find(m_window.file(), m_window.browser().port());
  // The search gets the list's cursor and callbacks to show a record and to follow a written one
  // while it runs.
  const FindReplace::Result r =
      find.search([model] { return model->cursor(); }, from, skipFirst, settings,
                  [this](std::int64_t position) { m_window.showRecord(position); },
                  [this](std::int64_t position) { m_window.showWritten(position); });
  // A match found goes to its record; what was replaced the list follows like any write.
  if (r.outcome == FindReplace::Outcome::Found)
    m_window.showRecord(r.position);
  else if (r.outcome == FindReplace::Outcome::Replaced && r.position != 0)
    m_window.showWritten(r.position);
  else
    m_window.catchUp();
  // The result decides whether the find stays active for F3.
  setActive(r.active() ? m_column : -1);
}

FindReplaceTool* findReplaceTool(TableBrowseWindow& window) {
  // Only a direct child with this name counts; the result is null until the set-up has run for
  // this window.
  return window.findChild<FindReplaceTool*>("?FINDTOOL", Qt::FindDirectChildrenOnly);
}

void registerFindReplaceTool(BrowseTools& tools) {
  // Guarded so a repeated set-up does not create a second tool with duplicate shortcuts.
  tools.addSetUp("?FIND", [](TableBrowseWindow& w) {
    if (!findReplaceTool(w))
      new FindReplaceTool(w);
  });
  tools.add("?FIND", [](TableBrowseWindow& w) {
    // Without a tool the button does nothing.
    if (FindReplaceTool* tool = findReplaceTool(w))
      tool->openWindow(w.lastMouseColumn());
  });
}

} // namespace ptl
