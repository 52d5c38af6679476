// Dates in the running program, started as a user starts it under the system's locale: the
// purchase form's date (and a report launcher's) shows the order it reads, reads a month typed
// as a name as that month, and refuses a date it cannot read naming the field and the order, in
// either language. Where the locale names no territory (C.UTF-8) the program takes South
// Africa's conventions, the same as en_ZA: day, month, year; a locale that names one is
// followed.
#include "lang/window_walk.h"
#include "platform/base/date_time.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/windows/update_form.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace ptl {
namespace {

// Sets LC_ALL for one test and puts it back after it.
class ScopedLcAll {
public:
  explicit ScopedLcAll(const char* value) {
    if (const char* old = std::getenv("LC_ALL"))
      m_old = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (m_old)
      setenv("LC_ALL", m_old->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  ScopedLcAll(const ScopedLcAll&) = delete;
  ScopedLcAll& operator=(const ScopedLcAll&) = delete;

private:
  std::optional<std::string> m_old;
};

std::string artifacts() {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  const QString folder = out ? QString(out) : QDir::temp().filePath("ptl-artifacts");
  QDir().mkpath(folder);
  return folder.toStdString();
}

TEST(ProgramDates, ThePurchaseDateReadsAsTypedInTheOrderItShows) {
  FixedClock fixed{dateFromYmd(2026, 6, 15)};
  ScopedClock clockInForce{fixed};
  // The program sets the default locale as it starts; the tests after this one keep theirs.
  auto restoreLocale = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
  struct Case {
    const char* lcAll;
    SHORT language;
    const char* form;         // the date entry's empty text
    const char* october5;     // "5 Oct 2026" as the entry shows it once read
    const char* refusedStart; // the start of the message for a date it cannot read
  };
  const Case cases[] = {
      {"C.UTF-8", 1, "DD/MM/YYYY", "05/10/2026",
       "Purchase date: \"12/13/2026\" is not a date.|Type the date as DD/MM/YYYY, day first"},
      {"C.UTF-8", 2, "DD/MM/JJJJ", "05/10/2026",
       "Aankoopdatum: \"12/13/2026\" is nie 'n datum nie.|Tik die datum as DD/MM/JJJJ, dag "
       "eerste"},
      {"en_ZA.UTF-8", 1, "DD/MM/YYYY", "05/10/2026",
       "Purchase date: \"12/13/2026\" is not a date.|Type the date as DD/MM/YYYY, day first"},
      {"en_ZA.UTF-8", 2, "DD/MM/JJJJ", "05/10/2026",
       "Aankoopdatum: \"12/13/2026\" is nie 'n datum nie.|Tik die datum as DD/MM/JJJJ, dag "
       "eerste"},
      // A locale with a territory of its own is followed.
      {"en_GB.UTF-8", 1, "DD/MM/YYYY", "05/10/2026",
       "Purchase date: \"12/13/2026\" is not a date.|Type the date as DD/MM/YYYY, day first"},
      {"en_US.UTF-8", 1, "MM/DD/YY", "10/5/26",
       "Purchase date: \"13/12/2026\" is not a date.|Type the date as MM/DD/YY, month first"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.lcAll) + (c.language == 2 ? " Afrikaans" : " English");
    SCOPED_TRACE(name);
    ScopedLcAll locale(c.lcAll);
    test::TempDir dir("ptl-program-dates");
    WalkSettings settings;
    settings.programDir = dir / "prog";
    settings.language = c.language;
    settings.shippedData = PTL_LANG_SOURCES;
    bool seen = false;
    WindowWalk* running = nullptr;
    std::string launcherForm;
    settings.shown = [&](QWidget* w, const WalkedWindow& what) {
      // A launcher's period, whose texts the translator puts on it: the form stays the one the
      // entry reads.
      if (what.procedure == "PrnAnimTrans")
        if (auto* start = w->findChild<QLineEdit*>("?LOC:STARTDATE"))
          launcherForm = start->placeholderText().toStdString();
      if (what.procedure != "EditPurchase" || seen)
        return;
      seen = true;
      auto* form = qobject_cast<UpdateForm*>(w);
      auto* date = w->findChild<QLineEdit*>("?B10:PurchaseDate");
      ASSERT_NE(form, nullptr);
      ASSERT_NE(date, nullptr);
      EXPECT_EQ(date->placeholderText().toStdString(), c.form);
      // Screenshots: the date's empty text, and the month typed as a name once read.
      const std::string stem =
          artifacts() + "/purchase_date_" + c.lcAll + "_" + (c.language == 2 ? "af" : "en");
      w->grab().save(QString::fromStdString(stem + ".png"));
      date->setText("5 Oct 2026");
      emit date->editingFinished();
      EXPECT_EQ(date->text().toStdString(), c.october5);
      w->grab().save(QString::fromStdString(stem + "_read.png"));
      running->port.shown.clear();
      const std::string wrong = std::string(c.refusedStart).find("12/13") != std::string::npos
                                    ? "12/13/2026"
                                    : "13/12/2026";
      date->setText(QString::fromStdString(wrong));
      emit date->editingFinished();
      ASSERT_EQ(running->port.shown.size(), 1u);
      EXPECT_EQ(running->port.shown[0].text.rfind(c.refusedStart, 0), 0u)
          << running->port.shown[0].text;
      date->setText("");
      emit date->editingFinished();
    };
    WindowWalk walk(settings);
    running = &walk;
    ASSERT_TRUE(walk.start());
    walk.call("EDITPURCHASE", InsertRecord);
    walk.call("PRNANIMTRANS", NoRequest);
    walk.finish();
    EXPECT_TRUE(seen) << "the purchase form did not open";
    EXPECT_EQ(launcherForm, c.form);
  }
}

} // namespace
} // namespace ptl
