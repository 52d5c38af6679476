#include "app/data_sets_window.h"

#include "app/data_sets.h"
#include "app/program.h"
#include "data/control_files.h"
#include "data/files_control.h"
#include "data/globals.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/framework/product_title.h"
#include "platform/framework/user_port.h"
#include "platform/records/server_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace ptl {

namespace {

// The program directory's data-sets file: its disk name follows the program directory.
void nameTheRegister(const std::string& programDir) {
  globals().update([&](Globals& g) {
    if (g.PROGRAMDIR.clip().empty())
      g.PROGRAMDIR = programDir;
  });
  SETCONTROLFILES();
}

// The windows closed before another set is chosen may ask about what was typed in them: the user
// answers with the usual cursor, not the busy one of the choice (chooseInBuffer).
DataSetServices askingWithTheUsualCursor(DataSetServices services) {
  if (std::function<bool()> close = services.closeWindows)
    services.closeWindows = [close = std::move(close)] {
      QApplication::restoreOverrideCursor();
      const bool closed = close();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      return closed;
    };
  return services;
}

// The choice's services, with `busy` told while the integrity checker runs: the window's busy text
// shows then, and never under a message of the choice.
DataSetServices busyWhileChecking(DataSetServices services, std::function<void(bool)> busy) {
  auto run = services.runChecker;
  services.runChecker = [run, busy](const std::string& program, const std::string& folder) {
    busy(true);
    RunResult r = run ? run(program, folder) : runAndWait(program, {}, folder);
    busy(false);
    return r;
  };
  return services;
}

} // namespace

// Passes all on to the user's port. A warning held in it goes out first, before anything else is
// told or asked, or not at all when dropped: a choice made for the user that the set's server
// refuses tells only why.
class HeldWarningPort : public UserPort {
public:
  explicit HeldWarningPort(UserPort* port) : m_port(port) {}

  void hold(std::string text, std::string caption) {
    m_text = std::move(text);
    m_caption = std::move(caption);
    m_holding = true;
  }
  void drop() { m_holding = false; }
  void release() {
    if (!m_holding)
      return;
    m_holding = false;
    if (m_port)
      m_port->message(m_text, m_caption, Icon::Exclamation);
  }

  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override {
    release();
    return m_port ? m_port->message(text, caption, icon, buttons, defaultButton) : defaultButton;
  }
  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override {
    release();
    return m_port ? m_port->choose(text, caption, icon, buttons, defaultButton) : defaultButton;
  }
  bool stop(const std::string& text) override {
    release();
    return m_port ? m_port->stop(text) : false;
  }

private:
  UserPort* m_port;
  std::string m_text, m_caption;
  bool m_holding = false;
};

namespace {

// The choice's services telling through `held`: its warning goes out before the windows are
// closed or the checker runs as well.
DataSetServices throughHeld(DataSetServices services, HeldWarningPort& held) {
  services.port = &held;
  if (std::function<bool()> close = services.closeWindows)
    services.closeWindows = [close = std::move(close), &held] {
      held.release();
      return close();
    };
  auto run = services.runChecker;
  services.runChecker = [run, &held](const std::string& program, const std::string& folder) {
    held.release();
    return run ? run(program, folder) : runAndWait(program, {}, folder);
  };
  return services;
}

} // namespace

DataSetsWindow::DataSetsWindow(Session& session, DataSetServices services, QWidget* parent)
    : BrowseWindow(
          session, {"DataSets", "Program Data Sets", "QuickWindow", "PTLAPP", "DataSets"},
          session.access<OVS90>(),
          {{"Set #", "@n6", OVS90::desc().fieldIndex("DataSetNumber"), 30, Qt::AlignRight, {}},
           {"Data Set Name", "@s40", OVS90::desc().fieldIndex("SetName"), 120, Qt::AlignLeft, {}},
           {"Set Directory",
            "@s128",
            OVS90::desc().fieldIndex("SetDirectory"),
            160,
            Qt::AlignLeft,
            {}}},
          {{"Set &Number",
            {OVS90::DataSetNumberKey, 0, {}, {}},
            OVS90::desc().fieldIndex("DataSetNumber"),
            LocatorKind::Incremental},
           {"Set N&ame",
            {OVS90::SetNameKey, 0, {}, {}},
            OVS90::desc().fieldIndex("SetName"),
            LocatorKind::Incremental}},
          parent),
      m_services(askingWithTheUsualCursor(std::move(services))),
      m_held(std::make_unique<HeldWarningPort>(m_services.port)),
      m_choice(std::make_unique<DataSetChoice>(
          busyWhileChecking(throughHeld(m_services, *m_held), [this](bool on) {
            if (m_busy)
              m_busy->setVisible(on);
          }))) {
  BrowseButtons buttons;
  buttons.select = "Se&lect";
  buttons.change = "&Edit";
  setButtons(buttons);
  std::string programDir = m_services.programDir;
  setUpdateForm([programDir](Session& s) {
    EditDataSets form(s, programDir);
    return form.run();
  });
}

DataSetsWindow::~DataSetsWindow() = default;

bool DataSetsWindow::init() {
  nameTheRegister(m_services.programDir);
  if (!BrowseWindow::init())
    return false;
  m_busy = new QLabel("Busy with file integrity....", this);
  m_busy->setObjectName("?BusyText");
  m_busy->hide();
  if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
    box->insertWidget(box->count() - 1, m_busy);
  int lastUsed = IniFile(settingsFileIn(m_services.programDir)).get("USER", "LastUsed", 1);
  if (model()->rowCount() > 0)
    locate(std::to_string(lastUsed));
  // Wide enough for a folder below a usual program directory.
  resize(std::max(width(), 640), height());
  return true;
}

void DataSetsWindow::kill() {
  BrowseWindow::kill();
  // A set that can be read but not saved keeps the units it has.
  if (!m_chosen || m_choice->readOnly())
    return;
  // A chosen set always has its units to weigh feed in.
  Session units(m_services.port);
  units.errors = m_services.errors;
  units.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
  seedDefaultUnits(units);
}

bool DataSetsWindow::chooseInBuffer() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const SetChoice choice = m_choice->choose(session().buffer<OVS90>());
  QApplication::restoreOverrideCursor();
  if (choice.serverAway)
    m_held->drop();
  showSetChoice(m_held.get(), choice);
  m_held->release();
  return choice.chosen();
}

bool DataSetsWindow::addFirstSet() {
  auto& file = session().access<OVS90>();
  OVS90& set = file.record;
  set.clear();
  set.DataSetNumber = 1;
  set.SetName = userText("Data set 1");
  // DATA001 unless a set deleted earlier left its files there.
  const std::string folder = proposeFolder(m_services.programDir, 1, {});
  set.SetDirectory = folder;
  // The one moment a set's store is made; a set whose store could not be made is not listed.
  std::string why;
  if (!makeNewDataSet(folder, &why)) {
    m_held->message(newDataSetRefusal(folder, why), productTitle(), Icon::Exclamation, ButtonOk,
                    ButtonOk);
    return false;
  }
  return file.insert() == Level::Benign;
}

void DataSetsWindow::closeWithoutChoosing() {
  m_closing = true;
  finish(RequestCancelled);
}

bool DataSetsWindow::chooseBeforeClosing() {
  if (m_chosen || m_closing)
    return true;
  if (response() == RequestCompleted) {
    // Select: the row is in the buffer.
    if (!chooseInBuffer()) {
      setResponse(RequestCancelled);
      return false;
    }
    m_chosen = true;
    return true;
  }
  m_closing = true;
  // Closed while a set is open: that set stays, and nothing is chosen for the user.
  if (!globals().read([](const Globals& g) { return g.DATADIR.clip().empty(); }))
    return true;
  // Held until the choice tells or asks something: one whose set's server is away tells only
  // that.
  m_held->hold(userText("You did not select a Data Set ...|Now automatically selecting the "
                        "highlighted set"),
               userText("Warning! No Data Set selected"));
  int row = currentRow();
  if (row < 0 && model()->rowCount() > 0)
    row = 0;
  if (row >= 0) {
    if (session().access<OVS90>().reget(model()->position(row)) != Level::Benign) {
      m_held->release();
      return true;
    }
  } else if (!addFirstSet()) {
    m_held->release();
    return true;
  }
  // A folder that cannot be made leaves no set chosen; the window closes all the same, so the
  // frame can still be left.
  m_chosen = chooseInBuffer();
  return true;
}

void DataSetsWindow::done(int r) {
  if (!chooseBeforeClosing())
    return;
  BrowseWindow::done(r);
}

void DataSetsWindow::closeEvent(QCloseEvent* event) {
  if (!chooseBeforeClosing()) {
    event->ignore();
    return;
  }
  BrowseWindow::closeEvent(event);
}

EditDataSets::EditDataSets(Session& session, std::string programDir, QWidget* parent)
    : UpdateForm(session,
                 {"EditDataSets", "Edit Data Sets", "QuickWindow", "PTLAPP", "EditDataSets"},
                 session.access<OVS90>(), parent),
      m_programDir(std::move(programDir)) {
  const FileDesc& d = OVS90::desc();
  m_name = addEntry("Data Set Name .:", "?OV90:SetName", d.fieldIndex("SetName"), "@s40");
  m_folder = addEntry("Where is the data stored? .:", "?OV90:SetDirectory",
                      d.fieldIndex("SetDirectory"), "@s128");
  // The whole folder stays readable without a form as wide as 128 characters.
  m_folder->setFixedWidth(m_folder->fontMetrics().averageCharWidth() * 60 + 16);
  addEntry("Address 1 .:", "?OV90:Add1", d.fieldIndex("Add1"), "@s25");
  addEntry("Address 2 .:", "?OV90:Add2", d.fieldIndex("Add2"), "@s25");
  addEntry("Post Code .:", "?OV90:PCode", d.fieldIndex("PCode"), "@s10");
  addEntry("Telephone # .:", "?OV90:Telephone", d.fieldIndex("Telephone"), "@s40");
  addEntry("Fax Number .:", "?OV90:FaxNumber", d.fieldIndex("FaxNumber"), "@s40");

  // Several computers share a set kept on a server; its folder then holds only its settings.
  QFormLayout* server = addGroup("Several computers on one data set");
  m_onServer = new QCheckBox(QString::fromUtf8("Kept on a PostgreSQL server"), this);
  m_onServer->setObjectName("?ServerStore");
  server->addRow(m_onServer);
  auto entry = [&](const char* prompt, const char* control, const char* tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(control);
    e->setToolTip(QString::fromUtf8(tip));
    e->setMaxLength(63);
    addRow(prompt, e, nullptr, server);
    return e;
  };
  m_service = entry("Service .:", "?ServerService",
                    "The service in pg_service.conf that names the server; blank: this computer");
  m_database = entry("Database .:", "?ServerDatabase", "The database on the server");
  m_schema = entry("Schema .:", "?ServerSchema",
                   "The data set's own schema: small letters, digits and underscores");
  auto follow = [this] {
    const bool editable = m_onServer->isEnabled() && m_onServer->isChecked();
    for (QLineEdit* e : {m_service, m_database, m_schema})
      e->setEnabled(editable);
  };
  connect(m_onServer, &QCheckBox::toggled, this, follow);
  follow();
}

std::string EditDataSets::folder() const {
  std::filesystem::path f(m_folder->text().trimmed().toStdString());
  if (f.is_relative())
    f = std::filesystem::path(m_programDir) / f;
  return f.lexically_normal().string();
}

bool EditDataSets::serverTakesNewSet() {
  ServerStore store{m_service->text().trimmed().toStdString(),
                    m_database->text().trimmed().toStdString(),
                    m_schema->text().trimmed().toStdString()};
  std::optional<std::string> why = unfitSchemaName(store.schema);
  QLineEdit* entry = m_schema;
  if (!why) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DbResult reached = reachServerStore(store);
    QApplication::restoreOverrideCursor();
    if (!reached) {
      why = reached.text;
      entry = m_service;
    }
  }
  if (!why)
    return true;
  if (UserPort* port = session().userPort())
    port->message(userText("The data set cannot be kept on the server:|") + *why, productTitle(),
                  Icon::Exclamation);
  entry->setFocus(Qt::OtherFocusReason);
  return false;
}

std::string EditDataSets::freeFolder() {
  auto& file = session().access<OVS90>();
  // The folders of the registered sets, read beside the form's own position.
  std::vector<std::string> used;
  OVS90 row;
  Cursor c(file.table(), -1);
  while (c.next(&row))
    used.push_back(row.SetDirectory.str());
  return proposeFolder(m_programDir, static_cast<int>(file.records()), used);
}

void EditDataSets::primed() {
  session().access<OVS90>().record.SetDirectory = freeFolder();
}

void EditDataSets::accept() {
  okPressed();
}

void EditDataSets::okPressed() {
  std::string missing;
  QLineEdit* entry = nullptr;
  if (m_name->text().trimmed().isEmpty()) {
    missing = userText("Please give the data set a name.");
    entry = m_name;
  } else if (m_folder->text().trimmed().isEmpty()) {
    missing = userText("The data set has no folder for its data.");
    entry = m_folder;
  }
  if (missing.empty()) {
    const bool onServer = request() == InsertRecord && m_onServer->isChecked();
    if (onServer && !serverTakesNewSet())
      return;
    const bool adding = request() == InsertRecord;
    const std::string where = folder();
    if (adding) {
      // Its folder names the server from now on, for every program that opens it; a set kept in
      // a file gets its store now, the one moment a set's store is made. A set whose folder or
      // store cannot be made is not written: the form stays as typed, for another folder.
      std::string why;
      const bool made =
          onServer ? makeFolder(where) &&
                         recordServerStore(where, {m_service->text().trimmed().toStdString(),
                                                   m_database->text().trimmed().toStdString(),
                                                   m_schema->text().trimmed().toStdString()})
                   : makeNewDataSet(where, &why);
      if (!made) {
        if (UserPort* port = session().userPort())
          port->message(newDataSetRefusal(where, why), productTitle(), Icon::Exclamation);
        m_folder->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
    completeForm();
    return;
  }
  if (UserPort* port = session().userPort())
    port->message(missing, productTitle(), Icon::Exclamation);
  entry->setFocus(Qt::OtherFocusReason);
}

bool EditDataSets::init() {
  if (!UpdateForm::init())
    return false;
  // A set stored without a folder is offered a free one, as a new set is.
  auto& set = session().access<OVS90>().record;
  if (request() == ChangeRecord && clipped(set.SetDirectory.view()).empty()) {
    set.SetDirectory = freeFolder();
    refresh();
  }
  // Where the set lives is chosen when it is added; a set's settings show it afterwards.
  if (request() != InsertRecord) {
    const std::optional<ServerStore> store = serverStoreOf(folder());
    m_onServer->setChecked(store.has_value());
    if (store) {
      m_service->setText(QString::fromStdString(store->service));
      m_database->setText(QString::fromStdString(store->database));
      m_schema->setText(QString::fromStdString(store->schema));
    }
    m_onServer->setEnabled(false);
    for (QLineEdit* e : {m_service, m_database, m_schema}) {
      e->setEnabled(true);
      e->setReadOnly(true);
    }
  }
  // The folder is set once, when the set is added; the name only while it is blank.
  m_folder->setReadOnly(true);
  m_folder->setFocusPolicy(Qt::NoFocus);
  if (!clipped(session().buffer<OVS90>().SetName.view()).empty())
    m_name->setReadOnly(true);
  return true;
}

std::unique_ptr<DataSetsWindow> makeDataSetsWindow(Session& session, DataSetServices services) {
  // The window always selects, whatever its caller asked.
  session.GLOBALREQUEST = SelectRecord;
  return std::make_unique<DataSetsWindow>(session, std::move(services));
}

void DataSets(Session& session) {
  makeDataSetsWindow(session, dataSetServices())->run();
}

void EditDataSetsProcedure(Session& session) {
  EditDataSets(session, dataSetServices().programDir).run();
}

} // namespace ptl
