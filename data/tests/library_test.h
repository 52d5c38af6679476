#pragma once
// The library as if the program had just started, before and after each test.

#include "data/testing/library_reset.h"

#include <gtest/gtest.h>

namespace ptl {

class LibraryTest : public ::testing::Test {
protected:
  void SetUp() override { resetForTests(); }
  void TearDown() override { resetForTests(); }
};

} // namespace ptl
