#pragma once
// For the tests of procedure windows and the pickers they open: the window bench with a file of
// codes in its data set, and the list of those codes a window or a form's field opens.

#include "platform/windows/browse_window.h"
#include "platform/windows/tests/window_bench.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ptl::test {

#define TCODE_FIELDS(F)                                                                            \
  F(Code, ::ptl::String<6>, "@s6", "The code")                                                     \
  F(Description, ::ptl::String<40>, "@s40", "The description")
#define TCODE_KEYS(K) K(CodeKey, "TC:CodeKey", ::ptl::KeyPrimary | ::ptl::KeyNoCase, Code)
PTL_DECLARE_RECORD(TCODE, TCODE_FIELDS, TCODE_KEYS)
inline PTL_DEFINE_RECORD(TCODE, TCODE_FIELDS, TCODE_KEYS, {.label = "TCODE", .prefix = "TC"})

    class CodesWindowTest : public ::testing::Test,
                            protected WindowBench {
protected:
  explicit CodesWindowTest(const std::string& tag) : WindowBench(tag) {}

  // Puts the codes, each with its description, in the file.
  void addCodes(const std::vector<std::pair<std::string, std::string>>& codes) {
    Session s(&port);
    attach(s);
    auto& f = s.access<TCODE>();
    for (const auto& [code, description] : codes) {
      f.record.clear();
      f.record.Code = code;
      f.record.Description = description;
      ASSERT_EQ(f.insert(), Level::Benign) << code;
    }
  }

  // The list of the codes as procedure `procedure` (the name its place is kept under), showing
  // `columns`, located by code as the user types.
  static std::unique_ptr<BrowseWindow> codesList(Session& s, const std::string& procedure,
                                                 std::vector<ListColumn> columns) {
    return std::make_unique<BrowseWindow>(
        s, WindowIdentity{procedure, "Codes", "QuickWindow", "PTLTEST", procedure},
        s.access<TCODE>(), std::move(columns),
        std::vector<BrowseOrder>{tabOrder("", TCODE::CodeKey, LocatorKind::Incremental, 0)});
  }
};

} // namespace ptl::test
