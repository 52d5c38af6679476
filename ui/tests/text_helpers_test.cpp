/*
 * Table tests for two string helpers of PROUTILCLASS: splitting a text into fields at a separator,
 * and ending a path with a slash.
 */
#include "ui/proutil_class.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ptl {
namespace {

TEST(ProUtilFields, ExtractFieldsToQueue) {
  struct Case {
    const char* separator;
    const char* text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {",", "a,,b,", {"a", "", "b", ""}},
      {",", "a", {"a"}},
      {",", "   ", {}},
      {",", "", {}},
      {",", ",", {"", ""}},
      {",", "a , b   ", {"a ", " b"}},
      {",", "a,   ", {"a", ""}},
      {"::", "x::y::", {"x", "y", ""}},
      {"::", "x:y", {"x:y"}},
      {" ", "p q", {"p", "q"}},
      {"", "whole text  ", {"whole text"}},
      {"", "  ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sep='") + c.separator + "' text='" + c.text + "'");
    std::vector<std::string> list = {"left", "over"};
    // The list is cleared first. Trailing spaces of the text are dropped before splitting, so
    // blank text gives no fields, but spaces around a separator stay. An empty separator gives the
    // trimmed text as one field.
    PROUTILCLASS::EXTRACTFIELDSTOQ(c.separator, c.text, list);
    EXPECT_EQ(list, c.fields);
  }
}

TEST(ProUtilPath, AddSlashToPath) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},   {"   ", "   "},     {"data", "data/"},      {"data   ", "data/"},
      {"/", "/"}, {"data/", "data/"}, {"data/  ", "data/  "}, {"/a/b", "/a/b/"},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    // Trailing spaces are cut only when a slash is added: "data   " becomes "data/", but "data/  "
    // and blank paths stay as they are.
    PROUTILCLASS::ADDSLASHTOPATH(path);
    EXPECT_EQ(path, c.out) << "in='" << c.in << "'";
  }
}

} // namespace
} // namespace ptl
