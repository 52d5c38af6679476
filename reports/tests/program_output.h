#pragma once
// What the tests of saved documents share: the output of a program that reads a document back
// (pdfinfo, pdftotext, unzip), which has to start and end well, and the lines it prints.

#include "platform/base/process.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace ptl::test {

inline std::string output(const std::string& program, const std::vector<std::string>& args) {
  RunOptions options;
  options.captureOutput = true;
  const RunResult result = runAndWait(program, args, options);
  EXPECT_TRUE(result.started) << program << ": " << result.error;
  EXPECT_EQ(result.exitCode, 0) << program << ": " << result.output;
  return result.output;
}

// The texts of one printed line as pdftotext -layout gives them: in order, spaces between.
inline std::regex printedLine(const std::vector<std::string>& texts) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string pattern;
  for (const std::string& t : texts)
    pattern += (pattern.empty() ? "" : " +") + std::regex_replace(t, special, R"(\$&)");
  return std::regex(pattern);
}

} // namespace ptl::test
