#include "data/control_files.h"

#include "data/globals.h"
#include "platform/base/user_language.h"

#include "platform/framework/ini_manager.h"

#include <utility>

namespace ptl {

void SETCONTROLFILES() {
  const std::string dir = globals().read([](const Globals& g) { return g.PROGRAMDIR.str(); });
  const bool afrikaans = userReadsAfrikaans();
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

} // namespace ptl
