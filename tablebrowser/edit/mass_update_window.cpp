/*
 * Runs the mass update dialog of a browse. `init` opens the file, refuses a table the browser
 * never writes, clears the buffer and creates the MassUpdate over `m_writer`. The user then picks
 * columns in `selectColumns` and types values in `setValues`, whose form comes back until
 * MassUpdate accepts it or is cancelled. `update` asks for confirmation, offers a backup, picks
 * the records, and lets a progress dialog drive `runBatch` through zero-delay timers until the run
 * stops, then shows the summary. `m_columns` mirrors the list. `m_chosen` carries the chosen field
 * numbers to the next run, and the Update button is enabled only after values have been accepted.
 */
#include "tablebrowser/edit/mass_update_window.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/user_port.h"
#include "tablebrowser/catalogue/select_field_window.h"
#include "tablebrowser/edit/record_writes.h"
#include "tablebrowser/filter/table_filter.h"
#include "tablebrowser/filter/table_filter_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string captionOf(MassUpdateMode mode) {
  return mode == MassUpdateMode::Basic
             ? "Mass update Basic - Constant values checked against pictures"
             : "Mass update Extended - Expressions of the expression language, taken without "
               "checking their values";
}

} // namespace

// The writer starts without cascading. MassUpdate keeps a reference to `*m_writer` made in init,
// so setCascade has to come before init.
MassUpdateWindow::MassUpdateWindow(Session& session, const FileDesc& desc, MassUpdateMode mode,
                                   const TableFilter* filter, int key, QWidget* parent)
    : ProcedureWindow(session,
                      {.procedure = "MassUpdate",
                       .caption = captionOf(mode),
                       .structure = "P31$MASSUPDATEWINDOW",
                       .application = "PTL01",
                       .helpTopic = "",
                       .translated = false},
                      parent),
      m_desc(desc), m_mode(mode), m_filter(filter), m_key(key),
      m_writer(browseRecordWriter(false)) {
  setObjectName("P31$MASSUPDATEWINDOW");
}

MassUpdateWindow::~MassUpdateWindow() = default;

void MassUpdateWindow::setCascade(bool cascade) {
  m_writer = browseRecordWriter(cascade);
}

void MassUpdateWindow::setChosenFields(std::vector<int> fields) {
  m_chosen = std::move(fields);
}

// Returns false, and builds no window, when the file cannot be opened or RecordWrites reports it
// not writable.
bool MassUpdateWindow::init() {
  FileManager& file = session().manager(m_desc);
  if (!openFiles({&file}))
    return false;
  // A table the browser never writes is refused before anything is chosen.
  if (!RecordWrites(file).writable())
    return false;
  // A blank buffer is what Extended expressions are checked against in `setValues`, instead of
  // whatever record the buffer held.
  clearRecord(m_desc, file.buffer());
  m_run = std::make_unique<MassUpdate>(file, m_mode, *m_writer, session().userPort());

  auto* layout = new QVBoxLayout(this);
  m_selectButton = new QPushButton(tr("Select columns to update"), this);
  m_selectButton->setObjectName("?SELECTCOLUMNSBUTTON");
  layout->addWidget(m_selectButton);

  m_list = new QTableWidget(0, 2, this);
  m_list->setObjectName("?EDITFIELDQ");
  m_list->setHorizontalHeaderLabels({tr("Column"), tr("Change to")});
  m_list->setColumnWidth(0, 160);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->verticalHeader()->hide();
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(m_list, 1);

  auto* buttons = new QHBoxLayout;
  m_setValuesButton = new QPushButton(tr("Set values"), this);
  m_setValuesButton->setObjectName("?SETVALUESBUTTON");
  m_setValuesButton->setEnabled(false);
  m_updateButton = new QPushButton(tr("Update"), this);
  m_updateButton->setObjectName("?UPDATEBUTTON");
  m_updateButton->setEnabled(false);
  auto* close = new QPushButton(tr("Close"), this);
  close->setObjectName("?MASSCLOSEBUTTON");
  buttons->addWidget(m_setValuesButton);
  buttons->addWidget(m_updateButton);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(560, 360);

  connect(m_selectButton, &QPushButton::clicked, this, &MassUpdateWindow::selectColumns);
  connect(m_setValuesButton, &QPushButton::clicked, this, &MassUpdateWindow::setValues);
  connect(m_updateButton, &QPushButton::clicked, this, &MassUpdateWindow::update);
  connect(close, &QPushButton::clicked, this, [this] { finish(RequestCompleted); });

  // The columns of an earlier run come back ticked.
  for (int f : m_chosen)
    m_columns.push_back({f, ""});
  showColumns();
  // The window opens on the choice of columns.
  QTimer::singleShot(0, this, &MassUpdateWindow::selectColumns);
  return true;
}

// The rows are rebuilt from `m_columns`; Set values is enabled only while at least one column is
// chosen.
void MassUpdateWindow::showColumns() {
  m_list->setRowCount(static_cast<int>(m_columns.size()));
  for (int r = 0; r < static_cast<int>(m_columns.size()); ++r) {
    m_list->setItem(r, 0, new QTableWidgetItem(q(m_desc.fieldLabel(m_columns[r].field))));
    m_list->setItem(r, 1, new QTableWidgetItem(q(m_columns[r].display)));
  }
  if (!m_columns.empty())
    m_selectButton->setText(tr("Select columns to update - Number selected: ") +
                            QString::number(m_columns.size()));
  else
    m_selectButton->setText(tr("Select columns to update"));
  m_setValuesButton->setEnabled(!m_columns.empty());
}

void MassUpdateWindow::selectColumns() {
  QDialog pick(this);
  pick.setObjectName("?SELECTCOLUMNSWINDOW");
  pick.setWindowTitle(tr("Select columns to update"));
  auto* layout = new QVBoxLayout(&pick);
  auto* list = new QListWidget(&pick);
  list->setObjectName("?TAGLIST");
  // The items are added in field order, so list row `f` stands for field `f` when the ticks are
  // read back.
  for (std::size_t f = 0; f < m_desc.fields.size(); ++f) {
    auto* item = new QListWidgetItem(
        q(m_desc.fieldLabel(static_cast<int>(f)) + "  " + m_desc.fields[f].description), list);
    bool ticked = std::any_of(m_columns.begin(), m_columns.end(),
                              [&](const MassUpdateColumn& c) { return c.field == int(f); });
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
  layout->addWidget(list);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &pick);
  box->button(QDialogButtonBox::Ok)->setObjectName("?OKBUTTON");
  box->button(QDialogButtonBox::Cancel)->setObjectName("?CANCELBUTTON");
  connect(box, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
  layout->addWidget(box);
  pick.resize(380, 420);
  if (pick.exec() != QDialog::Accepted)
    return;

  std::vector<MassUpdateColumn> kept;
  m_chosen.clear();
  for (int f = 0; f < list->count(); ++f) {
    if (list->item(f)->checkState() != Qt::Checked)
      continue;
    m_chosen.push_back(f);
    auto old = std::find_if(m_columns.begin(), m_columns.end(),
                            [&](const MassUpdateColumn& c) { return c.field == f; });
    // A column that stays ticked keeps its value and display; a newly ticked one starts empty. The
    // result is ordered by field number.
    kept.push_back(old != m_columns.end() ? *old : MassUpdateColumn{f, ""});
  }
  // Only the sequence of fields is compared: ticking fields 2 and 5 again when 2 and 5 were chosen
  // keeps the Update button as it was.
  bool changed = kept.size() != m_columns.size() ||
                 !std::equal(kept.begin(), kept.end(), m_columns.begin(),
                             [](auto& a, auto& b) { return a.field == b.field; });
  m_columns = std::move(kept);
  // A changed choice needs its values set again before an update.
  if (changed)
    m_updateButton->setEnabled(false);
  showColumns();
  if (!m_columns.empty())
    m_setValuesButton->setFocus();
}

void MassUpdateWindow::setValues() {
  if (m_columns.empty())
    return;
  UserPort* port = session().userPort();
  // The form is rebuilt from `m_columns` on each pass, so values typed before a refusal reappear.
  // Cancel returns and leaves every earlier state unchanged.
  for (;;) {
    QDialog form(this);
    form.setObjectName("?COLUMNSTOCHANGE");
    form.setWindowTitle(tr("Columns to change"));
    auto* layout = new QVBoxLayout(&form);
    auto* fields = new QFormLayout;
    std::vector<QWidget*> editors;
    for (const auto& c : m_columns) {
      const FieldDesc& f = m_desc.fields[c.field];
      QString label = q(m_desc.fieldLabel(c.field));
      QWidget* editor;
      if (m_mode == MassUpdateMode::Basic) {
        auto* line = new QLineEdit(q(c.value), &form);
        line->setPlaceholderText(q(f.picture));
        editor = line;
      } else {
        auto* text = new QPlainTextEdit(q(c.value), &form);
        text->setFixedHeight(56);
        editor = text;
      }
      editor->setObjectName(label);
      editor->setToolTip(q(f.description));
      if (m_mode == MassUpdateMode::Basic) {
        fields->addRow(label, editor);
      } else {
        // An expression names the record's columns: "..." puts a picked one in at the caret.
        auto* row = new QHBoxLayout;
        row->addWidget(editor, 1);
        auto* pick = new QToolButton(&form);
        pick->setObjectName("?PICKCOLUMN:" + label);
        pick->setText("...");
        pick->setToolTip(tr("Pick a column"));
        row->addWidget(pick, 0, Qt::AlignTop);
        fields->addRow(label, row);
        auto* text = static_cast<QPlainTextEdit*>(editor);
        // The form outlives this handler because it is in `exec()`. insertToken puts the picked
        // column in at the caret, and the caret is clamped to the new text's length.
        connect(pick, &QToolButton::clicked, &form, [this, text, port, &form] {
          std::optional<std::string> column = pickColumn(m_desc, port, &form);
          if (!column) {
            text->setFocus();
            return;
          }
          auto [typed, caret] =
              insertToken(text->toPlainText(), text->textCursor().position(), q(*column));
          text->setPlainText(typed);
          QTextCursor cursor = text->textCursor();
          cursor.setPosition(std::min(caret, static_cast<int>(typed.size())));
          text->setTextCursor(cursor);
          text->setFocus();
        });
      }
      editors.push_back(editor);
    }
    layout->addLayout(fields);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    box->button(QDialogButtonBox::Ok)->setObjectName("?OKBUTTON");
    box->button(QDialogButtonBox::Cancel)->setObjectName("?CANCELBUTTON");
    connect(box, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    layout->addWidget(box);
    form.resize(460, form.sizeHint().height());
    if (form.exec() != QDialog::Accepted)
      return;

    // Starting from a copy of `m_columns` keeps each column's field; only `value` is replaced from
    // the editors, which are in the same order.
    std::vector<MassUpdateColumn> typed = m_columns;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (auto* line = qobject_cast<QLineEdit*>(editors[i]))
        typed[i].value = line->text().toStdString();
      else
        typed[i].value = static_cast<QPlainTextEdit*>(editors[i])->toPlainText().toStdString();
    }
    auto errors = m_run->setValues(typed);
    if (errors.empty()) {
      // The run's columns hold the stored forms and displays that `setValues` produced.
      m_columns = m_run->columns();
      showColumns();
      m_updateButton->setEnabled(true);
      m_updateButton->setFocus();
      return;
    }
    // The form keeps what was typed when it opens again.
    m_columns = typed;
    std::string list;
    for (const auto& e : errors)
      list += "|" + e.expression + (e.result.empty() ? "" : " = " + e.result) + ": " + e.message;
    if (port)
      port->message((m_mode == MassUpdateMode::Basic ? "The values are incorrect:"
                                                     : "The statements are incorrect:") +
                        list,
                    "Mass update", Icon::Exclamation);
  }
}

void MassUpdateWindow::update() {
  if (!m_run || !m_run->valuesSet())
    return;
  UserPort* port = session().userPort();
  // The default answer is No. The text speaks of the current filter when either a filter or a view
  // test limits the records.
  if (port &&
      port->message(MassUpdate::confirmationText(m_filter != nullptr || m_viewTest), "Confirm",
                    Icon::Exclamation, ButtonYes | ButtonNo, ButtonNo) != ButtonYes)
    return;
  // A backup is offered only when the session's offer has one and there is a port to ask. No skips
  // it; Cancel ends. A backup that was not made asks again, with No as default.
  if (const MassUpdateBackup backup = session().service<MassUpdateBackupOffer>().backup;
      backup && port) {
    Button b = port->message("Make a backup of the data set before the update?", "Mass update",
                             Icon::Question, ButtonYes | ButtonNo | ButtonCancel, ButtonYes);
    if (b == ButtonCancel)
      return;
    if (b == ButtonYes && !backup(session()) &&
        port->message("The backup was not made.|Go on with the update all the same?", "Mass update",
                      Icon::Exclamation, ButtonYes | ButtonNo, ButtonNo) != ButtonYes)
      return;
  }
  // The window's batch size is copied into the run before it starts.
  m_run->RECORDSPERUPDATE = RECORDSPERUPDATE;
  if (const Attempt started = m_run->start(m_key, m_filter, m_viewTest); !started) {
    if (port)
      port->message(started.failure, "Mass update", Icon::Exclamation);
    return;
  }

  QDialog progress(this);
  progress.setObjectName("P31$APPLYUPDATEWINDOW");
  progress.setWindowTitle(tr("Mass update"));
  auto* layout = new QVBoxLayout(&progress);
  auto* count = new QLabel(&progress);
  count->setObjectName("?UPDATECOUNTSTRING");
  auto* bar = new QProgressBar(&progress);
  bar->setObjectName("?UPDATEPROGRESS");
  bar->setRange(0, 100);
  auto* stop = new QPushButton(tr("Stop"), &progress);
  stop->setObjectName("?STOPBUTTON");
  layout->addWidget(count);
  layout->addWidget(bar);
  layout->addWidget(stop, 0, Qt::AlignRight);
  progress.resize(360, progress.sizeHint().height());
  // Stop only asks the run to end after its current batch. The button is disabled so that the
  // request is made once.
  connect(stop, &QPushButton::clicked, &progress, [this, stop] {
    m_run->stop();
    stop->setEnabled(false);
  });
  // The batches run inside the progress dialog's event loop, one per timer call, so the dialog
  // repaints and Stop clicks are handled between batches.
  QTimer::singleShot(0, &progress, [&] { runNextBatch(&progress, count, bar); });
  progress.exec();
  // The summary follows whatever way the run ended; a failure was already told by `runBatch`.
  if (port)
    port->message(m_run->summary(), "Mass update", Icon::Information);
}

// The count and bar are refreshed after each batch. More schedules the next batch; Done, Failed
// and Stopped close the dialog.
void MassUpdateWindow::runNextBatch(QDialog* progress, QLabel* count, QProgressBar* bar) {
  MassUpdate::Step step = m_run->runBatch();
  count->setText(tr("Records updated: %1 of %2").arg(m_run->done()).arg(m_run->total()));
  bar->setValue(m_run->percent());
  if (step == MassUpdate::Step::More) {
    QTimer::singleShot(0, progress, [=, this] { runNextBatch(progress, count, bar); });
    return;
  }
  progress->accept();
}

// `chosen` goes in as the fields to tick and comes back as the final choice, so the next call
// starts from it.
void runMassUpdate(Session& session, const FileDesc& desc, MassUpdateMode mode,
                   const TableFilter* filter, int key, std::vector<int>& chosen, QWidget* parent,
                   const MassUpdateView& view) {
  MassUpdateWindow w(session, desc, mode, filter, key, parent);
  w.setChosenFields(chosen);
  w.setViewTest(view.test);
  w.setCascade(view.cascade);
  w.RECORDSPERUPDATE = view.recordsPerUpdate;
  w.run();
  chosen = w.chosenFields();
}

} // namespace ptl
