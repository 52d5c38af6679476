#include "platform/base/host.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ptl {
namespace {

TEST(HostTest, NamesAreCleanText) {
  // Names end up in records and reports: no buffer padding, no line breaks.
  for (const auto& name : {hostName(), loginName()}) {
    EXPECT_EQ(name.find('\0'), std::string::npos);
    EXPECT_EQ(name.find('\n'), std::string::npos);
  }
  EXPECT_FALSE(hostName().empty());
}

TEST(HostTest, LoginNameFallsBackToTheEnvironment) {
  // With or without a session and account entry, some name must come out when $USER is set.
  const char* user = std::getenv("USER");
  const std::string saved = user ? user : "";
  ::setenv("USER", "yardhand", 1);
  EXPECT_FALSE(loginName().empty());
  if (user)
    ::setenv("USER", saved.c_str(), 1);
  else
    ::unsetenv("USER");
}

} // namespace
} // namespace ptl
