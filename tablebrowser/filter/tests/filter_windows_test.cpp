// The filter editor, the query-by-example panel and the mass update window, on the offscreen
// platform, driven through their controls.

#include "tablebrowser/catalogue/select_field_window.h"
#include "tablebrowser/edit/mass_update_window.h"
#include "tablebrowser/filter/query_by_example_window.h"
#include "tablebrowser/filter/table_filter_window.h"

#include "data/dictionary.h"
#include "data/tests/data_set_test.h"
#include "platform/framework/ini_manager.h"
#include "platform/framework/scripted_text_port.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>

using namespace ptl;

namespace {

// Plays actions on the modal windows as they come up: each action waits for the active modal
// window of its name. An action may open further modal windows; the script goes on inside them.
class ModalScript {
public:
  // Steps queue in order. A step added from inside another step's action goes behind any steps
  // already waiting, so it is played once the modal window that action opens is active.
  void on(std::string name, std::function<void(QWidget*)> act) {
    m_steps.push_back({std::move(name), std::move(act)});
  }
  // The first poll waits 10 ms, so the caller can go on to open the modal window whose event loop
  // then runs the timers.
  void start() {
    QTimer::singleShot(10, [this] { poll(); });
  }
  bool finished() const { return m_steps.empty(); }
  std::string waitingFor() const { return m_steps.empty() ? "" : m_steps.front().name; }

private:
  struct Step {
    std::string name;
    std::function<void(QWidget*)> act;
  };
  // The next poll is armed before the action runs, so polling goes on while the action blocks
  // inside a further modal window. A step fires only when the active modal widget's objectName
  // equals the front step's name; otherwise this poll just waits for the next one.
  void poll() {
    if (m_steps.empty())
      return;
    QTimer::singleShot(20, &m_context, [this] { poll(); });
    // 500 polls at 20 ms apart make the ten seconds. With the steps cleared, the poll already
    // armed returns at once, so polling stops.
    if (++m_polls > 500) { // ten seconds: whatever is open is closed, so the test ends
      m_steps.clear();
      if (QWidget* w = QApplication::activeModalWidget())
        w->close();
      return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName().toStdString() != m_steps.front().name)
      return;
    // The step is moved out and popped before its action runs. Steps that the action adds with
    // on(), and polls that run inside it, then see the next step at the front.
    Step s = std::move(m_steps.front());
    m_steps.pop_front();
    s.act(w);
  }
  std::deque<Step> m_steps;
  int m_polls = 0;
  // The 20 ms polls are queued with this object as their context, so destroying the script drops
  // any of them that are still pending.
  QObject m_context; // a poll still pending when the script ends goes with it
};

// Finds a named descendant of w, or records a failure carrying the name when w is null or nothing
// matches; nullptr is returned then.
template <class T> T* child(QWidget* w, const char* name) {
  T* c = w ? w->findChild<T*>(name) : nullptr;
  EXPECT_TRUE(c) << name;
  return c;
}

// A missing button is reported by child() and no click is made.
void click(QWidget* w, const char* button) {
  if (auto* b = child<QAbstractButton>(w, button))
    QTest::mouseClick(b, Qt::LeftButton);
}

// Each test gets a new session whose FLC10 holds camps K1 to K4. Checked alternates 0, 1, 0, 1 by
// insertion order, so K2 and K4 are the checked ones. The last description is text shaped like an
// SQL condition, and the second holds a quote.
class FilterWindowsTest : public test::DataFolderTest {
protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    session = newSession();
    ASSERT_EQ(camps().open(), Level::Benign);
    const char* descs[] = {"North paddock", "O'Brien's camp", "South", "x' OR '1'='1"};
    for (int i = 0; i < 4; ++i) {
      camps().record.clear();
      camps().record.CampCode = "K" + std::to_string(i + 1);
      camps().record.CampDesc = descs[i];
      camps().record.Checked = static_cast<BYTE>(i % 2);
      ASSERT_EQ(camps().insert(), Level::Benign);
    }
    // Pictures go to PTL_ARTIFACT_DIR when that is set, otherwise to an artifacts folder under the
    // test's data folder.
    artifacts =
        std::filesystem::path(std::getenv("PTL_ARTIFACT_DIR") ? std::getenv("PTL_ARTIFACT_DIR")
                                                              : (dir / "artifacts").string());
    std::filesystem::create_directories(artifacts);
  }
  FileManagerT<FLC10>& camps() { return session->access<FLC10>(); }

  // Runs a key-ordered cursor with the filters applied and joins the codes with single blanks;
  // "C10:Checked = 1" gives "K2 K4", and no match gives "".
  std::string shown(const BrowseFilters& filters) {
    Cursor c(camps().table(), FLC10::CampCodeKey);
    filters.applyTo(c);
    std::string codes;
    FLC10 rec;
    while (c.next(&rec))
      codes += (codes.empty() ? "" : " ") + std::string(clipped(rec.CampCode.view()));
    return codes;
  }
  // Renders the widget and saves it under the artifacts folder; a file that cannot be written
  // fails the test.
  void picture(QWidget* w, const std::string& name) {
    ASSERT_TRUE(w->grab().save(QString::fromStdString((artifacts / name).string())));
  }

  std::unique_ptr<Session> session;
  std::filesystem::path artifacts;
};

// Both steps share the name P17$WINDOW. The second is played by the editor that editTypedFilter
// opens again after the evaluator refuses the misspelt label.
TEST_F(FilterWindowsTest, AnIllegalTypedFilterReopensTheEditorOnTheSameText) {
  BrowseFilters filters(FLC10::desc(), &port);
  ModalScript script;
  script.on("P17$WINDOW", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Filter: FLC10");
    child<QPlainTextEdit>(w, "?WORKTEXT")->setPlainText("C10:Chekced = 1");
    // Answers are queued on the port before the click because the question is asked while OK is
    // being handled. No here means nothing is saved under a name.
    port.answerButton(ButtonNo); // "Save changes"
    click(w, "?OKBUTTON");
  });
  script.on("P17$WINDOW", [&](QWidget* w) {
    auto* text = child<QPlainTextEdit>(w, "?WORKTEXT");
    EXPECT_EQ(text->toPlainText(), "C10:Chekced = 1") << "the editor opens on the same text";
    // The column list puts a label at the caret.
    text->setPlainText(" = 1");
    QTextCursor c = text->textCursor();
    c.setPosition(0);
    text->setTextCursor(c);
    auto* tokens = child<QListWidget>(w, "?TOKENQ");
    // Three tokens, one per FLC10 field; row 2 is expected to insert C10:Checked.
    EXPECT_EQ(tokens->count(), 3);
    QListWidgetItem* item = tokens->item(2);
    tokens->setCurrentItem(item);
    // The signal is emitted directly instead of simulating a double-click on the item's screen
    // position.
    emit tokens->itemDoubleClicked(item);
    EXPECT_EQ(text->toPlainText(), "C10:Checked = 1");
    picture(w, "filter_editor.png");
    // Saved under a name on the way out.
    port.answerButton(ButtonYes);
    script.on("P17$SAVEWINDOW", [&](QWidget* s) {
      child<QLineEdit>(s, "?SAVENAME")->setText("tagged");
      click(s, "?SAVENAMEBUTTON");
    });
    click(w, "?OKBUTTON");
  });
  script.start();
  EXPECT_TRUE(editTypedFilter(*session, FLC10::desc(), "FLC10", filters, dir.str()));
  EXPECT_TRUE(script.finished()) << script.waitingFor();
  // The first message is the save question from the first OK; the second is the refusal.
  ASSERT_GE(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[1].caption, "Illegal filter");
  // The accepted text, Checked = 1, leaves only K2 and K4.
  EXPECT_EQ(shown(filters), "K2 K4");

  // The saved text is offered by Open next time.
  FilterTextHistory history(dir.str(), "Filter: FLC10", &port);
  history.load();
  ASSERT_EQ(history.entries().size(), 1u);
  EXPECT_EQ(history.entries()[0].text, "C10:Checked = 1");
  // Second run: Open is enabled because one text is kept. Selecting that text puts it in the
  // editor, and Cancel makes editTypedFilter return false.
  ModalScript again;
  again.on("P17$WINDOW", [&](QWidget* w) {
    EXPECT_TRUE(child<QPushButton>(w, "?OPENBUTTON")->isEnabled());
    child<QPlainTextEdit>(w, "?WORKTEXT")->setPlainText("");
    again.on("P17$SELECTWINDOW", [&](QWidget* s) {
      EXPECT_EQ(child<QListWidget>(s, "?TEXTQ")->count(), 1);
      picture(s, "filter_editor_select.png");
      click(s, "?SELECTBUTTON");
    });
    click(w, "?OPENBUTTON");
    EXPECT_EQ(child<QPlainTextEdit>(w, "?WORKTEXT")->toPlainText(), "C10:Checked = 1");
    click(w, "?CANCELBUTTON");
  });
  again.start();
  EXPECT_FALSE(editTypedFilter(*session, FLC10::desc(), "FLC10", filters, dir.str()));
  EXPECT_TRUE(again.finished()) << again.waitingFor();
}

// A ScriptedTextPort of its own answers the panel's text and pick questions, so the messages it
// shows can be counted separately.
TEST_F(FilterWindowsTest, ThePanelAppliesSavesAndLoadsQueries) {
  ScriptedTextPort asking;
  BrowseFilters filters(FLC10::desc(), &asking, FilterMethod::QueryByExample);
  IniManager ini((dir / "PTLAPP.INI").string());
  QueryByExamplePanel panel(FLC10::desc(), filters, ini, &asking);
  int applied = 0;
  QObject::connect(&panel, &QueryByExamplePanel::applied, [&] { ++applied; });
  panel.resize(760, 200);
  panel.show();
  EXPECT_FALSE(child<QCheckBox>(&panel, "?CHECKCASE")->isEnabled());

  // A cell dropped from the list, then a second row typed in place.
  ASSERT_TRUE(panel.drop("CampDesc;x' OR '1'='1"));
  EXPECT_FALSE(panel.drop("Nothing;1"));
  click(&panel, "?BUTTONADDROW");
  auto* rows = child<QTableWidget>(&panel, "?FILTERLIST");
  ASSERT_EQ(rows->rowCount(), 2);
  // Cell widget 0 is the column, 1 the operator and 3 the connector; item 2 holds the value. With
  // OR, row 0 gives K4 and row 1's "k1" is expected to match K1, so the result is "K1 K4".
  static_cast<QComboBox*>(rows->cellWidget(0, 3))->setCurrentText("OR");
  static_cast<QComboBox*>(rows->cellWidget(1, 0))->setCurrentText("C10:CampCode");
  rows->item(1, 2)->setText("k1");
  click(&panel, "?BUTTONAPPLY");
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(shown(filters), "K1 K4");
  picture(&panel, "query_by_example_panel.png");

  // A row that cannot be taken is told once, and the filter in force stays.
  auto* column = static_cast<QComboBox*>(rows->cellWidget(1, 0));
  auto* op = static_cast<QComboBox*>(rows->cellWidget(1, 1));
  column->setCurrentText("C10:Checked");
  op->setCurrentText("Contains");
  asking.shown.clear();
  click(&panel, "?BUTTONAPPLY");
  EXPECT_EQ(applied, 1);
  ASSERT_EQ(asking.shown.size(), 1u);
  EXPECT_EQ(asking.shown[0].caption, "Data Filter Center");
  EXPECT_EQ(shown(filters), "K1 K4");
  column->setCurrentText("C10:CampCode");
  op->setCurrentText("=");

  // The name is asked through the port; a cancel or a blank name saves nothing.
  asking.shown.clear();
  asking.answerText(std::nullopt);
  click(&panel, "?BUTTONSAVEAS");
  asking.answerText("   ");
  click(&panel, "?BUTTONSAVEAS");
  EXPECT_EQ(filters.query().name, "");
  asking.answerText(" quotes ");
  click(&panel, "?BUTTONSAVEAS");
  ASSERT_EQ(asking.shown.size(), 3u);
  EXPECT_EQ(asking.shown[2].kind, "askText");
  EXPECT_EQ(asking.shown[2].caption, "Save As");
  EXPECT_EQ(filters.query().name, "quotes");

  // Reset empties the rows and lifts the filter, so all four camps show.
  click(&panel, "?BUTTONRESET");
  EXPECT_EQ(rows->rowCount(), 0);
  EXPECT_FALSE(filters.inForce());
  EXPECT_EQ(shown(filters), "K1 K2 K3 K4");

  // Load asks with a pick listing the saved names; the queued answer chooses "quotes", whose two
  // rows return and filter again.
  asking.shown.clear();
  asking.answerText("quotes");
  click(&panel, "?BUTTONLOADQUERY");
  ASSERT_EQ(asking.shown.size(), 1u);
  EXPECT_EQ(asking.shown[0].kind, "pick");
  EXPECT_EQ(asking.shown[0].buttons, std::vector<std::string>{"quotes"});
  EXPECT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(shown(filters), "K1 K4") << "a loaded query applies at once";
}

// The typed filter Checked = 0 selects K1 and K3. The backup service records whether it was called
// with this test's session and reports success.
TEST_F(FilterWindowsTest, MassUpdateSetsValuesAndRunsInBatches) {
  BrowseFilters filters(FLC10::desc(), &port);
  ASSERT_EQ(filters.setTypedFilter("C10:Checked = 0"), BrowseFilters::Outcome::Set);
  std::vector<int> chosen;
  bool backedUp = false;
  services.set(MassUpdateBackupOffer{[&](Session& s) {
    backedUp = &s == session.get();
    return true;
  }});
  ModalScript script;
  // The column chooser comes first; the list's rows follow the field order, so fieldIndex gives
  // the CampDesc row.
  script.on("?SELECTCOLUMNSWINDOW", [&](QWidget* w) {
    auto* list = child<QListWidget>(w, "?TAGLIST");
    list->item(FLC10::desc().fieldIndex("CampDesc"))->setCheckState(Qt::Checked);
    click(w, "?OKBUTTON");
  });
  // Update stays disabled until values have been set in the expression window.
  script.on("P31$MASSUPDATEWINDOW", [&](QWidget* w) {
    EXPECT_EQ(child<QPushButton>(w, "?SELECTCOLUMNSBUTTON")->text(),
              "Select columns to update - Number selected: 1");
    EXPECT_FALSE(child<QPushButton>(w, "?UPDATEBUTTON")->isEnabled());
    script.on("?COLUMNSTOCHANGE", [&](QWidget* f) {
      child<QPlainTextEdit>(f, "C10:CampDesc")->setPlainText("C10:CampDesc & ' (old)'");
      picture(f, "mass_update_values.png");
      click(f, "?OKBUTTON");
    });
    click(w, "?SETVALUESBUTTON");
    EXPECT_TRUE(child<QPushButton>(w, "?UPDATEBUTTON")->isEnabled());
    EXPECT_EQ(child<QTableWidget>(w, "?EDITFIELDQ")->item(0, 1)->text(), "C10:CampDesc & ' (old)'");
    picture(w, "mass_update_window.png");
    // The two Yes answers are played in order: first to the Confirm question, then to the backup
    // offer.
    port.answerButton(ButtonYes); // "Confirm"
    port.answerButton(ButtonYes); // the backup first
    click(w, "?UPDATEBUTTON");
    click(w, "?MASSCLOSEBUTTON");
  });
  script.start();
  // chosen receives the field indexes picked in the column chooser.
  runMassUpdate(*session, FLC10::desc(), MassUpdateMode::Extended, filters.filter(),
                FLC10::CampCodeKey, chosen);
  EXPECT_TRUE(script.finished()) << script.waitingFor();
  EXPECT_EQ(chosen, std::vector<int>{FLC10::desc().fieldIndex("CampDesc")});

  // The messages run: Confirm, then the backup question, and last the summary. The count of 2 is
  // the two camps the filter lets through.
  ASSERT_GE(port.shown.size(), 2u);
  EXPECT_EQ(port.shown[0].caption, "Confirm");
  EXPECT_EQ(port.shown[0].text,
            "Changes will be final, backup table before update||Apply changes to records "
            "according to the current filter ?|");
  EXPECT_TRUE(backedUp);
  EXPECT_EQ(port.shown[1].text, "Make a backup of the data set before the update?");
  EXPECT_NE(port.shown.back().text.find("Number of records updated: 2||Time taken: "),
            std::string::npos)
      << port.shown.back().text;
  std::vector<std::string> descs;
  Cursor c(camps().table(), FLC10::CampCodeKey);
  FLC10 rec;
  while (c.next(&rec))
    descs.emplace_back(clipped(rec.CampDesc.view()));
  // Only K1 and K3 gain " (old)"; descriptions holding quotes are left as they were.
  EXPECT_EQ(descs, (std::vector<std::string>{"North paddock (old)", "O'Brien's camp", "South (old)",
                                             "x' OR '1'='1"}));
}

// 600 more camps, coded Z plus two base-36 digits so each code is distinct, inserted in one
// transaction; the table then holds 604.
TEST_F(FilterWindowsTest, TheProgressWindowShowsTheCountAndCanStop) {
  // Enough camps for several batches.
  {
    Transaction tx(camps().database());
    for (int i = 0; i < 600; ++i) {
      camps().record.clear();
      const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      camps().record.CampCode = std::string{'Z', digits[i / 36], digits[i % 36]};
      ASSERT_EQ(camps().insert(), Level::Benign);
    }
    ASSERT_TRUE(tx.commit());
  }
  // With no backup offered, only the Confirm question is asked, so a single Yes is queued.
  services.set(MassUpdateBackupOffer{nullptr}); // no backup offered
  MassUpdateWindow w(*session, FLC10::desc(), MassUpdateMode::Basic, nullptr, FLC10::CampCodeKey);
  // One record per batch gives many batches, so Stop can arrive before the end.
  w.RECORDSPERUPDATE = 1;
  w.setChosenFields({FLC10::desc().fieldIndex("Checked")});
  ModalScript script;
  script.on("?SELECTCOLUMNSWINDOW", [&](QWidget* s) { click(s, "?OKBUTTON"); });
  script.on("P31$MASSUPDATEWINDOW", [&](QWidget* m) {
    script.on("?COLUMNSTOCHANGE", [&](QWidget* f) {
      child<QLineEdit>(f, "C10:Checked")->setText("1");
      click(f, "?OKBUTTON");
    });
    click(m, "?SETVALUESBUTTON");
    port.answerButton(ButtonYes);
    // The progress window's step is queued before Update is clicked, because Update blocks while
    // that window runs.
    script.on("P31$APPLYUPDATEWINDOW", [&](QWidget* p) {
      picture(p, "mass_update_progress.png");
      click(p, "?STOPBUTTON");
    });
    click(m, "?UPDATEBUTTON");
    click(m, "?MASSCLOSEBUTTON");
  });
  script.start();
  w.run();
  EXPECT_TRUE(script.finished()) << script.waitingFor();
  std::int64_t tagged = 0;
  // Reads every record and sums Checked. K2 and K4 already held 1, so a sum below 604 shows the
  // run stopped before all were updated.
  Cursor c(camps().table(), -1);
  FLC10 rec;
  while (c.next(&rec))
    tagged += rec.Checked;
  // Stopped after some whole batches: fewer than all, never a part of a batch.
  EXPECT_LT(tagged, 604);
  EXPECT_NE(port.shown.back().text.find("Number of records updated: "), std::string::npos);
  // And where the update stands: the last camp it changed.
  EXPECT_NE(port.shown.back().text.find("Last record updated: C10:CampCode = "), std::string::npos)
      << port.shown.back().text;
}

} // namespace

// The query panel, the filter editor and mass update's expressions take a column's label from
// the column picker, which opens where it was left.
TEST_F(FilterWindowsTest, TheToolsTakeAColumnFromThePickerInsteadOfATypedLabel) {
  // An empty row memory makes the picker open at its start.
  setSelectFieldRows({});
  // Selects a row of the field tree, picks how it is inserted (one column by default), then
  // confirms.
  auto chooseColumn = [&](QWidget* w, int row, const char* type = "?SELECTTYPE:COLUMN") {
    auto* fields = child<QTreeWidget>(w, "?FIELDQ");
    fields->setCurrentItem(fields->topLevelItem(row));
    click(w, type);
    click(w, "?SELECTBUTTON");
  };
  // The panel: the value of the current row (a new one) becomes the column, as an expression.
  BrowseFilters filters(FLC10::desc(), &port, FilterMethod::QueryByExample);
  IniManager ini((dir / "PTLAPP.INI").string());
  QueryByExamplePanel panel(FLC10::desc(), filters, ini, &port);
  panel.resize(760, 200);
  panel.show();
  ModalScript script;
  // The picker lists only the panel's file, and the on-new-line choice stays hidden when a single
  // column is picked.
  script.on("P1$WINDOW", [&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Select Column");
    auto* files = child<QTreeWidget>(w, "?FILEQ");
    EXPECT_EQ(files->headerItem()->text(1), "Beskrywing");
    ASSERT_EQ(files->topLevelItemCount(), 1);
    EXPECT_EQ(files->topLevelItem(0)->text(0), "FLC10");
    EXPECT_FALSE(child<QCheckBox>(w, "?ONNEWLINE")->isVisible());
    picture(w, "column_picker.png");
    chooseColumn(w, 1);
  });
  script.start();
  click(&panel, "?BUTTONPICKCOLUMN");
  EXPECT_TRUE(script.finished()) << script.waitingFor();
  auto* rows = child<QTableWidget>(&panel, "?FILTERLIST");
  ASSERT_EQ(rows->rowCount(), 1);
  // Choosing CampDesc adds a new row whose value is the label, checked as an expression.
  EXPECT_EQ(rows->item(0, 2)->text(), "C10:CampDesc");
  EXPECT_EQ(rows->item(0, 2)->checkState(), Qt::Checked);
  EXPECT_EQ(selectFieldRows(), (SelectFieldRows{1, 2}));

  // The filter editor: the picker opens on the column last chosen; all columns from it go in
  // at the caret.
  ModalScript editor;
  // The caret is put at the end of "X(". The picker is expected to open on row 1, where the panel
  // left it, and all columns from that row are inserted, joined by ", ".
  editor.on("P17$WINDOW", [&](QWidget* w) {
    auto* text = child<QPlainTextEdit>(w, "?WORKTEXT");
    text->setPlainText("X(");
    text->moveCursor(QTextCursor::End);
    editor.on("P1$WINDOW", [&](QWidget* p) {
      EXPECT_EQ(child<QTreeWidget>(p, "?FIELDQ")->currentIndex().row(), 1);
      click(p, "?SELECTTYPE:ALLCOLUMNS");
      EXPECT_TRUE(child<QCheckBox>(p, "?ONNEWLINE")->isVisible());
      click(p, "?SELECTBUTTON");
    });
    click(w, "?PICKCOLUMNBUTTON");
    EXPECT_EQ(text->toPlainText(), "X( C10:CampDesc, C10:Checked");
    click(w, "?CANCELBUTTON");
  });
  editor.start();
  EXPECT_FALSE(editTypedFilter(*session, FLC10::desc(), "FLC10", filters, dir.str()));
  EXPECT_TRUE(editor.finished()) << editor.waitingFor();

  // Mass update: an expression's "..." puts the column in; closing the picker puts nothing in.
  std::vector<int> chosen{FLC10::desc().fieldIndex("CampDesc")};
  ModalScript update;
  update.on("?SELECTCOLUMNSWINDOW", [&](QWidget* w) { click(w, "?OKBUTTON"); });
  update.on("P31$MASSUPDATEWINDOW", [&](QWidget* w) {
    update.on("?COLUMNSTOCHANGE", [&](QWidget* f) {
      auto* text = child<QPlainTextEdit>(f, "C10:CampDesc");
      // The "..." button of a field is named after its label. Choosing row 0 makes the expression
      // C10:CampCode, and cancelling the picker leaves that expression as it is.
      update.on("P1$WINDOW", [&](QWidget* p) { chooseColumn(p, 0); });
      click(f, "?PICKCOLUMN:C10:CampDesc");
      EXPECT_EQ(text->toPlainText(), "C10:CampCode");
      update.on("P1$WINDOW", [&](QWidget* p) { click(p, "?CANCELBUTTON"); });
      click(f, "?PICKCOLUMN:C10:CampDesc");
      EXPECT_EQ(text->toPlainText(), "C10:CampCode");
      click(f, "?CANCELBUTTON");
    });
    click(w, "?SETVALUESBUTTON");
    click(w, "?MASSCLOSEBUTTON");
  });
  update.start();
  runMassUpdate(*session, FLC10::desc(), MassUpdateMode::Extended, nullptr, FLC10::CampCodeKey,
                chosen);
  EXPECT_TRUE(update.finished()) << update.waitingFor();
  EXPECT_EQ(selectFieldRows(), (SelectFieldRows{1, 1}));
  // Clearing the memory again means later tests do not inherit the picker's place.
  setSelectFieldRows({});
}
