// The help viewer: one topic to a page, links and the way back, the search, the window's and the
// menu item's topic.

#include "app/help_topics.h"
#include "app/menu_table.h"
#include "app/program_help.h"
#include "app/program_services.h"
#include "app_test_support.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/framework/session.h"
#include "platform/windows/procedure_window.h"

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ptl;
namespace fs = std::filesystem;

namespace {

// The help file most cases use. It has a contents heading and three h2 topics. The second topic
// carries two anchors, "tiles" then "shared", so two names lead to one topic. The Camps paragraph
// links to "#shared" a second time.
const char* kHelp = R"(<html lang="en">
<head><title>Yard help</title></head>
<body>
<h1><a name="contents"></a>Yard help</h1>
<ul><li><a href="#camps">Camps</a></li><li><a href="#shared">Shared</a></li></ul>
<h2><a name="camps"></a>Camps</h2>
<p>The camps the animals stand in. See <a href="#shared">the shared topic</a>.</p>
<h2><a name="tiles"></a><a name="shared"></a>Shared</h2>
<p>Two windows share this topic. Pens and paddocks.</p>
<h2><a name="main"></a>Main window</h2>
<p>The menus.</p>
</body></html>)";

// A second help file with lang "af". It has its own title and a single topic whose anchor is
// "camps" but whose heading is "Kampe".
const char* kHulp = R"(<html lang="af">
<head><title>Kraal hulp</title></head>
<body><h1><a name="contents"></a>Kraal hulp</h1>
<h2><a name="camps"></a>Kampe</h2><p>Die kampe.</p></body></html>)";

// Each test gets a temporary folder holding both help files and the main program loaded into
// services. The owner window has help hooks installed whose file provider returns the fixture's
// file member.
class HelpViewerTest : public ::testing::Test {
protected:
  void SetUp() override {
    write("Yard.Hlp", kHelp);
    write("Kraal.Hlp", kHulp);
    loadMainProgram(services);
    owner.setObjectName("Main");
    // The lambda captures this rather than the path. Reassigning file later therefore redirects
    // the next help lookup, which the language test relies on.
    installHelpHooks(&owner, [this] { return file; });
  }
  // Closes any viewer a test left open, so the next test starts without one.
  void TearDown() override {
    if (helpViewer())
      helpViewer()->close();
  }
  void write(const char* name, const char* text) { std::ofstream(dir / name) << text; }
  std::string path(const char* name) const { return (dir / name).string(); }
  QString page() const { return helpViewer()->browser()->toPlainText(); }

  test::TempDir dir{"ptl-help-viewer"};
  Services services;
  // Members initialize in declaration order, and path() reads dir, so dir must be declared above
  // this line.
  std::string file = path("Yard.Hlp");
  QMainWindow owner;
};

} // namespace

// The file is split into a contents part and topics. The contents is not a topic, which is why
// find("contents") returns nullptr.
TEST(HelpFileTest, CutsTheFileIntoItsContentsAndTopics) {
  HelpFile h(kHelp);
  EXPECT_EQ(h.title(), "Yard help");
  EXPECT_EQ(h.language(), "en");
  EXPECT_TRUE(h.contentsHtml().contains("Yard help"));
  ASSERT_EQ(h.topics().size(), 3u);
  // Anchors stay in source order, so the Shared topic lists "tiles" before "shared".
  EXPECT_EQ(h.topics()[1].anchors, (std::vector<QString>{"tiles", "shared"}));
  EXPECT_EQ(h.topics()[1].heading, "Shared");
  // Lookup ignores case: "SHARED" finds the same topic as "shared" and "tiles".
  EXPECT_EQ(h.find("SHARED"), &h.topics()[1]);
  EXPECT_EQ(h.find("tiles"), &h.topics()[1]);
  EXPECT_EQ(h.find("contents"), nullptr);
  EXPECT_EQ(h.find("nowhere"), nullptr);
  EXPECT_EQ(h.contentsLinks(), (std::vector<QString>{"camps", "shared"}));
  // links() keeps every href in the file, including the second "#shared" from the Camps paragraph.
  // contentsLinks() takes only those in the contents list.
  EXPECT_EQ(h.links(), (std::vector<QString>{"camps", "shared", "shared"}));
  EXPECT_EQ(HelpFile(kHulp).language(), "af");
}

// Names are lowercased. The procedure comes first and the identity's fifth field second. An empty
// fifth field adds no second name.
TEST(HelpTopicNamesTest, AWindowLooksForItsProcedureBeforeItsTopic) {
  EXPECT_EQ(
      windowTopics({"LeftHerdReasons", "Left Herd Reasons", "QuickWindow", "PTL05", "LeftHerd"}),
      (std::vector<std::string>{"leftherdreasons", "leftherd"}));
  EXPECT_EQ(windowTopics({"AnimTransFLT10", "Transactions for", "Window", "PTL05", ""}),
            (std::vector<std::string>{"animtransflt10"}));
}

TEST(HelpTopicNamesTest, AMenuItemOpensItsWindowsTopicOrItsCommandsTopic) {
  Services services;
  loadMainProgram(services);
  struct Case {
    int item;
    const char* topic;
  };
  // Negative numbers are menu item ids passed to findMenuItem. The expected names cover window
  // topics, command topics and the three named topic constants.
  for (const Case& c :
       {Case{-3, "datasets"}, Case{-30, "camps"}, Case{-36, "leftherdreasons"},
        Case{-56, "viewanimals"}, Case{-119, "yearclosing"}, Case{-62, "prnbuyers"},
        Case{-88, "prncamplist"}, Case{-115, "feedgraph"}, Case{-120, "checkpassword"},
        Case{-8, "backup"}, Case{-11, "printsetup"}, Case{-15, "fonts"}, Case{-16, kMainTopic},
        Case{-122, kContentsTopic}, Case{-124, kHowToUseHelpTopic}}) {
    const MenuItem* item = findMenuItem(c.item);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(menuItemTopic(*item), c.topic) << item->text;
  }
}

TEST_F(HelpViewerTest, ShowsOneTopicToAPageWithLinksAndAWayBack) {
  showHelp("Camps");
  HelpViewer* v = helpViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->topic(), "camps");
  EXPECT_TRUE(page().contains("The camps the animals stand in."));
  EXPECT_FALSE(page().contains("Two windows share")) << "one topic to a page";
  // The page starts with a trail of "file title > heading". The window title joins the same two
  // parts with " - ", or shows the file title alone at the contents.
  EXPECT_TRUE(page().startsWith("Yard help > Camps")) << "the way to the contents above it";
  EXPECT_EQ(v->windowTitle(), "Yard help - Camps");

  // Emitting anchorClicked directly takes the same path as a clicked link, with no need for mouse
  // positions.
  emit v->browser()->anchorClicked(QUrl("#shared"));
  EXPECT_EQ(v->topic(), "shared");
  EXPECT_TRUE(page().contains("Two windows share this topic."));
  emit v->browser()->anchorClicked(QUrl("#contents"));
  EXPECT_EQ(v->topic(), "contents");
  EXPECT_EQ(v->windowTitle(), "Yard help");

  // back() replays the visits in reverse: contents, then shared, then camps. At the first page it
  // returns false and the Back button is disabled.
  EXPECT_TRUE(v->back());
  EXPECT_EQ(v->topic(), "shared");
  EXPECT_TRUE(v->back());
  EXPECT_EQ(v->topic(), "camps");
  EXPECT_FALSE(v->back());
  EXPECT_FALSE(v->findChild<QPushButton*>("?Back")->isEnabled());

  // The first topic the file has; none of them: the contents.
  showHelp(std::vector<std::string>{"Unknown", "tiles"});
  EXPECT_EQ(v->topic(), "tiles");
  showHelp("nowhere");
  EXPECT_EQ(v->topic(), "contents");
  EXPECT_TRUE(page().contains("Yard help"));
  test::screenshot(v, "app_help_viewer_contents");
}

// Search starting from camps: "animals" is found on the current page, so the topic stays.
// "paddocks" is only in the second topic, reported by its first anchor "tiles". From there "camps"
// has no later match and wraps round to the contents, whose list holds "Camps".
TEST_F(HelpViewerTest, SearchGoesOnToTheFollowingTopicsAndRoundAgain) {
  showHelp("camps");
  HelpViewer* v = helpViewer();
  EXPECT_TRUE(v->search("animals")) << "on this page";
  EXPECT_EQ(v->topic(), "camps");
  EXPECT_TRUE(v->search("paddocks")) << "on a later page";
  EXPECT_EQ(v->topic(), "tiles");
  EXPECT_TRUE(v->browser()->textCursor().hasSelection());
  EXPECT_TRUE(v->search("camps")) << "round to the contents";
  EXPECT_EQ(v->topic(), "contents");
  // Text found nowhere, and an empty search string, both return false.
  EXPECT_FALSE(v->search("nothing like this"));
  EXPECT_FALSE(v->search(""));
}

// The button labels and title follow the lang of the file in use. The same viewer switches back to
// English once the hook returns the English file again.
TEST_F(HelpViewerTest, TheViewerSpeaksTheLanguageOfItsFile) {
  file = path("Kraal.Hlp");
  showHelp("camps");
  HelpViewer* v = helpViewer();
  EXPECT_EQ(v->findChild<QPushButton*>("?Contents")->text(), "&Inhoud");
  EXPECT_EQ(v->findChild<QPushButton*>("?Find")->text(), "&Vind");
  EXPECT_EQ(v->windowTitle(), "Kraal hulp - Kampe");
  file = path("Yard.Hlp");
  showHelp("camps");
  EXPECT_EQ(v->findChild<QPushButton*>("?Contents")->text(), "&Contents");
}

// "Tiles" has its own anchor. "Other" has none, so it falls back to its fifth field, "Shared".
// "Camps" has an empty fifth field and uses its procedure name.
TEST_F(HelpViewerTest, HelpAndF1OpenTheWindowsOwnTopic) {
  Session session;
  struct Case {
    WindowIdentity identity;
    const char* topic;
  };
  for (const Case& c : {Case{{"Tiles", "Tiles", "Window", "PTL05", "Shared"}, "tiles"},
                        Case{{"Other", "Other", "Window", "PTL05", "Shared"}, "shared"},
                        Case{{"Camps", "Camps", "Window", "PTL05", ""}, "camps"}}) {
    SCOPED_TRACE(c.identity.procedure);
    ProcedureWindow w(session, c.identity);
    auto* help = new QPushButton("Help", &w);
    help->setObjectName("?Help");
    auto* field = new QLineEdit(&w);
    w.show();
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(helpViewer()->topic(), c.topic);
    // Moving to the contents between the two checks proves that F1 itself changed the topic.
    showHelp("contents");
    QTest::keyClick(field, Qt::Key_F1);
    EXPECT_EQ(helpViewer()->topic(), c.topic);
    w.close();
  }
}

TEST_F(HelpViewerTest, F1OnAMenuItemOpensItsTopic) {
  QMenu* menu = owner.menuBar()->addMenu("&Set Up");
  QAction* camps = menu->addAction("Ca&mps");
  // The ptlControl property carries menu id -30, which the menu table test maps to "camps".
  camps->setProperty("ptlControl", -30);
  owner.show();
  menu->popup(QPoint(0, 0));
  menu->setActiveAction(camps);
  QTest::keyClick(menu, Qt::Key_F1);
  ASSERT_NE(helpViewer(), nullptr);
  EXPECT_EQ(helpViewer()->topic(), "camps");
  menu->close();
  // F1 in the frame itself, away from any window.
  showHelp("contents");
  // F1 on the frame, with no procedure window open, gives the "main" topic.
  QTest::keyClick(&owner, Qt::Key_F1);
  EXPECT_EQ(helpViewer()->topic(), "main");
}
