// The camp pickers as their user works them: pick a camp, Select, and the camp's report runs
// through the progress window to its preview; Cancel prints nothing; each name the menu starts
// opens its own picker. The pictures of the pickers and the previews are kept for a person to
// look at.

#include "platform/framework/ini_manager.h"
#include "platform/framework/procedure_registry.h"
#include "platform/reporting/windows/report_preview_frame.h"
#include "platform/windows/testing/event_waits.h"
#include "platform/windows/window_services.h"
#include "reports/camps/camp_pickers_windows.h"
#include "reports/lists/tests/list_window_fixture.h"
#include "reports/print_report.h"
#include "reports/tests/preview_pictures.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace ptl;

namespace {

class CampPickersTest : public test::ListWindowTest {
protected:
  void SetUp() override {
    ListWindowTest::SetUp();
    // Reports run as the program runs them: the progress window, then the preview.
    services.set(ReportFrameHooks{[](Session& s, const reporting::Report& report) {
      return int(reporting::runReportFrame(
          s, report.procedureName(),
          [&report](Session& own, reporting::RunProgress& progress, reporting::Document& doc) {
            switch (runReportInto(own, report, progress, doc)) {
            case reporting::Outcome::Completed:
              return reporting::Outcome::Completed;
            case reporting::Outcome::NoRecords:
              return reporting::Outcome::NoRecords;
            default:
              return reporting::Outcome::Cancelled;
            }
          }));
    }});
    seed();
  }

  void seed() {
    for (auto [code, desc] : {std::pair{"K1", "North camp"}, std::pair{"K2", "South camp"},
                              std::pair{"K3", "Feedlot pen 3"}})
      add<FLC10>([&](FLC10& c) {
        c.CampCode = code;
        c.CampDesc = desc;
      });
    for (int n = 1; n <= 7; ++n)
      add<FLA01>([&](FLA01& a) {
        a.AnimalCode = "B" + std::to_string(100 + n);
        a.CampCode = n <= 5 ? "K2" : "K1";
        a.PurchaseDate = date(2024, 3, n);
        a.PurchaseMass = num("210.5");
        a.LastMass = num("288.25");
        a.LastADG = num("0.85");
        a.LastPDG = num("1.1");
      });
    for (int n = 1; n <= 5; ++n)
      for (int w = 1; w <= (n % 2 ? 4 : 2); ++w)
        add<FLT10>([&](FLT10& t) {
          t.AnimalCode = "B" + std::to_string(100 + n);
          t.TrCode = 9;
          t.Date = date(2024, 4, 7 * w);
          t.Weight = num("210.5") + Number(20 * w);
          t.ADG = num("0.85");
          t.PDG = num(w % 2 ? "1.1" : "0.95");
        });
  }

  void picture(QWidget& w, const std::string& name) {
    QApplication::sendPostedEvents();
    test::keepPicture(w, dir / "artifacts", name);
  }

  // A user who acts on each modal window as it comes to the front, until the call returns. Each
  // look runs apart from the timer's own call, so that a look may open windows that wait (a
  // click that runs a report) while the user goes on looking.
  struct User {
    explicit User(std::function<void(QWidget*)> look) {
      QObject::connect(&timer, &QTimer::timeout, [this, look] {
        // Tied to the timer: nothing of this user acts once it has gone.
        QTimer::singleShot(0, &timer, [look] {
          if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible())
            look(w);
        });
      });
      timer.start(5);
    }
    QTimer timer;
  };
};

struct Picker {
  std::unique_ptr<CampPickerWindow> (*make)(Session&);
  const char* procedure;
  const char* caption;
  const char* report;
  const char* title;
};

const Picker kPickers[] = {
    {makeCampWeighListPicker, "PrnCampWeighList", "Select a Camp to Weigh", "PrintCampWeighList",
     "Weigh List"},
    {makeCampAdgPicker, "PrnCampADG", "Select which Camp to Print", "PrintCampADG",
     "Camp Average Daily Gains"},
    {makeCampListPicker, "PrnCampList", "Select which Camp to Print", "PrintCampList", "Camp List"},
};

std::string lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

} // namespace

// Select prints the highlighted camp's report: its progress window, then its preview; when the
// preview closes the picker has done its job and closes too.
TEST_F(CampPickersTest, SelectPrintsTheHighlightedCampsReportToItsPreview) {
  for (const Picker& p : kPickers) {
    SCOPED_TRACE(p.procedure);
    std::unique_ptr<CampPickerWindow> picker = p.make(*session);
    bool selected = false;
    std::string previewed, firstCamp;
    int pages = 0;
    User user([&](QWidget* w) {
      if (w == picker.get() && !selected) {
        selected = true;
        EXPECT_EQ(picker->windowTitle().toStdString(), p.caption);
        EXPECT_EQ(picker->model()->rowCount(), 3);
        EXPECT_EQ(picker->model()->text(0, 0), "K1");
        EXPECT_EQ(picker->model()->text(0, 1), "North camp");
        EXPECT_FALSE(picker->findChild<QPushButton*>("?Insert")->isVisible());
        picker->locate("K2");
        picker->resize(picker->size()); // as it shows
        picture(*picker, "report_camp_picker_" + lower(p.procedure) + ".png");
        // The first picker is answered by the key, the others by the button.
        if (&p == &kPickers[0])
          QTest::keyClick(picker->list(), Qt::Key_Return);
        else
          QTest::mouseClick(picker->findChild<QPushButton*>("?SELECT"), Qt::LeftButton);
      } else if (auto* preview = qobject_cast<reporting::ReportPreviewWindow*>(w)) {
        if (!previewed.empty())
          return;
        previewed = preview->objectName().toStdString();
        pages = preview->pageCount();
        picture(*preview, "report_camp_" + lower(p.report) + ".png");
        preview->accept();
      }
    });
    session->GLOBALREQUEST = 0;
    picker->run();
    EXPECT_TRUE(selected);
    EXPECT_EQ(previewed, std::string(p.report) + "Preview");
    EXPECT_GE(pages, 1);
    EXPECT_EQ(session->buffer<FLC10>().CampCode.clip(), "K2") << "the camp chosen";
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(port.shown.empty());
  }
}

// Cancel closes the picker and prints nothing; a camp without animals gives "No Records".
TEST_F(CampPickersTest, CancelPrintsNothingAndAnEmptyCampSaysNoRecords) {
  for (const Picker& p : kPickers) {
    SCOPED_TRACE(p.procedure);
    std::unique_ptr<CampPickerWindow> picker = p.make(*session);
    bool previewed = false;
    {
      User cancel([&](QWidget* w) {
        if (w == picker.get())
          QTest::mouseClick(picker->findChild<QPushButton*>("?CANCEL"), Qt::LeftButton);
        else
          previewed = true;
      });
      picker->run();
    }
    EXPECT_FALSE(previewed);

    port.shown.clear();
    picker = p.make(*session);
    {
      User empty([&](QWidget* w) {
        if (qobject_cast<reporting::ReportPreviewWindow*>(w)) {
          previewed = true;
          w->close();
          return;
        }
        if (w != picker.get())
          return;
        picker->locate("K3");
        QTest::mouseClick(picker->findChild<QPushButton*>("?SELECT"), Qt::LeftButton);
      });
      picker->run();
    }
    EXPECT_FALSE(previewed);
    std::string said;
    for (const auto& m : port.shown)
      said += "[" + m.caption + ": " + m.text + "] ";
    ASSERT_EQ(port.shown.size(), 1u) << said;
    EXPECT_EQ(port.shown[0].caption, "No Records");
  }
}

// The names the menu's "Camp reports" items start open their pickers.
TEST_F(CampPickersTest, EachMenuNameOpensItsPicker) {
  ProcedureRegistry registry;
  registerCampPickers(registry);
  for (const char* name : {"PRNCAMPWEIGHLIST", "PRNCAMPADG", "PRNCAMPLIST"}) {
    SCOPED_TRACE(name);
    std::string opened, caption;
    User user([&](QWidget* w) {
      if (auto* picker = qobject_cast<CampPickerWindow*>(w)) {
        opened = picker->identity().procedure;
        caption = picker->windowTitle().toStdString();
        picker->closeWindow();
      }
    });
    ASSERT_TRUE(registry.call(name, *session, &errors));
    EXPECT_EQ(lower(opened), lower(name));
    EXPECT_FALSE(caption.empty());
  }
}
