/*
 * Runs the filter text editor and the helpers the browse uses to open it. FilterEditorWindow edits
 * a text of at most FilterTextHistory::kMaxText characters and puts tokens from its list, or
 * labels from an optional column picker, in at the caret through insertToken. It keeps named texts
 * in a FilterTextHistory loaded in init, with modal Open and Save dialogs over it. OK offers to
 * save an unsaved change before finishing with the text. editFilterText runs one editor;
 * editTypedFilter reruns it until BrowseFilters accepts the typed filter, or it is cancelled or
 * left blank.
 */
#include "tablebrowser/filter/table_filter_window.h"

#include "platform/framework/user_port.h"
#include "tablebrowser/catalogue/select_field_window.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Only space, CR and LF count as separators; a token next to a tab gets a space added.
bool isBreak(QChar c) {
  return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

// One token per field, in field order: the list shows the field's name, and choosing it inserts
// the field's label.
std::vector<FilterToken> fieldTokens(const FileDesc& desc) {
  std::vector<FilterToken> tokens;
  for (std::size_t f = 0; f < desc.fields.size(); ++f)
    tokens.push_back({desc.fields[f].name, desc.fieldLabel(static_cast<int>(f))});
  return tokens;
}

// The caret is clamped into the text, and a space is added on each side unless the text there
// already has a break. The returned caret follows the insertion: "A=1" with the caret at 1 and
// insertion "X" gives ("A X =1", 3). At caret 0 it is the end of the result: ("", 0, "B") gives
// ("B", 1).
std::pair<QString, int> insertToken(const QString& text, int caret, const QString& insertion) {
  caret = std::clamp(caret, 0, static_cast<int>(text.size()));
  QString before = text.left(caret);
  if (caret > 0 && !isBreak(text[caret - 1]))
    before += ' ';
  QString after = text.mid(caret);
  if (!after.isEmpty() && !isBreak(after[0]))
    after.prepend(' ');
  if (caret > 0) {
    QString result = before + insertion + after;
    return {result, static_cast<int>(before.size() + insertion.size())};
  }
  QString result = insertion + after;
  return {result, static_cast<int>(result.size())};
}

// The starting text is cut to kMaxText. The history's file is named from the title, in historyDir.
FilterEditorWindow::FilterEditorWindow(Session& session, std::string title, std::string text,
                                       std::vector<FilterToken> tokens, bool singleLine,
                                       std::string historyDir, QWidget* parent)
    : ProcedureWindow(session,
                      {.procedure = "EditText",
                       .caption = title,
                       .structure = "P17$WINDOW",
                       .application = "PTL01",
                       .helpTopic = "",
                       .translated = false},
                      parent),
      m_title(std::move(title)),
      m_text(text.substr(0, std::min(text.size(), FilterTextHistory::kMaxText))),
      m_tokens(std::move(tokens)), m_singleLine(singleLine),
      m_history(std::move(historyDir), m_title, session.userPort()) {
  setObjectName("P17$WINDOW");
}

// Pick Column appears only when setColumnPicker gave a column source before run, as editFilterText
// does. OK is neither default nor auto-default, so it is not pressed as the dialog's default
// button.
bool FilterEditorWindow::init() {
  auto* layout = new QVBoxLayout(this);
  auto* middle = new QHBoxLayout;
  m_work = new QPlainTextEdit(q(m_text), this);
  m_work->setObjectName("?WORKTEXT");
  m_tokenList = new QListWidget(this);
  m_tokenList->setObjectName("?TOKENQ");
  for (const auto& t : m_tokens)
    m_tokenList->addItem(q(t.token));
  if (m_tokenList->count() > 0)
    m_tokenList->setCurrentRow(0);
  m_tokenList->setFixedWidth(170);
  middle->addWidget(m_work, 1);
  middle->addWidget(m_tokenList);
  layout->addLayout(middle, 1);

  auto* buttons = new QHBoxLayout;
  m_open = new QPushButton(tr("Open"), this);
  m_open->setObjectName("?OPENBUTTON");
  auto* save = new QPushButton(tr("Save"), this);
  save->setObjectName("?SAVEBUTTON");
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("?OKBUTTON");
  ok->setDefault(false);
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName("?CANCELBUTTON");
  buttons->addWidget(m_open);
  buttons->addWidget(save);
  if (m_columns) {
    auto* pick = new QPushButton(tr("Pick &Column..."), this);
    pick->setObjectName("?PICKCOLUMNBUTTON");
    pick->setToolTip(tr("Put a column's label in at the caret"));
    pick->setAutoDefault(false);
    buttons->addWidget(pick);
    connect(pick, &QPushButton::clicked, this, &FilterEditorWindow::pickColumn);
  }
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(620, 300);

  // The saved texts are read here; Open stays disabled while there are none.
  m_history.load();
  m_open->setEnabled(!m_history.entries().empty());

  connect(m_tokenList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { insertTokenRow(m_tokenList->row(item)); });
  connect(m_open, &QPushButton::clicked, this, &FilterEditorWindow::openText);
  connect(save, &QPushButton::clicked, this, &FilterEditorWindow::saveText);
  connect(ok, &QPushButton::clicked, this, &FilterEditorWindow::accept);
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  m_work->setFocus();
  return true;
}

// Cut to kMaxText bytes of the UTF-8 text.
std::string FilterEditorWindow::workText() const {
  std::string t = m_work->toPlainText().toStdString();
  return t.substr(0, std::min(t.size(), FilterTextHistory::kMaxText));
}

void FilterEditorWindow::insertTokenRow(int row) {
  if (row < 0 || row >= static_cast<int>(m_tokens.size()))
    return;
  insertAtCaret(q(m_tokens[row].replacement));
}

void FilterEditorWindow::pickColumn() {
  if (!m_columns)
    return;
  if (std::optional<std::string> label = ptl::pickColumn(*m_columns, session().userPort(), this))
    insertAtCaret(q(*label));
  else
    m_work->setFocus();
}

// After the insertion the text is cut to kMaxText characters, and the caret is clamped to the text
// that is kept.
void FilterEditorWindow::insertAtCaret(const QString& insertion) {
  auto [text, caret] =
      insertToken(m_work->toPlainText(), m_work->textCursor().position(), insertion);
  m_work->setPlainText(text.left(static_cast<int>(FilterTextHistory::kMaxText)));
  QTextCursor c = m_work->textCursor();
  c.setPosition(std::min(caret, static_cast<int>(m_work->toPlainText().size())));
  m_work->setTextCursor(c);
  m_work->setFocus();
}

// Runs a modal name dialog. A blank name keeps it open with focus on the name. In single-line mode
// CR and LF become spaces, as in accept, so the saved text matches what OK returns. The dialog
// closes whether or not the history save works. The result, the remembered name and m_lastSaved
// change only when it works.
bool FilterEditorWindow::saveWindow() {
  QDialog w(this);
  w.setObjectName("P17$SAVEWINDOW");
  w.setWindowTitle(tr("Save") + " " + q(m_title));
  auto* layout = new QVBoxLayout(&w);
  auto* row = new QHBoxLayout;
  auto* prompt = new QLabel(tr("Name:"), &w);
  prompt->setObjectName("?PROMPT1");
  auto* name = new QLineEdit(q(m_saveName), &w);
  name->setObjectName("?SAVENAME");
  name->setMaxLength(80);
  row->addWidget(prompt);
  row->addWidget(name, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(tr("Save"), &w);
  save->setObjectName("?SAVENAMEBUTTON");
  auto* cancel = new QPushButton(tr("&Cancel"), &w);
  cancel->setObjectName("?CANCELSAVEBUTTON");
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  bool saved = false;
  connect(save, &QPushButton::clicked, &w, [&] {
    std::string n = name->text().toStdString();
    if (n.find_first_not_of(' ') == std::string::npos) {
      name->setFocus();
      return;
    }
    std::string text = workText();
    if (m_singleLine)
      for (char& c : text)
        if (c == '\r' || c == '\n')
          c = ' ';
    if (m_history.save(n, text)) {
      m_saveName = n;
      m_lastSaved = text;
      saved = true;
    }
    w.accept();
  });
  connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
  w.resize(380, w.sizeHint().height());
  w.exec();
  m_open->setEnabled(!m_history.entries().empty());
  return saved;
}

// A text of only spaces and line breaks is not saved.
void FilterEditorWindow::saveText() {
  if (workText().find_first_not_of(" \r\n") == std::string::npos)
    return;
  saveWindow();
}

// Choosing an entry loads its text and name and sets m_lastSaved, so OK does not ask to save an
// unchanged loaded text. The list rows match the history entries by index.
void FilterEditorWindow::openText() {
  QDialog w(this);
  w.setObjectName("P17$SELECTWINDOW");
  w.setWindowTitle(tr("Select") + " " + q(m_title));
  auto* layout = new QVBoxLayout(&w);
  auto* list = new QListWidget(&w);
  list->setObjectName("?TEXTQ");
  for (const auto& e : m_history.entries())
    list->addItem(q(e.name));
  if (list->count() > 0)
    list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  auto* remove = new QPushButton(tr("&Remove"), &w);
  remove->setObjectName("?REMOVEBUTTON");
  auto* select = new QPushButton(tr("&Select"), &w);
  select->setObjectName("?SELECTBUTTON");
  auto* cancel = new QPushButton(tr("&Cancel"), &w);
  cancel->setObjectName("?CANCELSELECTBUTTON");
  buttons->addWidget(remove);
  buttons->addStretch(1);
  buttons->addWidget(select);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  auto choose = [&] {
    int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_history.entries().size()))
      return;
    const auto& e = m_history.entries()[row];
    m_work->setPlainText(q(e.text));
    m_saveName = e.name;
    m_lastSaved = e.text;
    w.accept();
  };
  connect(select, &QPushButton::clicked, &w, choose);
  connect(list, &QListWidget::itemDoubleClicked, &w, choose);
  // The entry is removed from the history, which writes the file at once, and from the list, so
  // the two stay aligned. An emptied list closes the dialog; otherwise the selection stays at the
  // same index or moves to the last row.
  connect(remove, &QPushButton::clicked, &w, [&] {
    int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_history.entries().size()))
      return;
    m_history.remove(m_history.entries()[row].name);
    delete list->takeItem(row);
    if (list->count() == 0) {
      w.reject();
      return;
    }
    list->setCurrentRow(std::min(row, list->count() - 1));
  });
  connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
  w.resize(340, 300);
  w.exec();
  m_open->setEnabled(!m_history.entries().empty());
}

// The flattened text is shown before the question. Saving is offered only when the text differs
// from the last one saved or loaded and a port exists. The dialog completes with the text whether
// or not it is saved.
void FilterEditorWindow::accept() {
  std::string text = workText();
  if (m_singleLine)
    for (char& c : text)
      if (c == '\r' || c == '\n')
        c = ' ';
  m_work->setPlainText(q(text));
  if (text != m_lastSaved) {
    UserPort* port = session().userPort();
    if (port && port->message("Save changes", "Save", Icon::Question, ButtonYes | ButtonNo,
                              ButtonYes) == ButtonYes)
      saveWindow();
  }
  m_text = text;
  finish(RequestCompleted);
}

// text is changed only when the editor completes; a cancel leaves it as it was.
bool editFilterText(Session& session, const std::string& title, std::string& text,
                    const std::vector<FilterToken>& tokens, bool singleLine,
                    const std::string& historyDir, QWidget* parent, const FileDesc* columns) {
  FilterEditorWindow w(session, title, text, tokens, singleLine, historyDir, parent);
  w.setColumnPicker(columns);
  if (w.run() != RequestCompleted)
    return false;
  text = w.text();
  return true;
}

// Starts from the last typed text and returns true only when a filter was set.
bool editTypedFilter(Session& session, const FileDesc& desc, const std::string& fileName,
                     BrowseFilters& filters, const std::string& historyDir, QWidget* parent) {
  const auto tokens = fieldTokens(desc);
  std::string text = filters.filterText();
  for (;;) {
    if (!editFilterText(session, "Filter: " + fileName, text, tokens, true, historyDir, parent,
                        &desc))
      return false;
    // setTypedFilter has already stored the text and shown any objection, so an Illegal result
    // reopens the editor on the same text, while a blank text ends with false.
    switch (filters.setTypedFilter(text)) {
    case BrowseFilters::Outcome::Set:
      return true;
    case BrowseFilters::Outcome::Unchanged:
      return false;
    case BrowseFilters::Outcome::Illegal:
      break; // told; the editor opens again on the same text
    }
  }
}

} // namespace ptl
