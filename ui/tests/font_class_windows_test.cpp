/*
 * Tests PROFONTCLASS. At INIT it records a window's layout and the pixel size of a standard
 * measurement in the design font. On each SET it scales every recorded position, size, list column
 * and row height by the ratio of the new measurement to the old one. Without an explicit font, the
 * choice is kept per window name in a settings file in settingsFolder and read back at the next
 * INIT. SELECT asks for a font through chooseFont or a modal dialog unless the window is
 * maximized, and debugging output goes through the user port and showQueue. MeasuredFont replaces
 * real measurement with scripted pairs, so the scaling can be checked with exact numbers.
 */
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"
#include "platform/framework/queue.h"
#include "platform/framework/scripted_user_port.h"
#include "platform/windows/window_services.h"
#include "ui/attribute_store.h"
#include "ui/font_class_windows.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

using namespace ptl;

namespace {

const char* const kSerif = "DejaVu Serif";
const char* const kMono = "DejaVu Sans Mono";

// A font object whose measurements are told, one pair per call.
class MeasuredFont : public PROFONTCLASS {
public:
  using PROFONTCLASS::PROFONTCLASS;
  std::deque<std::pair<LONG, LONG>> sizes;
  // Hands out the queued pairs in order and repeats the last one for every later call, so the
  // queue must not be empty.
  void GETSTANDARDDIMENSIONS(LONG& width, LONG& height) override {
    std::tie(width, height) = sizes.front();
    if (sizes.size() > 1)
      sizes.pop_front();
  }
};

class FontClassTest : public ::testing::Test {
protected:
  std::filesystem::path fileOf(const std::string& windowName) const {
    // "scaled" maps to setting_font_scaled.xml, and an empty name maps to setting_font.xml.
    return dir.path() / ("setting_font" + (windowName.empty() ? "" : "_" + windowName) + ".xml");
  }
  // What a settings file holds, read by a store of its own.
  std::pair<std::string, std::string> stored(const std::string& windowName) {
    PROATTRIBUTECLASS store;
    // A separate store reads the file from disk, so the check sees what was written rather than
    // what the tested object holds in memory.
    store.INIT(windowName.empty() ? "font" : "font_" + windowName, dir.str());
    return {store.VALUE("FontName"), store.VALUE("FontSize")};
  }
  // A window as the table browser opens it: a prompt, an entry and a list in a layout.
  static std::unique_ptr<QDialog> browseLikeWindow() {
    // Children and the model are parented into the dialog, so destroying the returned pointer
    // frees them all.
    auto w = std::make_unique<QDialog>();
    QFont design("DejaVu Sans");
    design.setPointSize(9);
    w->setFont(design);
    auto* layout = new QVBoxLayout(w.get());
    layout->addWidget(new QLabel("Locate:", w.get()));
    layout->addWidget(new QLineEdit(w.get()));
    auto* list = new QTableView(w.get());
    auto* model = new QStandardItemModel(3, 2, list);
    model->setHorizontalHeaderLabels({"Code", "Description"});
    for (int r = 0; r < 3; ++r) {
      model->setItem(r, 0, new QStandardItem(QString("K%1").arg(r + 1)));
      model->setItem(r, 1, new QStandardItem(QString("Kraal %1").arg(r + 1)));
    }
    list->setModel(model);
    layout->addWidget(list);
    layout->addWidget(new QPushButton("Close", w.get()));
    w->resize(320, 240);
    return w;
  }

  test::TempDir dir{"ptl-font"};
  ScriptedUserPort port;
};

TEST_F(FontClassTest, PositionsAndSizesScaleFromTheLayoutRecordedAtInit) {
  QWidget window;
  window.resize(400, 300);
  auto* button = new QPushButton("OK", &window);
  button->setGeometry(75, 30, 80, 24);
  auto* list = new QTableView(&window);
  list->setGeometry(10, 60, 300, 200);
  list->setModel(new QStandardItemModel(2, 3, list));
  list->horizontalHeader()->resizeSection(0, 50);
  list->horizontalHeader()->resizeSection(1, 60);
  list->horizontalHeader()->resizeSection(2, 70);
  list->verticalHeader()->setDefaultSectionSize(20);

  auto f = std::make_unique<MeasuredFont>(&port);
  f->settingsFolder = dir.str();
  // 100 dialog units measure 150 pixels in the design font and 200 by 180 in the new one.
  f->sizes = {{150, 150}, {200, 180}, {300, 300}, {150, 150}};
  // INIT takes the first pair as the design font and the second as the new one. Width becomes 400
  // × 200 / 150 = 533 and height 300 × 180 / 150 = 360. The button becomes 100, 36, 106 (80 × 200
  // / 150) and 28 (24 × 180 / 150, truncated).
  f->INIT(&window, "scaled", kSerif, 12);
  EXPECT_EQ(f->PWINDOWWIDTH, 400);
  EXPECT_EQ(window.width(), 533) << "400 x 200 / 150, integer part";
  EXPECT_EQ(window.height(), 360);
  EXPECT_EQ(button->geometry(), QRect(100, 36, 106, 28));
  // Column widths follow the width ratio (50 → 66, 70 → 93), and row height follows the height
  // ratio (20 → 24).
  EXPECT_EQ(list->horizontalHeader()->sectionSize(0), 66);
  EXPECT_EQ(list->horizontalHeader()->sectionSize(2), 93);
  EXPECT_EQ(list->verticalHeader()->defaultSectionSize(), 24);
  EXPECT_EQ(window.font().family(), kSerif);
  EXPECT_EQ(f->FONTSIZE, 12);

  // The third pair, 300 by 300, is applied to the layout recorded at INIT: 75 × 300 / 150 = 150.
  f->SET(kMono, 20);
  EXPECT_EQ(button->x(), 150);
  // Back to a font measuring as the design font: exactly the layout of INIT, no drift.
  f->SET(kSerif, 9);
  // The fourth pair equals the design measurement, so every recorded value comes back unchanged
  // despite the truncations along the way.
  EXPECT_EQ(window.size(), QSize(400, 300));
  EXPECT_EQ(button->geometry(), QRect(75, 30, 80, 24));
  EXPECT_EQ(list->horizontalHeader()->sectionSize(1), 60);

  // An explicit font neither reads nor writes a settings file.
  f.reset();
  EXPECT_FALSE(std::filesystem::exists(fileOf("scaled")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(FontClassTest, AWindowComesBackInTheFontChosenForItAndEachWindowKeepsItsOwn) {
  std::string design;
  {
    auto w = browseLikeWindow();
    PROFONTCLASS f(&port);
    f.settingsFolder = dir.str();
    f.INIT(w.get(), "buildkeys");
    design = f.DEFAULTFONTNAME;
    EXPECT_EQ(stored("buildkeys"), (std::pair<std::string, std::string>{design, "9"}))
        << "the file is made with the design font";
    // The object is destroyed at the end of this block, so the next block sees only what reached
    // the file.
    f.SET(kSerif, 14);
  }
  {
    auto w = browseLikeWindow();
    PROFONTCLASS f(&port);
    f.settingsFolder = dir.str();
    // A named INIT with no font given reads the saved choice and applies it to the window and its
    // children.
    f.INIT(w.get(), "buildkeys");
    EXPECT_EQ(f.FONTNAME, kSerif);
    EXPECT_EQ(f.FONTSIZE, 14);
    EXPECT_EQ(w->font().family(), kSerif);
    EXPECT_EQ(w->font().pointSize(), 14);
    EXPECT_EQ(w->findChild<QLabel*>()->font().family(), kSerif);
  }

  // Two windows open at once: the first one closing neither writes into nor empties the other's.
  auto wa = browseLikeWindow();
  auto wb = browseLikeWindow();
  auto a = std::make_unique<PROFONTCLASS>(&port);
  auto b = std::make_unique<PROFONTCLASS>(&port);
  // Both objects share one folder; only the window name keeps their files apart.
  a->settingsFolder = b->settingsFolder = dir.str();
  a->INIT(wa.get(), "alpha");
  b->INIT(wb.get(), "beta");
  a->SET(kSerif, 15);
  a.reset();
  // b reads its settings through settings(); closing a must leave them untouched.
  EXPECT_EQ(b->settings()->VALUE("FontName"), design);
  b->SET(kMono, 11);
  b.reset();
  EXPECT_EQ(stored("alpha"), (std::pair<std::string, std::string>{kSerif, "15"}));
  EXPECT_EQ(stored("beta"), (std::pair<std::string, std::string>{kMono, "11"}));

  // A window without a name keeps its font in setting_font.xml.
  PROFONTCLASS plain(&port);
  plain.settingsFolder = dir.str();
  // INIT without a window name picks setting_font.xml.
  plain.INIT(wa.get());
  EXPECT_TRUE(std::filesystem::exists(fileOf("")));
}

TEST_F(FontClassTest, TheFontAlreadyAppliedChangesAndWritesNothing) {
  auto w = browseLikeWindow();
  PROFONTCLASS f(&port);
  f.settingsFolder = dir.str();
  f.INIT(w.get(), "same");
  f.SET(kSerif, 10);
  QSize size = w->size();
  // The file is removed, so any write by the next SET would bring it back.
  std::filesystem::remove(fileOf("same"));
  // Family names are matched without regard to case, so this is the font already applied and
  // nothing is written or resized.
  f.SET("dejavu SERIF", 10);
  EXPECT_FALSE(std::filesystem::exists(fileOf("same")));
  EXPECT_EQ(w->size(), size);
  EXPECT_EQ(w->font().family(), kSerif) << "the name is kept as it was applied";
  // A new size is a real change and is written at once.
  f.SET(kSerif, 12);
  EXPECT_EQ(stored("same").second, "12");
}

TEST_F(FontClassTest, ListStylesWithAFontTakeTheNewSizeAndKeepTheirNames) {
  auto w = browseLikeWindow();
  auto* list = w->findChild<QTableView*>();
  QFont bold("DejaVu Sans", 8);
  bold.setBold(true);
  // The list's listStyles property holds one font per style; the fourth entry has none.
  list->setProperty("listStyles",
                    QVariantList{QVariant::fromValue(bold), QVariant::fromValue(QFont(kSerif, 9)),
                                 QVariant::fromValue(QFont(kMono, 10)), QVariant()});
  PROFONTCLASS f(&port);
  f.INIT(w.get(), {}, "DejaVu Sans", 9);
  const PROFONTCLASS::FontControl* entry = nullptr;
  for (const auto& c : f.FONTCONTROLQ)
    if (c.control == list)
      entry = &c;
  ASSERT_TRUE(entry);
  // The list is recorded with its line height, its two model columns and only the three styles
  // that carry a font.
  EXPECT_EQ(entry->CONTROLTYPE, static_cast<LONG>(FontControlType::List));
  EXPECT_GT(entry->OLDLINEHEIGHT, 0);
  EXPECT_EQ(entry->LISTCOLUMNQ.size(), 2u);
  ASSERT_EQ(entry->LISTSTYLEQ.size(), 3u);
  EXPECT_EQ(entry->LISTSTYLEQ[1].OLDFONTNAME, kSerif);
  EXPECT_EQ(entry->LISTSTYLEQ[2].OLDFONTSIZE, 10);

  // Each styled font takes the new size but keeps its own family and boldness.
  f.SET(kMono, 14);
  QVariantList styles = list->property("listStyles").toList();
  ASSERT_EQ(styles.size(), 4);
  std::vector<std::pair<QString, int>> after;
  for (const QVariant& s : styles)
    after.emplace_back(s.value<QFont>().family(), s.value<QFont>().pointSize());
  EXPECT_EQ(after[0], std::pair(QString("DejaVu Sans"), 14));
  EXPECT_EQ(after[1], std::pair(QString(kSerif), 14));
  EXPECT_EQ(after[2], std::pair(QString(kMono), 14));
  EXPECT_TRUE(styles[0].value<QFont>().bold());
  EXPECT_FALSE(styles[3].isValid()) << "the style without a font stays as it was";
}

TEST_F(FontClassTest, SelectAsksForAFontUnlessTheWindowIsMaximized) {
  auto w = browseLikeWindow();
  PROFONTCLASS f(&port);
  f.INIT(w.get(), {}, "DejaVu Sans", 9);
  std::vector<std::pair<std::string, LONG>> asked;
  std::optional<std::pair<std::string, LONG>> answer;
  // chooseFont takes the place of the dialog: it receives the current name and size and returns no
  // value for a cancelled choice.
  f.chooseFont = [&](const std::string& name, LONG size) {
    asked.emplace_back(name, size);
    return answer;
  };
  // No answer is set yet, so this call counts as a cancel and the font stays at 9.
  f.SELECT(); // cancelled
  EXPECT_EQ(w->font().pointSize(), 9);
  answer = std::pair{std::string(kSerif), LONG{13}};
  f.SELECT();
  EXPECT_EQ(w->font().family(), kSerif);
  EXPECT_EQ(w->font().pointSize(), 13);
  // The second ask still offers DejaVu Sans 9, since the cancelled first one changed nothing.
  EXPECT_EQ(asked,
            (std::vector<std::pair<std::string, LONG>>{{"DejaVu Sans", 9}, {"DejaVu Sans", 9}}));
  EXPECT_TRUE(port.shown.empty());

  // A maximized window is refused before chooseFont is called, and a message is shown instead.
  w->showMaximized();
  f.SELECT();
  EXPECT_EQ(asked.size(), 2u) << "no font dialog";
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Cannot set if window maximized||Reset size and ask again");
  EXPECT_EQ(port.shown[0].caption, "Denied");
  EXPECT_EQ(port.shown[0].icon, Icon::Exclamation);

  // In Afrikaans.
  tellUserLanguage(kAfrikaans);
  f.SELECT();
  tellUserLanguage(kEnglish);
  ASSERT_EQ(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].text,
            "Kan nie stel terwyl die venster maksimaal is nie||Herstel die grootte en vra weer");
  EXPECT_EQ(port.shown[1].caption, "Geweier");
}

// The font dialog itself is titled in the windows' language.
TEST_F(FontClassTest, TheFontDialogIsTitledInTheWindowsLanguage) {
  auto w = browseLikeWindow();
  PROFONTCLASS f(&port);
  f.INIT(w.get(), {}, "DejaVu Sans", 9);
  for (auto [language, title] : {std::pair{1, "Select new font"},
                                 std::pair{2, "Kies 'n nuwe lettertipe"}}) {
    tellUserLanguage(language);
    QString shown;
    // With no chooseFont set, SELECT runs a modal dialog. The zero-delay timer fires inside that
    // dialog's event loop, reads its title and rejects it, so SELECT returns.
    QTimer::singleShot(0, [&shown] {
      if (QWidget* d = QApplication::activeModalWidget()) {
        shown = d->windowTitle();
        static_cast<QDialog*>(d)->reject();
      }
    });
    f.SELECT();
    EXPECT_EQ(shown.toStdString(), title);
  }
  tellUserLanguage(kEnglish);
}

TEST_F(FontClassTest, DebuggingShowsTheMeasurementsAndTheControlList) {
  QWidget window;
  window.resize(400, 300);
  (new QPushButton("OK", &window))->setGeometry(75, 30, 80, 24);
  MeasuredFont f(&port);
  // The design measurement is 150 by 150, then 200 by 200 for the font given to INIT.
  f.sizes = {{150, 150}, {200, 200}};
  f.DEBUGON = 1;
  std::vector<std::string> titles;
  std::int64_t controls = 0;
  // showQueue receives each queue listing; only the title and the record count of the latest call
  // are kept.
  f.showQueue = [&](QueueBase& q, const std::string& title) {
    titles.push_back(title);
    controls = q.records();
  };
  f.INIT(&window, {}, "Sans", 10);
  // The first report comes before a new font is measured, so its new width and height are still 0.
  ASSERT_EQ(port.shown.size(), 2u) << "once at INIT, once when the font is set";
  EXPECT_EQ(port.shown[0].text, "Window Width: 400|Window Height: 300|Old Width: 150|"
                                "Old Height: 150|New Width: 0|New Height: 0");
  EXPECT_EQ(port.shown[1].text, "Window Width: 400|Window Height: 300|Old Width: 150|"
                                "Old Height: 150|New Width: 200|New Height: 200");
  EXPECT_EQ(port.shown[0].caption, "");
  const std::string init =
      "Init: FontControlQ - " + f.DEFAULTFONTNAME + " [" + std::to_string(f.DEFAULTFONTSIZE) + "]";
  // The control queue is shown before and after the listing titled with the default font name and
  // size; its last showing holds the one button.
  EXPECT_EQ(titles, (std::vector<std::string>{"FontControlQ", init, "FontControlQ"}));
  EXPECT_EQ(controls, 1);
}

// A window before and after a larger font, for a person to look at.
TEST_F(FontClassTest, PicturesOfAWindowInTwoFonts) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  // With no PTL_ARTIFACT_DIR set, the pictures go inside the temporary folder and are removed with
  // it.
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir.path() / "artifacts";
  std::filesystem::create_directories(folder);
  auto w = browseLikeWindow();
  PROFONTCLASS f(&port);
  f.INIT(w.get(), {}, "DejaVu Sans", 9);
  w->show();
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString((folder / "font-before.png").string())));
  LONG width = w->width();
  f.SET(kSerif, 14);
  QApplication::processEvents();
  // The window width scales by PNEWWIDTH / POLDWIDTH; the product is taken in 64 bits so it cannot
  // overflow LONG before the division.
  EXPECT_EQ(w->width(), static_cast<LONG>(std::int64_t{width} * f.PNEWWIDTH / f.POLDWIDTH));
  // A 14-point serif measures wider than the 9-point design font, so the second picture shows the
  // larger window.
  EXPECT_GT(f.PNEWWIDTH, f.POLDWIDTH);
  EXPECT_TRUE(w->grab().save(QString::fromStdString((folder / "font-after.png").string())));
}

} // namespace
