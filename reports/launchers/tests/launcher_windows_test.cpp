// The launchers as their user works them: the enable rules of their boxes, Select buttons that run
// the tag lists and pickers by name, Cancel that writes nothing, Print that writes the flags and
// runs the report by name with the choices, and each window whole as it opens, with its picture.

#include "reports/launchers/camp_tags_window.h"
#include "reports/launchers/launcher_windows.h"
#include "reports/launchers/tests/launcher_fixture.h"
#include "transactions/posting/field_codes.h"

#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/records/testing/fail_writes.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/testing/list_columns_check.h"
#include "platform/windows/window_registry.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ptl;
using namespace ptl::test;

namespace {

class LauncherWindowsTest : public LauncherTest {
protected:
  void SetUp() override {
    LauncherTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    animal("A1", kInHerd, 0, "K1", "2");
    animal("A2", kInHerd, 0, "K2", "1");
    animal("A3", kOutOfHerd, 1, "K1", "2");
    camp("K1", 0);
    camp("K2", 1);
    salesGroup(3, 0);
    type(6, "Feeding", 0);
    type(9, "Weighing", 1);
    line("A1", day(3, 1), 0);
    line("A1", day(5, 10), 0);
    line("A3", day(6, 1), 1);
    line("A1", day(1, 15), 0);
    standInReports();
  }
  void TearDown() override {
    window.reset();
    QLocale::setDefault(QLocale());
    LauncherTest::TearDown();
  }

  ReportLauncherWindow& open(LauncherKind kind) {
    window = makeLauncherWindow(*session, kind);
    window->open(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return *window;
  }
  template <class W = QWidget> W* control(const char* name) {
    auto* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void click(const char* name) {
    if (auto* b = control<QAbstractButton>(name))
      b->click();
  }
  void typeInto(const char* name, const std::string& text) {
    if (auto* e = control<QLineEdit>(name))
      e->setText(QString::fromStdString(text));
  }
  static std::string date(int32_t d) { return formatDate("@d17", d); }

  void picture(QWidget& w, const std::string& name) {
    const char* out = std::getenv("PTL_ARTIFACT_DIR");
    std::filesystem::path folder = out ? out : (dir / "artifacts").string();
    std::filesystem::create_directories(folder);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string())));
  }

  // What the user reads on a window, row by row and left to right: the texts of its prompts,
  // boxes, groups and buttons, and each entry as its text in brackets. A text its control or the
  // window cuts short is followed by " (cut)".
  static std::vector<std::string> textsInReadingOrder(QWidget& w) {
    struct Item {
      QRect at;
      std::string text;
    };
    std::vector<Item> items;
    for (QWidget* c : w.findChildren<QWidget*>()) {
      if (!c->isVisibleTo(&w))
        continue;
      QString text;
      int needed = 0; // the width the text takes in its control
      if (auto* label = qobject_cast<QLabel*>(c)) {
        text = label->text();
        needed = label->sizeHint().width();
      } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
        text = box->text();
        needed = box->sizeHint().width();
      } else if (auto* button = qobject_cast<QPushButton*>(c)) {
        // A button's own least width (style) is not the text's: measure the text and its icon.
        text = button->text();
        const QStyle* style = button->style();
        needed = button->fontMetrics().horizontalAdvance(QString(text).remove('&')) +
                 (button->icon().isNull() ? 0 : button->iconSize().width() + 4) +
                 style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
      } else if (auto* group = qobject_cast<QGroupBox*>(c)) {
        text = group->title();
        needed = group->fontMetrics().horizontalAdvance(text);
      } else if (auto* entry = qobject_cast<QLineEdit*>(c)) {
        text = "[" + entry->text() + "]";
      } else {
        continue;
      }
      if (text.isEmpty())
        continue; // a label with nothing chosen yet
      const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
      std::string shown = text.remove('&').toStdString();
      if (c->width() < needed || !w.rect().contains(at))
        shown += " (cut)";
      // A group's title is read where it stands, above what the group holds.
      const bool group = qobject_cast<QGroupBox*>(c);
      items.push_back({group ? QRect(at.topLeft(), QSize(at.width(), 1)) : at, shown});
    }
    // Row by row (controls level with each other within a few pixels), then left to right.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.at.center().y() < b.at.center().y(); });
    for (auto row = items.begin(); row != items.end();) {
      auto end = std::find_if(row, items.end(), [&](const Item& i) {
        return i.at.center().y() > row->at.center().y() + 4;
      });
      std::sort(row, end, [](const Item& a, const Item& b) { return a.at.x() < b.at.x(); });
      row = end;
    }
    std::vector<std::string> texts;
    for (const Item& i : items)
      texts.push_back(i.text);
    return texts;
  }

  std::unique_ptr<ReportLauncherWindow> window;
};

// Each launcher opens consistent with its boxes and keeps its controls consistent as they change:
// "All Animals" and "Out animals" exclude each other, a Select button is open only while its
// "all" box is not ticked, "All dates" closes the period, a criterion's entry shows with its tick,
// and the animal view takes one choice at a time.
TEST_F(LauncherWindowsTest, EachLauncherKeepsItsControlsConsistentWithItsBoxes) {
  struct Step {
    const char* toggle; // null: as the window opens
    std::vector<std::pair<const char*, bool>> enabled;
  };
  struct Case {
    LauncherKind kind;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {LauncherKind::Adg,
       {{nullptr, {{"?LOC:CHECKANIM", true}, {"?SELECTANIM", false}, {"?LOC:OUTCHECK", false}}},
        {"?LOC:CHECKANIM", {{"?SELECTANIM", true}, {"?LOC:OUTCHECK", true}}},
        {"?LOC:OUTCHECK", {{"?SELECTANIM", false}, {"?LOC:CHECKANIM", false}}},
        {"?LOC:OUTCHECK", {{"?SELECTANIM", true}, {"?LOC:CHECKANIM", true}}},
        {"?LOC:CHECKANIM", {{"?SELECTANIM", false}, {"?LOC:OUTCHECK", false}}}}},
      {LauncherKind::WeighList,
       {{nullptr, {{"?SELECTANIM", false}, {"?LOC:MALE", true}, {"?LOC:FEMALE", true}}},
        {"?LOC:CHECKANIM", {{"?SELECTANIM", true}}}}},
      {LauncherKind::AnimalCost,
       {{nullptr, {{"?SELECTANIM", false}, {"?LOC:OUTCHECK", false}}},
        {"?LOC:CHECKANIM", {{"?SELECTANIM", true}, {"?LOC:OUTCHECK", true}}},
        {"?LOC:OUTCHECK", {{"?SELECTANIM", false}, {"?LOC:CHECKANIM", false}}}}},
      {LauncherKind::DryMatterIntake,
       {{nullptr,
         {{"?SELECTANIM", false},
          {"?LOC:STARTDATE", false},
          {"?LOC:ENDDATE", false},
          {"?STDTCAL", false},
          {"?ENDTCAL", false},
          {"?LOC:STARTDATE:Prompt", false},
          {"?LOC:SUMMARISE", true},
          {"?LOC:ADGCHECK", true}}},
        {"?LOC:DATECHECK",
         {{"?LOC:STARTDATE", true},
          {"?LOC:ENDDATE", true},
          {"?STDTCAL", true},
          {"?ENDTCAL", true}}}}},
      {LauncherKind::CampTransactions,
       {{nullptr,
         {{"?SELCAMP", false},
          {"?SELECTTRANS", false},
          {"?STDTCAL", false},
          {"?ENDDTCAL", false},
          {"?OUTCHECK", true}}},
        {"?CAMPCHECK", {{"?SELCAMP", true}, {"?SELECTTRANS", false}}},
        {"?TRANSCHECK", {{"?SELECTTRANS", true}}},
        {"?DATECHECK", {{"?STDTCAL", true}, {"?ENDDTCAL", true}, {"?LOC:ENDDATE", true}}}}},
      {LauncherKind::AnimalTransactions,
       {{nullptr,
         {{"?SELECTANIM", false},
          {"?LOC:OUTCHECK", false},
          {"?SELECTTYP", false},
          {"?STDATECAL", false},
          {"?ENDATECAL", false}}},
        {"?LOC:CHECKTRANS", {{"?SELECTTYP", true}}},
        {"?LOC:CHECKDATES", {{"?STDATECAL", true}, {"?ENDATECAL", true}, {"?LOC:STARTDATE", true}}},
        {"?LOC:CHECKANIM", {{"?SELECTANIM", true}, {"?LOC:OUTCHECK", true}}}}},
      {LauncherKind::Slaughter,
       {{nullptr, {{"?SELECTGROUP", false}}}, {"?LOC:ALLCHECK", {{"?SELECTGROUP", true}}}}},
      {LauncherKind::SelectedAnimals,
       {{nullptr,
         {{"?SELECTCAMP", false},
          {"?LOC:WEIGHTTOT", false},
          {"?LOC:DAYSTOT", false},
          {"?LOC:ADGTOT", false},
          {"?LOC:WGAIN", false}}},
        {"?LOC:CHECKCAMP", {{"?SELECTCAMP", true}}},
        {"?LOC:WEIGHT", {{"?LOC:WEIGHTTOT", true}, {"?LOC:DAYSTOT", false}}},
        {"?LOC:ADG", {{"?LOC:ADGTOT", true}}},
        {"?LOC:WEIGHT", {{"?LOC:WEIGHTTOT", false}, {"?LOC:ADGTOT", true}}}}},
      {LauncherKind::AnimalView,
       {{nullptr,
         {{"?LOC:ACTIVE", true},
          {"?LOC:PURCHASEGROUP", true},
          {"?PURCHASEGROUPBUTTON", true},
          {"?LOC:SALESGROUP", true},
          {"?SALESGROUPBUTTON", true},
          {"?LOC:CAMP", true},
          {"?CAMPBUTTON", true}}},
        {"?LOC:ACTIVE",
         {{"?LOC:PURCHASEGROUP", false},
          {"?PURCHASEGROUPBUTTON", false},
          {"?LOC:SALESGROUP", false},
          {"?SALESGROUPBUTTON", false},
          {"?LOC:CAMP", false},
          {"?CAMPBUTTON", false}}},
        {"?LOC:ACTIVE", {{"?LOC:SALESGROUP", true}, {"?CAMPBUTTON", true}}},
        {"?LOC:SALESGROUP",
         {{"?LOC:ACTIVE", false},
          {"?LOC:PURCHASEGROUP", false},
          {"?PURCHASEGROUPBUTTON", false},
          {"?SALESGROUPBUTTON", true},
          {"?LOC:CAMP", false},
          {"?CAMPBUTTON", false}}},
        {"?LOC:SALESGROUP", {{"?LOC:ACTIVE", true}, {"?LOC:PURCHASEGROUP", true}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(launcherSpec(c.kind).procedure);
    ReportLauncherWindow& w = open(c.kind);
    EXPECT_EQ(w.windowTitle().toStdString(), launcherSpec(c.kind).caption);
    EXPECT_EQ(w.identity().procedure, launcherSpec(c.kind).procedureName);
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.toggle ? s.toggle : "open");
      if (s.toggle)
        click(s.toggle);
      for (const auto& [name, enabled] : s.enabled) {
        auto* widget = control(name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->isEnabled(), enabled) << name;
      }
    }
    // A criterion's entry is seen only while its box is ticked.
    if (c.kind == LauncherKind::SelectedAnimals) {
      EXPECT_FALSE(control("?LOC:WEIGHTTOT")->isVisibleTo(&w));
      EXPECT_TRUE(control("?LOC:ADGTOT")->isVisibleTo(&w));
    }
    window.reset();
  }
}

// Cancel, whatever was chosen: no flag is written, no report runs, the response is "cancelled".
TEST_F(LauncherWindowsTest, CancelWritesNothingAndRunsNoReport) {
  const Flags animals = animalFlags(), camps = campFlags(), groups = groupFlags(),
              types = typeFlags();
  for (const LauncherSpec& spec : launcherSpecs()) {
    SCOPED_TRACE(spec.procedure);
    ReportLauncherWindow& w = open(spec.kind);
    click(spec.kind == LauncherKind::AnimalView ? "?CANCELBUTTON" : "?CANCEL");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.response(), RequestCancelled);
    EXPECT_EQ(session->GLOBALRESPONSE, RequestCancelled);
    window.reset();
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(animalFlags(), animals);
  EXPECT_EQ(campFlags(), camps);
  EXPECT_EQ(groupFlags(), groups);
  EXPECT_EQ(typeFlags(), types);
}

// Print writes the flags, runs the launcher's report by name with the choices and closes.
TEST_F(LauncherWindowsTest, PrintRunsTheReportWithTheChoicesAndCloses) {
  struct Case {
    LauncherKind kind;
    std::function<void()> choose;
    std::function<void(const ReportArguments&)> check;
  };
  Flags before; // the animals' flags when Print is pressed
  const std::vector<Case> cases = {
      {LauncherKind::Adg, [&] { click("?LOC:MALE"); },
       [&](const ReportArguments& a) {
         EXPECT_EQ(a.sexCode, kMalesOnly);
         EXPECT_FALSE(a.outAnimals);
         EXPECT_EQ(animalFlags(), (Flags{{"A1", 1}, {"A2", 1}, {"A3", 1}}));
       }},
      {LauncherKind::WeighList, [&] { click("?LOC:FEMALE"); },
       [](const ReportArguments& a) { EXPECT_EQ(a.sexCode, kFemalesOnly); }},
      {LauncherKind::AnimalCost,
       [&] {
         click("?LOC:CHECKANIM");
         click("?LOC:OUTCHECK");
       },
       [&](const ReportArguments& a) {
         EXPECT_TRUE(a.outAnimals);
         EXPECT_EQ(animalFlags(), before) << "none tagged";
       }},
      {LauncherKind::DryMatterIntake,
       [&] {
         click("?LOC:DATECHECK");
         typeInto("?LOC:STARTDATE", date(day(2, 1)));
         typeInto("?LOC:ENDDATE", date(day(2, 28)));
         click("?LOC:SUMMARISE");
         click("?LOC:ADGCHECK");
       },
       [](const ReportArguments& a) {
         EXPECT_EQ(a.startDate, day(2, 1));
         EXPECT_EQ(a.endDate, day(2, 28));
         EXPECT_TRUE(a.summarise);
         EXPECT_TRUE(a.withWeights);
       }},
      {LauncherKind::CampTransactions, [&] { click("?OUTCHECK"); },
       [&](const ReportArguments& a) {
         EXPECT_TRUE(a.includeOutAnimals);
         EXPECT_EQ(a.startDate, day(1, 15));
         EXPECT_EQ(a.endDate, day(6, 1)) << "the out animals' lines count";
         EXPECT_EQ(campFlags(), (Flags{{"K1", 1}, {"K2", 1}}));
         EXPECT_EQ(typeFlags(), (Flags{{"6", 1}, {"9", 1}}));
       }},
      {LauncherKind::AnimalTransactions, [] {},
       [](const ReportArguments& a) {
         EXPECT_EQ(a.startDate, day(1, 15));
         EXPECT_EQ(a.endDate, day(5, 10));
       }},
      {LauncherKind::Slaughter, [] {},
       [&](const ReportArguments&) {
         EXPECT_EQ(groupFlags(), (Flags{{"3", 1}}));
       }},
      {LauncherKind::SelectedAnimals,
       [&] {
         click("?LOC:ADG");
         typeInto("?LOC:ADGTOT", "0.00");
         click("?LOC:WEIGHT");
         typeInto("?LOC:WEIGHTTOT", "9,999.99");
         click("?LOC:DAYS");
         typeInto("?LOC:DAYSTOT", "60");
         click("?LOC:GAIN"); // ticked and then off again: no value
         typeInto("?LOC:WGAIN", "12");
         click("?LOC:GAIN");
       },
       [](const ReportArguments& a) {
         ASSERT_TRUE(a.highestAdg.has_value());
         EXPECT_EQ(*a.highestAdg, Number(0));
         EXPECT_EQ(*a.leastMass, *Number::parse("9999.99"));
         EXPECT_EQ(a.leastDays, std::optional<USHORT>(60));
         EXPECT_FALSE(a.leastGain.has_value());
       }},
      {LauncherKind::AnimalView, [&] { click("?LOC:ACTIVE"); },
       [](const ReportArguments& a) {
         EXPECT_EQ(a.purchaseGroup, 0u);
         EXPECT_EQ(a.salesGroup, 0);
         EXPECT_EQ(a.campCode, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(launcherSpec(c.kind).procedure);
    ReportLauncherWindow& w = open(c.kind);
    c.choose();
    calls.clear();
    before = animalFlags();
    click(c.kind == LauncherKind::Slaughter || c.kind == LauncherKind::CampTransactions
              ? "?PRINT"
              : "?PRINTBUTTON");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].report, launcherSpec(c.kind).report);
    c.check(calls[0].args);
    EXPECT_FALSE(w.isVisible()) << "the launcher closed after its report";
    EXPECT_EQ(w.response(), RequestCompleted);
    EXPECT_TRUE(port.shown.empty());
    window.reset();
  }
}

// A write that fails stops Print with the driver's text: no report runs and the launcher stays.
TEST_F(LauncherWindowsTest, AFailedFlagWriteRunsNoReportAndKeepsTheLauncherOpen) {
  ReportLauncherWindow& w = open(LauncherKind::Adg);
  FailWrites refuse(session->access<FLA01>().table(),
                    {.write = Write::Update, .field = "AnimalCode", .value = "A2"});
  click("?PRINTBUTTON");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].kind, "stop");
  EXPECT_EQ(animalFlags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 1}}));
}

// The Select buttons run their tag lists by name on the launcher's own session; the flags a tag
// list wrote stay when the launcher is cancelled.
TEST_F(LauncherWindowsTest, SelectButtonsRunTheirTagListsOnTheLaunchersSession) {
  struct Case {
    LauncherKind kind;
    const char* untick; // the "all" box that closes the button
    const char* button;
    const char* procedure;
  };
  for (const Case& c :
       {Case{LauncherKind::Adg, "?LOC:CHECKANIM", "?SELECTANIM", "SELECTANIMALS"},
        Case{LauncherKind::AnimalTransactions, "?LOC:CHECKTRANS", "?SELECTTYP", "TRTYPES"},
        Case{LauncherKind::CampTransactions, "?CAMPCHECK", "?SELCAMP", "SELECTCAMPS"},
        Case{LauncherKind::CampTransactions, "?TRANSCHECK", "?SELECTTRANS", "TRTYPES"},
        Case{LauncherKind::Slaughter, "?LOC:ALLCHECK", "?SELECTGROUP", "SELECTFLS10"},
        Case{LauncherKind::SelectedAnimals, "?LOC:CHECKCAMP", "?SELECTCAMP", "SELECTCAMPS"}}) {
    SCOPED_TRACE(c.button);
    Session* ran = nullptr;
    int runs = 0;
    ScopedProcedure standIn(services.procedures(), c.procedure, [&](Session& s) {
      ran = &s;
      ++runs;
      // The tag list writes its flags itself.
      auto& a = s.access<FLA01>();
      a.record.clear();
      a.record.AnimalCode = "A2";
      ASSERT_EQ(a.fetch(FLA01::AnimalCodeKey), Level::Benign);
      a.record.Checked = 1;
      ASSERT_EQ(a.update(), Level::Benign);
      s.GLOBALRESPONSE = RequestCompleted;
    });
    ReportLauncherWindow& w = open(c.kind);
    click(c.untick);
    click(c.button);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran, session.get()) << "on the launcher's own session";
    EXPECT_TRUE(w.isVisible());
    click("?CANCEL");
    EXPECT_EQ(animalFlags().at("A2"), 1) << "the tag list's flag stays";
    EXPECT_TRUE(calls.empty());
    window.reset();
  }
}

// The animal view's pickers: a picker closed without a choice returns to the launcher (it does not
// open again); a choice is shown and handed to the report.
TEST_F(LauncherWindowsTest, TheAnimalViewsPickersReturnToTheLauncherAndHandOnTheirChoice) {
  struct Case {
    const char* box;
    const char* button;
    const char* picker;
    const char* label;
    const char* shown;
    std::function<void(Session&)> choose;
    std::function<void(const ReportArguments&)> check;
  };
  const std::vector<Case> cases = {
      {"?LOC:PURCHASEGROUP", "?PURCHASEGROUPBUTTON", "SELECTFLB10", "?PURCHASEGROUPCHOSEN", "12",
       [](Session& s) { s.buffer<FLB10>().PurchaseGroup = 12; },
       [](const ReportArguments& a) { EXPECT_EQ(a.purchaseGroup, 12u); }},
      {"?LOC:SALESGROUP", "?SALESGROUPBUTTON", "SELECTSALESGROUP", "?SALESGROUPCHOSEN", "7",
       [](Session& s) { s.buffer<FLS10>().SalesGroup = 7; },
       [](const ReportArguments& a) { EXPECT_EQ(a.salesGroup, 7); }},
      {"?LOC:CAMP", "?CAMPBUTTON", "CAMPS", "?CAMPCHOSEN", "K2",
       [](Session& s) { s.buffer<FLC10>().CampCode = "K2"; },
       [](const ReportArguments& a) { EXPECT_EQ(a.campCode, "K2"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picker);
    int runs = 0;
    BYTE request = 0;
    ScopedProcedure standIn(services.procedures(), c.picker, [&](Session& s) {
      ++runs;
      request = s.GLOBALREQUEST;
      // The first time the user closes it without choosing.
      if (runs == 1) {
        s.GLOBALRESPONSE = RequestCancelled;
        return;
      }
      c.choose(s);
      s.GLOBALRESPONSE = RequestCompleted;
    });
    ReportLauncherWindow& w = open(LauncherKind::AnimalView);
    click(c.box);
    click(c.button);
    EXPECT_EQ(runs, 1) << "not opened again";
    EXPECT_EQ(request, SelectRecord);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(control<QLabel>(c.label)->text().toStdString(), "");
    click(c.button);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(control<QLabel>(c.label)->text().toStdString(), c.shown);
    calls.clear();
    click("?PRINTBUTTON");
    ASSERT_EQ(calls.size(), 1u);
    c.check(calls[0].args);
    window.reset();
  }

  // No choice made: "No records to print", in a box with a title, and the launcher closes.
  ReportLauncherWindow& w = open(LauncherKind::AnimalView);
  calls.clear();
  click("?PRINTBUTTON");
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "No records to print");
  EXPECT_FALSE(port.shown[0].caption.empty());
  EXPECT_FALSE(w.isVisible());
}

// From a report's options a user denied a picker still chooses in it, for choosing only; a tag list
// the user is denied is told as restricted and does not run.
TEST_F(LauncherWindowsTest, AReportsOptionsStartOnlyWhatTheUserMayAndPickersForChoosingOnly) {
  struct Case {
    LauncherKind kind;
    const char* box;
    const char* button;
    const char* procedure;
    bool runs;
  };
  int refusals = 0;
  std::string denied;
  services.procedures().setRights(
      {[&](const std::string& p) { return p != denied; }, [&] { ++refusals; }});
  for (const Case& c :
       {Case{LauncherKind::AnimalView, "?LOC:CAMP", "?CAMPBUTTON", "CAMPS", true},
        Case{LauncherKind::AnimalView, "?LOC:SALESGROUP", "?SALESGROUPBUTTON", "SELECTSALESGROUP",
             true},
        Case{LauncherKind::CampTransactions, "?CAMPCHECK", "?SELCAMP", "SELECTCAMPS", false}}) {
    SCOPED_TRACE(c.procedure);
    denied = c.procedure;
    refusals = 0;
    int runs = 0;
    bool chooseOnly = false;
    ScopedProcedure standIn(services.procedures(), c.procedure, [&](Session& s) {
      ++runs;
      chooseOnly = s.chooseOnly;
      s.GLOBALRESPONSE = RequestCancelled;
    });
    ReportLauncherWindow& w = open(c.kind);
    click(c.box);
    click(c.button);
    EXPECT_EQ(runs, c.runs ? 1 : 0);
    EXPECT_EQ(chooseOnly, c.runs);
    EXPECT_EQ(refusals, c.runs ? 0 : 1);
    EXPECT_FALSE(session->chooseOnly);
    EXPECT_TRUE(w.isVisible());
    click(c.kind == LauncherKind::AnimalView ? "?CANCELBUTTON" : "?CANCEL");
    window.reset();
  }
}

// A criterion typed wrong is refused before anything is written.
TEST_F(LauncherWindowsTest, ACriterionThatIsNoNumberIsRefused) {
  ReportLauncherWindow& w = open(LauncherKind::SelectedAnimals);
  click("?LOC:CHECKCAMP"); // the camps' flags: K2 only
  click("?LOC:WEIGHT");
  typeInto("?LOC:WEIGHTTOT", "heavy");
  click("?PRINTBUTTON");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Weight >=: \"heavy\" is not a number.");
  EXPECT_EQ(animalFlags(), (Flags{{"A1", 0}, {"A2", 0}, {"A3", 1}}));
  typeInto("?LOC:WEIGHTTOT", "400");
  click("?PRINTBUTTON");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(animalFlags(), (Flags{{"A1", 0}, {"A2", 1}, {"A3", 1}})) << "the herd of camp K2";
}

// A calendar button runs the calendar on its date; closed without a choice the date stays.
TEST_F(LauncherWindowsTest, ACalendarButtonRunsTheCalendarOnItsDate) {
  open(LauncherKind::AnimalTransactions);
  click("?LOC:CHECKDATES");
  typeInto("?LOC:STARTDATE", date(day(3, 14)));
  bool shown = false;
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* calendar = qobject_cast<CalendarWindow*>(QApplication::activeModalWidget());
    if (!calendar)
      return;
    shown = true;
    closer.stop();
    calendar->close();
  });
  closer.start();
  click("?STDATECAL");
  EXPECT_TRUE(shown);
  EXPECT_EQ(control<QLineEdit>("?LOC:STARTDATE")->text().toStdString(), date(day(3, 14)));
}

// The menu's names: each launcher is a procedure and, from the menu, a window of the workspace;
// the procedure opens the launcher.
TEST_F(LauncherWindowsTest, EveryLauncherIsKnownByItsMenuName) {
  ProcedureRegistry& registry = session->services()->procedures();
  WindowRegistry windows;
  registerLaunchers(registry, windows);
  EXPECT_TRUE(registry.has("SELECTCAMPS"));
  for (const LauncherSpec& spec : launcherSpecs()) {
    SCOPED_TRACE(spec.procedure);
    EXPECT_TRUE(registry.has(spec.procedure));
    WindowFactory factory = windows.find(spec.procedure);
    ASSERT_TRUE(factory);
    std::unique_ptr<ProcedureWindow> made = factory(*session);
    EXPECT_EQ(made->identity().procedure, spec.procedureName);

    std::string opened;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* w = qobject_cast<ReportLauncherWindow*>(QApplication::activeModalWidget());
      if (!w)
        return;
      opened = w->windowTitle().toStdString();
      closer.stop();
      w->cancel();
    });
    closer.start();
    callProcedure(spec.procedure, *session, nullptr);
    EXPECT_EQ(opened, spec.caption);
    EXPECT_EQ(session->GLOBALRESPONSE, RequestCancelled);
  }
}

// Each launcher opens under its title with its boxes, fields and buttons in reading order, every
// text whole within its control and the window, as in its picture.
TEST_F(LauncherWindowsTest, EachLauncherOpensWithItsControlsAndTheirTextsWhole) {
  const std::map<LauncherKind, std::vector<std::string>> shown = {
      {LauncherKind::Adg,
       {"All Animals", "Select animals", "Out animals", "Male", "Female", "Print", "Cancel"}},
      {LauncherKind::WeighList,
       {"All Animals", "Select animals", "Males", "Females", "Print", "Cancel"}},
      {LauncherKind::AnimalCost,
       {"All Animals", "Select animals", "Out animals", "Print", "Cancel"}},
      {LauncherKind::DryMatterIntake,
       {"All Animals", "Select animals", "Out animals", "All dates", "Start date :", "[]", "...",
        "End date :", "[]", "...", "Options", "Summarise each animal", "Print with weights",
        "Print", "Cancel"}},
      {LauncherKind::CampTransactions,
       {"All camps", "Select camps", "All transactions", "Select types", "All dates",
        "Start date :", "[]", "...", "End date :", "[]", "...", "Options",
        "Include out animals' transactions", "Print", "Cancel"}},
      {LauncherKind::AnimalTransactions,
       {"All Animals", "Select animals", "Out animals", "All transaction types", "Select types",
        "All dates", "Start date :", "[]", "...", "End date :", "[]", "...", "Print", "Cancel"}},
      {LauncherKind::Slaughter, {"All Sales groups", "Select groups", "Print", "Cancel"}},
      {LauncherKind::SelectedAnimals,
       {"All Camps", "Select camps", "Weight >=", "[400.00]",
        "Days >=", "ADG <=", "W Gain >=", "Males", "Females", "Print", "Cancel"}},
      {LauncherKind::AnimalView,
       {"Active Animals", "Purchase Group", "Select Purchase Group", "Sales Group",
        "Select Sales Group", "Camps", "Select Camp", "Print", "Cancel"}},
  };
  for (const LauncherSpec& spec : launcherSpecs()) {
    SCOPED_TRACE(spec.procedure);
    ReportLauncherWindow& w = open(spec.kind);
    if (spec.kind == LauncherKind::SelectedAnimals) {
      click("?LOC:WEIGHT");
      typeInto("?LOC:WEIGHTTOT", "400.00");
    }
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle().toStdString(), spec.caption);
    EXPECT_FALSE(titleCut(&w));
    EXPECT_EQ(textsInReadingOrder(w), shown.at(spec.kind));
    picture(w, "launcher_" + QString(spec.procedure).toLower().toStdString() + ".png");
    window.reset();
  }
}

// The camp tag list: the camps in the file's order, and its buttons write the flags.
TEST_F(LauncherWindowsTest, TheCampTagListTagsOneAllAndNone) {
  camp("K0", 7); // a flag other than 0 or 1: Tag one makes it 1
  auto list = makeSelectCampsWindow(*session);
  list->open(nullptr);
  list->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(list->windowTitle(), "Select camps");
  for (const char* name : {"?TAGONE", "?TAGALL", "?REMALL", "?FINISHED"}) {
    auto* b = list->findChild<QPushButton*>(name);
    ASSERT_TRUE(b && b->isVisible()) << name;
  }
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->text(0, 0), "K1");
  EXPECT_EQ(list->model()->text(2, 0), "K0");
  picture(*list, "selectcamps.png");

  struct Step {
    const char* button;
    int row;
    Flags after;
  };
  for (const Step& s : {Step{"?TAGONE", 2, {{"K0", 1}, {"K1", 0}, {"K2", 1}}},
                        Step{"?TAGONE", 1, {{"K0", 1}, {"K1", 0}, {"K2", 0}}},
                        Step{"?TAGALL", 0, {{"K0", 1}, {"K1", 1}, {"K2", 1}}},
                        Step{"?REMALL", 0, {{"K0", 0}, {"K1", 0}, {"K2", 0}}}}) {
    list->selectRow(s.row);
    list->findChild<QPushButton*>(s.button)->click();
    EXPECT_EQ(campFlags(), s.after) << s.button << " " << s.row;
  }
  list->findChild<QPushButton*>("?FINISHED")->click();
  EXPECT_FALSE(list->isVisible());
}

} // namespace
