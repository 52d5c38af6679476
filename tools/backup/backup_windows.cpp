#include "tools/backup/backup_windows.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/framework/ini_manager.h"
#include "platform/records/set_replace.h"
#include "platform/records/store.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/print_dialog.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/screen_place.h"
#include "ui/help_viewer_window.h"
#include "ui/translator.h"
#include "ui/translator_windows.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include <xcb/xcb.h>

namespace ptl {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

void restorePlace(QWidget* w, IniManager* ini, const std::string& procedure) {
  WindowPlace place;
  // Wholly on a screen, wherever it was left (a larger screen, one since removed).
  if (ini && ini->fetchWindow(procedure, place) && place.width > 0)
    placeOnScreen(*w, QPoint(place.x, place.y), QSize(place.width, place.height));
}

void keepPlace(QWidget* w, IniManager* ini, const std::string& procedure) {
  if (ini)
    ini->updateWindow(procedure, {w->x(), w->y(), w->width(), w->height(), w->isMaximized()});
}

// The application name under which the language file keeps the backup program's windows.
constexpr const char* kApplication = "PTLBACK";
// The backup program's own topic of the help file.
constexpr const char* kBackupTopic = "backup";

// A window's controls from 0 up, translated as it opens.
void translated(QWidget* w, const BackupTranslator& translate, const char* procedure) {
  if (translate)
    translate(w, "Window", procedure, QtWindowControls(w).lastControl());
}

UserPort* portFor(BackupWindowServices& services, std::unique_ptr<UserPort>& own, QWidget* w) {
  if (!services.port) {
    own = std::make_unique<QtUserPort>(w);
    services.port = own.get();
  }
  return services.port;
}

QPushButton* button(const char* name, const char* text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QLineEdit* displayField(const char* name, QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setReadOnly(true);
  f->setMinimumWidth(420);
  return f;
}

// Some programs close another program's window by destroying it (as a script's "close window"
// does). The window system then only tells us the window is gone: nothing closes the frame, and
// the program would run on without a window in the data set's folder. While it lives, the watch
// takes that notice as the frame's closing.
class WindowGoneWatch : public QAbstractNativeEventFilter {
public:
  explicit WindowGoneWatch(QWidget* window) : m_window(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~WindowGoneWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  WindowGoneWatch(const WindowGoneWatch&) = delete;
  WindowGoneWatch& operator=(const WindowGoneWatch&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !m_window)
      return false;
    // The window system's own notice only: one sent by another program has the high bit set.
    if (static_cast<const xcb_generic_event_t*>(message)->response_type != XCB_DESTROY_NOTIFY)
      return false;
    const auto* gone = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (m_window->internalWinId() == 0 || gone->window != m_window->internalWinId())
      return false;
    // Closed once the window system's event has been dealt with.
    QMetaObject::invokeMethod(
        m_window,
        [window = m_window] {
          if (window)
            window->close();
        },
        Qt::QueuedConnection);
    return false;
  }

private:
  QPointer<QWidget> m_window;
};

// Asks for the drive or folder of the backups and shows it in `field`; a cancelled choice keeps
// the one before.
void pickTarget(QWidget* parent, const BackupWindowServices& services,
                const BackupSettings& settings, std::string& target, QLineEdit* field) {
  std::string chosen =
      services.folder ? services.folder(parent) : chooseFolder(parent, settings.words);
  if (chosen.empty())
    return;
  target = chosen;
  field->setText(qs(target));
}

// Backup or restore pressed before a drive or folder was chosen: told, and the focus on "Drive".
void tellNoTarget(const BackupWindowServices& services, const BackupSettings& settings,
                  const char* caption, QPushButton* drive) {
  if (services.port)
    services.port->message(settings.words("NoTarget"), settings.words(caption),
                           Icon::Exclamation);
  drive->setFocus();
}

} // namespace

std::string chooseFolder(QWidget* parent, const BackupWords& words) {
  const QString before = QDir::currentPath();
  FileDialog dialog(parent, qs(words("FindDirectory")), before);
  dialog.setObjectName("FindDirectory");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::LookIn, qs(words("LookIn")));
  dialog.setLabelText(QFileDialog::FileName, qs(words("DirectoryName")));
  dialog.setLabelText(QFileDialog::Accept, qs(words("Choose")));
  dialog.setLabelText(QFileDialog::Reject, qs(words("Cancel")));
  const QString chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                             ? dialog.selectedFiles().constFirst()
                             : QString();
  QDir::setCurrent(before);
  return QDir::toNativeSeparators(chosen).toStdString();
}

BackupTranslator backupTranslator(int language, const std::string& programFolder) {
  std::error_code ec;
  if (language == 1 ||
      !std::filesystem::exists(std::filesystem::path(programFolder) / kStoreFileName, ec))
    return {};
  return [language, programFolder](QWidget* window, const std::string& structure,
                                   const std::string& procedure, int lastControl) {
    PROTAALCLASS translator;
    translator.INIT(programFolder, "PTL", 1, static_cast<SHORT>(language), 0, 0);
    QtWindowControls controls(window);
    translator.VERTAALSTRUKTUUR(controls, structure, procedure, kApplication, lastControl);
    translator.KILL();
  };
}

BackupTextTranslator backupTextTranslator(int language, const std::string& programFolder) {
  if (!backupTranslator(language, programFolder))
    return {};
  return [language, programFolder](const std::string& procedure,
                                   const std::vector<BackupText>& texts) {
    PROTAALCLASS translator;
    translator.INIT(programFolder, "PTL", 1, static_cast<SHORT>(language), 0, 0);
    std::vector<std::string> out;
    for (const BackupText& t : texts)
      out.emplace_back(
          clipped(translator.VERTAALSTRING(t.english, t.name, procedure, kApplication)));
    translator.KILL();
    return out;
  };
}

BackupWords backupWords(const BackupTextTranslator& translate) {
  if (!translate)
    return {};
  const std::vector<BackupText>& texts = backupTexts();
  const std::vector<std::string> translated = translate(kBackupTextsProcedure, texts);
  std::map<std::string, std::string, std::less<>> byName;
  for (std::size_t i = 0; i < texts.size() && i < translated.size(); ++i)
    byName[texts[i].name] = translated[i];
  return BackupWords(std::move(byName));
}

namespace {

// The busy window of the backup program's long steps, with a Cancel button (returned) when the
// step can be stopped.
QPushButton* buildBusyBox(QDialog& busy, const BackupTranslator& translate, bool withCancel) {
  busy.setObjectName("fcBackupRestore");
  busy.setWindowTitle("Backup / Restore");
  auto* layout = new QVBoxLayout(&busy);
  auto* text = new QLabel("System busy ...... please wait", &busy);
  text->setObjectName("?BusyText");
  layout->addWidget(text);
  QPushButton* cancel = nullptr;
  if (withCancel) {
    cancel = new QPushButton("Cancel", &busy);
    cancel->setObjectName("?Cancel");
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    layout->addLayout(row);
  }
  busy.setModal(true);
  translated(&busy, translate, "fcBackupRestore");
  return cancel;
}

// A busy window that nothing closes but the end of its step: Escape does not hide it.
class UnstoppableBusyBox : public QDialog {
public:
  explicit UnstoppableBusyBox(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowCloseButtonHint, false);
  }
  void reject() override {}
};

} // namespace

BackupWaiter busyWaiter(QWidget* parent, BackupTranslator translate) {
  return [parent, translate](const std::function<void()>& work) {
    UnstoppableBusyBox busy(parent);
    buildBusyBox(busy, translate, false);
    QEventLoop loop;
    std::exception_ptr failed;
    busy.show();
    // The work runs beside this loop, which keeps the windows drawn.
    std::thread worker([&] {
      try {
        work();
      } catch (...) {
        failed = std::current_exception();
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failed)
      std::rethrow_exception(failed);
  };
}

BackupRunner busyRunner(QWidget* parent, BackupTranslator translate) {
  return
      [parent, translate](const std::vector<std::string>& command, const std::string& workingDir) {
        if (command.empty())
          return -1;
        QDialog busy(parent);
        // A long test or unpacking of a large archive can be stopped: nothing is changed then.
        QPushButton* cancel = buildBusyBox(busy, translate, true);

        // The command runs beside this loop, which keeps the windows painted and the Cancel button
        // answering.
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Nothing is typed to it: a zip program that asks whether to go on hears no.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setWorkingDirectory(QString::fromStdString(workingDir));
        process.setProgram(QString::fromStdString(command.front()));
        QStringList args;
        for (std::size_t i = 1; i < command.size(); ++i)
          args << QString::fromStdString(command[i]);
        process.setArguments(args);
        QEventLoop loop;
        bool cancelled = false;
        auto stop = [&] {
          cancelled = true;
          process.kill();
        };
        QObject::connect(cancel, &QPushButton::clicked, &busy, stop);
        QObject::connect(&busy, &QDialog::rejected, &busy, stop);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
          if (e == QProcess::FailedToStart)
            loop.quit();
        });
        busy.show();
        process.start();
        if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
          loop.exec();
        if (process.state() != QProcess::NotRunning)
          process.waitForFinished(-1);
        if (cancelled)
          return kCommandCancelled;
        if (process.error() == QProcess::FailedToStart)
          return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + 9;
      };
}

// ---------------------------------------------------------------------------------------------

MakeBackupWindow::MakeBackupWindow(BackupSettings settings, BackupWindowServices services,
                                   QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_services(std::move(services)) {
  setObjectName("MakeBackups");
  setWindowTitle("Make a Backup");
  setAttribute(Qt::WA_DeleteOnClose, false);
  portFor(m_services, m_ownPort, this);
  m_settings.words = backupWords(m_services.translateTexts);

  auto* grid = new QGridLayout(this);
  auto* dataLabel = new QLabel("Backup Data .:", this);
  dataLabel->setObjectName("?STRING1");
  auto* dataDir = displayField("?GLO:DATADIR", this);
  dataDir->setText(qs(m_settings.dataDir));
  auto* targetLabel = new QLabel("Backup To ? .:", this);
  targetLabel->setObjectName("?STRING4");
  m_targetField = displayField("?LOC:BACKUPTODRIVE:2", this);
  // The folder may be typed as well as chosen.
  m_targetField->setReadOnly(false);
  targetLabel->setBuddy(m_targetField);
  m_drive = button("?BUTTON3", "Drive", this);
  grid->addWidget(dataLabel, 0, 0);
  grid->addWidget(dataDir, 0, 1, 1, 2);
  grid->addWidget(targetLabel, 1, 0);
  grid->addWidget(m_targetField, 1, 1);
  grid->addWidget(m_drive, 1, 2);

  auto* buttons = new QHBoxLayout;
  auto* go = button("?BACKUP", "&Backup", this);
  auto* cancel = button("?CANCEL", "Cancel", this);
  go->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(go);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 3);

  connect(m_drive, &QPushButton::clicked, this, [this] { pickDrive(); });
  connect(go, &QPushButton::clicked, this, [this] { backup(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  translated(this, m_services.translate, "MakeBackups");
  restorePlace(this, m_services.ini, "MakeBackups");
}

MakeBackupWindow::~MakeBackupWindow() = default;

void MakeBackupWindow::done(int result) {
  keepPlace(this, m_services.ini, "MakeBackups");
  QDialog::done(result);
}

void MakeBackupWindow::pickDrive() {
  pickTarget(this, m_services, m_settings, m_target, m_targetField);
}

void MakeBackupWindow::backup() {
  // What the field holds, typed or chosen, is where the backup goes.
  m_target = m_targetField->text().trimmed().toStdString();
  if (m_target.empty()) {
    if (m_services.port)
      m_services.port->message(m_settings.words("NoBackupTarget"),
                               m_settings.words("BackupCaption"), Icon::Exclamation);
    m_targetField->setFocus();
    return;
  }
  BackupMaker maker(m_settings, m_services.port,
                    m_services.run ? m_services.run : busyRunner(this, m_services.translate));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_outcome = maker.make(m_target);
  QApplication::restoreOverrideCursor();
  accept();
}

// ---------------------------------------------------------------------------------------------

RestoreBackupWindow::RestoreBackupWindow(BackupSettings settings, BackupWindowServices services,
                                         QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_services(std::move(services)) {
  setObjectName("RestoreBackups");
  setWindowTitle("Restore a Backup");
  portFor(m_services, m_ownPort, this);
  m_settings.words = backupWords(m_services.translateTexts);

  // A restore cut off earlier is undone before the list is made, and the user hears of it.
  const CutOffReplace settled = settleCutOffReplace(m_settings.dataDir).outcome;
  if (settled == CutOffReplace::Undone || m_settings.restoreUndone)
    m_services.port->message(m_settings.words("CutOffUndone"), m_settings.words("RestoreCaption"),
                             Icon::Information);
  if (settled == CutOffReplace::Finished || m_settings.restoreFinished)
    m_services.port->message(m_settings.words("CutOffFinished"), m_settings.words("RestoreCaption"),
                             Icon::Information);
  // The register is rebuilt from the folder at every opening: it carries no history. A backup
  // cut off between its renames has its generations put back under their names first.
  settleCutOffBackup(m_settings);
  m_rows = listArchives(m_settings.dataDir);
  rebuildRegister(m_settings.dataDir, m_rows);

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel("Select which file to restore from please", this);
  heading->setObjectName("?PROMPT1");
  layout->addWidget(heading);
  m_list = new QTreeWidget(this);
  m_list->setObjectName("?LIST");
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"#", "Backup File", "Date", "Time", "Size"});
  for (const RegisterRow& row : m_rows) {
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, QString::number(row.number));
    // The register keeps the outside row's own name; the list says it in the user's language.
    item->setText(
        1, qs(row.date == 0 && row.name == kExtDriveRow ? m_settings.words("ExtDrive") : row.name));
    item->setText(2, qs(formatDate("@d17b", row.date)));
    item->setText(3, qs(formatTime("@t1b", row.time)));
    // Grouped as the program's number fields group digits, whatever the locale's mark.
    const std::string size = formatNumber("@n-14b", row.size, 0);
    item->setText(4, qs(size.substr(std::min(size.find_first_not_of(' '), size.size()))));
    item->setTextAlignment(0, Qt::AlignRight);
    item->setTextAlignment(4, Qt::AlignRight);
  }
  m_list->headerItem()->setTextAlignment(4, Qt::AlignRight);
  m_list->header()->setStretchLastSection(false);
  layout->addWidget(m_list);

  auto* row = new QHBoxLayout;
  auto* label = new QLabel("Restore From ? .:", this);
  label->setObjectName("?STRING1");
  m_targetField = displayField("?LOC:BACKUPTODRIVE", this);
  m_drive = button("?BUTTON3", "Drive", this);
  row->addWidget(label);
  row->addWidget(m_targetField, 1);
  row->addWidget(m_drive);
  layout->addLayout(row);

  auto* buttons = new QHBoxLayout;
  auto* go = button("?RESTORE", "&Restore", this);
  auto* cancel = button("?CANCEL", "Cancel", this);
  buttons->addStretch();
  buttons->addWidget(go);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { rowChanged(); });
  connect(m_drive, &QPushButton::clicked, this, [this] { pickDrive(); });
  connect(go, &QPushButton::clicked, this, [this] { restore(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (m_list->topLevelItemCount() > 0)
    m_list->setCurrentItem(m_list->topLevelItem(0));
  rowChanged();
  resize(480, 300);
  translated(this, m_services.translate, "RestoreBackups");
  // The columns as wide as their headers read in the window's language.
  for (int c = 0; c < 5; ++c)
    m_list->resizeColumnToContents(c);
  m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_list->setColumnWidth(4, std::max(m_list->columnWidth(4), 100));
  restorePlace(this, m_services.ini, "RestoreBackups");
}

RestoreBackupWindow::~RestoreBackupWindow() = default;

void RestoreBackupWindow::done(int result) {
  keepPlace(this, m_services.ini, "RestoreBackups");
  QDialog::done(result);
}

const RegisterRow* RestoreBackupWindow::currentRow() const {
  const int i = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
  return i >= 0 && i < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(i)]
                                                       : nullptr;
}

void RestoreBackupWindow::rowChanged() {
  const RegisterRow* row = currentRow();
  m_drive->setEnabled(row && row->date == 0);
}

void RestoreBackupWindow::pickDrive() {
  pickTarget(this, m_services, m_settings, m_target, m_targetField);
}

void RestoreBackupWindow::restore() {
  const RegisterRow* row = currentRow();
  if (!row)
    return;
  if (row->date == 0 && m_target.empty()) {
    tellNoTarget(m_services, m_settings, "RestoreCaption", m_drive);
    return;
  }
  BackupRestorer restorer(m_settings, m_services.port,
                          m_services.run ? m_services.run : busyRunner(this, m_services.translate),
                          busyWaiter(this, m_services.translate));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_outcome = restorer.restore(*row, m_target);
  QApplication::restoreOverrideCursor();
  // Not confirmed: nothing happened, and the user may choose another archive.
  if (m_outcome == RestoreOutcome::Cancelled)
    return;
  accept();
}

// ---------------------------------------------------------------------------------------------

BackupFrame::BackupFrame(BackupSettings settings, BackupWindowServices services, QWidget* parent)
    : QMainWindow(parent), m_settings(std::move(settings)), m_services(std::move(services)) {
  setObjectName("Main");
  setWindowTitle("Orvanta Backup / Restore");

  auto* file = menuBar()->addMenu("&File");
  file->setObjectName("?FILEMENU");
  auto* backup = file->addAction("&Backup /Rugsteun", this, [this] { openBackup(); });
  backup->setObjectName("?FILEBACKUP");
  auto* restore = file->addAction("&Restore /Herstel", this, [this] { openRestore(); });
  restore->setObjectName("?FILERESTORE");
  file->addSeparator();
  auto* printSetup = file->addAction("P&rint Setup...", this, [this] { this->printSetup(); });
  printSetup->setObjectName("?PRINTSETUP");
  printSetup->setStatusTip("Setup Printer");
  file->addSeparator();
  auto* exit = file->addAction("E&xit", this, &QWidget::close);
  exit->setObjectName("?EXIT");
  exit->setStatusTip("Exit this application");

  auto* help = menuBar()->addMenu("&Help");
  help->setObjectName("?HELPMENU");
  auto* contents = help->addAction("&Contents", this, [this] { showHelp({kBackupTopic}); });
  contents->setObjectName("?HELPCONTENTS");
  contents->setStatusTip("View the contents of the help file");
  auto* search = help->addAction("&Search for Help On...", this, [this] {
    if (HelpViewer* v = showHelp({kBackupTopic}))
      v->startSearch();
  });
  search->setObjectName("?HELPSEARCH");
  search->setStatusTip("Search for help on a subject");
  auto* onHelp =
      help->addAction("&How to Use Help", this, [this] { showHelp({kHowToUseHelpTopic}); });
  onHelp->setObjectName("?HELPONHELP");
  onHelp->setStatusTip("How to use help");

  auto* tools = addToolBar("Tools");
  tools->setObjectName("?TOOLBAR");
  tools->setMovable(false);
  auto* backupTool = tools->addAction("&Backup", this, [this] { openBackup(); });
  backupTool->setObjectName("?BACKUP");
  auto* restoreTool = tools->addAction("&Restore", this, [this] { openRestore(); });
  restoreTool->setObjectName("?RESTORE");

  // Which data set the windows work on, so the user can see it before backing up or restoring.
  auto* where = new QWidget(this);
  auto* grid = new QGridLayout(where);
  grid->setContentsMargins(12, 12, 12, 12);
  QLabel* values[2] = {};
  int row = 0;
  for (auto [name, text] :
       {std::pair{"?DATASET", "Data set:"}, std::pair{"?ARCHIVES", "Archives:"}}) {
    auto* prompt = new QLabel(text, where);
    prompt->setObjectName(QString(name) + ":Prompt");
    auto* value = new QLabel(where);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(prompt, row, 0);
    grid->addWidget(value, row, 1);
    values[row++] = value;
  }
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(row, 1);
  setCentralWidget(where);
  statusBar();

  // F1 in any window of the program: the help on that window.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  f1->setContext(Qt::ApplicationShortcut);
  connect(f1, &QShortcut::activated, this, [this] {
    QWidget* active = QApplication::activeWindow();
    showHelp(windowTopics(active ? active : this));
  });

  if (m_services.translate) {
    // The menus as a frame's, the tool bar and the rest as a window's.
    m_services.translate(this, "AppFrame", "Main", QtWindowControls(this).lowestMenu());
    translated(this, m_services.translate, "Main");
  }
  // A tool button underlines its action's access key only when the action's icon text has it.
  for (QAction* tool : {backupTool, restoreTool})
    tool->setIconText(tool->text());
  // Filled once translated: no language holds them.
  values[0]->setText(qs(m_settings.dataDir));
  values[1]->setText(qs(m_settings.baseName + "01.Zip - " + m_settings.baseName + "03.Zip"));
  resize(520, 200);
  restorePlace(this, m_services.ini, "Main");
}

BackupFrame::~BackupFrame() = default;

int BackupFrame::run() {
  WindowGoneWatch watch(this);
  // A loop of its own, which ends with the frame whatever other windows are open.
  QEventLoop loop;
  connect(this, &BackupFrame::closed, &loop, &QEventLoop::quit);
  show();
  loop.exec();
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isWindow() && w->isVisible())
      w->close();
  return 0;
}

MakeBackupWindow* BackupFrame::openBackup() {
  auto* w = new MakeBackupWindow(m_settings, m_services, this);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  return w;
}

RestoreBackupWindow* BackupFrame::openRestore() {
  auto* w = new RestoreBackupWindow(m_settings, m_services, this);
  // Told once.
  m_settings.restoreUndone = false;
  m_settings.restoreFinished = false;
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->show();
  return w;
}

QPrinter& BackupFrame::printer() {
  if (!m_printer)
    m_printer = std::make_unique<QPrinter>();
  return *m_printer;
}

void BackupFrame::printSetup() {
  PrintDialog dialog(&printer(), this);
  dialog.setObjectName("PrintSetup");
  if (m_services.runDialog)
    m_services.runDialog(dialog);
  else
    dialog.exec();
}

std::vector<std::string> BackupFrame::windowTopics(const QWidget* window) {
  if (qobject_cast<const HelpViewer*>(window))
    return {kHowToUseHelpTopic};
  const std::string name = window ? window->objectName().toLower().toStdString() : "";
  if (name.empty() || name == "main")
    return {kBackupTopic};
  return {name, kBackupTopic};
}

HelpViewer* BackupFrame::showHelp(const std::vector<std::string>& topics) {
  if (!m_help) {
    // A window of its own beside the frame, ending with it.
    m_help = new HelpViewer(this);
    m_help->setWindowFlag(Qt::Window);
  }
  m_help->showTopics(m_settings.helpFile(), topics);
  m_help->show();
  m_help->raise();
  m_help->activateWindow();
  return m_help;
}

void BackupFrame::closeEvent(QCloseEvent* event) {
  keepPlace(this, m_services.ini, "Main");
  QMainWindow::closeEvent(event);
  if (event->isAccepted())
    emit closed();
}

} // namespace ptl
