#include "platform/base/user_language.h"
#include "tablebrowser/edit/record_editor_window.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/base/process.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/gate_words.h"
#include "platform/windows/window_services.h"
#include "tablebrowser/catalogue/dictionary_description.h"
#include "tablebrowser/catalogue/pro_dictionary.h"
#include "tablebrowser/edit/tests/edit_fixture.h"
#include "ui/tests/window_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace ptl;

namespace {

class RecordEditWindowTest : public test::CampsAndAnimalTest {
protected:
  // The editor as the browse sets it up: the dictionary's names and pictures for every field.
  void setUp(PRORECORDEDITCLASS& editor, FileManager& file, int key, const char* title) {
    editor.INIT(file, key, title);
    editor.GRIDON = 1;
    editor.CONFIRMSAVE = 1;
    editor.CASCADEUPDATES = 2;
    FileDefQueue files;
    PRODICTIONARYCLASS dictionary;
    dictionary.SETFILEDEFQ(files);
    LoadDictionaryDescription(dictionary);
    ASSERT_EQ(dictionary.SETTOFIELDQ(file.desc().label), 1);
    for (const auto& f : *files.buffer.FIELDQ)
      editor.SETFIELD(file.desc().prefix + ":" + f.FIELDNAME.str(), f.FIELDTYPE.str(),
                      f.FIELDPICTURE.str(), f.EXTERNALNAME.str(), f.DIM1, f.DIM2, f.DIM3, f.DIM4);
    editor.RUNFORM = recordEditWindowRunner(&port);
  }

  static RecordEditWindow* window() {
    return qobject_cast<RecordEditWindow*>(QApplication::activeModalWidget());
  }
  static int rowOf(RecordEditWindow* w, const char* name) {
    auto* list = w->findChild<QTableWidget*>("?LIST");
    for (int r = 0; r < list->rowCount(); ++r)
      if (list->item(r, 0)->text() == name)
        return r;
    ADD_FAILURE() << name;
    return 0;
  }
  // Types `text` over the value of the row named and leaves it with Tab.
  static void type(RecordEditWindow* w, const char* name, const char* text) {
    w->moveTo(rowOf(w, name));
    auto* edit = w->findChild<QLineEdit*>("?FIELDVALUE");
    ASSERT_TRUE(edit->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  static void click(RecordEditWindow* w, const char* button) {
    QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
  }
  void screenshot(QWidget* w, const char* name) {
    const auto folder = test::artifactDir(dir);
    EXPECT_TRUE(w->grab().save(QString::fromStdString((folder / name).string())));
  }
};

} // namespace

TEST_F(RecordEditWindowTest, AChangedRecordIsSavedAndBadNumbersAreRefused) {
  auto& animals = s->access<FLA01>();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, animals, FLA01::AnimalCodeKey, "Animals");
  ASSERT_EQ(fetchAnimal("A1"), Level::Benign);

  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Edit Animals");
    EXPECT_EQ(w->findChild<QPushButton*>("?OKBUTTON")->text(), "&Save");
    auto* list = w->findChild<QTableWidget*>("?LIST");
    EXPECT_EQ(list->rowCount(), static_cast<int>(FLA01::desc().fields.size()));
    EXPECT_EQ(list->item(rowOf(w, "PurchasePrice"), 1)->text(), "1,234,567.89")
        << "the picture was widened to show the value";

    // Text that is no number is refused on the spot, and the editor stays on its row.
    const int mass = rowOf(w, "PurchaseMass");
    type(w, "PurchaseMass", "12x");
    EXPECT_EQ(w->currentRow(), mass);
    EXPECT_EQ(port.shown.back().caption, "Invalid Value");
    type(w, "PurchaseMass", "312.5");
    EXPECT_EQ(w->currentRow(), mass + 1);
    EXPECT_EQ(list->item(mass, 1)->text().trimmed(), "312.50");
    EXPECT_EQ(w->findChild<QLabel*>("?STATUS1")->text(),
              QString("Column %1 / %2").arg(mass + 2).arg(list->rowCount()));
    type(w, "CampCode", "K2");
    w->moveTo(rowOf(w, "PurchaseMass"));
    screenshot(w, "record-editor.png");
    port.answerChoice(1); // "Yes"
    click(w, "?OKBUTTON");
  });
  EXPECT_EQ(editor.EDIT(1), kEditSave);
  EXPECT_EQ(port.shown.back().text, "Record changed - Save changes");

  ASSERT_EQ(fetchAnimal("A1"), Level::Benign);
  EXPECT_EQ(animals.record.PurchaseMass.toString(), "312.50");
  EXPECT_EQ(animals.record.CampCode, "K2");
}

TEST_F(RecordEditWindowTest, AnInsertedRecordLands) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, camps, FLC10::CampCodeKey, "Camps");
  camps.record.clear();
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Edit Insert");
    type(w, "CampCode", "K7");
    type(w, "CampDesc", "New \"east\" camp");
    screenshot(w, "record-editor-insert.png");
    port.answerChoice(1);
    click(w, "?OKBUTTON");
  });
  EXPECT_EQ(updateThroughEditor(editor, camps, InsertRecord), RequestCompleted);
  ASSERT_EQ(fetchCamp("K7"), Level::Benign);
  EXPECT_EQ(camps.record.CampDesc, "New \"east\" camp");
}

// A value typed in the last row and left with Enter or Tab, or in the first left with Shift+Tab,
// is the record's: the editor stays on its row showing it, and Save writes it.
TEST_F(RecordEditWindowTest, AValueTypedAtEitherEndIsKeptAsTheEditorStays) {
  auto& camps = s->access<FLC10>();
  struct Case {
    const char* what;
    const char* row;
    const char* typed;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Case cases[] = {
      {"the last row, Enter", "Checked", "7", Qt::Key_Return, Qt::NoModifier},
      {"the last row, Tab", "Checked", "8", Qt::Key_Tab, Qt::NoModifier},
      {"the first row, Shift+Tab", "CampCode", "K9", Qt::Key_Backtab, Qt::ShiftModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PRORECORDEDITCLASS editor(&port);
    setUp(editor, camps, FLC10::CampCodeKey, "Camps");
    ASSERT_EQ(fetchCamp("K2"), Level::Benign);
    test::onModal([&](QWidget*) {
      RecordEditWindow* w = window();
      ASSERT_NE(w, nullptr);
      const int row = rowOf(w, c.row);
      w->moveTo(row);
      auto* edit = w->findChild<QLineEdit*>("?FIELDVALUE");
      edit->selectAll();
      QTest::keyClicks(edit, c.typed);
      QTest::keyClick(edit, c.key, c.mods);
      EXPECT_EQ(w->currentRow(), row);
      EXPECT_EQ(edit->text().trimmed().toStdString(), c.typed);
      auto* list = w->findChild<QTableWidget*>("?LIST");
      EXPECT_EQ(list->item(row, 1)->text().trimmed().toStdString(), c.typed);
      port.answerChoice(1);
      click(w, "?OKBUTTON");
    });
    EXPECT_EQ(editor.EDIT(1), kEditSave);
    ASSERT_EQ(fetchCamp(std::string(c.row) == "CampCode" ? c.typed : "K2"), Level::Benign);
    if (std::string(c.row) == "Checked") {
      EXPECT_EQ(std::to_string(camps.record.Checked), c.typed);
    }
  }
}

TEST_F(RecordEditWindowTest, ARefusedSaveChangesNothing) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, camps, FLC10::CampCodeKey, "Camps");
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    type(w, "CampCode", "K9");
    type(w, "CampDesc", "Typed");
    port.answerChoice(1); // a plain "Yes": the animals in K1 keep it
    click(w, "?OKBUTTON");
    // Refused, the form stays with what was typed, but for the code: the refusal says the
    // linking field went back to its value, and the form shows that. Cancel then drops it.
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(port.shown.back().text.find("reset to original values"), std::string::npos);
    auto* list = w->findChild<QTableWidget*>("?LIST");
    EXPECT_EQ(list->item(rowOf(w, "CampCode"), 1)->text().trimmed(), "K1");
    EXPECT_EQ(list->item(rowOf(w, "CampDesc"), 1)->text().trimmed(), "Typed");
    port.answerChoice(1);
    click(w, "?CANCELBUTTON");
  });
  EXPECT_EQ(editor.EDIT(1), 0);
  EXPECT_EQ(port.shown.back().text, "Record changed - Discard changes");

  auto& stored = s->access<FLC10>();
  stored.record.clear();
  stored.record.CampCode = "K9";
  EXPECT_NE(stored.tryFetch(FLC10::CampCodeKey), Level::Benign);
  auto& animals = s->access<FLA01>();
  ASSERT_EQ(fetchAnimal("A1"), Level::Benign);
  EXPECT_EQ(animals.record.CampCode, "K1");

  // Cancel after a change asks first; the buffer goes back as it was.
  ASSERT_EQ(fetchCamp("K2"), Level::Benign);
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    type(w, "CampDesc", "Changed");
    port.answerChoice(1);
    click(w, "?CANCELBUTTON");
  });
  EXPECT_EQ(editor.EDIT(1), 0);
  EXPECT_EQ(port.shown.back().text, "Record changed - Discard changes");
  EXPECT_EQ(camps.record.CampDesc, "Camp K2");
}

// A save the store refuses (a key already on file, a code not on file) keeps the form open with
// what was typed, on the row the user was on, to be put right and saved, or cancelled.
TEST_F(RecordEditWindowTest, ARefusedSaveKeepsTheFormWithWhatWasTyped) {
  auto& camps = s->access<FLC10>();
  auto& animals = s->access<FLA01>();
  const struct {
    const char* what;
    FileManager& file;
    int key;
    BYTE request;
    const char* field;
    const char* refused;
    const char* rightValue;
  } cases[] = {
      {"an inserted camp's code on file", camps, FLC10::CampCodeKey, InsertRecord, "CampCode", "K1",
       "K8"},
      {"an animal's camp not on file", animals, FLA01::AnimalCodeKey, ChangeRecord, "CampCode",
       "ZZ", "K2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PRORECORDEDITCLASS editor(&port);
    setUp(editor, c.file, c.key, "Records");
    if (c.request == InsertRecord) {
      camps.record.clear();
    } else {
      ASSERT_EQ(fetchAnimal("A1"), Level::Benign);
    }
    bool keptOpen = false;
    std::string shownValue;
    test::onModal([&](QWidget*) {
      RecordEditWindow* w = window();
      ASSERT_NE(w, nullptr);
      type(w, c.field, c.refused);
      const int row = rowOf(w, c.field);
      w->moveTo(row);
      port.shown.clear();
      port.answerChoice(1);
      click(w, "?OKBUTTON");
      keptOpen = w->isVisible();
      shownValue =
          w->findChild<QTableWidget*>("?LIST")->item(row, 1)->text().trimmed().toStdString();
      EXPECT_EQ(w->currentRow(), row);
      EXPECT_EQ(port.shown.size(), 2u) << "the question, then the refusal alone";
      type(w, c.field, c.rightValue);
      port.answerChoice(1);
      click(w, "?OKBUTTON");
    });
    if (c.request == InsertRecord) {
      EXPECT_EQ(updateThroughEditor(editor, camps, InsertRecord), RequestCompleted);
      EXPECT_EQ(fetchCamp(c.rightValue), Level::Benign);
    } else {
      EXPECT_EQ(updateThroughEditor(editor, animals, ChangeRecord), RequestCompleted);
      ASSERT_EQ(fetchAnimal("A1"), Level::Benign);
      EXPECT_EQ(animals.record.CampCode.str(), c.rightValue);
    }
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(shownValue, c.refused);
  }
}

// Two computers: the first opens camp K1 in the editor and types a description while the second
// changes the description. The first's Save is refused as "Record Changed"; the form then shows
// the description as stored, and a second Save writes nothing of the first's old copy over it.
TEST_F(RecordEditWindowTest, ASaveAfterAChangeByAnotherUserWritesNoOldValue) {
  auto& camps = s->access<FLC10>();
  auto other = newSession();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, camps, FLC10::CampCodeKey, "Camps");
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  QString shownAfterRefusal;
  bool keptOpen = false;
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    auto& theirs = other->access<FLC10>();
    theirs.record.clear();
    theirs.record.CampCode = "K1";
    ASSERT_EQ(theirs.fetch(FLC10::CampCodeKey), Level::Benign);
    theirs.record.CampDesc = "Their camp";
    ASSERT_EQ(theirs.update(), Level::Benign);
    type(w, "CampDesc", "Mine");
    port.answerChoice(1); // "Yes"
    click(w, "?OKBUTTON");
    keptOpen = w->isVisible();
    shownAfterRefusal =
        w->findChild<QTableWidget*>("?LIST")->item(rowOf(w, "CampDesc"), 1)->text().trimmed();
    screenshot(w, "record-editor-stored.png");
    click(w, "?OKBUTTON");
  });
  editor.EDIT(1);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(shownAfterRefusal, "Their camp");
  const bool told = std::any_of(port.shown.begin(), port.shown.end(),
                                [](const auto& m) { return m.caption == "Record Changed"; });
  EXPECT_TRUE(told);
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  EXPECT_EQ(camps.record.CampDesc.str(), "Their camp");
}

TEST_F(RecordEditWindowTest, ExportWritesTheRecordUnderALegalName) {
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, camps, FLC10::CampCodeKey, "Browse.Camps");
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  std::string offered;
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    w->chooseExportFile = [&](const std::string& caption, const std::string& name) {
      EXPECT_EQ(caption, "Save Browse.Camps");
      offered = name;
      return (dir / (name + ".csv")).string();
    };
    click(w, "?EXPORTBUTTON");
    click(w, "?CANCELBUTTON");
  });
  EXPECT_EQ(editor.EDIT(1), 0);
  EXPECT_EQ(offered, "Camps_K1");
  EXPECT_EQ(test::readAll(dir / "Camps_K1.csv"),
            "\"CampCode\",\"K1\"\r\n\"CampDesc\",\"Camp K1\"\r\n\"Checked\",\"0\"\r\n");
  // The user is told where the file went.
  ASSERT_FALSE(port.shown.empty());
  EXPECT_EQ(port.shown.back().caption, "Export completed");
  EXPECT_EQ(port.shown.back().text, "File: " + (dir / "Camps_K1.csv").lexically_normal().string());
}

// A store's file chosen for the export, under its own name or through a hard or symbolic link, is
// refused with one message in the user's language: the editor stays open with what was typed,
// nothing is written, and the store keeps its locks for the record layer.
TEST_F(RecordEditWindowTest, AStoresFileIsRefusedAsTheExport) {
  if (test::storeKindOfRun() == test::StoreKind::Server)
    GTEST_SKIP() << "a data set on the server keeps no store file in its folder";
  namespace fs = std::filesystem;
  const fs::path data = dir / "data";
  const fs::path store = data / kStoreFileName;
  fs::create_hard_link(store, dir / "camp.csv");
  fs::create_symlink(store, dir / "camp.xml");
  const struct Case {
    fs::path file;
    int language;
  } cases[] = {{store, 1}, {dir / "camp.csv", 1}, {dir / "camp.xml", 1},
               {store, 2}, {dir / "camp.csv", 2}, {dir / "camp.xml", 2}};
  auto& camps = s->access<FLC10>();
  PRORECORDEDITCLASS editor(&port);
  setUp(editor, camps, FLC10::CampCodeKey, "Browse.Camps");
  ASSERT_EQ(fetchCamp("K1"), Level::Benign);
  test::onModal([&](QWidget*) {
    RecordEditWindow* w = window();
    ASSERT_NE(w, nullptr);
    type(w, "CampDesc", "Typed here");
    const int row = rowOf(w, "CampDesc");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file.string() + ", language " + std::to_string(c.language));
      tellUserLanguage(c.language);
      const std::uintmax_t size = fs::file_size(c.file);
      w->chooseExportFile = [&](const std::string&, const std::string&) {
        return c.file.string();
      };
      port.shown.clear();
      click(w, "?EXPORTBUTTON");
      ASSERT_EQ(port.shown.size(), 1u);
      EXPECT_EQ(port.shown[0].text, ptl::test::storeFileWords(c.file.string(), c.language == 2));
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(w->findChild<QTableWidget*>("?LIST")->item(row, 1)->text().trimmed(),
                "Typed here");
      EXPECT_EQ(fs::file_size(c.file), size);
    }
    screenshot(w, "record-editor-store-refused.png");
    click(w, "?CANCELBUTTON");
  });
  editor.EDIT(1);
  tellUserLanguage(kEnglish);
  // Any other program on SQLite opens and closes the store; what this one writes next reaches it.
  ASSERT_EQ(runCommand({PTL_STORE_VISITOR, "plain", data.string()}), 0);
  camps.record.clear();
  camps.record.CampCode = "K3";
  ASSERT_EQ(camps.insert(), Level::Benign);
  EXPECT_EQ(runCommand({PTL_STORE_VISITOR, "count", data.string(), "FLC10"}), 3);
}
