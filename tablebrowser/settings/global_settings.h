#pragma once
// The settings every browse window of the table browser shares, kept in the browser's settings
// store ("setting_browse.xml"): the export's list separator, the name patterns of read-only
// columns, the filter method, the edit mode and, for editing in the list, what Tab, Enter, the
// arrow keys and focus loss do with a changed cell, what Delete asks and where a new row goes.
// This is the logic of the "Global Settings" window (global_settings_windows.h) without a screen.

#include <string>

namespace ptl {

class PROATTRIBUTECLASS;
class UserPort;

// Save codes of the edit-in-place actions, and the flags added to them.
enum EipSave : int { EipDefault = 0, EipAlways = 1, EipNever = 2, EipPrompted = 4 };
inline constexpr int kEipRemainEditing = 8;
inline constexpr int kEipRetainColumn = 16;
// Where an inserted row goes.
enum EipInsertPoint : int { EipInsertAfter = 0, EipInsertBefore = 9, EipInsertAppend = 10 };

// One action value taken apart: the save code, "Remain editing" and (arrow keys only) "Retain
// column".
struct EipActionParts {
  int save = EipDefault;
  bool remain = false;
  bool retainColumn = false;
};
EipActionParts splitEipAction(int value);
int packEipAction(const EipActionParts& parts);

// The list row at which Insert puts its new row, by the insertion point: before or after the
// highlighted row `current` (-1 when none is), or after the last of the list's `rows`.
int eipInsertRow(int insertPoint, int current, int rows);

struct EipActions {
  int tab = 0;          // Tab at the end of a row: save code + 8 x remain
  int enter = 0;        // Enter: save code + 8 x remain
  int arrow = 24;       // an arrow key: save code + 8 x remain + 16 x retain column
  int focusLoss = 0;    // the edit losing focus: save code
  int deleteAction = 1; // 1 always, 4 prompted, 2 never
  int insert = 0;       // 9 before, 0 after, 10 append
  bool operator==(const EipActions&) const = default;
};

// The ten settings as they stand in the store; a value that is no number, or no value the setting
// can take, reads as its default.
struct GlobalSettings {
  std::string csvSeparator;   // up to 3 characters, blank for the system's list separator
  std::string disableColumns; // up to 255 characters, patterns joined by "|"
  int filterMethod = 1;       // 1 typed, 2 query by example
  int askProcedure = 1;       // 1 record form, 0 edit in place
  EipActions actions;
};
GlobalSettings readGlobalSettings(const PROATTRIBUTECLASS& store);

// What the settings window starts from, taken from the browse window it was opened on.
struct BrowseSettingsState {
  std::string separator;
  int filterMethod = 1;
  int askProcedure = 1;
  EipActions actions;
};

// The settings window's values between opening and "Save".
class GlobalSettingsEdit {
public:
  GlobalSettingsEdit(PROATTRIBUTECLASS& store, const BrowseSettingsState& window);

  // The window's entries.
  std::string separator;
  std::string wildcards;
  int filterMethod = 1;
  int askProcedure = 1;
  EipActions actions;

  // What "Save" did, for the browse window to apply.
  struct Saved {
    std::string separator; // the browse window's separator from now on
    bool separatorChanged = false;
    bool columnsChanged = false;
    bool filterMethodChanged = false;
    bool editModeChanged = false;
  };
  // Stores what changed (and the six edit-in-place values always) and saves the store. A blank
  // separator means `systemSeparator`; when that is blank too the user is told and "," is used.
  Saved save(const std::string& systemSeparator, UserPort* port);

private:
  PROATTRIBUTECLASS& m_store;
  BrowseSettingsState m_window;
  std::string m_loadedSeparator;
  std::string m_loadedWildcards;
};

} // namespace ptl
