/*
 * Starts and runs the program. currentEnvironment gathers what the program needs at start:
 * directories, host and user names, screen depth, the translation-mode prompt, the style hook and
 * the shipped data. runProgram loads the main program's services, connects the access windows,
 * starts the program, runs the main frame and shuts down. procedureNames lists every procedure
 * once for the rights editor.
 */
#include "app/app_entry.h"

#include "app/main_frame.h"
#include "app/menu_table.h"
#include "app/program_services.h"
#include "app/shipped_data.h"
#include "app/style_kit.h"
#include "platform/access/access_control.h"
#include "platform/base/host.h"
#include "platform/base/ini_file.h"
#include "platform/base/message_texts.h"
#include "platform/base/store_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"
#include "platform/windows/guarded_application.h"
#include "platform/windows/qt_user_port.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace ptl {

StartEnvironment currentEnvironment() {
  StartEnvironment env;
  std::error_code ec;
  // The error_code form does not throw; if the current directory cannot be read the path, and so
  // currentDir, is empty.
  env.currentDir = std::filesystem::current_path(ec).string();
  env.programFileDir = QCoreApplication::applicationDirPath().toStdString();
  env.computerName = hostName();
  // An empty login name leaves userName at its default.
  if (std::string user = loginName(); !user.empty())
    env.userName = user;
  // Without a primary screen colourDepth keeps its default.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    env.colourDepth = screen->depth();
  env.askMode = [] { return askTranslationMode(); };
  env.applyStyle = applyStyleKit;
  env.shippedData = kShippedSources;
  return env;
}

// Returns 1 for saving texts, 2 for translating, and 0 when the menu is dismissed.
int askTranslationMode(QWidget* parent) {
  QMenu menu(parent);
  menu.setObjectName("?TranslationMode");
  QFont big = menu.font();
  big.setPointSize(16);
  menu.setFont(big);
  QAction* save = menu.addAction(QString::fromStdString(userText("Save Text for translation")));
  QAction* translate = menu.addAction(QString::fromStdString(userText("Translate Text")));
  QAction* chosen = menu.exec(QCursor::pos());
  if (chosen == save)
    return 1;
  if (chosen == translate)
    return 2;
  return 0;
}

void applyStyleKit() {
  const StyleKit& kit = styleKit();
  IniFile styles(kit.styleFile);
  std::string style = styles.get(kit.style, "Style", "");
  // The style is set only if Qt offers one of that name in any case; otherwise the current style
  // stays.
  if (!style.empty() &&
      QStyleFactory::keys().contains(QString::fromStdString(style), Qt::CaseInsensitive))
    QApplication::setStyle(QString::fromStdString(style));
  std::string sheet = styles.get(kit.style, "StyleSheet", "");
  if (sheet.empty())
    return;
  const GatedRead read = readThroughGate(kit.graphicsPath + "/" + sheet);
  // When the gated read yields no bytes the current style sheet stays.
  if (read.bytes)
    qApp->setStyleSheet(QString::fromStdString(*read.bytes));
}

// "Main" comes first, then the menu's procedures, then the registry's. For a duplicate the first
// spelling wins: "Camps" then "CAMPS" keeps only "Camps".
std::vector<std::string> procedureNames(const ProcedureRegistry& registry) {
  std::vector<std::string> names = {"Main"};
  for (const MenuItem& item : menuItems())
    if (item.procedure && *item.procedure)
      names.push_back(item.procedure);
  for (const std::string& n : registry.names())
    names.push_back(n);
  // One entry per name, whatever its case.
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (const std::string& n : names) {
    std::string key = n;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (seen.insert(key).second)
      out.push_back(n);
  }
  return out;
}

int runProgram(int argc, char** argv) {
  // An exception a window lets through is told and the program goes on.
  GuardedApplication app(argc, argv);
  QApplication::setApplicationName("Pastrel");
  // The frame ends the program, not the last window: the log-in closes before the frame opens.
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's services, handed down to every session the frame starts.
  Services services;
  loadMainProgram(services);

  QtUserPort port;
  AccessControl& access = AccessControl::instance();
  {
    AccessWindowsConnection accessWindows(access, services);
    Program program(currentEnvironment(), &port, access, LibraryEntries::standard(), &services);
    program.startUp();
    MainFrame::Main(program);
    program.shutDown();
  }
  return 0;
}

} // namespace ptl
