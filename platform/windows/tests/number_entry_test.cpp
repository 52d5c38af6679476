#include "platform/windows/number_entry.h"

#include "platform/framework/scripted_user_port.h"
#include "platform/framework/session.h"
#include "platform/windows/form_rows.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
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
    ScriptedUserPort port;
    Session session(&port);
    QLineEdit entry;
    markNumberEntry(session, &entry, c.picture);
    entry.setText(c.typed);
    Q_EMIT entry.editingFinished();
    EXPECT_EQ(entry.text().toStdString(), c.shown);
    EXPECT_TRUE(entry.alignment() & Qt::AlignRight);
  }
}

// A window's own number entry tells a text that is no number as the user leaves it and again when
// the window takes it, naming the field by its prompt; an entry that is off is not told.
TEST(NumberEntry, AnEntryThatIsNoNumberIsToldNamingItsField) {
  struct Case {
    const char* typed;
    bool enabled;
    const char* told; // "" when nothing is said
  } cases[] = {
      {"12x5", true, "Kgs' feed: \"12x5\" is not a number."},
      {"1,2,3.4.5", true, "Kgs' feed: \"1,2,3.4.5\" is not a number."},
      {"12.5", true, ""},
      {"12x5", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedUserPort port;
    Session session(&port);
    QWidget window;
    auto* entry = new QLineEdit(&window);
    entry->setObjectName("?T01:KGFEED");
    promptFor("Kgs' feed :", entry);
    markNumberEntry(session, entry, "@N10.2");
    entry->setText(c.typed);
    entry->setEnabled(c.enabled);
    Q_EMIT entry->editingFinished();
    if (*c.told == 0) {
      EXPECT_TRUE(port.shown.empty());
      continue;
    }
    ASSERT_EQ(port.shown.size(), 1u);
    EXPECT_EQ(port.shown[0].text, c.told);
    // Taking the value says it again once the keystroke has been handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(takeNumber(session, entry, "@N10.2"));
    ASSERT_EQ(port.shown.size(), 2u);
    EXPECT_EQ(port.shown[1].text, c.told);
  }
}
