/*
 * Checks that the masters library's INIT acts once even when the transactions library it calls
 * re-enters it, and that null arguments reach that library as null. A fake transactions init
 * counts its calls, keeps the error handler it was given and calls INIT back. After that, a second
 * INIT with another handler must leave the library's own handler and ini manager as they were.
 */
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "masters/library.h"
#include "masters/testing/library_reset.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/services.h"

#include <gtest/gtest.h>

using namespace ptl;

namespace {

int g_ptl08Inits = 0;
ErrorHandler* g_ptl08Errors = nullptr;

// Stands in for the transactions library, which calls back into this one.
void fakePtl08Init(ErrorHandler* errors, IniManager* ini) {
  ++g_ptl08Inits;
  g_ptl08Errors = errors;
  // Re-entering here closes the cycle; the count of 1 the test expects shows that this inner call
  // does not reach the callback again.
  PTL05_INIT(errors, ini);
}

} // namespace

TEST(MastersLibrary, InitActsOnceEvenThroughTheCycleAndPassesNullsOn) {
  resetForTests();
  resetMastersLibraryForTests();
  loadLibrary();
  Services services;
  loadMastersLibrary(services);
  g_ptl08Inits = 0;
  setTransactionsLibrary(fakePtl08Init, nullptr);
  ErrorHandler* own = mastersErrorHandler();
  IniManager* ownIni = mastersIniManager();
  ASSERT_NE(own, nullptr);

  PTL05_INIT(nullptr, nullptr);
  EXPECT_EQ(g_ptl08Inits, 1) << "the transactions library's call back returns at once";
  EXPECT_EQ(g_ptl08Errors, nullptr) << "a null argument is passed on as null";
  EXPECT_EQ(mastersErrorHandler(), own);
  EXPECT_EQ(mastersIniManager(), ownIni);

  ErrorHandler other;
  PTL05_INIT(&other, nullptr);
  EXPECT_EQ(mastersErrorHandler(), own) << "a second INIT changes nothing";
  EXPECT_EQ(g_ptl08Inits, 1);

  EXPECT_TRUE(services.procedures().has("CAMPS"));
  EXPECT_TRUE(services.procedures().has("salesites"));
  resetMastersLibraryForTests();
  resetForTests();
}
