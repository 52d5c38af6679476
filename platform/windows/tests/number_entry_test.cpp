#include "platform/windows/number_entry.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace ptl;

// Money typed into a form is shown as the form will take it once the entry is left.
TEST(NumberEntry, ShowsWhatWasTypedThroughItsPictureWhenLeft) {
  struct Case {
    const char* picture;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"@n-15.2", "15000", "15,000.00"},
      {"@n-15.2", "-12.5", "-12.50"},
      {"@n15.2", "1,234.5", "1,234.50"},
      {"@N15.2B", "0", ""},
      {"@N5.2", "7", "7.00"},
      {"@n-15.2", "12x", "12x"}, // not a number: as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
    QLineEdit entry;
    markNumberEntry(&entry, c.picture);
    entry.setText(c.typed);
    Q_EMIT entry.editingFinished();
    EXPECT_EQ(entry.text().toStdString(), c.shown);
    EXPECT_TRUE(entry.alignment() & Qt::AlignRight);
  }
}
