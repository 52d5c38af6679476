#pragma once
// Columns of a list: a field shown through a picture, and a computed column that looks a code up
// in another file ("Description" of the record the row names).

#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/looked_up.h"
#include "platform/windows/record_list.h"

#include <functional>
#include <string>

namespace ptl {

// A column showing the field `field` of the list's file.
inline ListColumn fieldColumn(const FileDesc& file, const char* header, const char* field,
                              const char* picture, int width, Qt::Alignment align = Qt::AlignLeft) {
  return {header, picture, file.fieldIndex(field), width, align, {}};
}

// A list's column "Description" of the record of another file that its row names by a code (`fill`
// puts the code into a record of that file): blank for a blank code or one that is not on file.
template <class R>
ListColumn descriptionColumn(FileManagerT<R>& file, int key, const char* field, int width,
                             std::function<std::string(const void* row)> codeOf,
                             std::function<void(R&, const std::string&)> fill,
                             Qt::Alignment align = Qt::AlignLeft) {
  const int shown = R::desc().fieldIndex(field);
  return {"Description",
          "@s25",
          -1,
          width,
          align,
          [&file, key, shown, codeOf = std::move(codeOf), fill = std::move(fill)](const void* row) {
            std::string code(clipped(codeOf(row)));
            if (code.empty())
              return std::string();
            return lookedUp<R>(
                file, key, [&](R& r) { fill(r, code); }, shown);
          }};
}

} // namespace ptl
