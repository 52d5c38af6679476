#pragma once
// The main frame "Main": the workspace every window of the system opens in, its menu, the title
// with the data set, the status bar's day, date and clock, the Language menu, the window font,
// the printer set-up, the rights editor on Ctrl+F8 and the help.

#include "app/main_frame_logic.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QTimer;

namespace ptl {

class Program;
class ProcedureRegistry;
class ProcedureWindow;

class MainFrame : public QMainWindow {
  Q_OBJECT

public:
  // The frame starts the procedures known to the program's services, which it needs.
  explicit MainFrame(Program& program, QWidget* parent = nullptr);
  ~MainFrame() override;

  // The frame's life as the program runs it: opening (the log-in and the access check come
  // first; when either refuses, the frame never shows), the work, and closing.
  static void Main(Program& program);

  // Opening before the frame shows. False when it must not open; the closing has then been done.
  bool open();
  // After the frame has shown: the data-sets window starts at once.
  void opened();

  MainFrameLogic& logic() { return m_logic; }
  QMdiArea* workspace() const { return m_workspace; }
  // A menu item or menu by its control number.
  QAction* action(int number) const;
  QMenu* menu(int number) const;
  QMenu* languageMenu() const { return m_languageMenu; }
  QLabel* dateZone() const { return m_date; }
  QLabel* timeZone() const { return m_time; }
  QTimer* timer() const { return m_timer; }
  QPrinter& printer();

  // Carries out a menu item at once (the menu defers it until the menu has closed).
  void command(int number);
  // What follows every event the frame handles: control files, title, locale, help file.
  void afterEvent();
  // Status zones 3 and 4 from the clock.
  void showStatus();
  // Ctrl+F8: the rights editor.
  void editRights();
  // The data-sets window, in the workspace.
  ProcedureWindow* openDataSets();
  // Closes the windows of the data set (every window in the workspace but the data-sets window)
  // one by one, as the user would. One that stays open (the user kept what was typed in it) comes
  // to the front and stops the closing: false then.
  bool closeSetWindows();
  // A Language item was chosen; `checked` is the item's state after the click.
  void languageChosen(int index, bool checked);

Q_SIGNALS:
  void frameClosed();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void buildMenus();
  void buildLanguageMenu();
  void translateFrame(SHORT language);
  void chooseFont();
  void printSetup();
  void startProcedure(const std::string& procedure);
  void storePlace();
  void openToFitTheScreen();

  Program& m_program;
  ProcedureRegistry& m_registry;
  MainFrameLogic m_logic;
  QMdiArea* m_workspace = nullptr;
  QLabel* m_date = nullptr;
  QLabel* m_time = nullptr;
  QTimer* m_timer = nullptr;
  std::map<int, QAction*> m_actions;
  std::map<int, QMenu*> m_menus;
  QMenu* m_languageMenu = nullptr;
  // The translator's number of the frame's last menu item.
  int m_lastMenuControl = 0;
  std::vector<LanguageMenuEntry> m_languages;
  std::unique_ptr<QPrinter> m_printer;
  bool m_opened = false;
  bool m_closed = false;
};

} // namespace ptl
