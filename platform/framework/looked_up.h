#pragma once
// One field of another record, read by key without disturbing a file's buffer or position.

#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"

#include <functional>
#include <string>

namespace ptl {

// The text of a field of the record that `fill` keys, read without disturbing the file's buffer or
// position (a caller may hold a record there): blank when there is no such record.
template <class R>
std::string lookedUp(FileManagerT<R>& file, int key, const std::function<void(R&)>& fill,
                     int field) {
  if (!file.opened())
    return {};
  FileManager::State kept = file.saveState();
  file.record.clear();
  fill(file.record);
  std::string text;
  if (file.tryFetch(key) == Level::Benign)
    text = fieldText(R::desc(), &file.record, field);
  file.restoreState(kept);
  return text;
}

} // namespace ptl
