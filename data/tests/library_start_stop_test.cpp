/*
 * Tests what PTL01_INIT and PTL01_KILL do to the active error handler, the ini manager and the
 * library hooks, and checks the library's state right after loading. LibraryTest resets the
 * library before and after each test.
 */
#include "data/library_start_stop.h"

#include "data/data_version.h"
#include "data/globals.h"
#include "data/library_hooks.h"
#include "data/tests/library_test.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"

#include <gtest/gtest.h>

namespace ptl {
namespace {

class LibraryStartStopTest : public LibraryTest {};

TEST_F(LibraryStartStopTest, LoadingMakesTheLibrarysOwnObjectsActive) {
  ASSERT_NE(activeErrorHandler(), nullptr);
  ASSERT_NE(activeIniManager(), nullptr);
  EXPECT_EQ(activeIniManager()->path(), "./PTL01.INI");
  EXPECT_EQ(globals().read([](const Globals& g) { return g.AppNameDesc.str(); }), "Pastrel v2");
  EXPECT_EQ(FCVERSION(), "2.0c");
}

TEST_F(LibraryStartStopTest, OnlyTheFirstInitAdoptsItsHandlers) {
  ErrorHandler first, second;
  IniManager firstIni("first.ini"), secondIni("second.ini");
  int hookCalls = 0;
  ErrorHandler* pointedAt = nullptr;
  setPointFileManagersAt([&](ErrorHandler& e) {
    ++hookCalls;
    pointedAt = &e;
  });

  // The second init is ignored: the first pair stays active, and the file-manager hook runs once,
  // with the first handler.
  PTL01_INIT(&first, &firstIni);
  PTL01_INIT(&second, &secondIni);
  EXPECT_EQ(activeErrorHandler(), &first);
  EXPECT_EQ(activeIniManager(), &firstIni);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(pointedAt, &first);
}

TEST_F(LibraryStartStopTest, InitWithoutHandlersKeepsTheLibrarysOwn) {
  ErrorHandler* own = activeErrorHandler();
  IniManager* ownIni = activeIniManager();
  ErrorHandler* pointedAt = nullptr;
  setPointFileManagersAt([&](ErrorHandler& e) { pointedAt = &e; });
  // Null handlers keep the library's own objects, and the hook is given the library's own handler.
  PTL01_INIT(nullptr, nullptr);
  EXPECT_EQ(activeErrorHandler(), own);
  EXPECT_EQ(activeIniManager(), ownIni);
  EXPECT_EQ(pointedAt, own);

  ErrorHandler late;
  PTL01_INIT(&late, nullptr);
  EXPECT_EQ(activeErrorHandler(), own);
}

TEST_F(LibraryStartStopTest, KillActsOnceWhetherOrNotInitRan) {
  int ended = 0;
  setTranslatorHooks(nullptr, [&] { ++ended; });
  // PTL01_KILL calls the end hook even with no init before it; the second kill, after an init,
  // does not call it again.
  PTL01_KILL();
  EXPECT_EQ(ended, 1);

  ErrorHandler errors;
  PTL01_INIT(&errors, nullptr);
  EXPECT_EQ(activeErrorHandler(), &errors);
  PTL01_KILL();
  EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace ptl
