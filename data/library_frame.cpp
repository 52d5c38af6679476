/*
 * Keeps the data library's process-wide state: one lazily built Frame holding the once-only
 * LibraryState and the program's hooks, plus the GlobalsStore every procedure reads. INIT and KILL
 * go on only when LibraryState accepts the call. They then run hooks copied out under the mutex,
 * so no lock is held while a hook runs. The remaining procedures read and rewrite Globals through
 * the store's locked read and update: the control-file names built from the program directory and
 * language, and a small log-in queue whose current entry is a 1-based position.
 */
#include "data/library_frame.h"

#include "data/dictionary.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/library_state.h"
#include "platform/framework/session.h"

#include <mutex>

namespace ptl {
namespace {

const char* const kOwnIniPath = "./PTL01.INI";
const char* const kAppNameDesc = "Pastrel v2";

struct Frame {
  LibraryState state{kOwnIniPath};
  std::mutex mutex; // guards the hooks
  std::function<void(ErrorHandler&)> pointFileManagersAt;
  std::function<void()> joinTranslator;
  std::function<void()> endTranslator;
};

Frame& frame() {
  // Function-local static: built on first use, with its construction made thread-safe by the
  // language, and kept until the process ends.
  static Frame f;
  return f;
}

} // namespace

GlobalsStore& globals() {
  static GlobalsStore store;
  return store;
}

LibraryState& dataLibraryState() {
  return frame().state;
}

void nameTheApplication() {
  globals().update([](Globals& g) { g.AppNameDesc = kAppNameDesc; });
}

void loadLibrary() {
  registerDictionary();
  frame().state.load();
  nameTheApplication();
}

ErrorHandler* activeErrorHandler() {
  return frame().state.errors();
}

IniManager* activeIniManager() {
  return frame().state.ini();
}

void PTL01_INIT(ErrorHandler* errors, IniManager* ini) {
  Frame& f = frame();
  // A call that init declines runs no hook at all.
  if (!f.state.init(errors, ini))
    return;
  std::function<void(ErrorHandler&)> hook;
  std::function<void()> join;
  {
    std::lock_guard lock(f.mutex);
    hook = f.pointFileManagersAt;
    join = f.joinTranslator;
  }
  // Joins the translation state the program set up, changing nothing.
  if (join)
    join();
  // The file managers are pointed only after the join, and only when an error handler is active.
  if (ErrorHandler* active = f.state.errors(); hook && active)
    hook(*active);
}

void PTL01_KILL() {
  Frame& f = frame();
  if (!f.state.kill())
    return;
  std::function<void()> hook;
  {
    std::lock_guard lock(f.mutex);
    hook = f.endTranslator;
  }
  if (hook)
    hook();
}

void setPointFileManagersAt(std::function<void(ErrorHandler&)> hook) {
  Frame& f = frame();
  std::lock_guard lock(f.mutex);
  f.pointFileManagersAt = std::move(hook);
}

void setTranslatorHooks(std::function<void()> join, std::function<void()> end) {
  Frame& f = frame();
  std::lock_guard lock(f.mutex);
  f.joinTranslator = std::move(join);
  f.endTranslator = std::move(end);
}

void SETCONTROLFILES() {
  // Copied out under the shared lock and released before the update takes the exclusive one;
  // taking both at once on the same mutex would deadlock.
  const auto [dir, language] = globals().read([](const Globals& g) {
    return std::pair{g.PROGRAMDIR.str(), g.LANGUAGENO};
  });
  const bool afrikaans = language == 2;
  globals().update([&](Globals& g) {
    g.A90 = dir + (afrikaans ? "/FLA90a" : "/FLA90e");
    g.T90 = dir + (afrikaans ? "/FLT90a" : "/FLT90e");
    g.OV90 = dir + "/OVS90";
    g.W01 = "FLW01";
    g.HELPFILE = dir + (afrikaans ? "/Velmorn.Hlp" : "/Pastrel.Hlp");
  });
  // Without a program directory there is no settings file of ours to keep: the root directory
  // is not one.
  if (dir.empty())
    return;
  // Called on every event: IniManager rewrites the file only when a value changes.
  IniManager secwin(dir + "/Secwin.Ini");
  secwin.update("SecWin", "Path", "HERE");
  secwin.update("SecWin", "LanguageFile", afrikaans ? "Afrik.Irf" : "Eng.Irf");
  secwin.update("SecWin", "LanguagePath", "HERE");
}

std::string FCVERSION() {
  return "2.0c";
}

void qAdd() {
  globals().update([](Globals& g) {
    g.APPNUMV2 = g.APPNUM2;
    // The new entry goes to the front and becomes current at position 1; APPNUM2 is saved in
    // APPNUMV2 for qGet to restore.
    g.AppNumQueue.insert(g.AppNumQueue.begin(), g.APPNUM);
    g.AppNumPosition = 1;
  });
}

void qGet() {
  globals().update([](Globals& g) {
    // An empty queue leaves APPNUM as it was, yet APPNUM2 is still restored from APPNUMV2.
    if (!g.AppNumQueue.empty()) {
      g.APPNUM = g.AppNumQueue.front();
      g.AppNumPosition = 1;
    }
    g.APPNUM2 = g.APPNUMV2;
  });
}

void qDelete() {
  globals().update([](Globals& g) {
    const std::size_t pos = g.AppNumPosition;
    // Position 0, or one past the end, means there is no current entry, so nothing is erased.
    if (pos == 0 || pos > g.AppNumQueue.size())
      return;
    g.AppNumQueue.erase(g.AppNumQueue.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    // The entry is gone: nothing is current until the next read or add.
    g.AppNumPosition = 0;
  });
}

void SENDEMAIL(Session& session) {
  if (ErrorHandler* errors = activeErrorHandler())
    errors->throwMessage(Msg::ProcedureNotDefined, "SendEmail");
  session.GLOBALRESPONSE = RequestCancelled;
}

} // namespace ptl
