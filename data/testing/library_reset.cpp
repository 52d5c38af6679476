/*
 * Puts the data library back as at start for tests: hooks emptied, library state and variables
 * reset, English as the user language, the application named again.
 */
#include "data/testing/library_reset.h"

#include "data/globals.h"
#include "data/library_hooks.h"
#include "data/library_start_stop.h"
#include "platform/base/user_language.h"
#include "platform/framework/testing/library_reset.h"

namespace ptl {

void resetForTests() {
  setPointFileManagersAt(nullptr);
  setTranslatorHooks(nullptr, nullptr);
  test::resetLibraryState(dataLibraryState());
  globals().update([](Globals& g) { g = Globals{}; });
  tellUserLanguage(kEnglish);
  nameTheApplication();
}

} // namespace ptl
