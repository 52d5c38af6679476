#pragma once
// For tests: the columns a list shows, set beside the columns its window is designed with.

#include "platform/windows/record_list.h"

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

// Pictures are compared as the runtime reads them: without "@" and whatever the letters' case.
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

} // namespace ptl::test
