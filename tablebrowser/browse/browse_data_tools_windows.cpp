/*
 * Registers the browse window's record tools: the export button and the two mass-update menu
 * entries. Each tool gets the window and reads its list, browser and file from it. The export
 * hands runTableExport the shown columns, the list's key or fields and its filter. The mass update
 * hands runMassUpdate the filter in force, the key and the columns chosen before, then stores the
 * chosen columns on the window and calls catchUp.
 */
#include "tablebrowser/browse/browse_data_tools_windows.h"

#include "platform/framework/file_manager.h"
#include "tablebrowser/browse/table_browse_window.h"
#include "tablebrowser/edit/mass_update_window.h"
#include "tablebrowser/export/table_export_window.h"

#include <QVariant>

#include <set>

namespace ptl {

namespace {

// The columns of the list that are shown, in record order.
std::vector<ExportColumn> shownColumns(TableBrowseWindow& w) {
  // Field numbers of every column not hidden, kept in a set so that each export column below is
  // checked by lookup.
  std::set<int> shown;
  for (const ColumnNameQType& c : w.list().columns())
    if (!c.HIDECOL)
      shown.insert(c.COLFIELDNO);
  std::vector<ExportColumn> out;
  // Walking the file's export columns rather than the list keeps the result in record order,
  // whatever order the list shows.
  for (ExportColumn& c : exportColumnsOf(*w.browser().FILE))
    if (shown.count(c.field))
      out.push_back(std::move(c));
  return out;
}

void exportView(TableBrowseWindow& w) {
  RecordListModel* model = w.list().model();
  // An empty view returns before runTableExport is called.
  if (model->rowCount() == 0)
    return;
  const SortOrder& order = model->order();
  TableExportView view;
  view.order.key = order.key;
  view.order.fields = order.fields;
  view.separator = w.listSeparator();
  runTableExport(w.file().session(), *w.browser().FILE, shownColumns(w), order.filter, &w, view);
}

void massUpdate(TableBrowseWindow& w, MassUpdateMode mode) {
  // The columns chosen last time are offered again while the window lasts.
  std::vector<int> chosen;
  for (const QVariant& v : w.property("massUpdateColumns").toList())
    chosen.push_back(v.toInt());
  MassUpdateView view;
  // The view's whole test: the filter in force and, in a related browse, its link.
  view.test = w.list().model()->order().filter;
  view.cascade = w.browser().CASCADEUPDATES != 0;
  // A RECORDSPERUPDATE of zero or below falls back to 2500 records per update.
  view.recordsPerUpdate = w.browser().RECORDSPERUPDATE > 0 ? w.browser().RECORDSPERUPDATE : 2500;
  runMassUpdate(w.file().session(), *w.browser().FILE, mode, w.filters().filter(),
                w.list().model()->order().key, chosen, &w, view);
  QVariantList kept;
  for (int f : chosen)
    kept.push_back(f);
  // Stored back on the window, so the next mass update here starts from the same columns.
  w.setProperty("massUpdateColumns", kept);
  w.catchUp();
}

} // namespace

void registerDataTools(BrowseTools& tools) {
  tools.add("?EXPORTBUTTON", exportView);
  tools.add(
      "Mass update - Basic", [](TableBrowseWindow& w) { massUpdate(w, MassUpdateMode::Basic); });
  tools.add("Mass update - Extended", [](TableBrowseWindow& w) {
    massUpdate(w, MassUpdateMode::Extended);
  });
}

} // namespace ptl
