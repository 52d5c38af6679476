#pragma once
// For the windows' tests: what a window finds around it in the program, for the length of a
// test. A data set in a folder of its own, a port that answers for the user, the error handler
// telling through it, and the settings file the windows keep their places in.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/window_services.h"

#include <string>

namespace ptl::test {

struct WindowBench {
  explicit WindowBench(const std::string& tag)
      : dir(tag), ini((dir.path() / "PTLTEST.INI").string()) {
    errors.setUserPort(&port);
    windowServices().iniManager = [this] { return &ini; };
    windowServices().errorHandler = [this] { return &errors; };
  }
  ~WindowBench() { windowServices() = {}; }
  WindowBench(const WindowBench&) = delete;
  WindowBench& operator=(const WindowBench&) = delete;

  // Puts a session on the bench's data set, telling its errors through the bench's port.
  void attach(Session& s) {
    s.dataDir = dir.str();
    s.errors = &errors;
  }

  TempDir dir;
  ScriptedUserPort port;
  ErrorHandler errors;
  IniManager ini;
};

} // namespace ptl::test
