#pragma once
// What the window tests of this folder share: files read and written whole, the modal window a
// call opens, and the folder their pictures go to.

#include "platform/base/testing/temp_dir.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace ptl::test {

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// Runs `act` on the modal window a call opens; the window is closed afterwards if `act` left it
// open, so that a failed expectation never leaves the test waiting.
inline void onModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    act(w);
    if (w && w->isVisible())
      w->close();
  });
}

// Where pictures for a person to look at go: the build's artifact folder, or one in `dir`.
inline std::filesystem::path artifactDir(const TempDir& dir) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir / "artifacts";
  std::filesystem::create_directories(folder);
  return folder;
}

} // namespace ptl::test
