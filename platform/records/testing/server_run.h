#pragma once
// For the test programs whose tests run once more on the server store (ptl_server_tests): on that
// run, without a test server, every test of the program is skipped, saying why, before any
// fixture starts.

#include "platform/records/testing/test_stores.h"

#include <gtest/gtest.h>

namespace ptl::test {

class ServerRunCheck : public ::testing::Environment {
public:
  void SetUp() override {
    if (storeKindOfRun() == StoreKind::Server && ServerSchema::unavailable())
      GTEST_SKIP() << *ServerSchema::unavailable();
  }
};

inline ::testing::Environment* const kServerRunCheck =
    ::testing::AddGlobalTestEnvironment(new ServerRunCheck);

} // namespace ptl::test
