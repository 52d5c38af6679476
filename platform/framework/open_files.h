#pragma once
// Opens the files a procedure needs and closes, when it ends, what it opened. A file that cannot be
// opened has been reported by its manager; ok() then tells the procedure to stop.

#include "platform/framework/file_manager.h"

#include <initializer_list>
#include <vector>

namespace ptl {

class OpenFiles {
public:
  OpenFiles(std::initializer_list<FileManager*> files) {
    for (FileManager* f : files) {
      if (f->open() != Level::Benign) {
        m_ok = false;
        return;
      }
      m_opened.push_back(f);
    }
  }
  ~OpenFiles() {
    for (FileManager* f : m_opened)
      f->close();
  }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;
  bool ok() const { return m_ok; }

private:
  std::vector<FileManager*> m_opened;
  bool m_ok = true;
};

} // namespace ptl
