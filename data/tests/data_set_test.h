#pragma once
// The world the data-set tests run in: the library loaded, a program directory in a temporary
// folder, and sessions on data folders beside it that report through one scripted user.

#include "data/check_date.h"
#include "data/control_files.h"
#include "data/globals.h"
#include "data/library_start_stop.h"
#include "data/testing/library_reset.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/records/testing/server_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace ptl::test {

class DataFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetForTests();
    loadLibrary();
    std::filesystem::create_directories(dir / "prog");
    globals().update([&](Globals& g) { g.PROGRAMDIR = (dir / "prog").string(); });
    SETCONTROLFILES();
    errors.setUserPort(&port);
  }
  // The library's state outlives the fixture; the next test must not meet this one's.
  void TearDown() override { resetForTests(); }

  // A session on the data folder named, created if it is not there yet. Several sessions on one
  // folder act as several users of one data set.
  std::unique_ptr<Session> newSession(const std::string& dataFolder = "data") {
    auto s = std::make_unique<Session>(&port, &services);
    s->dataDir = (dir / dataFolder).string();
    std::filesystem::create_directories(s->dataDir);
    // On the server store's run every data folder lives in a schema of its own on the test
    // server (the run is skipped without one: server_run.h).
    if (!servers.count(dataFolder))
      servers[dataFolder] = makeTestDataSet(s->dataDir, storeKindOfRun(), nullptr);
    s->errors = &errors;
    return s;
  }

  // Switches the language the way the application does: the control file names follow it.
  void setLanguage(int language) {
    tellUserLanguage(language);
    SETCONTROLFILES();
  }

  TempDir dir{"ptl-data"};
  // The data folders' schemas on the server's run, by folder; they outlive the sessions.
  std::map<std::string, std::unique_ptr<ServerSchema>> servers;
  // The test's own program services, handed to every session it makes.
  Services services;
  ScriptedUserPort port;
  ErrorHandler errors;
};

// Test programs that also hold the window tests' fixture of the same old name must not meet two
// classes of one name: the name is an alias of a class of its own.
using DataSetTest = DataFolderTest;

} // namespace ptl::test
