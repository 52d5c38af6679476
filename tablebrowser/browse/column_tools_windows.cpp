/*
 * Implements the browse window's column tools, working on the window's column list, its record
 * editor and its list model. applyColumnRule is the common last step: it re-derives hidden and
 * read-only state from the column list and the "DisableColumns" patterns. hideColumns and
 * resetColumnWidths change columns first and then call it. Per-window memory, the last sort-key
 * row and the tag window's place, is kept as dynamic properties on the window itself. Messages go
 * through Port, which borrows the browser's user port or creates a temporary one.
 */
#include "tablebrowser/browse/column_tools.h"

#include "platform/framework/user_port.h"
#include "platform/windows/qt_user_port.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/columns/browse_tag_window.h"
#include "tablebrowser/columns/build_keys.h"
#include "tablebrowser/columns/build_keys_window.h"
#include "tablebrowser/columns/column_rules.h"
#include "tablebrowser/columns/sort_key_window.h"
#include "tablebrowser/edit/record_editor.h"
#include "ui/attribute_store.h"

#include <QVariant>

#include <memory>

namespace ptl {

namespace {

// What the browse window keeps for these tools while it is open.
constexpr const char* kLastSortKeyRow = "ptlLastSortKeyRow";
constexpr const char* kTagWindowPlace = "ptlTagWindowPlace";

// The browse's user port, or one on the window when the browser has none.
struct Port {
  // When the browser has no port, a QtUserPort parented to the window is created and owned here,
  // so it lives exactly as long as this Port object.
  explicit Port(TableBrowseWindow& w) {
    port = w.browser().port();
    if (!port) {
      own = std::make_unique<QtUserPort>(&w);
      port = own.get();
    }
  }
  UserPort* operator->() const { return port; }
  UserPort* port;
  std::unique_ptr<QtUserPort> own;
};

} // namespace

// Works from the list's current columns each time, so it can be re-run at any moment without
// tracking what was changed before.
void applyColumnRule(TableBrowseWindow& w) {
  const std::vector<ColumnNameQType>& columns = w.list().columns();
  std::vector<std::string> patterns;
  // Without a browse attribute the pattern list stays empty and every column ends up editable.
  if (w.browser().BROWSEATTRIBUTE)
    patterns = disableColumnPatterns(w.browser().BROWSEATTRIBUTE->VALUE("DisableColumns"));
  PRORECORDEDITCLASS& editor = w.editor();
  RecordListModel* model = w.list().model();
  // First every field as its column stands, then the read-only ones, so that one element of an
  // array that fits a pattern is not enabled again by the next element.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    editor.HIDEFIELD(columns[c].RECORDCOLNAME, columns[c].HIDECOL ? 1 : 0);
    editor.DISABLEFIELD(columns[c].RECORDCOLNAME, 0);
    model->setColumnEditable(static_cast<int>(c), true);
  }
  // The second pass only ever disables, never re-enables, which is what keeps the two-pass order
  // correct.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!columnDisabled(columns[c].RECORDFIELDNAME, patterns))
      continue;
    editor.DISABLEFIELD(columns[c].RECORDCOLNAME, 1);
    model->setColumnEditable(static_cast<int>(c), false);
  }
}

void hideColumns(TableBrowseWindow& w) {
  const std::vector<ColumnNameQType> before = w.list().columns();
  std::vector<TagRow> rows;
  for (const ColumnNameQType& c : before)
    rows.push_back({c.RECORDFIELDNAME, {}, c.HIDECOL != 0});
  // A missing property gives an empty rectangle; the tag window's place is stored again after
  // every run, even a cancelled one.
  QRect place = w.property(kTagWindowPlace).toRect();
  std::vector<bool> ticks;
  // Repeats until the user cancels or leaves at least one column visible.
  for (;;) {
    bool ok = BrowseTagWindow::run(&w, "Select columns to hide", rows, false, &place);
    w.setProperty(kTagWindowPlace, place);
    if (!ok)
      return;
    ticks.clear();
    for (const TagRow& r : rows)
      ticks.push_back(r.ticked);
    // Adjusts the ticks against the column list before the check, so the check sees the ticks as
    // they will be applied.
    tickWholeFields(before, ticks);
    if (!ticksEveryColumn(ticks))
      break;
    Port(w)->message("Cannot hide all columns", "Denied", Icon::Exclamation, ButtonOk, ButtonOk);
    // Writes the adjusted ticks back, so the reopened tag window shows what would have been
    // applied.
    for (std::size_t c = 0; c < rows.size(); ++c)
      rows[c].ticked = ticks[c];
  }
  for (std::size_t c = 0; c < before.size(); ++c) {
    // Only columns whose hidden state actually changes are touched; for example a column with
    // HIDECOL 1 left unticked is shown again at its DEFAULTWIDTH.
    if (ticks[c] == (before[c].HIDECOL != 0))
      continue;
    const int column = static_cast<int>(c);
    w.setColumnHidden(column, ticks[c]);
    if (!ticks[c])
      w.setColumnWidth(column, before[c].DEFAULTWIDTH);
  }
  applyColumnRule(w);
}

void resetColumnWidths(TableBrowseWindow& w) {
  // Only an explicit Yes goes on; No or closing the box leaves the widths as they are.
  if (Port(w)->message("Reset all columns to it's default width", "Confirm", Icon::Question,
                       ButtonYes | ButtonNo, ButtonYes) != ButtonYes)
    return;
  const std::vector<ColumnNameQType> columns = w.list().columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int column = static_cast<int>(c);
    // Hidden columns are shown as well, so after a reset every column is visible.
    if (columns[c].HIDECOL)
      w.setColumnHidden(column, false);
    w.setColumnWidth(column, columns[c].DEFAULTWIDTH);
  }
  applyColumnRule(w);
}

void chooseSortKey(TableBrowseWindow& w) {
  // The dialog opens on the last row chosen in this window, or on 0 when none was stored yet.
  SortKeyWindow keys(w.keys(), w.property(kLastSortKeyRow).toInt(), &w);
  keys.setFont(w.font());
  // chosen() is 1-based; for example, a choice of 2 with three keys passes the check and sorts by
  // keys()[1].
  if (keys.exec() != QDialog::Accepted || keys.chosen() < 1 ||
      keys.chosen() > static_cast<int>(w.keys().size()))
    return;
  w.setProperty(kLastSortKeyRow, keys.chosen());
  // The list's order is unique whatever the key: a key that allows duplicates is followed by the
  // browser's own key and then by the record position.
  w.sortByKey(w.keys()[static_cast<std::size_t>(keys.chosen() - 1)].KEY);
}

void buildKeys(TableBrowseWindow& w) {
  // A named local rather than a temporary, because KeyBuild gets the raw pointer and uses it
  // during run().
  Port port(w);
  BuildKeysWindow progress(&w);
  progress.setFont(w.font());
  KeyBuild(w.file(), w.keys(), port.port).run(progress);
  // The list is read again after the build, whatever the build's outcome.
  w.readAfresh();
}

void registerColumnTools(BrowseTools& tools) {
  tools.add("?SORTBUTTON", chooseSortKey);
  tools.add("Hide columns", hideColumns);
  tools.add("Reset column width", resetColumnWidths);
  tools.add("Build keys", buildKeys);
  // The rule is hung on "Hide columns" as a set-up, so it is applied when a browse window is
  // prepared, not only when the tool is used.
  tools.addSetUp("Hide columns", applyColumnRule);
}

} // namespace ptl
