#include "platform/base/text_escape.h"

#include <gtest/gtest.h>

using namespace ptl;

TEST(TextEscapeTest, CsvQuotesDoubleTheQuotesInside) {
  EXPECT_EQ(quoteCsv(""), "\"\"");
  EXPECT_EQ(quoteCsv("Camp \"K1\", east"), "\"Camp \"\"K1\"\", east\"");
}

// What escapeXml writes reads back as it was, control characters XML cannot hold apart, and an
// entity in the value itself is not decoded twice.
TEST(TextEscapeTest, XmlTextReadsBackAsItWasWritten) {
  struct Case {
    std::string value, written, readBack;
  };
  const Case cases[] = {
      {"Feed & <mix> \"A\" 'B'", "Feed &amp; &lt;mix&gt; &quot;A&quot; &apos;B&apos;",
       "Feed & <mix> \"A\" 'B'"},
      {"line 1\r\nline\t2", "line 1&#13;&#10;line&#9;2", "line 1\r\nline\t2"},
      {std::string("bell\x07", 5), "bell ", "bell "},
      {"&lt;", "&amp;lt;", "&lt;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeXml(c.value), c.written) << c.value;
    EXPECT_EQ(unescapeXml(escapeXml(c.value)), c.readBack) << c.value;
  }
}
