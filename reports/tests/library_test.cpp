/*
 * Tests the reports library's start and stop. Loading it names the application. PTL02_INIT acts
 * only on its first call and passes its error handler and a null INI manager on to the libraries
 * below. PTL02_KILL ends those libraries once. Each test starts and ends from a reset of every
 * library's state.
 */
#include "reports/library.h"

#include "data/globals.h"
#include "data/library_hooks.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/services.h"
#include "reports/testing/library_reset.h"
#include "transactions/library.h"
#include "transactions/testing/library_reset.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

class ReportsLibraryTest : public ::testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Called in both SetUp and TearDown, so a test neither inherits nor leaves library state; the
  // reset runs from the reports library down to the data library.
  static void reset() {
    resetReportsLibraryForTests();
    resetTransactionsLibraryForTests();
    resetMastersLibraryForTests();
    resetForTests();
  }
  static void loadAll() {
    loadLibrary();
    // The Services object is local, so whatever the loads put in it ends with loadAll; the tests
    // read only the libraries' accessors and globals.
    Services services;
    loadMastersLibrary(services);
    loadTransactionsLibrary(services);
    loadReportsLibrary(services);
  }
};

} // namespace

TEST_F(ReportsLibraryTest, LoadNamesTheApplicationUntilTheProgramDoes) {
  loadAll();
  EXPECT_EQ(globals().read([](const Globals& g) { return g.AppNameDesc.str(); }), "plt02");
}

// The second INIT, with other objects, changes nothing; the libraries below take the caller's
// objects from the first; a null INI manager leaves each library its own settings file.
TEST_F(ReportsLibraryTest, InitActsOnceAndPassesItsArgumentsOnUnchanged) {
  loadAll();
  IniManager* ownIni = reportsIniManager();
  IniManager* mastersOwnIni = mastersIniManager();
  ErrorHandler errors;
  PTL02_INIT(&errors, nullptr);
  EXPECT_EQ(reportsErrorHandler(), &errors);
  EXPECT_EQ(reportsIniManager(), ownIni);
  EXPECT_EQ(ownIni->path(), "./PTL02.INI");
  EXPECT_EQ(mastersErrorHandler(), &errors);
  EXPECT_EQ(transactionsErrorHandler(), &errors);
  EXPECT_EQ(activeErrorHandler(), &errors);
  EXPECT_EQ(mastersIniManager(), mastersOwnIni) << "the null is passed on as null";

  ErrorHandler other;
  IniManager otherIni("./other.ini");
  PTL02_INIT(&other, &otherIni);
  EXPECT_EQ(reportsErrorHandler(), &errors);
  EXPECT_EQ(reportsIniManager(), ownIni);
  EXPECT_EQ(mastersErrorHandler(), &errors);
}

TEST_F(ReportsLibraryTest, KillWithoutInitEndsTheLibrariesBelowOnce) {
  loadAll();
  int ended = 0;
  // Counts calls of the second translator hook: the first KILL calls it once, and neither a second
  // KILL nor a KILL after a later INIT calls it again.
  setTranslatorHooks(nullptr, [&] { ++ended; });
  PTL02_KILL();
  EXPECT_EQ(ended, 1);
  PTL02_KILL();
  PTL02_INIT(nullptr, nullptr);
  PTL02_KILL();
  EXPECT_EQ(ended, 1);
}
