/*
 * Runs the data library's once-only start and stop around one lazily built LibraryState that uses
 * its own settings file. INIT and KILL go on only when that state accepts the call, then run
 * whichever hooks library_hooks holds at that moment. loadLibrary registers the dictionary before
 * loading the state and naming the application.
 */
#include "data/library_start_stop.h"

#include "data/dictionary.h"
#include "data/globals.h"
#include "data/library_hooks.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/library_state.h"

#include <functional>

namespace ptl {
namespace {

const char* const kOwnIniPath = "./PTL01.INI";
const char* const kAppNameDesc = "Pastrel v2";

LibraryState& state() {
  static LibraryState s{kOwnIniPath};
  return s;
}

} // namespace

LibraryState& dataLibraryState() {
  return state();
}

void nameTheApplication() {
  globals().update([](Globals& g) { g.AppNameDesc = kAppNameDesc; });
}

void loadLibrary() {
  registerDictionary();
  state().load();
  nameTheApplication();
}

ErrorHandler* activeErrorHandler() {
  return state().errors();
}

IniManager* activeIniManager() {
  return state().ini();
}

void PTL01_INIT(ErrorHandler* errors, IniManager* ini) {
  if (!state().init(errors, ini))
    return;
  const LibraryHooks hooks = libraryHooks();
  // Joins the translation state the program set up, changing nothing.
  if (hooks.joinTranslator)
    hooks.joinTranslator();
  // Runs only after the translator has been joined, and is skipped when no error handler is
  // active.
  if (ErrorHandler* active = state().errors(); hooks.pointFileManagersAt && active)
    hooks.pointFileManagersAt(*active);
}

void PTL01_KILL() {
  if (!state().kill())
    return;
  if (const std::function<void()> end = libraryHooks().endTranslator)
    end();
}

} // namespace ptl
