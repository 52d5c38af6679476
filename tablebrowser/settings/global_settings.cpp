/*
 * Reads the settings that browse windows share from the attribute store, checking each against the
 * values it may take. It also writes back what the Global Settings window edited. An action value
 * keeps its save code in the low three bits and adds flags 8 and 16, which splitEipAction and
 * packEipAction take apart and join. GlobalSettingsEdit keeps copies of the loaded store and
 * window values, and save compares against them to store and report only what changed.
 */
#include "tablebrowser/settings/global_settings.h"

#include "platform/framework/user_port.h"
#include "ui/attribute_store.h"

#include <charconv>
#include <initializer_list>
#include <optional>

namespace ptl {

namespace {

// Drops trailing blanks only.
std::string clipped(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  return s;
}

// Leading blanks are skipped and from_chars must consume the rest, so "12x", "1 2" or "+5" give no
// number, and a text of blanks gives none.
std::optional<int> number(const std::string& text) {
  std::string t = clipped(text);
  std::size_t start = t.find_first_not_of(' ');
  if (start == std::string::npos)
    return std::nullopt;
  int value = 0;
  const char* first = t.data() + start;
  const char* last = t.data() + t.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last)
    return std::nullopt;
  return value;
}

// The stored number when it is one the setting can take, else the default.
int setting(const PROATTRIBUTECLASS& store, const char* name, int fallback,
            std::initializer_list<int> allowed) {
  std::optional<int> v = number(store.VALUE(name));
  if (!v)
    return fallback;
  // A value outside `allowed` reads as the default; for example, FilterMethod 3 reads as 1.
  for (int a : allowed)
    if (*v == a)
      return *v;
  return fallback;
}

bool validSave(int code) {
  return code == EipDefault || code == EipAlways || code == EipNever || code == EipPrompted;
}

// An action value: a known save code with the flags the action may carry.
int action(const PROATTRIBUTECLASS& store, const char* name, int fallback, int flags) {
  std::optional<int> v = number(store.VALUE(name));
  // The value must be non-negative, carry no bits beyond the save bits and the given flags, and
  // hold a known save code. For ArrowAction 28 = 4 + 8 + 16 passes, while 27 has save code 3 and
  // falls back to 24.
  if (!v || *v < 0 || (*v & ~(7 | flags)) != 0 || !validSave(*v & 7))
    return fallback;
  return *v;
}

} // namespace

EipActionParts splitEipAction(int value) {
  EipActionParts p;
  // For example, 12 splits into save code 4 (prompted) with remain set.
  p.save = value & 7;
  p.remain = (value & kEipRemainEditing) != 0;
  p.retainColumn = (value & kEipRetainColumn) != 0;
  return p;
}

int packEipAction(const EipActionParts& parts) {
  return parts.save + (parts.remain ? kEipRemainEditing : 0) +
         (parts.retainColumn ? kEipRetainColumn : 0);
}

int eipInsertRow(int insertPoint, int current, int rows) {
  // With no row highlighted, a row past the list, or Append, the new row goes at `rows`. Example:
  // current 3 of 5 rows gives 3 for Before, 4 for After and 5 for Append.
  if (current < 0 || current >= rows || insertPoint == EipInsertAppend)
    return rows;
  return insertPoint == EipInsertBefore ? current : current + 1;
}

GlobalSettings readGlobalSettings(const PROATTRIBUTECLASS& store) {
  GlobalSettings s;
  s.csvSeparator = clipped(store.VALUE("CSVSeparator")).substr(0, 3);
  s.disableColumns = clipped(store.VALUE("DisableColumns")).substr(0, 255);
  s.filterMethod = setting(store, "FilterMethod", 1, {1, 2});
  s.askProcedure = setting(store, "AskProcedure", 1, {0, 1});
  s.actions.tab = action(store, "TabAction", 0, kEipRemainEditing);
  s.actions.enter = action(store, "EnterAction", 0, kEipRemainEditing);
  s.actions.arrow = action(store, "ArrowAction", 24, kEipRemainEditing | kEipRetainColumn);
  s.actions.focusLoss = action(store, "FocusLossAction", 0, 0);
  s.actions.deleteAction = setting(store, "DeleteAction", 1, {1, 2, 4});
  s.actions.insert = setting(store, "EIPInsert", 0, {0, 9, 10});
  return s;
}

GlobalSettingsEdit::GlobalSettingsEdit(PROATTRIBUTECLASS& store, const BrowseSettingsState& window)
    : m_store(store), m_window(window) {
  // A method the window does not know is shown, and counts, as the typed filter.
  m_window.filterMethod = window.filterMethod == 2 ? 2 : 1;
  // Any value other than 0 counts as the record form.
  m_window.askProcedure = window.askProcedure == 0 ? 0 : 1;
  // The loaded values are kept apart from the entries so save can tell whether the user changed
  // them.
  m_loadedSeparator = clipped(store.VALUE("CSVSeparator")).substr(0, 3);
  m_loadedWildcards = clipped(store.VALUE("DisableColumns")).substr(0, 255);
  separator = m_loadedSeparator;
  wildcards = m_loadedWildcards;
  filterMethod = m_window.filterMethod;
  askProcedure = m_window.askProcedure;
  actions = window.actions;
}

GlobalSettingsEdit::Saved GlobalSettingsEdit::save(const std::string& systemSeparator,
                                                   UserPort* port) {
  Saved saved;
  // Unless the separator entry changed, the window keeps its own separator.
  saved.separator = clipped(m_window.separator);
  const std::string entry = clipped(separator).substr(0, 3);
  if (entry != m_loadedSeparator) {
    m_store.SET("CSVSeparator", entry);
    // A blank entry is stored blank, and the window uses the system separator instead.
    saved.separator = entry.empty() ? clipped(systemSeparator).substr(0, 3) : entry;
    saved.separatorChanged = true;
  }
  const std::string patterns = clipped(wildcards).substr(0, 255);
  if (patterns != m_loadedWildcards) {
    m_store.SET("DisableColumns", patterns);
    saved.columnsChanged = true;
  }
  // Filter method and edit mode are compared with the window's state, not with the store.
  if (filterMethod != m_window.filterMethod) {
    m_store.SET("FilterMethod", std::to_string(filterMethod));
    saved.filterMethodChanged = true;
  }
  if (askProcedure != m_window.askProcedure) {
    m_store.SET("AskProcedure", std::to_string(askProcedure));
    saved.editModeChanged = true;
  }
  // The six edit-in-place values are written whether they changed or not.
  m_store.SET("ArrowAction", std::to_string(actions.arrow));
  m_store.SET("DeleteAction", std::to_string(actions.deleteAction));
  m_store.SET("EnterAction", std::to_string(actions.enter));
  m_store.SET("FocusLossAction", std::to_string(actions.focusLoss));
  m_store.SET("TabAction", std::to_string(actions.tab));
  m_store.SET("EIPInsert", std::to_string(actions.insert));
  m_store.SAVE();
  // Reached when the window's separator was blank and left unchanged, or when a blank entry met a
  // blank system separator. The warning shows only if a port exists, and "," is reported as
  // changed.
  if (saved.separator.empty()) {
    if (port)
      port->message("Blank SELF.CSVSeparator", "Global Settings", Icon::Exclamation, ButtonOk,
                    ButtonOk);
    saved.separator = ",";
    saved.separatorChanged = true;
  }
  return saved;
}

} // namespace ptl
