#pragma once
// A list test with windows: they find the settings file and the error handler where the program
// gives them, and nothing of it outlives the test.

#include "platform/framework/ini_manager.h"
#include "platform/windows/window_services.h"
#include "reports/lists/tests/list_fixture.h"

#include <memory>

namespace ptl::test {

class ListWindowTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    ini = std::make_unique<IniManager>((dir / "data" / "PTLAPP.INI").string());
    windowServices().iniManager = [this] { return ini.get(); };
    windowServices().errorHandler = [this] { return &errors; };
  }
  void TearDown() override {
    windowServices() = {};
    ListTest::TearDown();
  }

  std::unique_ptr<IniManager> ini;
};

} // namespace ptl::test
