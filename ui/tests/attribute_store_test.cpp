#include "ui/attribute_store.h"

#include "platform/base/testing/temp_dir.h"
#include "platform/framework/scripted_user_port.h"
#include "ui/attribute_store_windows.h"
#include "ui/queue_viewer_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace ptl;

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// Runs `act` on the modal window a call opens; the window is closed afterwards if `act` left it
// open, so that a failed expectation never leaves the test waiting.
void onModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    act(w);
    if (w && w->isVisible())
      w->close();
  });
}

class AttributeStoreTest : public ::testing::Test {
protected:
  std::string folder() const { return dir.str(); }
  std::filesystem::path file(const std::string& group) const {
    return dir / ("setting_" + group + ".xml");
  }

  test::TempDir dir{"ptl-attrs"};
  ScriptedUserPort port;
  PROATTRIBUTECLASS store{&port};
};

} // namespace

TEST_F(AttributeStoreTest, TheFolderAndTheFileName) {
  struct Case {
    std::string folder;
    std::string savePath;
  };
  const std::string program =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  const Case cases[] = {
      {"/srv/yard/data", "/srv/yard/data/"},
      {"/srv/yard/data/", "/srv/yard/data/"},
      {"data  ", "data/"},
      {"", program},
      {"   ", program},
  };
  for (const Case& c : cases) {
    PROATTRIBUTECLASS s;
    s.INIT("browse", c.folder);
    EXPECT_EQ(s.SAVEPATH, c.savePath) << c.folder;
    EXPECT_EQ(s.FILENAME(), c.savePath + "setting_browse.xml");
    EXPECT_TRUE(s.ATTRIBUTEQ) << "INIT loads, which makes the pairs";
  }
  // A group named after a window is made usable as a file name; the name is cut to 40.
  store.INIT("font:Build/Keys*", "/srv");
  EXPECT_EQ(store.FILENAME(), "/srv/setting_font_Build_Keys_.xml");
  store.INIT(std::string(50, 'g'), "/srv");
  EXPECT_EQ(store.NAME.str(), std::string(40, 'g'));
}

TEST_F(AttributeStoreTest, PairsAreKeptInNameOrderAndRoundTripThroughTheFile) {
  store.INIT("browse", folder());
  EXPECT_FALSE(std::filesystem::exists(file("browse"))) << "a missing file is no error";
  store.ADD("Zeta", "1");
  store.ADD("alpha", "lower");
  store.ADD("Alpha", "upper");
  store.ADD("Blank");
  store.ADD("Zeta", "ignored");
  store.SET("Amp", "a<b & \"c\"");
  store.ADD(std::string(35, 'n'), "long");
  EXPECT_EQ(store.VALUE("Zeta"), "1") << "ADD keeps an existing pair's value";
  EXPECT_EQ(store.VALUE(std::string(30, 'n') + "xyz"), "long") << "names count over 30";
  store.SAVE();
  EXPECT_EQ(readAll(file("browse")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<browse>\r\n"
            "<Entry>\r\n<attribute>Alpha</attribute>\r\n<value>upper</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Amp</attribute>\r\n"
            "<value>a&lt;b &amp; &quot;c&quot;</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Blank</attribute>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>Zeta</attribute>\r\n<value>1</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>alpha</attribute>\r\n<value>lower</value>\r\n</Entry>\r\n"
            "<Entry>\r\n<attribute>" +
                std::string(30, 'n') +
                "</attribute>\r\n<value>long</value>\r\n</Entry>\r\n"
                "</browse>\r\n");

  PROATTRIBUTECLASS other(&port);
  other.INIT("browse", folder());
  EXPECT_EQ(other.ATTRIBUTEQ->records(), 6);
  EXPECT_EQ(other.VALUE("alpha"), "lower");
  EXPECT_EQ(other.VALUE("Alpha"), "upper");
  EXPECT_EQ(other.VALUE("Amp"), "a<b & \"c\"");
  EXPECT_EQ(other.VALUE("Blank"), "");
  EXPECT_EQ(other.VALUE("Missing"), "");
  EXPECT_TRUE(port.shown.empty());

  other.KILL();
  EXPECT_FALSE(other.ATTRIBUTEQ);
  EXPECT_EQ(other.VALUE("Alpha"), "");
  other.SET("New", "1");
  EXPECT_EQ(other.ATTRIBUTEQ->records(), 1) << "after KILL a new, empty queue";
}

TEST_F(AttributeStoreTest, TheFileIsWrittenOnlyWhenAValueChanged) {
  const auto path = file("font_buildkeys");
  store.INIT("font_buildkeys", folder());
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path)) << "no pairs, nothing to write";
  store.ADD("Size", "8");
  store.ADD("Face", "Sans");
  store.SAVE();
  ASSERT_TRUE(std::filesystem::exists(path)) << "the defaults are written the first time";

  // Saving again without a change leaves the file alone.
  std::filesystem::remove(path);
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path));
  store.SET("Size", "8");
  store.SAVE();
  EXPECT_FALSE(std::filesystem::exists(path)) << "the same value is no change";
  store.SET("Size", "10");
  store.SAVE();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(readAll(path).find("<value>10</value>"), std::string::npos);

  // Loading, then declaring the known defaults, writes nothing; a real change writes.
  PROATTRIBUTECLASS later(&port);
  later.INIT("font_buildkeys", folder());
  writeAll(path, "untouched");
  later.ADD("Size", "8");
  later.ADD("Face", "Sans");
  later.SET("Face", "Sans");
  later.SAVE();
  EXPECT_EQ(readAll(path), "untouched");
  EXPECT_EQ(later.VALUE("Size"), "10");
  later.ADD("Bold", "1");
  later.SAVE();
  EXPECT_NE(readAll(path).find("<attribute>Bold</attribute>"), std::string::npos);

  // The change test can be shown: the stamps are equal now.
  later.DEBUGON = 1;
  later.SAVE();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].caption, "");
  const std::string stamp = std::to_string(later.QUEUEHASH);
  EXPECT_EQ(port.shown[0].text, stamp + "|" + stamp);

  // Pointed at a group without a file, an object writes nothing until a pair is added.
  later.INIT("other", folder());
  later.SAVE();
  EXPECT_FALSE(std::filesystem::exists(file("other")));
}

TEST_F(AttributeStoreTest, AFaultyFileKeepsThePairsReadBeforeTheFault) {
  writeAll(file("browse"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                           "<browse>\r\n<Entry>\r\n<attribute>Rows</attribute>\r\n"
                           "<value>20</value>\r\n</Entry>\r\nnot xml\r\n</browse>\r\n");
  store.INIT("browse", folder());
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown[0].text, "not xml");
  EXPECT_EQ(store.VALUE("Rows"), "20");
  store.SAVE();
  EXPECT_NE(readAll(file("browse")).find("not xml"), std::string::npos)
      << "what was read is what the stamp holds";
}

TEST_F(AttributeStoreTest, ViewShowsThePairsTitledWithTheFileName) {
  store.VIEW();
  ASSERT_EQ(port.shown.size(), 1u);
  EXPECT_EQ(port.shown[0].text, "Attribute object not initialized");
  EXPECT_EQ(port.shown[0].caption, "");

  store.INIT("browse", folder());
  store.ADD("Rows", "20");
  store.ADD("Font", "Sans");
  QString title;
  int rows = -1;
  onModal([&](QWidget* w) {
    auto* v = qobject_cast<QueueViewWindow*>(w);
    ASSERT_TRUE(v);
    title = v->windowTitle();
    rows = v->list()->model()->rowCount();
    EXPECT_EQ(v->list()->model()->headerData(0, Qt::Horizontal).toString(), "Att:attribute");
  });
  store.VIEW();
  EXPECT_EQ(title.toStdString(), store.FILENAME());
  EXPECT_EQ(rows, 2);
}

TEST_F(AttributeStoreTest, EditChangesAValueAndSaveStoresIt) {
  store.INIT("browse", folder());
  store.ADD("Font", "Sans");
  store.ADD("Rows", "20");
  store.SAVE();
  // Unsaved changes are dropped: the window shows the file's pairs.
  store.SET("Rows", "99");
  auto w = store.makeEditWindow();
  w->show();
  EXPECT_EQ(w->windowTitle(), "browse");
  QTableView* list = w->findChild<QTableView*>("?WORKATTIBUTEQ");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentIndex().row(), 0) << "the first row is selected";
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "20");
  EXPECT_EQ(store.VALUE("Rows"), "20");

  // Enter on the list edits the highlighted row; OK stores the typed value in it.
  list->setCurrentIndex(list->model()->index(1, 0));
  QString prompt;
  onModal([&](QWidget* edit) {
    ASSERT_TRUE(qobject_cast<AttributeEditWindow*>(edit));
    prompt = edit->findChild<QLabel*>("?ATTRIBUTEPROMPT")->text();
    auto* value = edit->findChild<QLineEdit*>("?EDITVALUE");
    EXPECT_EQ(value->text(), "20");
    value->selectAll();
    QTest::keyClicks(value, "35");
    edit->findChild<QPushButton*>("?OK")->click();
  });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(prompt, "Rows:");
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "35");
  EXPECT_EQ(list->currentIndex().row(), 1) << "the edited row is selected again";
  EXPECT_EQ(store.VALUE("Rows"), "20") << "nothing is stored before Save";

  // Cancel in the window "Edit" changes nothing.
  onModal([&](QWidget* edit) {
    ASSERT_TRUE(edit);
    edit->findChild<QLineEdit*>("?EDITVALUE")->setText("77");
    edit->findChild<QPushButton*>("?Cancel")->click();
  });
  w->findChild<QPushButton*>("?Edit")->click();
  EXPECT_EQ(list->model()->index(1, 1).data().toString(), "35");

  w->findChild<QPushButton*>("?Save")->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(store.VALUE("Rows"), "35");
  EXPECT_NE(readAll(file("browse")).find("<value>35</value>"), std::string::npos);
}

TEST_F(AttributeStoreTest, CancelLeavesThePairsAsTheFileHasThem) {
  store.INIT("browse", folder());
  store.ADD("Rows", "20");
  store.SAVE();
  const std::string before = readAll(file("browse"));
  bool opened = false;
  onModal([&](QWidget* w) {
    auto* attrs = qobject_cast<AttributesWindow*>(w);
    ASSERT_TRUE(attrs);
    opened = true;
    attrs->findChild<QPushButton*>("?Cancel")->click();
  });
  store.SET("Rows", "1");
  store.EDIT();
  EXPECT_TRUE(opened);
  EXPECT_EQ(store.VALUE("Rows"), "20") << "EDIT reloaded the file";
  EXPECT_EQ(readAll(file("browse")), before);
}

// Pictures of the two windows for a person to look at (not compared).
TEST_F(AttributeStoreTest, PicturesOfTheWindows) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path shots = out ? std::filesystem::path(out) : dir / "artifacts";
  std::filesystem::create_directories(shots);
  store.INIT("browse", folder());
  for (auto [name, value] : {std::pair{"FontFace", "DejaVu Sans"},
                             {"FontSize", "9"},
                             {"MaxRows", "500"},
                             {"ShowDeleted", "0"},
                             {"Separator", ";"}})
    store.ADD(name, value);
  store.SAVE();
  auto w = store.makeEditWindow();
  w->show();
  w->list()->setCurrentIndex(w->list()->model()->index(1, 0));
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString::fromStdString((shots / "attributes.png").string())));

  AttributeEditWindow edit("FontSize", "9");
  edit.show();
  QApplication::processEvents();
  EXPECT_TRUE(edit.grab().save(QString::fromStdString((shots / "attribute-edit.png").string())));
}
