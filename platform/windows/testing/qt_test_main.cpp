// The main of test programs that drive windows: a QApplication, but not while the runner only
// lists the tests.
#include "platform/base/program_locale.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  std::unique_ptr<QApplication> app;
  if (!listing) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
#ifdef PTL_DEFAULT_ARTIFACT_DIR
    // Screenshots of the window tests go to the build's artifacts unless told otherwise.
    if (qgetenv("PTL_ARTIFACT_DIR").isEmpty())
      qputenv("PTL_ARTIFACT_DIR", PTL_DEFAULT_ARTIFACT_DIR);
#endif
    app = std::make_unique<QApplication>(argc, argv);
    // Windows are tried in the conventions the program takes where the system's locale names no
    // territory, whatever the machine's: a test that needs others sets them itself.
    QLocale::setDefault(ptl::programLocale(1, "C.UTF-8"));
  }
  return RUN_ALL_TESTS();
}
