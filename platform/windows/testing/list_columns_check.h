#pragma once
// For tests: the columns a list shows, set beside the columns its window is designed with.

#include "platform/base/picture.h"
#include "platform/records/descriptor.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/record_list.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include <cctype>
#include <string>
#include <vector>

namespace ptl::test {

// A designed column: its heading and the picture its values are shown through.
struct DesignedColumn {
  const char* header;
  const char* picture;
};

// Pictures are compared as Picture::parse reads them: without "@" and whatever the letters' case.
inline std::string normalPicture(std::string picture) {
  if (!picture.empty() && picture.front() == '@')
    picture.erase(0, 1);
  for (char& c : picture)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return picture;
}

// The columns a record list shows, as "header picture", hidden columns left out.
inline std::vector<std::string> shownColumns(const QTableView* view) {
  std::vector<std::string> out;
  auto* model = qobject_cast<RecordListModel*>(view->model());
  if (!model)
    return out;
  const std::vector<ListColumn>& columns = model->columns();
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (!view->isColumnHidden(static_cast<int>(c)))
      out.push_back(columns[c].header + " " +
                    normalPicture(columnPicture(columns[c], model->file().desc())));
  return out;
}

// Whether a list's column shows a text field through a text picture shorter than the field, which
// cuts every longer value ("RY0000" for "RY00001"): as "shows AnimalCode (8 characters) through
// @s6", or empty.
inline std::string pictureCutsField(const ListColumn& column, const FileDesc& file) {
  if (column.field < 0)
    return {};
  const FieldDesc& field = file.fields[static_cast<std::size_t>(column.field)];
  if (field.type != FieldType::String && field.type != FieldType::CString)
    return {};
  const std::string picture = columnPicture(column, file);
  const Picture p = Picture::parse(picture);
  if (p.kind != Picture::Kind::Text || p.size <= 0 || p.size >= field.width)
    return {};
  return "shows " + field.name + " (" + std::to_string(field.width) + " characters) through " +
         picture;
}

// The columns of a window's lists that cut what they show: narrower than their heading as the
// header draws it over a highlighted row (bold), or, in a list of records, than the widest value
// of the column's picture; or, in a list of records, show a text field through a picture that
// cuts it. Each as "the heading "Kode" of ?List is cut short".
inline std::vector<std::string> narrowColumns(const QWidget* window) {
  std::vector<std::string> found;
  for (const QTableView* view : window->findChildren<QTableView*>()) {
    const QHeaderView* h = view->horizontalHeader();
    if (!view->model() || h->isHidden() || !view->isVisibleTo(window))
      continue;
    auto* records = qobject_cast<RecordListModel*>(view->model());
    const std::string list = view->objectName().toStdString();
    for (int i = 0; i < h->count(); ++i) {
      if (h->isSectionHidden(i))
        continue;
      const QString text = view->model()->headerData(i, Qt::Horizontal).toString();
      // The last column stretches to the list's edge; it is measured at its own width.
      const int width = view->columnWidth(i);
      if (!text.isEmpty() && width < headingRoom(h, text))
        found.push_back("the heading \"" + text.toStdString() + "\" of " + list +
                        " is cut short (" + std::to_string(width) + " of " +
                        std::to_string(headingRoom(h, text)) + ")");
      if (!records || i >= static_cast<int>(records->columns().size()))
        continue;
      const std::string picture = columnPicture(records->columns()[i], records->file().desc());
      if (const std::string cut = pictureCutsField(records->columns()[i], records->file().desc());
          !cut.empty())
        found.push_back("the column \"" + text.toStdString() + "\" of " + list + " " + cut);
      if (width < valueRoom(view, picture))
        found.push_back("the column \"" + text.toStdString() + "\" of " + list +
                        " is narrower than its values (" + picture + ": " + std::to_string(width) +
                        " of " + std::to_string(valueRoom(view, picture)) + ")");
    }
  }
  return found;
}

// Whether a window's title bar cuts its title: the window (its frame in the workspace) is
// narrower than its title needs, and narrower than the room there is.
inline bool titleCut(const QWidget* window) {
  const auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget());
  const QWidget* frame = sub ? static_cast<const QWidget*>(sub) : window;
  int room = 0;
  if (sub && sub->mdiArea())
    room = sub->mdiArea()->viewport()->width();
  else if (frame->screen())
    room = frame->screen()->availableGeometry().width();
  const int needed = titleRoom(frame, window->windowTitle());
  return frame->width() < needed && (room <= 0 || frame->width() < room);
}

} // namespace ptl::test
