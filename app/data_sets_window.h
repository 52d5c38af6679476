#pragma once
// The data-sets window "DataSets": the registered sets, choosing one (Select, a double click, or
// closing without a choice, which takes the highlighted set while none is open), and the form
// "EditDataSets" for adding and changing them.

#include "app/data_set_services.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/update_form.h"

#include <memory>

class QCheckBox;
class QLabel;

namespace ptl {

class DataSetChoice;
class HeldWarningPort;

class DataSetsWindow : public BrowseWindow {
  Q_OBJECT

public:
  DataSetsWindow(Session& session, DataSetServices services, QWidget* parent = nullptr);
  ~DataSetsWindow() override;

  bool chosen() const { return m_chosen; }
  QLabel* busyText() const { return m_busy; }
  const DataSetChoice& choice() const { return *m_choice; }
  // Closes the window without choosing a set: the frame opens it again in the language the user
  // has just chosen.
  void closeWithoutChoosing();

protected:
  bool init() override;
  void kill() override;
  void done(int r) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Whatever closes the window chooses a set first, unless a set is open already. False keeps the
  // window open (the chosen set's folder could not be made).
  bool chooseBeforeClosing();
  bool chooseInBuffer();
  bool addFirstSet();

  DataSetServices m_services;
  // The choice's way to the user: it holds the warning of a choice made for the user until the
  // choice tells or asks something.
  std::unique_ptr<HeldWarningPort> m_held;
  std::unique_ptr<DataSetChoice> m_choice;
  QLabel* m_busy = nullptr;
  bool m_chosen = false;
  bool m_closing = false;
};

class EditDataSets : public UpdateForm {
  Q_OBJECT

public:
  EditDataSets(Session& session, std::string programDir, QWidget* parent = nullptr);

protected:
  bool init() override;
  void primed() override;
  void accept() override;

private:
  // OK: a set needs a name and a folder before it is written (a nameless set would also block
  // every later new set, whose blank name it already holds).
  void okPressed();
  std::string freeFolder();
  // A new set kept on a server: its schema's name must do and the server must take it. False,
  // after telling the user, when not.
  bool serverTakesNewSet();
  // The set's folder, made absolute against the program directory.
  std::string folder() const;

  std::string m_programDir;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_folder = nullptr;
  // Where a set for several computers lives: a schema on a PostgreSQL server, named in its
  // folder's settings. Chosen when the set is added; shown afterwards.
  QCheckBox* m_onServer = nullptr;
  QLineEdit* m_service = nullptr;
  QLineEdit* m_database = nullptr;
  QLineEdit* m_schema = nullptr;
};

// The window with the request to select, ready to run or to open in the workspace.
std::unique_ptr<DataSetsWindow> makeDataSetsWindow(Session& session, DataSetServices services);

// The procedures by name: they run their windows with the program's data-set services.
void DataSets(Session& session);
void EditDataSetsProcedure(Session& session);

} // namespace ptl
