#pragma once
// A settings store whose file lies in a temporary folder, its messages recorded.

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/attribute_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ptl::test {

class AttributeStoreTest : public ::testing::Test {
protected:
  std::string folder() const { return dir.str(); }
  std::filesystem::path file(const std::string& group) const {
    return dir / ("setting_" + group + ".xml");
  }

  TempDir dir{"ptl-attrs"};
  ScriptedUserPort port;
  PROATTRIBUTECLASS store{&port};
};

} // namespace ptl::test
