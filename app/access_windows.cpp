/*
 * Builds the Qt windows the access component uses: the log-in, a dialog for a user's name and
 * password typed twice (first supervisor, new user, new password), and an editor over an
 * AccessEditor's users and rights. QtAccessPrompter is the entry point the component calls.
 * askLogin and setUpSupervisor build their dialog in English or Afrikaans and let the program's
 * translator rewrite it when one exists. They return the typed name and password, or nothing on
 * Cancel. editRights gathers procedure names and their menu labels, then runs the editor modally.
 * There every change goes through the AccessEditor and the widgets are refilled from it
 * afterwards.
 */
#include "app/access_windows.h"

#include "app/menu_table.h"
#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"

#include "platform/access/password_hash.h"
#include "platform/framework/product_title.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ptl {

namespace {

// The problems the dialog names, by their names as texts of the window.
struct UserProblem {
  // Key under which translate() looks up the translated text of this problem.
  const char* name;
  // Text looked up by textIn in the constructor, and the text windowText falls back to in
  // translate().
  const char* english;
};
// The order is the index into m_problems that accept() uses: 0 for a missing name, 1 for an empty
// password, 2 for passwords that differ; its three entries fill m_problems[3].
constexpr UserProblem kUserProblems[] = {
    {"NameNeeded", messageEnglish("A user name is needed.")},
    {"PasswordEmpty", messageEnglish("A password may not be empty.")},
    {"PasswordsDiffer", messageEnglish("The two passwords differ.")},
};

// The application under which the language file keeps the log-in's windows.
constexpr const char* kAccessApplication = "PTLAPP";

// The dialogs speak the language they are handed: before the log-in the access component's own.
int spoken(bool afrikaans) {
  // The language code handed to textIn for every text of these windows.
  return afrikaans ? kAfrikaans : kEnglish;
}

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

// Both the keys procedureLabels stores and the lookups in shown() go through this, so a label is
// found whatever the case of the procedure's name.
QString upperName(const std::string& procedure) {
  return QString::fromStdString(procedure).toUpper();
}

// What each procedure the frame's menus start is to the user: its menu's path to the item that
// guards it ("Set Up > Camps"), as the frame shows it in the user's language.
void menuLabels(const QList<QAction*>& actions, const QString& path,
                std::map<std::string, std::string>& labels) {
  // Recursive: each submenu adds its cleaned title and " > " to the path, so an item two menus
  // deep yields "Set Up > Camps".
  for (QAction* a : actions) {
    // Removes every '&' mnemonic marker and any "...", so "&Camps..." reads "Camps".
    const QString text = a->text().remove('&').remove("...").trimmed();
    if (a->menu()) {
      menuLabels(a->menu()->actions(), path + text + " > ", labels);
      continue;
    }
    bool numbered = false;
    // An action without a numeric "ptlControl" property fails toInt, is looked up as nullptr and
    // gets no label.
    const int number = a->property("ptlControl").toInt(&numbered);
    const MenuItem* item = numbered ? findMenuItem(number) : nullptr;
    // emplace keeps the first path found when two items start the same procedure.
    if (item && item->procedure && *item->procedure)
      labels.emplace(upperName(item->procedure).toStdString(), (path + text).toStdString());
  }
}

QLineEdit* entry(QWidget* parent, const char* name, bool secret) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (secret)
    e->setEchoMode(QLineEdit::Password);
  e->setMinimumWidth(220);
  return e;
}

// OK is the default button, so Enter in an entry presses it.
QDialogButtonBox* okCancel(QDialog* d, bool af) {
  auto* box = new QDialogButtonBox(d);
  auto* ok = box->addButton(qtext(textIn(spoken(af), "OK")), QDialogButtonBox::AcceptRole);
  ok->setObjectName("?OK");
  ok->setDefault(true);
  auto* cancel = box->addButton(qtext(textIn(spoken(af), "Cancel")), QDialogButtonBox::RejectRole);
  cancel->setObjectName("?Cancel");
  // QDialog::accept is virtual, so for a UserDialog this reaches its override and its checks run
  // before the dialog closes.
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

QLabel* prompt(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  // The buddy lets the prompt's mnemonic ("&User name:") move focus to its entry.
  l->setBuddy(buddy);
  return l;
}

// Translates a dialog that opens before the log-in, when the access component does not yet know
// the user's language, as the program translates its windows: in the language the program
// speaks. False when the program has no translator.
bool translatedAsTheProgram(QDialog* d) {
  // An empty translate function means the program has no translator; the dialog then keeps the
  // texts it was built with.
  const auto& translate = windowServices().translate;
  if (!translate)
    return false;
  // The dialog is translated under its object name ("Login", "SupervisorSetUp", ...), which each
  // constructor sets first.
  translate(d, "Window", d->objectName().toStdString(), kAccessApplication);
  return true;
}

// Takes a password out of its entry and leaves the entry empty.
std::string takeSecret(QLineEdit* e) {
  // The temporary UTF-8 copy is overwritten with zeros before it is freed. The returned string
  // belongs to the caller, who wipes it when done, as the rights editor's password handler does.
  QByteArray bytes = e->text().toUtf8();
  std::string s(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  bytes.fill('\0');
  e->clear();
  return s;
}

} // namespace

// The parent's own window is tried first, then every top-level widget. The search stops at the
// first main window whose menus yield at least one label.
std::map<std::string, std::string> procedureLabels(QWidget* parent, bool af) {
  std::map<std::string, std::string> labels;
  QList<QWidget*> windows = QApplication::topLevelWidgets();
  if (parent)
    windows.prepend(parent->window());
  for (QWidget* w : windows)
    if (auto* frame = qobject_cast<QMainWindow*>(w); frame && frame->menuWidget()) {
      menuLabels(frame->menuBar()->actions(), {}, labels);
      if (!labels.empty())
        break;
    }
  // Added last, so a label the menus gave MAIN is kept and this one is dropped.
  labels.emplace("MAIN", textIn(spoken(af), "The program itself"));
  return labels;
}

LoginDialog::LoginDialog(const std::string& title, int attempt, bool af, QWidget* parent)
    : QDialog(parent) {
  // The object name is what translatedAsTheProgram translates the dialog under.
  setObjectName("Login");
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(qtext(textIn(spoken(af), "Please log in.")), this);
  heading->setObjectName("?Heading");
  layout->addWidget(heading);
  // There at every attempt, so the translator finds the same controls each time; shown from the
  // second on.
  auto* problem = new QLabel(
      qtext(textIn(spoken(af), "The name or the password was not accepted. Please try again.")),
      this);
  problem->setObjectName("?Problem");
  problem->setStyleSheet("color: darkred");
  // Attempt 1 hides the problem; attempt 2 and later show it.
  problem->setVisible(attempt > 1);
  layout->addWidget(problem);
  auto* form = new QFormLayout;
  m_name = entry(this, "?UserName", false);
  m_password = entry(this, "?Password", true);
  form->addRow(prompt(this, "?UserName:Prompt", qtext(textIn(spoken(af), "&User name:")), m_name),
               m_name);
  form->addRow(
      prompt(this, "?Password:Prompt", qtext(textIn(spoken(af), "&Password:")), m_password),
      m_password);
  layout->addLayout(form);
  layout->addWidget(okCancel(this, af));
  m_name->setFocus();
}

// The name is returned as typed, untrimmed, and the password entry is left empty.
std::pair<std::string, std::string> LoginDialog::take() {
  return {m_name->text().toStdString(), takeSecret(m_password)};
}

UserDialog::UserDialog(Purpose purpose, bool af, const std::string& name, QWidget* parent)
    : QDialog(parent), m_afrikaans(af) {
  // Fills the three problems in the dialog's language; translate() may replace them.
  for (std::size_t i = 0; i < std::size(kUserProblems); ++i)
    m_problems[i] =
        qtext(textIn(spoken(af), kUserProblems[i].english)); // the texts: messageEnglish
  auto* layout = new QVBoxLayout(this);
  switch (purpose) {
  case Purpose::FirstSupervisor: {
    setObjectName("SupervisorSetUp");
    setWindowTitle(qtext(textIn(spoken(af), "New installation")));
    // The text is looked up as one line and each '|' becomes a line break only after the lookup.
    auto* text = new QLabel(qtext(textIn(spoken(af), "No users have been set up yet.|Choose the "
                                                     "supervisor's user name and password. The "
                                                     "supervisor may use every part of the program "
                                                     "and decides what other users may do."))
                                .replace('|', '\n'),
                            this);
    text->setObjectName("?Heading");
    text->setWordWrap(true);
    layout->addWidget(text);
    break;
  }
  case Purpose::NewUser:
    setObjectName("NewUser");
    setWindowTitle(qtext(textIn(spoken(af), "New user")));
    break;
  case Purpose::NewPassword:
    setObjectName("NewPassword");
    setWindowTitle(qtext(textIn(spoken(af), "New password")));
    break;
  }
  auto* form = new QFormLayout;
  m_name = entry(this, "?UserName", false);
  m_name->setText(QString::fromStdString(name));
  // For a new password the name is fixed: it is shown but cannot be edited.
  m_name->setReadOnly(purpose == Purpose::NewPassword);
  m_name->setMaxLength(static_cast<int>(kUserNameWidth));
  m_password = entry(this, "?Password", true);
  m_repeat = entry(this, "?Repeat", true);
  form->addRow(prompt(this, "?UserName:Prompt", qtext(textIn(spoken(af), "&User name:")), m_name),
               m_name);
  form->addRow(
      prompt(this, "?Password:Prompt", qtext(textIn(spoken(af), "&Password:")), m_password),
      m_password);
  form->addRow(
      prompt(this, "?Repeat:Prompt", qtext(textIn(spoken(af), "&Repeat the password:")), m_repeat),
      m_repeat);
  // Only a new user gets the checkbox; for the other purposes m_supervisor stays null and
  // supervisor() answers false.
  if (purpose == Purpose::NewUser) {
    m_supervisor = new QCheckBox(qtext(textIn(spoken(af), "&Supervisor")), this);
    m_supervisor->setObjectName("?Supervisor");
    form->addRow(QString(), m_supervisor);
  }
  layout->addLayout(form);
  m_problem = new QLabel(this);
  m_problem->setObjectName("?Problem");
  m_problem->setStyleSheet("color: darkred");
  m_problem->setWordWrap(true);
  // Hidden until accept() finds a problem or the taker refuses.
  m_problem->hide();
  layout->addWidget(m_problem);
  layout->addWidget(okCancel(this, af));
  (purpose == Purpose::NewPassword ? m_password : m_name)->setFocus();
}

// Without a translator this returns false before touching m_problems, so the texts built in the
// constructor stay.
bool UserDialog::translate() {
  if (!translatedAsTheProgram(this))
    return false;
  for (std::size_t i = 0; i < std::size(kUserProblems); ++i)
    m_problems[i] =
        QString::fromStdString(windowText(kUserProblems[i].english, kUserProblems[i].name,
                                          objectName().toStdString(), kAccessApplication));
  return true;
}

void UserDialog::accept() {
  // Checked here so the user can correct the entry without starting again.
  QString problem;
  // Only the first failing check is shown. A name of spaces counts as missing, so name "  " with
  // an empty password reports the missing name, not the password.
  if (m_name->text().trimmed().isEmpty())
    problem = m_problems[0];
  else if (m_password->text().isEmpty())
    problem = m_problems[1];
  else if (m_password->text() != m_repeat->text())
    problem = m_problems[2];
  if (!problem.isEmpty()) {
    m_problem->setText(problem);
    m_problem->show();
    // The repeat is cleared on every problem, so the user must type it again to match.
    m_repeat->clear();
    return;
  }
  // With no taker the dialog closes after its own checks, and the caller reads the entries through
  // take().
  if (m_taker) {
    // The taker gets the password as UTF-8; the temporary array is zeroed and the copy is wiped
    // once the taker returns.
    QByteArray bytes = m_password->text().toUtf8();
    std::string password(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bytes.fill('\0');
    const std::string refused =
        m_taker(m_name->text().trimmed().toStdString(), password, supervisor());
    wipe(password);
    if (!refused.empty()) {
      // Nothing typed is lost: the user corrects the name, or cancels.
      m_problem->setText(QString::fromStdString(refused));
      m_problem->show();
      m_name->setFocus();
      m_name->selectAll();
      return;
    }
    // On success both password entries are emptied before closing, so take() after a taker gives
    // an empty password.
    m_password->clear();
    m_repeat->clear();
  }
  QDialog::accept();
}

// The name is trimmed, as accept() checked it; the repeat is cleared and the password entry
// emptied.
std::pair<std::string, std::string> UserDialog::take() {
  m_repeat->clear();
  return {m_name->text().trimmed().toStdString(), takeSecret(m_password)};
}

bool UserDialog::supervisor() const {
  return m_supervisor && m_supervisor->isChecked();
}

// m_port puts the editor's messages over this window.
RightsEditorWindow::RightsEditorWindow(AccessEditor& editor, bool af,
                                       std::vector<std::string> procedures, QWidget* parent,
                                       const std::map<std::string, std::string>& labels)
    : QDialog(parent), m_editor(editor), m_afrikaans(af), m_labels(labels), m_port(this) {
  setObjectName("AccessRights");
  setWindowTitle(qtext(textIn(spoken(af), "Access rights")));
  auto* layout = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(qtext(textIn(spoken(af), "Users")), this));
  m_users = new QListWidget(this);
  m_users->setObjectName("?Users");
  left->addWidget(m_users, 1);
  m_supervisor = new QCheckBox(qtext(textIn(spoken(af), "&Supervisor")), this);
  m_supervisor->setObjectName("?Supervisor");
  left->addWidget(m_supervisor);
  auto* userButtons = new QHBoxLayout;
  auto button = [this](QBoxLayout* into, const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Not auto-default, so Enter typed into the procedure field or the list does not press one of
    // these buttons.
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
  };
  QPushButton* add = button(userButtons, qtext(textIn(spoken(af), "&Add user...")), "?AddUser");
  QPushButton* password =
      button(userButtons, qtext(textIn(spoken(af), "&Password...")), "?ChangePassword");
  QPushButton* remove = button(userButtons, qtext(textIn(spoken(af), "&Remove")), "?RemoveUser");
  left->addLayout(userButtons);
  layout->addLayout(left, 2);

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(
      qtext(textIn(spoken(af), "Rights of the user (a procedure without a row is allowed)")),
      this));
  // Column 0 shows the procedure as shown() gives it, with its stored name in Qt::UserRole. Column
  // 1 shows Yes or No.
  m_rights = new QTableWidget(0, 2, this);
  m_rights->setObjectName("?Rights");
  m_rights->setHorizontalHeaderLabels(
      {qtext(textIn(spoken(af), "Procedure")), qtext(textIn(spoken(af), "Allowed"))});
  m_rights->horizontalHeader()->setStretchLastSection(true);
  m_rights->setColumnWidth(0, 200);
  m_rights->verticalHeader()->hide();
  m_rights->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_rights->setSelectionMode(QAbstractItemView::SingleSelection);
  // The table is read-only; rights change only through Allow, Deny and Clear.
  m_rights->setEditTriggers(QAbstractItemView::NoEditTriggers);
  right->addWidget(m_rights, 1);
  auto* rightButtons = new QHBoxLayout;
  // A name typed is taken as typed, whole, or refused: a list that jumps to the first name
  // beginning with the letters typed, or completes them, would deny another procedure than the
  // one meant (INTEREST for INTERESTRATES).
  m_procedure = new QComboBox(this);
  m_procedure->setObjectName("?Procedure");
  m_procedure->setEditable(true);
  m_procedure->setInsertPolicy(QComboBox::NoInsert);
  m_procedure->setCompleter(nullptr);
  m_procedure->setMinimumWidth(180);
  // Each procedure by what it is to the user and by its name, which a right is kept under.
  for (const std::string& p : procedures)
    m_procedure->addItem(shown(p), QString::fromStdString(p));
  // Preselects the procedure the editor was opened from. An empty or unknown name gives index -1
  // and an empty field.
  m_procedure->setCurrentIndex(procedureIndex(editor.openedFrom()));
  rightButtons->addWidget(m_procedure, 1);
  QPushButton* allow = button(rightButtons, qtext(textIn(spoken(af), "A&llow")), "?Allow");
  QPushButton* deny = button(rightButtons, qtext(textIn(spoken(af), "&Deny")), "?Deny");
  QPushButton* clear = button(rightButtons, qtext(textIn(spoken(af), "&Clear")), "?ClearRight");
  right->addLayout(rightButtons);
  m_done = new QLabel(this);
  m_done->setObjectName("?Done");
  m_done->setWordWrap(true);
  right->addWidget(m_done);
  auto* close = new QPushButton(qtext(textIn(spoken(af), "Close")), this);
  close->setObjectName("?Close");
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(close);
  right->addLayout(closeRow);
  layout->addLayout(right, 3);

  // While fillUsers rebuilds the list this signal fires for each change of row. m_filling
  // suppresses those calls, and fillUsers refills the rights itself once.
  connect(m_users, &QListWidget::currentRowChanged, this, [this] {
    if (!m_filling)
      fillRights();
  });
  // clicked fires only on the user's click, not when fillRights sets the checkbox, so refilling
  // never stores a change.
  connect(m_supervisor, &QCheckBox::clicked, this, [this](bool on) { setSupervisor(on); });
  connect(add, &QPushButton::clicked, this, [this] {
    UserDialog d(UserDialog::Purpose::NewUser, m_afrikaans, {}, this);
    std::string added;
    // This calls the editor directly rather than this window's addUser. A refusal is shown inside
    // the dialog, which stays open with what was typed, instead of in a message box.
    d.takeWith([this, &added](const std::string& name, const std::string& password,
                              bool supervisor) {
      const AccessResult r = m_editor.addUser(name, password, supervisor);
      if (!r)
        return r.text; // the component's words for every refusal
      added = name;
      return std::string();
    });
    // added holds the name only if the taker succeeded, and fillUsers then selects that user.
    if (d.exec() == QDialog::Accepted)
      fillUsers(added);
  });
  connect(password, &QPushButton::clicked, this, [this] {
    if (currentUser().empty())
      return;
    // No taker here: the dialog closes after its own checks and changePassword reports any refusal
    // in a message box.
    UserDialog d(UserDialog::Purpose::NewPassword, m_afrikaans, currentUser(), this);
    if (d.exec() != QDialog::Accepted)
      return;
    auto secret = d.take().second;
    changePassword(secret);
    // The copy of the new password is wiped once it has been handed on.
    wipe(secret);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (currentUser().empty())
      return;
    const std::string question =
        textIn(spoken(m_afrikaans), "Remove the user %1 and the user's rights?", {currentUser()});
    // Yes is the default answer; the user is removed only on Yes.
    if (m_port.message(question, windowTitle().toStdString(), Icon::Question, ButtonYes | ButtonNo,
                       ButtonYes) == ButtonYes)
      removeUser();
  });
  connect(allow, &QPushButton::clicked, this, [this] {
    if (const std::string p = chosenProcedure(); !p.empty())
      setRight(p, true);
  });
  connect(deny, &QPushButton::clicked, this, [this] {
    if (const std::string p = chosenProcedure(); !p.empty())
      setRight(p, false);
  });
  connect(clear, &QPushButton::clicked, this, [this] { clearRight(); });
  // Choosing a row puts its procedure in the field, so Clear and Allow act on it.
  connect(m_rights, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row < 0 || !m_rights->item(row, 0))
      return;
    // A right kept for a procedure the program no longer has can still be cleared.
    const std::string p = m_rights->item(row, 0)->data(Qt::UserRole).toString().toStdString();
    // A kept right whose procedure is not in the list is added to it, so procedureIndex finds it
    // and it can be cleared.
    if (procedureIndex(p) < 0)
      m_procedure->addItem(shown(p), QString::fromStdString(p));
    m_procedure->setCurrentIndex(procedureIndex(p));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // No name to select, so the first user, if any, becomes current.
  fillUsers({});
  resize(720, 400);
}

// Shows the refusal's own text and returns whether the editor accepted the change.
bool RightsEditorWindow::report(const AccessResult& r) {
  if (!r)
    m_port.message(r.text, windowTitle().toStdString(), Icon::Exclamation, ButtonOk, ButtonOk);
  return static_cast<bool>(r);
}

// Qt::UserRole holds the supervisor flag and UserRole+1 the bare name, because the shown text may
// carry "(supervisor)". The name to select is matched in any case; no match selects row 0.
void RightsEditorWindow::fillUsers(const std::string& select) {
  m_filling = true;
  m_users->clear();
  int row = 0;
  for (const AccessUser& u : m_editor.users()) {
    auto* item = new QListWidgetItem(QString::fromStdString(u.name), m_users);
    item->setData(Qt::UserRole, u.supervisor);
    if (u.supervisor)
      item->setText(item->text() + "  " + qtext(textIn(spoken(m_afrikaans), "(supervisor)")));
    item->setData(Qt::UserRole + 1, QString::fromStdString(u.name));
    if (!select.empty() && QString::fromStdString(u.name).compare(QString::fromStdString(select),
                                                                  Qt::CaseInsensitive) == 0)
      row = m_users->count() - 1;
  }
  m_filling = false;
  // An empty list gets row -1, so no user is current.
  m_users->setCurrentRow(m_users->count() > 0 ? row : -1);
  // Called here as well because an empty list keeps row -1, and then no currentRowChanged signal
  // calls fillRights.
  fillRights();
}

// Also clears the last message and the checkbox, which is disabled when no user is current.
void RightsEditorWindow::fillRights() {
  m_done->clear();
  QListWidgetItem* item = m_users->currentItem();
  m_supervisor->setChecked(item && item->data(Qt::UserRole).toBool());
  m_supervisor->setEnabled(item != nullptr);
  m_rights->setRowCount(0);
  if (!item)
    return;
  for (const AccessRight& r : m_editor.rights(currentUser())) {
    int row = m_rights->rowCount();
    m_rights->insertRow(row);
    auto* procedure = new QTableWidgetItem(shown(r.procedure));
    procedure->setData(Qt::UserRole, QString::fromStdString(r.procedure));
    m_rights->setItem(row, 0, procedure);
    m_rights->setItem(row, 1,
                      new QTableWidgetItem(r.allowed ? qtext(textIn(spoken(m_afrikaans), "Yes"))
                                                     : qtext(textIn(spoken(m_afrikaans), "No"))));
  }
  // Every procedure's name whole, however long, in the window's font.
  const int least = m_rights->columnWidth(0);
  m_rights->resizeColumnToContents(0);
  m_rights->setColumnWidth(0, std::max(least, m_rights->columnWidth(0)));
}

std::string RightsEditorWindow::currentUser() const {
  QListWidgetItem* item = m_users->currentItem();
  // Reads the bare name from UserRole+1, not the displayed text.
  return item ? item->data(Qt::UserRole + 1).toString().toStdString() : std::string();
}

void RightsEditorWindow::selectUser(const std::string& name) {
  fillUsers(name);
}

bool RightsEditorWindow::addUser(const std::string& name, const std::string& password,
                                 bool supervisor) {
  if (!report(m_editor.addUser(name, password, supervisor)))
    return false;
  fillUsers(name);
  return true;
}

bool RightsEditorWindow::changePassword(const std::string& password) {
  return report(m_editor.changePassword(currentUser(), password));
}

// The list is refilled even on refusal, so the checkbox goes back to the stored flag.
bool RightsEditorWindow::setSupervisor(bool on) {
  std::string user = currentUser();
  bool ok = report(m_editor.setSupervisor(user, on));
  fillUsers(user);
  return ok;
}

bool RightsEditorWindow::removeUser() {
  bool ok = report(m_editor.removeUser(currentUser()));
  // After a removal the first remaining user is selected.
  fillUsers({});
  return ok;
}

// Matches first the stored names in any case, then the shown texts whole. MatchFixedString is
// case-insensitive, so "camps" or a full shown text both find an entry, but "INTEREST" does not
// find "INTERESTRATES".
int RightsEditorWindow::procedureIndex(const std::string& procedure) const {
  if (procedure.empty())
    return -1;
  const QString name = QString::fromStdString(procedure);
  for (int i = 0; i < m_procedure->count(); ++i)
    if (m_procedure->itemData(i).toString().compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return m_procedure->findText(name, Qt::MatchFixedString);
}

QString RightsEditorWindow::shown(const std::string& procedure) const {
  const auto label = m_labels.find(upperName(procedure).toStdString());
  // A missing or empty label shows the name alone; otherwise "label (name)", such as "Set Up >
  // Camps (Camps)".
  if (label == m_labels.end() || label->second.empty())
    return QString::fromStdString(procedure);
  return QString::fromStdString(label->second) + " (" + QString::fromStdString(procedure) + ")";
}

void RightsEditorWindow::askToChoose() {
  // Clears the last message so it does not seem to answer this attempt.
  m_done->clear();
  m_port.message(textIn(spoken(m_afrikaans), "Choose a procedure from the list."),
                 windowTitle().toStdString(), Icon::Exclamation, ButtonOk, ButtonOk);
}

std::string RightsEditorWindow::chosenProcedure() {
  // The text in the field, which the user may have typed: only a name of the list, whole.
  const int index = procedureIndex(m_procedure->currentText().trimmed().toStdString());
  if (index >= 0)
    return m_procedure->itemData(index).toString().toStdString();
  askToChoose();
  return {};
}

void RightsEditorWindow::told(const std::string& procedure, const std::string& what) {
  m_done->setText(qtext(what));
  // Selecting the row fires currentCellChanged, which puts the procedure back in the field.
  for (int row = 0; row < m_rights->rowCount(); ++row)
    if (m_rights->item(row, 0)->data(Qt::UserRole).toString().compare(
            QString::fromStdString(procedure), Qt::CaseInsensitive) == 0)
      m_rights->setCurrentCell(row, 0);
}

bool RightsEditorWindow::setRight(const std::string& procedure, bool allowed) {
  std::string user = currentUser();
  if (user.empty())
    return false;
  // The procedure is resolved against the list, so a name it does not hold stores nothing and asks
  // the user to choose.
  const int index = procedureIndex(procedure);
  if (index < 0) {
    askToChoose();
    return false;
  }
  const std::string chosen = m_procedure->itemData(index).toString().toStdString();
  m_procedure->setCurrentIndex(index);
  // The field shows the entry's text, replacing whatever case the user typed.
  m_procedure->setEditText(m_procedure->itemText(index));
  bool ok = report(m_editor.setRight(user, chosen, allowed));
  // fillRights clears the message and rebuilds the rows, so told() must run after it to find the
  // new row.
  fillRights();
  if (ok) {
    // %1 is the procedure as shown, %2 the user's name.
    const std::vector<std::string> values = {shown(chosen).toStdString(), user};
    told(chosen, allowed ? textIn(spoken(m_afrikaans), "%1 is allowed to %2.", values)
                         : textIn(spoken(m_afrikaans), "%1 is denied to %2.", values));
  } else {
    m_done->clear();
  }
  return ok;
}

bool RightsEditorWindow::clearRight() {
  std::string user = currentUser();
  if (user.empty())
    return false;
  // An empty result means the user has already been asked to choose.
  const std::string chosen = chosenProcedure();
  if (chosen.empty())
    return false;
  bool ok = report(m_editor.clearRight(user, chosen));
  fillRights();
  if (ok)
    told(chosen, textIn(spoken(m_afrikaans), "The right to %1 of %2 is cleared: allowed.",
                        {shown(chosen).toStdString(), user}));
  else
    m_done->clear();
  return ok;
}

std::optional<std::pair<std::string, std::string>>
QtAccessPrompter::askLogin(const std::string& title, int attempt) {
  // The title is the program's name, which no language translates, and after " | " the words
  // of the window, which are translated with it.
  const std::string::size_type bar = title.rfind(" | ");
  std::string name = bar == std::string::npos ? title : title.substr(0, bar);
  // The product is known by its name in the user's language.
  if (const std::string english = productTitleIn(kEnglish); name.rfind(english, 0) == 0)
    name = productTitle() + name.substr(english.size());
  // Skips the three characters of " | ".
  const std::string words = bar == std::string::npos ? std::string() : title.substr(bar + 3);
  // Built in the first language when the program translates it.
  LoginDialog d(words, attempt, !windowServices().translate && m_control.afrikaans(), m_parent);
  // The translation may replace the title the constructor set, which is why the title is rebuilt
  // after it.
  translatedAsTheProgram(&d);
  // The untranslated name is put back before the possibly translated words; with no words the
  // title is the name alone.
  d.setWindowTitle(QString::fromStdString(name) +
                   (words.empty() ? QString() : " | " + d.windowTitle()));
  if (d.exec() != QDialog::Accepted)
    return std::nullopt;
  return d.take();
}

std::optional<std::pair<std::string, std::string>> QtAccessPrompter::setUpSupervisor() {
  // Afrikaans only when there is no translator; otherwise it is built in English and translate()
  // rewrites it.
  UserDialog d(UserDialog::Purpose::FirstSupervisor,
               !windowServices().translate && m_control.afrikaans(), {}, m_parent);
  // With no translator the result is false and the texts built above stay.
  d.translate();
  if (d.exec() != QDialog::Accepted)
    return std::nullopt;
  return d.take();
}

void QtAccessPrompter::editRights(AccessEditor& editor) {
  // The rights editor opens after the log-in, so it uses the user's language directly. With no
  // name source set it offers an empty list, and the labels come from the menus of the frame
  // around m_parent.
  RightsEditorWindow w(editor, m_control.afrikaans(),
                       m_names ? m_names() : std::vector<std::string>{}, m_parent,
                       procedureLabels(m_parent, m_control.afrikaans()));
  w.exec();
}

} // namespace ptl
