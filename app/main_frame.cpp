#include "app/main_frame.h"

#include "platform/base/message_texts.h"
#include "platform/windows/window_registry.h"

#include "app/data_sets_window.h"
#include "app/menu_table.h"
#include "app/program.h"
#include "app/program_help.h"
#include "app/program_services.h"
#include "app/translator_hooks.h"
#include "app/window_font.h"
#include "app/window_font_settings.h"
#include "data/posting_runner.h"
#include "platform/access/access_control.h"
#include "platform/base/date_time.h"
#include "platform/base/program_locale.h"
#include "platform/base/store_files.h"
#include "platform/base/user_language.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/print_dialog.h"
#include "platform/windows/procedure_window.h"
#include "platform/windows/screen_place.h"
#include "ui/translator_windows.h"

#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace ptl {

namespace {

// The frame's timer ticks once a second (100 hundredths).
constexpr int kTimerInterval = 1000;

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// The text with an access key: its own, or else its first letter that no text in `taken` has;
// the key is taken from then on. The language file names its languages without one.
QString withAccessKey(const QString& s, std::set<QKeySequence>& taken) {
  QKeySequence key = QKeySequence::mnemonic(s);
  if (!key.isEmpty()) {
    taken.insert(key);
    return s;
  }
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (!s[i].isLetterOrNumber())
      continue;
    const QString keyed = s.left(i) + '&' + s.mid(i);
    key = QKeySequence::mnemonic(keyed);
    if (!key.isEmpty() && taken.insert(key).second)
      return keyed;
  }
  return s;
}

// Keeps a window's session as long as the window.
class SessionHolder : public QObject {
public:
  using QObject::QObject;
  std::shared_ptr<Session> session;
};

// The data-sets window chooses the set the other windows work on; it is of no set itself.
bool isDataSetsWindow(const QMdiSubWindow* sub) {
  return sub->widget() && sub->widget()->objectName() == "DataSets";
}

// The procedures the frame starts: those of the program's services.
ProcedureRegistry& frameProcedures(Program& program) {
  if (!program.services())
    throw std::logic_error("the frame needs the program's services");
  return program.services()->procedures();
}

} // namespace

MainFrame::MainFrame(Program& program, QWidget* parent)
    : QMainWindow(parent), m_program(program), m_registry(frameProcedures(program)),
      m_logic(program.access(), program.errors(), program.userPort(),
              program.environment().currentDir, program.environment().programFileDir,
              program.services()) {
  setObjectName("Main");
  setWindowTitle("Pastrel");
}

MainFrame::~MainFrame() {
  if (m_opened && !m_closed)
    close();
}

void MainFrame::Main(Program& program) {
  MainFrame frame(program);
  if (!frame.open())
    return;
  QEventLoop loop;
  connect(&frame, &MainFrame::frameClosed, &loop, &QEventLoop::quit);
  frame.show();
  frame.opened();
  loop.exec();
}


// The first start, with no place kept: a laptop's or a small office screen is used whole, so
// that the wider windows (the rations, the graphs) fit inside the frame; a larger screen gets
// a frame of a large laptop's screen, centred.
void MainFrame::openToFitTheScreen() {
  constexpr QSize kSmallScreen(1440, 900);
  const QRect room = freeScreenAreaFor(frameGeometry(), this);
  if (!room.isValid()) {
    keepOnScreen(*this);
    return;
  }
  if (room.width() <= kSmallScreen.width() || room.height() <= kSmallScreen.height()) {
    // Without a window manager nothing maximizes a window: it takes the room itself as well.
    placeOnScreen(*this, room.topLeft(), room.size());
    setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  const QSize size(std::min(room.width(), kSmallScreen.width()),
                   std::min(room.height(), kSmallScreen.height()));
  placeOnScreen(*this, room.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

bool MainFrame::open() {
  if (!m_logic.open()) {
    m_logic.close();
    m_closed = true;
    return false;
  }
  m_opened = true;

  m_workspace = new QMdiArea(this);
  m_workspace->setObjectName("?Workspace");
  // Closing a window brings back the one used before it.
  m_workspace->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  // Read through the store gate, as every file the program opens.
  const GatedRead wallpaper = readThroughGate(m_program.environment().currentDir + "/Pastrel.bmp");
  QPixmap picture;
  if (wallpaper.bytes && picture.loadFromData(QByteArray::fromStdString(*wallpaper.bytes)))
    m_workspace->setBackground(QBrush(picture));
  else
    m_workspace->setBackground(QColor(0x5f, 0x7f, 0x6a));
  setCentralWidget(m_workspace);

  m_date = new QLabel(this);
  m_date->setObjectName("?Date");
  m_time = new QLabel(this);
  m_time->setObjectName("?Time");
  m_date->setContentsMargins(8, 0, 8, 0);
  m_time->setContentsMargins(8, 0, 8, 0);
  statusBar()->addPermanentWidget(m_date);
  statusBar()->addPermanentWidget(m_time);

  buildMenus();
  // The translator walks the menus down to the last item of the menu table; the Language menu,
  // added after it, lies beyond and is never walked (its items change with the languages).
  m_lastMenuControl = QtWindowControls(this).lowestMenu();
  translateFrame(0);
  buildLanguageMenu();

  // The font settings are read once per process, from the program directory.
  IniManager programIni(m_program.environment().currentDir + "/" + kWindowFile);
  fetchAnyFont(programIni);
  applyAnyFont(this);

  resize(900, 640);
  // The frame opens before a data set is chosen, so its place is read from the program
  // directory's window file, and it is written back there (storePlace).
  WindowPlace place;
  if (programIni.fetchWindow("Main", place) && place.width > 0 && place.height > 0) {
    // Wholly on a screen, wherever it was left (a larger screen, one since removed).
    placeOnScreen(*this, QPoint(place.x, place.y), QSize(place.width, place.height));
    if (place.maximized)
      setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    openToFitTheScreen();
  }
  auto* ctrlF8 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
  ctrlF8->setContext(Qt::ApplicationShortcut);
  connect(ctrlF8, &QShortcut::activated, this, &MainFrame::editRights);

  QIcon icon(text(m_program.environment().currentDir + "/PtlApp.ico"));
  if (!icon.isNull()) {
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
  }
  auto helpFile = [this] { return m_logic.helpFile(); };
  auto closeSetWindows = [frame = QPointer<MainFrame>(this)] {
    return !frame || frame->closeSetWindows();
  };
  connectFrame(this, m_program, m_registry, helpFile, closeSetWindows);

  m_timer = new QTimer(this);
  m_timer->setInterval(kTimerInterval);
  connect(m_timer, &QTimer::timeout, this, [this] {
    showStatus();
    afterEvent();
  });
  m_timer->start();
  afterEvent();
  showStatus();
  return true;
}

void MainFrame::opened() {
  fillScreenWhereNothingMaximizes(*this);
  QTimer::singleShot(0, this, [this] { command(kDataSetsItem); });
}

void MainFrame::buildMenus() {
  for (const MenuDef& d : menuDefs()) {
    QMenu* m = d.parent == 0 ? menuBar()->addMenu(text(d.text)) : nullptr;
    if (!m) {
      QMenu* parentMenu = m_menus.at(d.parent);
      if (d.line)
        parentMenu->addSeparator();
      m = parentMenu->addMenu(text(d.text));
    }
    m->setObjectName(QString("?Menu%1").arg(-d.number));
    m->setProperty("ptlControl", d.number);
    m->menuAction()->setStatusTip(text(d.hint));
    m_menus[d.number] = m;
    for (const MenuItem& item : menuItems()) {
      if (item.menu != d.number)
        continue;
      if (item.line)
        m->addSeparator();
      QAction* a = m->addAction(text(item.text));
      a->setObjectName(QString("?Item%1").arg(-item.number));
      a->setProperty("ptlControl", item.number);
      a->setStatusTip(text(item.hint));
      if (item.command == MenuCommand::Start)
        a->setProperty("ptlProcedure", text(item.procedure));
      int number = item.number;
      // After the menu has closed, so a window the item opens gets the focus.
      connect(a, &QAction::triggered, this,
              [this, number] { QTimer::singleShot(0, this, [this, number] { command(number); }); });
      m_actions[item.number] = a;
    }
  }
}

QAction* MainFrame::action(int number) const {
  auto it = m_actions.find(number);
  return it == m_actions.end() ? nullptr : it->second;
}

QMenu* MainFrame::menu(int number) const {
  auto it = m_menus.find(number);
  return it == m_menus.end() ? nullptr : it->second;
}

void MainFrame::translateFrame(SHORT language) {
  translator().translateWindow(this, "AppFrame", "Main", "PTLAPP", m_lastMenuControl, language);
}

void MainFrame::buildLanguageMenu() {
  if (m_languageMenu) {
    menuBar()->removeAction(m_languageMenu->menuAction());
    m_languageMenu->deleteLater();
    m_languageMenu = nullptr;
  }
  LanguageMenu model = m_logic.languageMenu();
  m_languages = model.entries;
  if (!model.shown)
    return;
  // The menu's own title has none: the menu bar's titles and the windows in the workspace,
  // which share the keyboard with it, have taken the letters of "Taal".
  m_languageMenu = menuBar()->addMenu(text(model.text));
  m_languageMenu->setObjectName("?LanguageMenu");
  std::set<QKeySequence> items;
  for (std::size_t i = 0; i < model.entries.size(); ++i) {
    QAction* a = m_languageMenu->addAction(withAccessKey(text(model.entries[i].name), items));
    a->setObjectName(QString("?Language%1").arg(model.entries[i].number));
    a->setCheckable(true);
    a->setChecked(model.entries[i].checked);
    int index = static_cast<int>(i);
    connect(a, &QAction::triggered, this,
            [this, index](bool checked) { languageChosen(index, checked); });
  }
}

void MainFrame::languageChosen(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(m_languages.size()) || !m_languageMenu)
    return;
  if (!checked) {
    // The language already in force: its mark stays and nothing changes.
    if (QAction* a = m_languageMenu->actions().value(index))
      a->setChecked(true);
    return;
  }
  SHORT number = m_languages[static_cast<std::size_t>(index)].number;
  m_logic.chooseLanguage(number);
  translateFrame(number);
  // The data sets window, open at a first start when the language is chosen, opens again in it:
  // it holds nothing typed.
  for (QMdiSubWindow* sub : m_workspace->subWindowList())
    if (sub->isVisible() && isDataSetsWindow(sub))
      if (auto* sets = qobject_cast<DataSetsWindow*>(sub->widget())) {
        sets->closeWithoutChoosing();
        openDataSets();
        break;
      }
  // Rebuilt after this click has been handled: the clicked item belongs to the old menu.
  QTimer::singleShot(0, this, [this] {
    buildLanguageMenu();
    afterEvent();
  });
}

void MainFrame::command(int number) {
  const MenuItem* item = findMenuItem(number);
  if (!item)
    return;
  switch (item->command) {
  case MenuCommand::Start:
    startProcedure(item->procedure);
    break;
  case MenuCommand::Backup:
    m_logic.startBackup();
    break;
  case MenuCommand::PrintSetup:
    printSetup();
    break;
  case MenuCommand::Fonts:
    chooseFont();
    break;
  case MenuCommand::Exit:
    close();
    return;
  case MenuCommand::HelpContents:
    showHelp("contents");
    break;
  case MenuCommand::HelpSearch:
    showHelp("contents");
    if (HelpViewer* v = helpViewer())
      v->startSearch();
    break;
  case MenuCommand::HelpOnHelp:
    showHelp("HowToUseHelp");
    break;
  }
  afterEvent();
}

void MainFrame::startProcedure(const std::string& procedure) {
  if (procedure == "DataSets") {
    if (m_logic.mayRun(procedure))
      openDataSets();
    return;
  }
  if (!m_logic.mayRun(procedure))
    return;
  // Windows on the data files wait for a data set, so none opens its files in the program
  // directory.
  if (!m_logic.hasDataSet()) {
    if (UserPort* port = m_program.userPort())
      port->message(userText("Please choose a data set first."), productTitle(), Icon::Exclamation);
    openDataSets();
    return;
  }
  // A window opens in the workspace with a session of its own; other procedures run as they are.
  if (WindowFactory factory = windowRegistry(*m_program.services()).find(procedure)) {
    std::shared_ptr<Session> session = m_logic.newSession();
    QPointer<ProcedureWindow> window = factory(*session).release();
    window->open(m_workspace);
    if (window)
      (new SessionHolder(window))->session = std::move(session);
    return;
  }
  m_logic.startProcedure(procedure, m_registry);
}

ProcedureWindow* MainFrame::openDataSets() {
  // One data-sets window at a time: a second choice while one is open would race the first.
  for (QMdiSubWindow* sub : m_workspace->subWindowList()) {
    if (sub->isVisible() && isDataSetsWindow(sub)) {
      m_workspace->setActiveSubWindow(sub);
      return qobject_cast<ProcedureWindow*>(sub->widget());
    }
  }
  std::shared_ptr<Session> session = m_logic.newSession();
  session->dataDir = m_program.environment().currentDir;
  DataSetServices services = dataSetServices();
  services.mayStartBackup = [this] { return m_logic.mayRun(kBackupProcedure); };
  services.chosen = [this](const std::string& folder) {
    m_program.setWorkingFolder(folder);
    afterEvent();
  };
  QPointer<ProcedureWindow> window = makeDataSetsWindow(*session, std::move(services)).release();
  // The window is Qt's from here on: it deletes itself when closed.
  window->open(m_workspace);
  if (window) {
    // Its last child, so the session outlives everything the window made on it.
    auto* holder = new SessionHolder(window);
    holder->session = std::move(session);
  }
  return window;
}

bool MainFrame::closeSetWindows() {
  // Closing one window may close or delete others (a tag list its launcher opened).
  QList<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* sub : m_workspace->subWindowList())
    windows.append(sub);
  for (const QPointer<QMdiSubWindow>& sub : windows) {
    if (!sub || !sub->isVisible() || isDataSetsWindow(sub))
      continue;
    if (sub->close())
      continue;
    if (sub)
      m_workspace->setActiveSubWindow(sub);
    return false;
  }
  return true;
}

void MainFrame::editRights() {
  m_program.access().ds_SetAccess(m_logic.loginHandle(), "Access" + std::string(250, '|'), "Main");
}

void MainFrame::chooseFont() {
  if (anyFont().disable)
    return;
  bool ok = false;
  // Qt's own title, "Select Font", which the dialog translator gives in the user's language.
  QFont font = QFontDialog::getFont(&ok, chosenFont(this->font()), this);
  if (!ok)
    return;
  IniManager programIni(m_program.environment().currentDir + "/" + kWindowFile);
  storeAnyFont(font, programIni);
  applyAnyFont(this);
}

QPrinter& MainFrame::printer() {
  if (!m_printer)
    m_printer = std::make_unique<QPrinter>();
  return *m_printer;
}

void MainFrame::printSetup() {
  PrintDialog dialog(&printer(), this);
  dialog.setObjectName("PrintSetup");
  dialog.exec();
}

void MainFrame::afterEvent() {
  if (m_logic.refresh()) {
    useProgramLocale(userLanguage());
  }
  QString title = text(m_logic.title());
  if (windowTitle() != title)
    setWindowTitle(title);
}

void MainFrame::showStatus() {
  const SHORT language = static_cast<SHORT>(userLanguage());
  m_date->setText(text(statusDate(language, clock().today())));
  m_time->setText(text(statusTime(clock().now())));
}

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_opened && !m_closed)
    m_logic.activated();
}

void MainFrame::storePlace() {
  WindowPlace place;
  place.maximized = isMaximized();
  QRect g = isMaximized() ? normalGeometry() : geometry();
  place.x = pos().x();
  place.y = pos().y();
  place.width = g.width();
  place.height = g.height();
  IniManager(m_program.environment().currentDir + "/" + kWindowFile).updateWindow("Main", place);
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (m_closed || !m_opened) {
    event->accept();
    return;
  }
  // The set's windows close first, each as the user would close it: one that stays open keeps
  // the frame open, and the data-sets window, which chooses the highlighted set as it closes,
  // finds none left to close.
  if (!closeSetWindows()) {
    event->ignore();
    return;
  }
  m_workspace->closeAllSubWindows();
  const QList<QMdiSubWindow*> left = m_workspace->subWindowList();
  if (std::any_of(left.begin(), left.end(), [](QMdiSubWindow* w) { return w->isVisible(); })) {
    event->ignore();
    return;
  }
  m_closed = true;
  if (m_timer)
    m_timer->stop();
  m_logic.close();
  storePlace();
  event->accept();
  Q_EMIT frameClosed();
}

} // namespace ptl
