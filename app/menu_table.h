#pragma once
// The main frame's menu: every menu and item with its control number, text (ampersands mark the
// access keys), status-bar hint, separator line and action.

#include <string>
#include <vector>

namespace ptl {

enum class MenuCommand {
  Start,        // starts the procedure in a session of its own
  Backup,       // runs the backup program without waiting
  PrintSetup,   // the printer set-up dialog
  Fonts,        // the window-font dialog
  Exit,         // closes the frame
  HelpContents, // the help file's contents
  HelpSearch,   // a search of the help file
  HelpOnHelp,   // how to use help
};

struct MenuDef {
  int number;
  int parent; // 0 for a menu of the menu bar
  const char* text;
  const char* hint;
  bool line; // a separator above (submenus)
};

struct MenuItem {
  int number;
  int menu;
  const char* text;
  const char* hint;
  bool line;
  MenuCommand command;
  // For Start; for a command that starts another program, the procedure whose right it asks.
  const char* procedure;
};

// The right to start the backup program (File > Back Up / Restore).
inline constexpr const char* kBackupProcedure = "BACKUP";

const std::vector<MenuDef>& menuDefs();
const std::vector<MenuItem>& menuItems();
const MenuItem* findMenuItem(int number);

// The frame's last menu item.
inline constexpr int kLastMenuControl = -124;
inline constexpr int kDataSetsItem = -3;

} // namespace ptl
