/*
 * Tests how the translator records a Qt window's design texts and shows them again in another
 * language. Recording stores a window's controls as a numbered list of entries (number, type,
 * text, status tip, tool tip) under language 1. The tests then copy that list with Afrikaans texts
 * as language 2 and build a fresh copy of the window to show in that language. Before recording
 * they set translator mode 2; before showing they set mode 1 and choose the language with
 * STELTAAL. The fixture holds the stored definitions, the messages raised (`port.shown`) and the
 * entry lists put up for viewing.
 */
#include "ui/translator_windows.h"

#include "platform/windows/procedure_window.h"
#include "platform/windows/window_services.h"
#include "ui/tests/translator_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace ptl {
namespace {

using test::TranslatorFixture;
namespace T = ControlType;

// The camp window: a prompt and its entry, a list of camps, maybe an Active box, OK and Cancel.
std::unique_ptr<QDialog> campWindow(bool withActive = false) {
  auto w = std::make_unique<QDialog>();
  w->setObjectName("Camps");
  w->setWindowTitle("Camp");
  w->setSizeGripEnabled(true);
  auto* prompt = new QLabel("&Camp code:", w.get());
  prompt->setObjectName("?C10:CampCode:Prompt");
  auto* code = new QLineEdit(w.get());
  code->setObjectName("?C10:CampCode");
  code->setPlaceholderText("Code");
  code->setStatusTip("Enter the camp code");
  code->setToolTip("The code of the camp");
  prompt->setBuddy(code);
  auto* list = new QTableView(w.get());
  list->setObjectName("?List");
  auto* model = new QStandardItemModel(0, 2, list);
  // The two header labels are recorded as one List entry that joins them between tildes,
  // "~Code~Description~", as stored entry 3 shows below.
  model->setHorizontalHeaderLabels({"Code", "Description"});
  model->appendRow({new QStandardItem("K1"), new QStandardItem("Kraal one")});
  model->appendRow({new QStandardItem("B7"), new QStandardItem("Bult")});
  list->setModel(model);
  list->setStatusTip("The camps");
  QCheckBox* active = nullptr;
  // With the box, the window has seven controls instead of six: window 0, prompt 1, entry 2, list
  // 3, Active 4, then OK and Cancel move from 4 and 5 to 5 and 6. The tests use this to model a
  // changed design.
  if (withActive) {
    active = new QCheckBox("Active", w.get());
    active->setObjectName("?C10:Active");
  }
  auto* ok = new QPushButton("&OK", w.get());
  ok->setObjectName("?OK");
  ok->setToolTip("Accept the camp");
  auto* cancel = new QPushButton("Cancel", w.get());
  cancel->setObjectName("?Cancel");

  auto* layout = new QVBoxLayout(w.get());
  auto* top = new QHBoxLayout;
  top->addWidget(prompt);
  top->addWidget(code);
  layout->addLayout(top);
  layout->addWidget(list);
  if (active)
    layout->addWidget(active);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  w->resize(340, 240);
  return w;
}

// What a translator types for the camp window.
const std::map<std::string, std::string> kAfrikaans = {
    {"Camp", "Kamp"},
    {"&Camp code:", "&Kampkode:"},
    {"Code", "Kode"},
    {"Enter the camp code", "Tik die kampkode"},
    {"The code of the camp", "Die kode van die kamp"},
    {"~Code~Description~", "~Kode~Beskrywing~"},
    {"The camps", "Die kampe"},
    {"&OK", "&Reg"},
    {"Accept the camp", "Aanvaar die kamp"},
    {"Cancel", "Kanselleer"},
    {"&File", "&Lêer"},
    {"E&xit", "&Verlaat"},
    {"Leave the program", "Verlaat die program"},
    {"&Help", "&Hulp"},
    {"Pastrel", "Pastrel"},
};

// Takes the list by value and returns the changed copy. Each of an entry's text, status tip and
// tool tip is replaced only on an exact key match; entries keep their numbers and types.
ControlList inAfrikaans(ControlList list) {
  for (ControlEntry& e : list)
    for (std::string* part : {&e.TEKS, &e.BDS, &e.TIP})
      if (auto it = kAfrikaans.find(*part); it != kAfrikaans.end())
        *part = it->second;
  return list;
}

// A missing child records a non-fatal failure that names it and still returns the pointer found.
template <class W> W* child(QWidget* w, const char* name) {
  W* c = w->findChild<W*>(name);
  EXPECT_TRUE(c) << name;
  return c;
}

// Reads the display text of a horizontal header of the model behind the window's "?List" table.
QString header(QWidget* w, int column) {
  auto* list = w->findChild<QTableView*>("?List");
  return list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Uses PTL_ARTIFACT_DIR when it is set, otherwise an "artifacts" folder under the test's temporary
// directory. create_directories also succeeds when the folder already exists.
std::filesystem::path artifacts(const test::TempDir& dir) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : dir / "artifacts";
  std::filesystem::create_directories(folder);
  return folder;
}

class TranslatorWindowTest : public TranslatorFixture {
protected:
  void SetUp() override {
    TranslatorFixture::SetUp();
    addEnglishAndAfrikaans();
    addControlTypes();
    startProgram(2, 1);
  }
  void TearDown() override {
    // Clears the window services so that a translate hook installed by one test does not run in
    // the next.
    windowServices() = {};
    TranslatorFixture::TearDown();
  }

  // Records a window's design texts and enters their Afrikaans as structure `number`.
  void recordWithAfrikaans(QWidget* w, LONG number = 1) {
    translator.SETTAALMODE(2);
    translateWindow(w, "QuickWindow", "Camps", "PTL05");
    // Reads the language 1 entries the recording just stored, swaps in the Afrikaans texts and
    // stores the result as language 2 of the same structure.
    putDefinition(number, 2, packDefinition(inAfrikaans(unpackDefinition(definition(number, 1)))));
  }
  // Applies the stored texts of `language` to a window that already exists.
  void showIn(QWidget* w, SHORT language) {
    translator.SETTAALMODE(1);
    translator.STELTAAL(language);
    translateWindow(w, "QuickWindow", "Camps", "PTL05");
  }
  // Records the window `make` designs, checks its `controls` stored entries (the one at `at`
  // as `english`), gives that one the text `afrikaans` and opens a fresh window in Afrikaans.
  template <class Make>
  auto openTranslated(Make make, const char* procedure, const char* file, std::size_t controls,
                      std::size_t at, const ControlEntry& english, const char* afrikaans) {
    auto design = make();
    translator.SETTAALMODE(2);
    translateWindow(design.get(), "QuickWindow", procedure, file);
    ControlList stored = unpackDefinition(definition(1, 1));
    EXPECT_EQ(stored.size(), controls);
    // The guard keeps an out-of-range `at` from indexing the list; a wrong size still fails
    // through the check above.
    if (at < stored.size()) {
      EXPECT_EQ(stored[at], english);
      stored[at].TEKS = afrikaans;
    }
    putDefinition(1, 2, packDefinition(stored));

    // A second window is built so that showing starts from a freshly designed window, not from the
    // one the recording pass went through.
    auto w = make();
    translator.SETTAALMODE(1);
    translator.STELTAAL(2);
    translateWindow(w.get(), "QuickWindow", procedure, file);
    return w;
  }
};

TEST_F(TranslatorWindowTest, ControlsAreNumberedInTheOrderTheyWereMade) {
  QDialog w;
  auto* tabs = new QTabWidget(&w);
  auto* page1 = new QWidget;
  new QLabel("On the first tab", page1);
  tabs->addTab(page1, "First");
  auto* page2 = new QWidget;
  auto* group = new QGroupBox("Sex", page2);
  new QRadioButton("Male", group);
  new QRadioButton("Female", group);
  tabs->addTab(page2, "Second");
  auto* edit = new QComboBox(&w);
  edit->setEditable(true);
  new QComboBox(&w);
  new QSpinBox(&w);
  auto* scroll = new QScrollArea(&w);
  auto* inside = new QWidget;
  new QLineEdit(inside);
  scroll->setWidget(inside);
  auto* bar = new QTabBar(&w);
  bar->addTab("By code");
  bar->addTab("By name");
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &w);
  (void)box;
  new QPushButton("Help", &w);

  // The numbering walks controls in the order they were made. Tab pages and the scroll area's
  // inner widget get no number, but their contents do. For example, tab "First" is 2, its label is
  // 3, tab "Second" is 4 and the line edit inside the scroll area is 11. The two buttons of the
  // button box are 15 and 16, and Help is 17.
  QtWindowControls controls(&w);
  std::vector<LONG> types;
  for (LONG c = 0; c <= controls.lastControl(); ++c)
    types.push_back(controls.type(c));
  EXPECT_EQ(types,
            (std::vector<LONG>{T::Window, T::Sheet, T::Tab, T::String, T::Tab, T::Group, T::Radio,
                               T::Radio, T::DropCombo, T::DropList, T::Spin, T::Entry, T::Sheet,
                               T::Tab, T::Tab, T::Button, T::Button, T::Button}));
  EXPECT_EQ(controls.text(4), "Second");
  EXPECT_EQ(controls.text(14), "By name");
  EXPECT_EQ(controls.text(17), "Help");
  // Zero means no menu numbers below the window's own number. A number past the last control gives
  // type 0 and an empty text.
  EXPECT_EQ(controls.lowestMenu(), 0);
  EXPECT_EQ(controls.type(18), 0);
  EXPECT_EQ(controls.text(18), "");
}

TEST_F(TranslatorWindowTest, AWindowRecordedInEnglishIsShownInAfrikaans) {
  auto design = campWindow();
  recordWithAfrikaans(design.get());
  const ControlList stored = unpackDefinition(definition(1, 1));
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(stored[0], (ControlEntry{0, T::Window, "Camp", "", ""}));
  EXPECT_EQ(stored[2],
            (ControlEntry{2, T::Entry, "Code", "Enter the camp code", "The code of the camp"}));
  EXPECT_EQ(stored[3], (ControlEntry{3, T::List, "~Code~Description~", "The camps", ""}));

  auto w = campWindow();
  showIn(w.get(), 2);
  // No message was raised while showing.
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w->windowTitle(), "Kamp");
  EXPECT_EQ(child<QLabel>(w.get(), "?C10:CampCode:Prompt")->text(), "&Kampkode:");
  auto* code = child<QLineEdit>(w.get(), "?C10:CampCode");
  EXPECT_EQ(code->placeholderText(), "Kode");
  EXPECT_EQ(code->statusTip(), "Tik die kampkode");
  EXPECT_EQ(code->toolTip(), "Die kode van die kamp");
  EXPECT_EQ(header(w.get(), 0), "Kode");
  EXPECT_EQ(header(w.get(), 1), "Beskrywing");
  EXPECT_EQ(child<QTableView>(w.get(), "?List")->statusTip(), "Die kampe");
  EXPECT_EQ(child<QPushButton>(w.get(), "?OK")->text(), "&Reg");
  EXPECT_EQ(child<QPushButton>(w.get(), "?OK")->toolTip(), "Aanvaar die kamp");
  EXPECT_EQ(child<QPushButton>(w.get(), "?Cancel")->text(), "Kanselleer");

  // Shows the translated window and saves a picture of it so it can be looked at after the run.
  w->show();
  const auto file = artifacts(dir) / "translator_camp_afrikaans.png";
  ASSERT_TRUE(w->grab().save(QString::fromStdString(file.string())));
}

TEST_F(TranslatorWindowTest, ADropListsColumnHeaderIsTranslated) {
  // An editable drop list whose popup list has a header, as the accounts form's type list.
  auto make = [] {
    auto w = std::make_unique<QDialog>();
    auto* combo = new QComboBox(w.get());
    combo->setObjectName("?Type");
    combo->setEditable(true);
    combo->addItem("Feed costs");
    auto* view = new QTableView(combo);
    combo->setView(view);
    combo->model()->setHeaderData(0, Qt::Horizontal, QString("Which Account Type?"));
    return w;
  };
  // Two entries: the window and the combo box. The header of the combo box's popup list is stored
  // like a list's headers, in tildes.
  auto w = openTranslated(make, "Types", "PTL05", 2, 1,
                          ControlEntry{1, T::DropCombo, "~Which Account Type?~", "", ""},
                          "~Watter rekeningtipe?~");
  auto* combo = child<QComboBox>(w.get(), "?Type");
  EXPECT_EQ(combo->model()->headerData(0, Qt::Horizontal).toString(), "Watter rekeningtipe?");
  // The item text itself is not among the design texts and stays as it was.
  EXPECT_EQ(combo->currentText(), "Feed costs");
}

TEST_F(TranslatorWindowTest, HeadingsAWidgetDrawsItselfAreTranslatedLikeAListsHeaders) {
  // The headings over groups of a list's columns, drawn by a widget of the window's own.
  auto make = [] {
    auto w = std::make_unique<QDialog>();
    auto* groups = new QWidget(w.get());
    groups->setObjectName("?ColumnGroups");
    groups->setProperty(kHeadingsProperty, QStringList{"Ration", "Account"});
    new QPushButton("Close", w.get());
    return w;
  };
  // Three entries: the window, the widget carrying the headings property (stored as a List) and
  // Close. The translated headings are written back into that property.
  auto w =
      openTranslated(make, "Feeding", "PTL08", 3, 1,
                     ControlEntry{1, T::List, "~Ration~Account~", "", ""}, "~Rantsoen~Rekening~");
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(child<QWidget>(w.get(), "?ColumnGroups")->property(kHeadingsProperty).toStringList(),
            (QStringList{"Rantsoen", "Rekening"}));
}

TEST_F(TranslatorWindowTest, TranslationsStayOnTheirControlsWhenAControlIsAdded) {
  auto v1 = campWindow();
  recordWithAfrikaans(v1.get());

  // The new design gets a check box before its buttons and is recorded again.
  auto v2 = campWindow(true);
  // Recording again after the Afrikaans was stored matches the old entries to the new controls, so
  // no message is raised.
  translator.SETTAALMODE(2);
  translateWindow(v2.get(), "QuickWindow", "Camps", "PTL05");
  EXPECT_TRUE(port.shown.empty());

  auto w = campWindow(true);
  showIn(w.get(), 2);
  EXPECT_TRUE(port.shown.empty());
  EXPECT_EQ(w->windowTitle(), "Kamp");
  EXPECT_EQ(child<QLineEdit>(w.get(), "?C10:CampCode")->placeholderText(), "Kode");
  EXPECT_EQ(header(w.get(), 1), "Beskrywing");
  // The added control keeps its design text, because language 2 holds nothing for it.
  EXPECT_EQ(child<QCheckBox>(w.get(), "?C10:Active")->text(), "Active");
  EXPECT_EQ(child<QPushButton>(w.get(), "?OK")->text(), "&Reg");
  EXPECT_EQ(child<QPushButton>(w.get(), "?Cancel")->text(), "Kanselleer");
}

TEST_F(TranslatorWindowTest, AWindowChangedSinceItsTextsWereStoredStaysAsDesigned) {
  auto v1 = campWindow();
  recordWithAfrikaans(v1.get());
  auto w = campWindow(true);
  showIn(w.get(), 2);
  // Without recording the new design again, the window's seven controls no longer match the six
  // stored. A message is raised, and two lists are put up: seven entries under VeldQ and six under
  // NuweVeldQ. The window keeps its English texts.
  EXPECT_EQ(shown(), std::vector<std::string>{"Error 1: Definition in Afrikaans outdated"});
  ASSERT_EQ(viewed.size(), 2u);
  EXPECT_EQ(viewed[0].title, "VeldQ");
  EXPECT_EQ(viewed[0].list.size(), 7u);
  EXPECT_EQ(viewed[1].title, "NuweVeldQ");
  EXPECT_EQ(viewed[1].list.size(), 6u);
  EXPECT_EQ(w->windowTitle(), "Camp");
  EXPECT_EQ(child<QPushButton>(w.get(), "?OK")->text(), "&OK");
}

TEST_F(TranslatorWindowTest, AFramesMenusAreTranslatedAndPutBack) {
  auto frame = [] {
    auto f = std::make_unique<QMainWindow>();
    f->setWindowTitle("Pastrel");
    QMenu* file = f->menuBar()->addMenu("&File");
    file->menuAction()->setStatusTip("File tasks");
    file->addSeparator();
    QAction* exit = file->addAction("E&xit");
    exit->setStatusTip("Leave the program");
    f->menuBar()->addMenu("&Help")->addAction("&About");
    f->addToolBar("Tools")->addAction("Camps");
    return f;
  };
  auto design = frame();
  QtWindowControls controls(design.get());
  // Menu entries take negative numbers: -1 is File, -2 the separator, -3 Exit, -4 Help and -5
  // About. The tool bar's action gets no number.
  EXPECT_EQ(controls.lowestMenu(), -5);
  EXPECT_EQ(controls.type(0), T::Application);
  EXPECT_EQ(controls.type(-1), T::Menu);
  EXPECT_EQ(controls.type(-2), T::Item);
  EXPECT_EQ(controls.text(-3), "E&xit");
  EXPECT_EQ(controls.tip(-3), ""); // the tip an action derives from its text is not a design text

  translator.SETTAALMODE(2);
  translateFrame(design.get(), "AppFrame", "Main", "PTLAPP");
  PRO101 row;
  // The structure number is looked up from the frame's row instead of being assumed to be 1.
  ASSERT_TRUE(structureRow("PTLAPP", "Main", "AppFrame", row));
  const ControlList stored = unpackDefinition(definition(row.STRUKTUURNO, 1));
  ASSERT_EQ(stored.size(), 6u);
  // Entry i of the stored list holds number -i. The separator is stored as an Item with no texts.
  EXPECT_EQ(stored[2], (ControlEntry{-2, T::Item, "", "", ""}));
  putDefinition(row.STRUKTUURNO, 2, packDefinition(inAfrikaans(stored)));

  auto f = frame();
  translator.SETTAALMODE(1);
  // The language is passed directly here; the frame's controls are changed in place.
  translateFrame(f.get(), "AppFrame", "Main", "PTLAPP", 2);
  QList<QAction*> menus = f->menuBar()->actions();
  EXPECT_EQ(menus[0]->text(), "&Lêer");
  EXPECT_EQ(menus[0]->menu()->actions()[1]->text(), "&Verlaat");
  EXPECT_EQ(menus[0]->menu()->actions()[1]->statusTip(), "Verlaat die program");
  EXPECT_EQ(menus[1]->text(), "&Hulp");
  // Choosing language 1 again puts the design texts back.
  translateFrame(f.get(), "AppFrame", "Main", "PTLAPP", 1);
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[1]->text(), "&Help");
  EXPECT_TRUE(port.shown.empty());
}

class SmallWindow : public ProcedureWindow {
public:
  // Gives the window the same procedure, file and title as the camp window, so its recorded title
  // "Camp" has an Afrikaans key.
  explicit SmallWindow(Session& s)
      : ProcedureWindow(s, {"Camps", "Camp", "QuickWindow", "PTL05", ""}) {}

protected:
  // Builds the window's one control, so its definition has two entries: the window and OK.
  bool init() override {
    auto* layout = new QVBoxLayout(this);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("?OK");
    layout->addWidget(ok);
    return true;
  }
};

TEST_F(TranslatorWindowTest, EveryProcedureWindowIsTranslatedWhenItOpens) {
  // With this hook set, open() translates the window itself, so the test never calls
  // translateWindow.
  windowServices().translate = translateOpenedWindow;
  Session session;
  {
    SmallWindow recorded(session);
    recorded.open(nullptr);
    // Delete-on-close is turned off because these windows live on the stack and must not be
    // deleted by close().
    recorded.setAttribute(Qt::WA_DeleteOnClose, false);
    recorded.close();
  }
  putDefinition(1, 2, packDefinition(inAfrikaans(unpackDefinition(definition(1, 1)))));
  translator.SETTAALMODE(1);
  translator.STELTAAL(2);
  SmallWindow w(session);
  w.open(nullptr);
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(w.windowTitle(), "Kamp");
  EXPECT_EQ(child<QPushButton>(&w, "?OK")->text(), "&Reg");
  w.close();
}

} // namespace
} // namespace ptl
