// What a user who chose Afrikaans reads beyond the windows' own texts: the record layer's
// messages, the graphs' texts, and Qt's own dialogs (the file, print and font dialogs).
#include "app/main_frame.h"
#include "data/files_codes.h"
#include "data/files_feeds_history.h"
#include "data/files_groups.h"
#include "data/globals.h"
#include "lang/tests/lang_test_support.h"
#include "lang/window_walk.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/print_dialog.h"
#include "platform/windows/window_services.h"
#include "platform/reporting/paginator.h"
#include "platform/reporting/render.h"
#include "reports/graphs/graph_chart_window.h"
#include "transactions/purchases/purchase_windows.h"
#include "reports/graphs/graph_reports.h"
#include "reports/graphs/graph_windows.h"
#include "reports/print_report.h"
#include "reports/report_translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QListView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace ptl {
namespace {

namespace fs = std::filesystem;
using test::artifacts;

// A program started in Afrikaans, as the walk starts it.
class AfrikaansProgram : public ::testing::Test {
protected:
  void SetUp() override {
    settings.programDir = dir / "prog";
    settings.language = 2;
    settings.shippedData = PTL_LANG_SOURCES;
  }

  test::TempDir dir{"ptl-lang-speak"};
  WalkSettings settings;
};

// Every text a dialog shows on its labels, buttons, group boxes, tabs, list headings and in its
// title, without its access-key marks.
std::vector<QString> textsOf(QWidget* dialog) {
  std::vector<QString> out{dialog->windowTitle()};
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->isVisibleTo(dialog))
      out.push_back(l->text());
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(dialog))
      out.push_back(b->text());
  for (QGroupBox* g : dialog->findChildren<QGroupBox*>())
    out.push_back(g->title());
  for (QTabWidget* t : dialog->findChildren<QTabWidget*>())
    for (int i = 0; i < t->count(); ++i)
      out.push_back(t->tabText(i));
  for (QHeaderView* h : dialog->findChildren<QHeaderView*>())
    if (QAbstractItemModel* m = h->model())
      for (int c = 0; c < m->columnCount(); ++c)
        out.push_back(m->headerData(c, h->orientation()).toString());
  for (QComboBox* c : dialog->findChildren<QComboBox*>())
    for (int i = 0; i < c->count(); ++i)
      out.push_back(c->itemText(i));
  // The file dialog's places: "Computer" stands first under its folder list.
  if (auto* places = dialog->findChild<QListView*>("sidebar"); places && places->model()->rowCount())
    out.push_back(places->model()->index(0, 0).data().toString());
  for (QString& t : out)
    t = t.remove(QLatin1Char('&')).trimmed();
  return out;
}

// The English these dialogs show when nobody translates them.
const std::set<QString> kEnglish = {
    "Look in:",     "File name:", "Files of type:", "Save",       "Open",       "Cancel",
    "Name",         "Size",       "Type",           "Computer",   "Printer",    "Properties",
    "Output file:", "Print",      "Select Font",    "Font",       "Font style", "Size",
    "Effects",      "Sample",     "Print range",    "Copies",     "Options >>", "Date Modified",
    "Directory:",   "Choose",     "Detail View",    "Print all",  "Location:",  "Writing System"};

std::vector<std::string> englishIn(QWidget* dialog, const char* what) {
  std::vector<std::string> found;
  for (const QString& t : textsOf(dialog))
    if (kEnglish.count(t))
      found.push_back(std::string(what) + " shows \"" + t.toStdString() + "\"");
  return found;
}

// Looks at each dialog as it shows, and closes it.
class DialogWatch : public QObject {
public:
  std::function<void(QDialog*)> seen;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* d = qobject_cast<QDialog*>(o);
    if (e->type() == QEvent::Show && d && d->isWindow()) {
      seen(d);
      QTimer::singleShot(0, d, &QDialog::reject);
    }
    return false;
  }
};

// The item of the menus with the text `text`.
QAction* findMenuItem(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions) {
    if (a->text() == text)
      return a;
    if (a->menu())
      if (QAction* found = findMenuItem(a->menu()->actions(), text))
        return found;
  }
  return nullptr;
}

void settle() {
  for (int i = 0; i < 20; ++i)
    QApplication::processEvents();
}

// The programs' file dialog (saving a document, choosing a folder for a backup), the printer
// set-up and the font choice speak Afrikaans in a program that does; Qt ships no Afrikaans.
TEST_F(AfrikaansProgram, QtsOwnDialogsSpeakAfrikaans) {
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  std::vector<std::string> english;

  {
    FileDialog save(nullptr, "Stoor as PDF", QString::fromStdString(dir.path().string()),
                    "PDF-dokumente (*.pdf)");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setViewMode(QFileDialog::Detail);
    save.show();
    settle();
    for (const std::string& e : englishIn(&save, "the Save as dialog"))
      english.push_back(e);
    save.grab().save(QString::fromStdString((artifacts() / "afrikaans_save_as.png").string()));
    EXPECT_EQ(save.findChild<QLabel*>("lookInLabel")->text(), "Kyk in:");
  }
  {
    FileDialog folder(nullptr, "Kies gids", QString::fromStdString(dir.path().string()));
    folder.setFileMode(QFileDialog::Directory);
    folder.setOption(QFileDialog::ShowDirsOnly);
    folder.show();
    settle();
    for (const std::string& e : englishIn(&folder, "the folder dialog"))
      english.push_back(e);
  }
  {
    QPrinter printer;
    PrintDialog print(&printer);
    print.show();
    settle();
    for (const std::string& e : englishIn(&print, "the print set-up"))
      english.push_back(e);
    print.grab().save(QString::fromStdString((artifacts() / "afrikaans_print.png").string()));
  }
  {
    QFontDialog font;
    font.setOption(QFontDialog::DontUseNativeDialog);
    font.show();
    settle();
    for (const std::string& e : englishIn(&font, "the font choice"))
      english.push_back(e);
  }
  // The frame's Print Setup and Fonts, as the user opens them from its menu.
  DialogWatch watch;
  std::vector<std::string> opened;
  watch.seen = [&](QDialog* d) {
    opened.push_back(d->metaObject()->className());
    for (const std::string& e : englishIn(d, "the frame's dialog"))
      english.push_back(e);
    if (qobject_cast<QPrintDialog*>(d))
      d->grab().save(QString::fromStdString((artifacts() / "afrikaans_print_setup.png").string()));
  };
  qApp->installEventFilter(&watch);
  for (const char* item : {"Drukker&opstelling...", "&Lettertipes"}) {
    QAction* a = findMenuItem(walk.frame()->menuBar()->actions(), item);
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
    settle(); // the frame runs its commands from its event loop
  }
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(opened, (std::vector<std::string>{"ptl::PrintDialog", "QFontDialog"}));
  // Back Up / Restore says how a restore over the chosen set is made.
  QAction* backup = findMenuItem(walk.frame()->menuBar()->actions(), "&Rugsteun / Herstel");
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->statusTip().toStdString(),
            "Rugsteun die datastel, of herstel dit: om te herstel, verlaat hierdie program (Lêer > "
            "Verlaat) en druk Herstel in die rugsteunprogram");
  walk.finish();
  for (const std::string& e : english)
    ADD_FAILURE() << e;

  // Back in English once the program has ended: Qt's own texts again.
  QPrinter printer;
  QPrintDialog print(&printer);
  EXPECT_EQ(print.windowTitle(), "Print");
}

// The record layer's messages, as a user who chose Afrikaans meets them: a duplicate camp code,
// a numbering that failed (answered No), a report over an empty file.
TEST_F(AfrikaansProgram, TheRecordLayersMessagesSpeakAfrikaans) {
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  Session session(&walk.port, &walk.services());
  session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
  session.errors = windowServices().errorHandler();
  ASSERT_NE(session.errors, nullptr);

  runReportHeadless(session, *graphs::feedGraphReport());
  auto& camps = session.access<FLC10>();
  camps.record.clear();
  camps.record.CampCode = "C10";
  ASSERT_EQ(camps.insert(), Level::Benign);
  camps.record.clear();
  camps.record.CampCode = "C10";
  EXPECT_NE(camps.insert(), Level::Benign);

  ErrorHandler::Context context;
  context.errorText = "databasis gesluit";
  walk.port.answerButton(ButtonNo);
  EXPECT_EQ(session.errors->report(Msg::AutoIncError, context), Level::Cancel);
  session.errors->throwMessage(Msg::AddFailed);

  std::vector<std::pair<std::string, std::string>> shown;
  for (const auto& m : walk.port.shown)
    shown.emplace_back(m.caption, m.text);
  walk.finish();
  ASSERT_EQ(shown.size(), 4u) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{
                          "Geen rekords", "Daar is geen rekords om te verwerk nie."}));
  EXPECT_EQ(shown[1], (std::pair<std::string, std::string>{
                          "Duplikaatsleutelfout",
                          "\"C10\" is reeds op lêer: twee rekords kan dit nie deel nie."}));
  EXPECT_EQ(shown[2].first, "Fout met outomatiese nommering");
  EXPECT_NE(shown[2].second.find("(databasis gesluit)"), std::string::npos) << shown[2].second;
  EXPECT_NE(shown[2].second.find("|Wil u weer probeer?"), std::string::npos) << shown[2].second;
  EXPECT_EQ(shown[3].first, "Fout met byvoeg van rekord");
}

// A window's question that comes only at times (Delete's confirmation) is asked in Afrikaans,
// under an Afrikaans title, as the window's own text.
TEST_F(AfrikaansProgram, AWindowsDeleteQuestionSpeaksAfrikaans) {
  settings.shown = [](QWidget* w, const WalkedWindow& what) {
    if (auto* purchases = dynamic_cast<PurchaseBrowse*>(w); purchases && !what.single) {
      purchases->list()->setCurrentIndex(purchases->model()->index(0, 0));
      purchases->ownDelete(); // answered No: the port's default
    }
  };
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  {
    Session session(&walk.port, &walk.services());
    session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
    session.errors = windowServices().errorHandler();
    auto& groups = session.access<FLB10>();
    groups.record.clear();
    groups.record.PurchaseGroup = 1;
    ASSERT_EQ(groups.insert(), Level::Benign);
  }
  walk.port.shown.clear();
  walk.call("PURCHASE", NoRequest);
  std::vector<std::pair<std::string, std::string>> asked;
  for (const auto& m : walk.port.shown)
    asked.emplace_back(m.caption, m.text);
  walk.finish();
  EXPECT_THAT(asked, ::testing::Contains(std::pair<std::string, std::string>{
                         "Bevestig skrap", "Is u seker u wil die rekord skrap?|'n Aankoop kan net "
                                           "geskrap word as daar geen ander transaksies op sy "
                                           "diere is nie."}))
      << ::testing::PrintToString(asked);
}

// The graph windows' titles and legends, in Afrikaans; the printed graphs with the same words, and
// their documents offered under the report's Afrikaans title.
TEST_F(AfrikaansProgram, TheGraphsSpeakAfrikaans) {
  std::map<std::string, std::vector<std::string>> graphs;
  settings.shown = [&](QWidget* w, const WalkedWindow& what) {
    auto* g = qobject_cast<graphs::GraphWindow*>(w);
    if (what.single || !g || !g->graphView())
      return;
    std::vector<std::string>& texts = graphs[what.procedure];
    texts.push_back(g->graphView()->chart()->title().toStdString());
    for (const graphs::GraphSet& s : g->graphView()->sets())
      texts.push_back(s.description);
    // The percentages' names under their bars, as they stand on the axis of any feed.
    if (what.procedure == "FeedGraph")
      for (const auto& p : g->graphView()->sets().empty() ? std::vector<graphs::GraphPoint>{}
                                                          : g->graphView()->sets()[0].points)
        texts.push_back(p.name);
  };
  WindowWalk walk(settings);
  ASSERT_TRUE(walk.start());
  {
    // A feed, whose graph has its bars.
    Session session(&walk.port, &walk.services());
    session.dataDir = globals().read([](const Globals& g) { return g.DATADIR.str(); });
    session.errors = windowServices().errorHandler();
    auto& feeds = session.access<FLF01>();
    feeds.record.clear();
    feeds.record.FeedCode = "F1";
    ASSERT_EQ(feeds.insert(), Level::Benign);
  }
  for (const char* procedure : {"FEEDGRAPH", "RATIONGRAPH", "ANIMWEIGHTFEEDGRAPH"})
    walk.call(procedure, NoRequest);
  // The graph reports' graphs, as they print: the legend and the names along the axis.
  std::map<std::string, std::vector<std::string>> printed;
  std::map<std::string, std::string> offered;
  {
    Session session(&walk.port, &walk.services());
    std::unique_ptr<reporting::Report> reports[] = {
        graphs::feedGraphReport(), graphs::rationGraphReport(), graphs::weightFeedReport("A1")};
    for (const std::unique_ptr<reporting::Report>& report : reports) {
      translateReport(session, *report);
      reporting::Document doc;
      reporting::Paginator names(*report, doc);
      offered[report->procedureName()] =
          std::filesystem::path(reporting::defaultDocumentPath("", doc, ".pdf")).string();
      for (const auto& band : report->bands())
        for (const reporting::Control& c : band->controls())
          if (c.kind() == reporting::Control::Kind::Drawing)
            for (const reporting::Item& item : c.drawing()(c.rect().width, c.rect().height))
              if (item.kind == reporting::Item::Kind::Text)
                printed[report->procedureName()].push_back(item.text);
    }
  }
  walk.finish();
  EXPECT_EQ(graphs["FeedGraph"], (std::vector<std::string>{"Voerpersentasies", "", "Prot", "Ca",
                                                            "F", "Vesel", "Vog"}));
  EXPECT_EQ(graphs["RationGraph"], (std::vector<std::string>{"Rantsoenpersentasies"}));
  EXPECT_EQ(graphs["AnimWeightFeedGraph"],
            (std::vector<std::string>{"", "Massa-opnames", "Kg voer (relatief * 33.33)"}));
  for (const char* report : {"PrintFeedGraph", "PrintRationGraph"})
    for (const char* name : {"Prot", "Vesel", "Vog"})
      EXPECT_THAT(printed[report], ::testing::Contains(name)) << report;
  EXPECT_THAT(printed["PrintFeedGraph"], ::testing::Contains("Voerpersentasies"));
  EXPECT_THAT(printed["PrintRationGraph"], ::testing::Contains("Rantsoenpersentasies"));
  EXPECT_THAT(printed["PrintWeightFeed"],
              ::testing::IsSupersetOf({"Massa-opnames", "Kg voer (relatief * 33.33)"}));
  for (const auto& [report, texts] : printed)
    for (const char* english : {"Fibre", "Moist", "Weight recordings", "Kg feed (relative * 33.33)",
                                "Feed percentages", "Ration percentages"})
      EXPECT_THAT(texts, ::testing::Not(::testing::Contains(english))) << report;
  EXPECT_EQ(offered["PrintFeedGraph"], "Voergrafieke.pdf");
  EXPECT_EQ(offered["PrintRationGraph"], "Rantsoengrafieke.pdf");
  EXPECT_EQ(offered["PrintWeightFeed"], "Massa-voer-verslag vir A1.pdf");
}

} // namespace
} // namespace ptl
