#pragma once
// The access component's windows: the log-in, the supervisor's set-up on a new installation and
// the access-rights editor (users, passwords, supervisors and rights per procedure).

#include "platform/access/access_control.h"
#include "platform/windows/qt_user_port.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ptl {

// Name and password. Shows why the previous try failed from the second attempt on.
class LoginDialog : public QDialog {
  Q_OBJECT

public:
  LoginDialog(const std::string& title, int attempt, bool afrikaans, QWidget* parent = nullptr);
  // The typed name and password; the password entry is emptied.
  std::pair<std::string, std::string> take();

private:
  QLineEdit* m_name;
  QLineEdit* m_password;
};

// A user's name and password, the password typed twice. Used for the first supervisor, for a new
// user and for a new password (then the name is fixed).
class UserDialog : public QDialog {
  Q_OBJECT

public:
  enum class Purpose { FirstSupervisor, NewUser, NewPassword };
  UserDialog(Purpose purpose, bool afrikaans, const std::string& name = {},
             QWidget* parent = nullptr);
  std::pair<std::string, std::string> take();
  bool supervisor() const;
  // On OK, once what was typed passes the dialog's own checks, hands the name, the password and
  // the supervisor's mark to `taker`, which does the work. A refusal (its text, not empty) is
  // told inside the dialog, which stays open with what was typed; the dialog closes once it is
  // taken.
  using Taker =
      std::function<std::string(const std::string& name, const std::string& password, bool)>;
  void takeWith(Taker taker) { m_taker = std::move(taker); }
  // Translates the dialog as the program translates its windows (the first supervisor's set-up
  // opens before the access component knows the user's language), its problems as texts of its
  // own. False, and nothing changed, when the program has no translator.
  bool translate();

  void accept() override;

private:
  QLineEdit* m_name;
  QLineEdit* m_password;
  QLineEdit* m_repeat;
  QCheckBox* m_supervisor = nullptr;
  QLabel* m_problem;
  QString m_problems[3]; // a name, a password, the same password twice: what is missing
  bool m_afrikaans;
  Taker m_taker;
};

// The access-rights editor over the component's tables.
class RightsEditorWindow : public QDialog {
  Q_OBJECT

public:
  // `labels`: what each procedure (by its name in capitals) is to the user, in the user's
  // language (the menu item it guards); the list shows it before the procedure's name.
  RightsEditorWindow(AccessEditor& editor, bool afrikaans, std::vector<std::string> procedures,
                     QWidget* parent = nullptr,
                     const std::map<std::string, std::string>& labels = {});

  // The actions behind the buttons, for the buttons and for tests.
  bool addUser(const std::string& name, const std::string& password, bool supervisor);
  bool changePassword(const std::string& password);
  bool setSupervisor(bool on);
  bool removeUser();
  // Allows or denies the procedure of the list with that name (any case), chooses it there and
  // says what was done; a name the list does not hold whole is refused and nothing is stored.
  bool setRight(const std::string& procedure, bool allowed);
  // Clears the right of the procedure chosen in the list.
  bool clearRight();
  void selectUser(const std::string& name);
  std::string currentUser() const;

private:
  void fillUsers(const std::string& select);
  void fillRights();
  bool report(const AccessResult& r);
  // The list's entry of that name (any case) or that shows that text, or -1.
  int procedureIndex(const std::string& procedure) const;
  // The procedure's name and what it is to the user, as the lists show it.
  QString shown(const std::string& procedure) const;
  void askToChoose();
  // The procedure chosen in the list, or empty (the user is told to choose one).
  std::string chosenProcedure();
  // Shows what the last change did to the procedure (`what`, its words filled in), and highlights
  // its row.
  void told(const std::string& procedure, const std::string& what);

  AccessEditor& m_editor;
  bool m_afrikaans;
  QListWidget* m_users;
  QCheckBox* m_supervisor;
  QTableWidget* m_rights;
  QComboBox* m_procedure;
  QLabel* m_done;
  bool m_filling = false;
  std::map<std::string, std::string> m_labels;
  QtUserPort m_port; // its messages, over the window
};

// What each procedure the frame's menus start is to the user (by its name in capitals): the menus'
// path to the item that guards it as the frame shows it ("Opstelling > Kampe"), the frame being
// `parent`'s window or the application's main window; "Main" is the program itself.
std::map<std::string, std::string> procedureLabels(QWidget* parent, bool afrikaans);

// The prompter the program hands to the access component.
class QtAccessPrompter : public AccessPrompter {
public:
  explicit QtAccessPrompter(AccessControl& control, QWidget* parent = nullptr)
      : m_control(control), m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }
  // The procedure names the rights editor offers.
  void setProcedureNames(std::function<std::vector<std::string>()> names) {
    m_names = std::move(names);
  }

  std::optional<std::pair<std::string, std::string>> askLogin(const std::string& title,
                                                              int attempt) override;
  std::optional<std::pair<std::string, std::string>> setUpSupervisor() override;
  void editRights(AccessEditor& editor) override;

private:
  AccessControl& m_control;
  QWidget* m_parent;
  std::function<std::vector<std::string>()> m_names;
};

} // namespace ptl
