/*
 * Provides two grading windows over the animal file, both built on a shared cell-edit list whose
 * completed rows are posted through gradeAnimal. The grading window lists slaughtered sales groups
 * above the current group's animals that await grading. Choosing a group sets the key range, out
 * date and account that the animal list and each row write use. Its Group edit button copies the
 * group into the FLS10 buffer and opens the group edit window. That window posts one grade and
 * date to the whole group, then takes slaughter masses row by row, and undoes the fill on closing
 * while a grade code is held. Grade lookups from either window leave their result in the shared
 * FLG01 buffer.
 */
#include "transactions/out/grading_windows.h"

#include "data/dictionary.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_calls.h"
#include "transactions/out/grading.h"
#include "transactions/posting/posting_model.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

namespace {

// Works byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string upperCase(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The number is scaled to two places and passed as a whole count of hundredths, so 12.5 goes to
// formatNumber as 1250 with 2 decimals, and the result is clipped.
std::string amountText(const char* picture, const Number& n) {
  return std::string(clipped(formatNumber(picture, static_cast<std::int64_t>(n.scaledTo(2)), 2)));
}

// Zero stands for no date and shows as an empty string instead of being formatted.
std::string dateText(LONG date) {
  return date == 0 ? std::string() : std::string(clipped(formatDate("@d17", date)));
}

// Runs the grades list as a selection window; the chosen grade, or nothing when none was chosen
// (the FLG01 buffer is then cleared).
std::optional<FLG01> pickGrade(Session& session, const Procedure& picker) {
  auto& g01 = session.access<FLG01>();
  // A picker given by the caller is preferred; with an empty one the GRADES procedure is called by
  // name in selection mode.
  if (picker ? pickRecord(session, picker) : callByName(session, "GRADES", SelectRecord))
    return g01.record;
  g01.record.clear();
  return std::nullopt;
}

// Builds a read-only table that selects whole single rows. Column widths are in quarter-character
// units plus a 12-pixel margin: a width of 44 at an average character width of 8 pixels gives
// 44*8/4+12 = 100 pixels.
QTableView* makeList(QWidget* parent, const char* name, QAbstractItemModel* model,
                     const std::vector<ListColumn>& columns) {
  auto* list = new QTableView(parent);
  list->setObjectName(name);
  list->setModel(model);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->verticalHeader()->hide();
  // Row height follows the font, one text line plus 4 pixels.
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
  list->horizontalHeader()->setStretchLastSection(true);
  int unit = list->fontMetrics().averageCharWidth();
  for (std::size_t c = 0; c < columns.size(); ++c)
    list->setColumnWidth(static_cast<int>(c), columns[c].width * unit / 4 + 12);
  // Never narrower than the headings and values, in the user's words and font.
  keepColumnsWhole(list);
  return list;
}

// A right-aligned display field that takes no focus, so Tab never stops on it; its width fits
// `characters` zeros plus 12 pixels.
QLineEdit* readOnlyField(QWidget* parent, const char* name, int characters) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(characters, '0')) + 12);
  return e;
}

// Hidden and disabled, so neither a click nor a shortcut reaches the base window's button; a name
// not found is ignored.
void hideButton(QWidget* window, const char* name) {
  if (auto* b = window->findChild<QPushButton*>(name)) {
    b->setVisible(false);
    b->setEnabled(false);
  }
}

// ---- what both windows share: an animal list whose completed row is graded whole ----

// A row completed in the list (Enter, Tab past the last cell, Up, Down, a click elsewhere) is
// written through gradeAnimal() instead of the list's own write, so the animal and its slaughter
// line land together. Esc ends the edit without writing anything: the line and the animal's
// slaughter income stay in agreement. No signals of its own.
class GradingEditBrowse : public CellEditBrowse {
public:
  // The cells edit the session's FLA01 buffer, the same record writeRow grades. An empty picker
  // makes grade lookups call GRADES by name.
  GradingEditBrowse(Session& session, WindowIdentity identity, std::vector<ListColumn> columns,
                    std::vector<BrowseOrder> orders, Procedure picker)
      : CellEditBrowse(session, std::move(identity), session.access<FLA01>(), std::move(columns),
                       std::move(orders)),
        m_picker(std::move(picker)) {
    setEditEndsWithRow(true);
  }

  // The current group's out date and account, set by the subclasses; writeRow posts every grading
  // to this account.
  LONG outDate() const { return m_outDate; }
  const std::string& account() const { return m_account; }

protected:
  // The row may be written; a row that may not is told and not written.
  virtual bool rowValid(const FLA01& row) const = 0;

  // Goes through pickGrade, so a lookup with no choice leaves the FLG01 buffer cleared.
  std::optional<FLG01> lookUpGrade() { return pickGrade(session(), m_picker); }

  // The animal of the highlighted row, or nothing.
  const FLA01* highlightedAnimal() {
    // A negative current row means no row is highlighted.
    const int row = currentRow();
    return row >= 0 ? static_cast<const FLA01*>(model()->record(row)) : nullptr;
  }

  // Clears the highlighted animal's grading once the user confirms; `keepGrade` keeps its grade,
  // grading date and price. Nothing while a row is edited or when the animal has no income.
  void clearHighlighted(bool keepGrade) {
    const FLA01* a = highlightedAnimal();
    // An animal with zero slaughter income has no grading to clear, so the question is never asked
    // for it.
    if (editing() || !a || a->SlaughterIncome.value().isZero())
      return;
    const std::string code = a->AnimalCode.str();
    if (!confirm(session(), kClearGradingQuestion, "Confirm delete"))
      return;
    showPostingResult(session().userPort(), clearGrading(session(), code, keepGrade));
    // Brings the animal list up to what clearGrading wrote.
    ListFollower::catchUp(model());
  }

  // A graded row shows through the list's follower once the row is complete.
  bool writeRow(const void* edited, std::int64_t, bool isNew) override {
    const FLA01 row = *static_cast<const FLA01*>(edited);
    bool graded = false;
    // An invalid row is told and never reaches gradeAnimal; graded stays false, so the row is put
    // back.
    if (!rowValid(row)) {
      tell(session(), kNoValidGradingText);
    } else {
      // Only what gradeAnimal needs is passed; the account comes from the current group, not from
      // the row.
      GradingInput in;
      in.animalCode = row.AnimalCode.str();
      in.gradeDate = row.GradeDate;
      in.gradeCode = row.GradeCode.str();
      in.pricePerKg = row.SalesUnitPrice.value();
      in.slaughterMass = row.SlaughterMass.value();
      in.accountCode = m_account;
      const PostingResult posting = gradeAnimal(session(), in).posting;
      showPostingResult(session().userPort(), posting);
      // Success means the posting was made, not merely that the call returned.
      graded = posting.isPosted();
    }
    // A row not graded is restored by putBackRow, and false tells the base list that the write
    // failed.
    if (!graded)
      putBackRow(isNew);
    return graded;
  }

  // Zero until a group is known; rowValid and the date checks compare against it.
  LONG m_outDate = 0;
  std::string m_account;
  Procedure m_picker;
};

// ---- GRADING ----

enum AnimalColumn { AAnimal, AMass, ADate, AGrade, APrice, ASlaughtered, AIncome };
// Column positions in the group list, in the order buildGroups declares them; GAccCode and
// GAccDesc share one Account heading.
enum GroupColumn { GGroup, GOutDate, GCount, GGraded, GAccCode, GAccDesc, GIncome };

// Groups above, their animals awaiting grading below. The current group bounds the animal list's
// key range and supplies the out date and account that every grade is posted with.
class GradingBrowse : public GradingEditBrowse {
public:
  GradingBrowse(Session& session, Procedure picker)
      : GradingEditBrowse(session, {"Grading", "Sales Group Gradings", "QuickWindow", "PTL08", ""},
                          columns(), orders(), std::move(picker)) {
    // All seven cells start editable: animal, mass and income are then locked, the date is edited
    // with the @d17 picture, and the grade is upper-cased as typed.
    EditInPlace eip;
    eip.columns.assign(7, ColumnEdit{});
    eip.columns[AAnimal].editable = false;
    eip.columns[AMass].editable = false;
    eip.columns[ADate].date = "@d17";
    eip.columns[AGrade].upperCase = true;
    eip.columns[AIncome].editable = false;
    eip.incompleteMessage = kNoValidGradingText;
    setCells(std::move(eip), {});
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    buttons.tips = {"", "", "Edit the highlighted record", "", "Close this window", ""};
    setButtons(buttons);
  }

  QTableView* groupList() const { return m_groupList; }
  RecordListModel* groupModel() const { return m_groupModel; }
  LONG salesGroup() const { return m_group; }
  const GroupGradingTotals& totals() const { return m_totals; }

  // Rows out of range are ignored; a valid row becomes current and the animals follow through
  // groupChanged.
  void selectGroup(int row) {
    if (row < 0 || row >= m_groupModel->rowCount())
      return;
    m_groupList->setCurrentIndex(m_groupModel->index(row, 0));
    groupChanged();
  }
  // The tab change reorders the groups through the currentChanged handler connected in
  // buildGroups.
  void setGroupTab(int tab) { m_groupTabs->setCurrentIndex(tab); }

  // The buttons' actions (public for tests).
  void clearAnimal() { clearHighlighted(false); }
  // Refused while a row is edited or while no group is current (m_group 0). The current group goes
  // into the FLS10 buffer, which GradeGroupEdit::init reads back. The FLA01 buffer is cleared
  // afterwards, so no row of the edit window is left in it.
  void groupEdit() {
    if (editing() || m_group == 0)
      return;
    auto& s10 = session().access<FLS10>();
    if (const void* g = currentGroup())
      s10.record = *static_cast<const FLS10*>(g);
    // What the group edit writes, the lists follow.
    startProcedure("GRADEGROUPEDIT", session(),
                   [this] { makeGradeGroupEditWindow(session(), m_group, m_picker)->run(); });
    session().access<FLA01>().record.clear();
  }
  // Runs the same mayMoveToHistoric test that enables the button, so the action also holds when it
  // is called directly, as the tests do.
  void moveToHistoric() {
    const auto* g = static_cast<const FLS10*>(currentGroup());
    if (editing() || !g || !mayMoveToHistoric(m_totals.graded, g->NumberAnimals))
      return;
    if (!confirm(session(), kMoveToHistoricQuestion, "Confirm move"))
      return;
    showPostingResult(session().userPort(), moveGroupToHistoric(session(), m_group).posting);
    // A group moved out gives its place to the next, whose animals show.
    ListFollower::catchUp(m_groupModel);
    ListFollower::catchUp(model());
  }

protected:
  // The five files open before the base init, so the list can read; if either step fails, nothing
  // is built. Insert is hidden, and Delete is replaced by a button that clears grading. Ending
  // with groupOrderChanged selects the first group, which fills the animal list.
  bool init() override {
    auto& s10 = session().access<FLS10>();
    if (!openFiles({&s10, &session().access<FLT10>(), &session().access<FLG01>(),
                    &session().access<FLA10>(), &session().access<FLC01>()}) ||
        !GradingEditBrowse::init())
      return false;
    hideButton(this, "?Insert");
    hideButton(this, "?Delete");
    m_groupEdit = addButton("&Group edit", "?GroupEdit", [this] { groupEdit(); });
    m_ownDelete = addButton("&Delete", "?OWNDELETE", [this] { clearAnimal(); });
    m_moveOut = addButton("Move to Historic", "?MOVEOUT", [this] { moveToHistoric(); });
    buildGroups();
    arrange();
    // Both date columns are widened to the longest date.
    fitColumn(this, m_groupList, GOutDate, longestDate());
    fitColumn(this, list(), ADate, longestDate());
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { enable(); });
    groupOrderChanged();
    return true;
  }

  // Totals the animals in view: income sums SlaughterIncome, and graded counts the rows whose
  // income is non-zero. Before buildGroups there is no group model and nothing is totalled.
  // m_inReset keeps this from running again from within itself while the totals are stored and the
  // groups catch up.
  void listReset() override {
    if (!m_groupModel || m_inReset)
      return;
    m_inReset = true;
    m_totals = GroupGradingTotals{};
    forEachInView([this](const void* r) {
      const auto& a = *static_cast<const FLA01*>(r);
      m_totals.income += a.SlaughterIncome.value();
      if (!a.SlaughterIncome.value().isZero())
        ++m_totals.graded;
    });
    m_totalIncome->setText(QString::fromStdString(amountText("@n-18.2", m_totals.income)));
    const auto* g = static_cast<const FLS10*>(currentGroup());
    // A stored income that differs from the sum is rewritten. For example, animals at 100 and 250
    // against a stored 300 give 350, and storeGroupTotals writes it.
    if (g && g->SalesIncome.value() != m_totals.income) {
      const GroupTotalsResult stored = storeGroupTotals(session(), m_group);
      showPostingResult(session().userPort(), stored.posting);
      if (stored.written)
        ListFollower::catchUp(m_groupModel);
    }
    m_inReset = false;
    enable();
  }

  // Delegated to gradingRowValid, measured against the group's out date.
  bool rowValid(const FLA01& row) const override { return gradingRowValid(row, m_outDate); }
  // Entering the date of a row not yet graded offers the group's out date.
  void enteringCell(int column, void* row) override {
    auto* animal = static_cast<FLA01*>(row);
    if (column != ADate || !animal || animal->GradeDate != 0)
      return;
    // rowChanged redraws the edit row with the offered date.
    animal->GradeDate = m_outDate;
    model()->rowChanged(editRow());
  }

  // The date cell's text is read as a day number. Zero passes as no date. An earlier date than the
  // out date is told and replaced by the out date, and the cell is still left (true).
  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == ADate) {
      LONG date = static_cast<LONG>(std::atol(text.c_str()));
      if (date != 0 && date < m_outDate) {
        tell(session(), kGradeDateBeforeOutText);
        text = std::to_string(m_outDate);
      }
      return true;
    }
    // A code not on file opens the grade picker. With no grade chosen, the price is zeroed, the
    // cell emptied and false returned, so the cursor stays in the cell.
    if (column == AGrade) {
      auto* row = static_cast<FLA01*>(editRecord());
      std::optional<FLG01> grade = findGrade(session(), upperCase(std::string(clipped(text))));
      if (!grade)
        grade = lookUpGrade();
      // The grade's price replaces a price typed before; a price typed after it stays.
      if (row) {
        row->SalesUnitPrice = grade ? grade->SalesUnitPrice.value() : Number();
        model()->rowChanged(editRow());
      }
      text = grade ? grade->GradeCode.str() : std::string();
      return grade.has_value();
    }
    return CellEditBrowse::leavingCell(column, how, text);
  }

private:
  // The record under the group list's current index, or null before the list exists or when
  // nothing is current.
  const void* currentGroup() const {
    QModelIndex i = m_groupList ? m_groupList->currentIndex() : QModelIndex();
    return i.isValid() ? m_groupModel->record(i.row()) : nullptr;
  }

  // Ignored during a row edit, so the animal being edited keeps its group. With no group, m_group
  // becomes 0, which the key range setter in orders then writes into SalesGroup.
  void groupChanged() {
    if (editing())
      return;
    const auto* g = static_cast<const FLS10*>(currentGroup());
    m_group = g ? g->SalesGroup : 0;
    m_outDate = g ? g->OutDate : 0;
    m_account = g ? g->AccCode.str() : std::string();
    // The animals' range is the group now: a list sorted by a column sorts the new group's.
    readFromTop();
  }

  // The groups' order changed (a tab, a header, the window opening): they are read from the first
  // group, whose animals show. What is written to them shows through their follower.
  void groupOrderChanged() {
    m_groupModel->reload();
    // Selection signals are blocked while the first row is set, so groupChanged runs once,
    // explicitly below, and not also from currentChanged.
    QSignalBlocker quiet(m_groupList->selectionModel());
    if (m_groupModel->rowCount() > 0)
      m_groupList->setCurrentIndex(m_groupModel->index(0, 0));
    groupChanged();
  }

  // Delete needs an animal with income, Group edit a current group, and Move to Historic the same
  // test moveToHistoric repeats.
  void enable() {
    const FLA01* a = highlightedAnimal();
    const auto* g = static_cast<const FLS10*>(currentGroup());
    m_ownDelete->setEnabled(a && !a->SlaughterIncome.value().isZero());
    m_groupEdit->setEnabled(g != nullptr);
    m_moveOut->setEnabled(g && mayMoveToHistoric(m_totals.graded, g->NumberAnimals));
  }

  // The groups' step locator: a character typed goes to the first group whose field of the tab
  // (the group, or the out date) is at least what was typed; a list sorted by a header column
  // does not locate.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only locates when no header sort is active. The typed character is set into a cleared FLS10
    // in the tab's key field, and reloadAt positions the list at that probe.
    if (watched == m_groupList && event->type() == QEvent::KeyPress && m_groupSort < 0) {
      const QString typed = static_cast<QKeyEvent*>(event)->text();
      if (typed.size() == 1 && typed[0].isPrint()) {
        const FileDesc& d = FLS10::desc();
        FLS10 probe;
        probe.clear();
        const char* field = m_groupTabs->currentIndex() == 1 ? "OutDate" : "SalesGroup";
        if (setFieldText(d, &probe, d.fieldIndex(field), typed.toStdString())) {
          int row = m_groupModel->reloadAt(&probe);
          if (row >= 0 && row < m_groupModel->rowCount())
            m_groupList->setCurrentIndex(m_groupModel->index(row, 0));
        }
        // Printable keys are consumed even when the field rejects them, so the table's own key
        // handling never sees them.
        return true;
      }
    }
    return GradingEditBrowse::eventFilter(watched, event);
  }

  // Tab 1 orders by out date, any other tab by sales group. The filter keeps only slaughtered
  // groups whose PricePer is not 3.
  SortOrder groupOrder(int tab) const {
    SortOrder o;
    o.key = tab == 1 ? FLS10::OutdateKey : FLS10::SalesGroupKey;
    o.filter = [](const void* r) {
      const auto& g = *static_cast<const FLS10*>(r);
      return g.OutType == kOutSlaughtered && g.PricePer != 3;
    };
    return o;
  }

  void buildGroups() {
    const FileDesc& d = FLS10::desc();
    // Widths are in the quarter-character units makeList uses; the account description is looked
    // up in FLA10 from each group's AccCode.
    std::vector<ListColumn> cols{
        {"Group", "@n_6", d.fieldIndex("SalesGroup"), 28, Qt::AlignRight, {}},
        {"OutDate", "@d17", d.fieldIndex("OutDate"), 44, Qt::AlignRight, {}},
        {"Count", "@n6", d.fieldIndex("NumberAnimals"), 28, Qt::AlignRight, {}},
        {"Graded", "@n6", d.fieldIndex("AnimOutCount"), 28, Qt::AlignRight, {}},
        {"Code", "@s4", d.fieldIndex("AccCode"), 22, Qt::AlignLeft, {}},
        accountDescriptionColumn(
            session().access<FLA10>(), 90,
            [](const void* r) { return static_cast<const FLS10*>(r)->AccCode.str(); }),
        {"Income", "@n-15.2", d.fieldIndex("SalesIncome"), 60, Qt::AlignRight, {}}};
    m_groupModel = new RecordListModel(session().access<FLS10>(), cols, this);
    m_groupModel->setOrder(groupOrder(0));
    m_groupTabs = new QTabBar(this);
    m_groupTabs->setObjectName("?GroupTab");
    m_groupTabs->addTab("S&ales Group");
    m_groupTabs->addTab("&Out date");
    connect(m_groupTabs, &QTabBar::currentChanged, this, [this](int tab) {
      // Picking a tab drops any header sort.
      m_groupSort = -1;
      m_groupModel->setOrder(groupOrder(tab));
      groupOrderChanged();
    });
    m_groupList = makeList(this, "?List:Groups", m_groupModel, cols);
    m_groupList->installEventFilter(this);
    m_groupList->horizontalHeader()->setSectionsClickable(true);
    connect(m_groupList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, cols](int column) {
              // A click on a header sorts by that column; a second click restores the tab's order.
              SortOrder o = groupOrder(m_groupTabs->currentIndex());
              // A column without a stored field (field < 0, such as the account description)
              // cannot sort. Clicking it, or clicking the sorted column again, returns to the
              // tab's key order.
              if (column != m_groupSort && cols[column].field >= 0) {
                o.fields = {cols[column].field};
                m_groupSort = column;
              } else {
                m_groupSort = -1;
              }
              m_groupModel->setOrder(o);
              groupOrderChanged();
            });
    connect(m_groupList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
      // While the follower rereads, index changes are not treated as group changes; the readAgain
      // handler decides afterwards.
      if (!m_followingGroups)
        groupChanged();
    });
    // The groups follow what is written to them; their animals stay as they are while the same
    // group stays current (they follow their own file).
    auto* follower = new ListFollower(m_groupModel, m_groupList);
    connect(follower, &ListFollower::readingAgain, this, [this] { m_followingGroups = true; });
    connect(follower, &ListFollower::readAgain, this, [this] {
      m_followingGroups = false;
      const auto* g = static_cast<const FLS10*>(currentGroup());
      // If the reread left another group current, or none, the animals switch to it. Otherwise
      // only the out date and account are refreshed, and the animal list is not reread.
      if (!g || g->SalesGroup != m_group) {
        groupChanged();
        return;
      }
      m_outDate = g->OutDate;
      m_account = g->AccCode.str();
      enable();
    });
    m_groupHeadings = new ColumnGroups(m_groupList, {{GAccCode, GAccDesc, "Account"}}, this);
    m_totalIncome = readOnlyField(this, "?LOC:TOTALINCOME", 18);
  }

  // Takes the base window's widgets and layouts and lays them out again below the group tabs,
  // headings and list. The group list gets stretch 2 and the animal list 3; ?CurrentTab is hidden,
  // and the status bar goes last, after the total line.
  void arrange() {
    std::vector<QWidget*> widgets;
    std::vector<QLayout*> layouts;
    takeLayoutItems(this, widgets, layouts);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_groupTabs);
    outer->addWidget(m_groupHeadings);
    outer->addWidget(m_groupList, 2);
    QStatusBar* status = statusBar();
    for (QWidget* w : widgets)
      if (w != status && w->objectName() != "?CurrentTab")
        outer->addWidget(w, w == list() ? 3 : 0);
      else if (w != status)
        w->hide();
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(new QLabel("Total income :", this));
    totals->addWidget(m_totalIncome);
    outer->addLayout(totals);
    for (QLayout* l : layouts)
      outer->addLayout(l);
    if (status)
      outer->addWidget(status);
    resize(640, 520);
  }

  // Static because it runs in the base initialiser, before any member exists.
  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLA01::desc();
    return {{"Animal", "@s8", d.fieldIndex("AnimalCode"), 30, Qt::AlignLeft, {}},
            {"Mass", "@n4", d.fieldIndex("LastMass"), 24, Qt::AlignRight, {}},
            {"Date", "@D17B", d.fieldIndex("GradeDate"), 44, Qt::AlignRight, {}},
            {"Grd", "@s2", d.fieldIndex("GradeCode"), 16, Qt::AlignLeft, {}},
            {"Price/kg", "@n15.2b", d.fieldIndex("SalesUnitPrice"), 44, Qt::AlignRight, {}},
            {"Slaughtered", "@N7.2B", d.fieldIndex("SlaughterMass"), 44, Qt::AlignRight, {}},
            {"Income", "@N15.2B", d.fieldIndex("SlaughterIncome"), 56, Qt::AlignRight, {}}};
  }
  // One order: FLA01 by sales group, located incrementally by animal code and filtered to animals
  // awaiting grading. The range setter puts the current group into the key, so only its animals
  // are read. The lambdas capture this during base construction but read m_group only when run.
  std::vector<BrowseOrder> orders() {
    auto awaiting = [](const void* r) {
      return static_cast<const FLA01*>(r)->Status == kAwaitingGrading;
    };
    return {keyRange<FLA01>(tabOrder("", FLA01::SalesGroupKey, LocatorKind::Incremental,
                                     FLA01::desc().fieldIndex("AnimalCode"), awaiting),
                            [this](FLA01& a) { a.SalesGroup = static_cast<ULONG>(m_group); })};
  }

  // Zero means no group is current.
  LONG m_group = 0;
  // Rebuilt by listReset; read by enable and moveToHistoric.
  GroupGradingTotals m_totals;
  bool m_inReset = false;
  bool m_followingGroups = false;
  // The header column the groups are sorted by, or -1 for the tab's key order.
  int m_groupSort = -1;
  QTabBar* m_groupTabs = nullptr;
  QTableView* m_groupList = nullptr;
  RecordListModel* m_groupModel = nullptr;
  ColumnGroups* m_groupHeadings = nullptr;
  QLineEdit* m_totalIncome = nullptr;
  QPushButton* m_groupEdit = nullptr;
  QPushButton* m_ownDelete = nullptr;
  QPushButton* m_moveOut = nullptr;
};

// ---- GRADEGROUPEDIT ----

enum GroupEditColumn { EAnimal, EDate, ELast, ESlaughter, EPrice, EIncome };

// Grades one sales group in bulk. fillGroupGrading posts a grade and date to the group. The list
// then shows only the animals awaiting grading that carry that code and date, where only the
// slaughter mass is typed.
class GradeGroupEdit : public GradingEditBrowse {
public:
  GradeGroupEdit(Session& session, LONG salesGroup, Procedure picker)
      : GradingEditBrowse(session, {"GradeGroupEdit", "Group grading", "Window", "PTL08", ""},
                          columns(), orders(), std::move(picker)),
        m_group(salesGroup) {
    EditInPlace eip;
    // Every column is locked except the slaughter mass.
    eip.columns.assign(6, ColumnEdit{false, false});
    eip.columns[ESlaughter].editable = true;
    eip.incompleteMessage = kNoValidGradingText;
    setCells(std::move(eip), {});
    BrowseButtons buttons;
    buttons.change = "&Change";
    buttons.close = "Finished";
    setButtons(buttons);
  }

  const std::string& gradeCode() const { return m_code; }
  LONG gradeDate() const { return m_date; }

  // The controls' actions (public for tests).
  // Enter on the grade: the grade is looked up and the list filled with it.
  void acceptGrade() {
    // The list fills only when takeGrade yields a grade.
    if (takeGrade())
      fill();
  }
  // In order: read the date; refuse one before the out date; refuse a zero date or a blank grade,
  // naming the field; then take the grade again. Only after all of these are the date and code
  // kept and the entries locked, so the list filter and kill use the filled grade until Clear
  // list.
  void fill() {
    std::optional<int32_t> date = ptl::takeDate(session(), m_dateEntry, "@d17");
    // When no date could be read, stop with no message of its own.
    if (!date)
      return;
    LONG day = *date;
    if (day != 0 && day < outDate()) {
      tell(session(), kFillDateBeforeOutText);
      m_dateEntry->setFocus();
      return;
    }
    if (day == 0 || enteredCode().empty()) {
      // Told, naming the field: the cursor moving alone says nothing.
      showPostingResult(session().userPort(),
                        day == 0 ? refusedLacking("Date", "Datum", Lack::Date)
                                 : refusedLacking("Grade", "Graad", Lack::Text));
      (day == 0 ? m_dateEntry : m_gradeEntry)->setFocus();
      return;
    }
    // The grade as the entry now names it, however it got there: its price is the one filled.
    std::optional<FLG01> grade = takeGrade();
    if (!grade)
      return;
    m_date = day;
    m_code = grade->GradeCode.str();
    setEntriesEnabled(false);
    showPostingResult(session().userPort(),
                      fillGroupGrading(session(), m_group, m_date, *grade).posting);
    // What the fill wrote shows through the list's follower.
    ListFollower::catchUp(model());
    list()->setFocus();
  }
  // Undoes the fill for the held code and resets the date to the out date. The grade buffer and
  // entry are cleared and the entries unlocked. With m_code empty, the list filter shows no rows.
  void clearList() {
    showPostingResult(session().userPort(), clearGroupFill(session(), m_group, m_code).posting);
    m_date = outDate();
    m_code.clear();
    session().access<FLG01>().record.clear();
    m_gradeEntry->clear();
    m_dateEntry->setText(QString::fromStdString(dateText(m_date)));
    showGrade();
    setEntriesEnabled(true);
    ListFollower::catchUp(model());
  }
  void clearRecord() { clearHighlighted(true); }

protected:
  // The out date and account must be known before the base init, so rowValid and writeRow see
  // them. If FLS10 holds another group, a cleared record keyed by m_group is fetched instead. When
  // the fetch fails, the cleared record's values are used.
  bool init() override {
    auto& s10 = session().access<FLS10>();
    if (!openFiles({&s10, &session().access<FLT10>(), &session().access<FLG01>()}))
      return false;
    // The caller leaves the group in the buffer; it is read again for its out date and account.
    FLS10 g = s10.record;
    if (g.SalesGroup != m_group) {
      g.clear();
      g.SalesGroup = m_group;
    }
    FLS10 stored = g;
    if (s10.table().fetch(FLS10::SalesGroupKey, &stored))
      g = stored;
    m_outDate = g.OutDate;
    m_account = g.AccCode.str();
    m_date = m_outDate;
    if (!GradingEditBrowse::init())
      return false;
    for (const char* name : {"?Insert", "?Delete", "?Select", "?Help"})
      hideButton(this, name);
    m_clearRecord = addButton("Clear record", "?CLRECORD", [this] { clearRecord(); });
    buildControls();
    fitColumn(this, list(), EDate, longestDate());
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { enable(); });
    enable();
    m_gradeEntry->setFocus();
    return true;
  }
  void kill() override {
    // Closing ungrades the animals filled but given no slaughter mass.
    if (filesOpen() && !m_code.empty())
      showPostingResult(session().userPort(), clearGroupFill(session(), m_group, m_code).posting);
    GradingEditBrowse::kill();
  }
  // Only the button state changes; there are no totals in this window.
  void listReset() override { enable(); }

  // Only a non-zero slaughter mass counts, since the grade and date come from the fill.
  bool rowValid(const FLA01& row) const override { return !row.SlaughterMass.value().isZero(); }

private:
  void enable() {
    const FLA01* a = highlightedAnimal();
    if (m_clearRecord)
      m_clearRecord->setEnabled(a && !a->SlaughterIncome.value().isZero());
  }

  // Trimmed and upper-cased, so "ab " and "AB" name the same grade.
  std::string enteredCode() const {
    return upperCase(std::string(clipped(m_gradeEntry->text().toStdString())));
  }

  // Looks up the grade the entry names; one not on file opens the grades list. The grade found
  // or chosen fills the FLG01 buffer and the entry, as the grade spells it. With none (a blank
  // entry, or the list closed without a choice) the buffer is cleared, so no price shows that
  // belongs to another grade, and a code not on file keeps the focus.
  std::optional<FLG01> takeGrade() {
    const std::string code = enteredCode();
    std::optional<FLG01> grade = findGrade(session(), code);
    if (!grade && !code.empty()) {
      // m_picking keeps the editingFinished handler and the Tab lookup from starting a second
      // lookup while the picker is open.
      m_picking = true;
      grade = lookUpGrade();
      m_picking = false;
    }
    auto& g01 = session().access<FLG01>();
    if (grade)
      g01.record = *grade;
    else
      g01.record.clear();
    m_gradeEntry->setText(QString::fromStdString(grade ? grade->GradeCode.str() : code));
    showGrade();
    if (!grade && !code.empty())
      m_gradeEntry->setFocus();
    return grade;
  }

  // Locked while a fill is held, so the grade and date cannot drift from m_code and m_date.
  void setEntriesEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_gradeEntry, m_dateEntry, m_calendar, m_fill})
      w->setEnabled(on);
  }

  // Reads the FLG01 buffer, so a cleared buffer shows a blank description and the cleared record's
  // price.
  void showGrade() {
    const FLG01& g = session().access<FLG01>().record;
    m_description->setText(QString::fromStdString(g.Description.str()));
    m_price->setText(QString::fromStdString(amountText("@n15.2", g.SalesUnitPrice.value())));
  }

  void pickDate() {
    pickDateInto(session(), *m_dateEntry, "@d17", this);
  }

  // Like arrange in GradingBrowse: the base widgets are taken out and placed again below a grid of
  // group, grade, price and date controls.
  void buildControls() {
    std::vector<QWidget*> widgets;
    std::vector<QLayout*> layouts;
    takeLayoutItems(this, widgets, layouts);

    m_gradeEntry = new QLineEdit(this);
    m_gradeEntry->setObjectName("?LOC:GRADECODE");
    // Two characters, matching the @s2 grade column of the grading list.
    m_gradeEntry->setMaxLength(2);
    m_gradeEntry->setMaximumWidth(m_gradeEntry->fontMetrics().horizontalAdvance("WWW") + 12);
    connect(m_gradeEntry, &QLineEdit::returnPressed, this, [this] { acceptGrade(); });
    // A grade left otherwise shows its description and price; the fill waits for the date. A
    // window closing (hidden before its focus goes) looks nothing up.
    connect(m_gradeEntry, &QLineEdit::editingFinished, this, [this] {
      if (!m_picking && isVisible() && m_gradeEntry->isModified())
        takeGrade();
    });
    // Left with Tab while not on file, the grades list opens at once.
    attachLookup(m_gradeEntry, {[this] {
                                  // Opens the list only for a non-blank code that is not on file,
                                  // and only when no lookup is already running.
                                  return !m_picking && !enteredCode().empty() &&
                                         !findGrade(session(), enteredCode());
                                },
                                [this] { return takeGrade().has_value(); }, false});
    m_description = new QLabel(this);
    m_description->setObjectName("?G01:DESCRIPTION");
    m_price = readOnlyField(this, "?G01:SALESUNITPRICE", 15);
    auto* group = readOnlyField(this, "?LOC:SALESGROUP", 6);
    // The group number is shown with no decimals.
    group->setText(QString::fromStdString(
        std::string(clipped(formatNumber("@n6", static_cast<std::int64_t>(m_group), 0)))));
    auto* out = readOnlyField(this, "?S10:OUTDATE", 11);
    out->setText(QString::fromStdString(dateText(outDate())));
    m_dateEntry = new QLineEdit(this);
    m_dateEntry->setObjectName("?LOC:GRADEDATE");
    m_dateEntry->setMaximumWidth(m_dateEntry->fontMetrics().horizontalAdvance("00/00/00000") + 12);
    // The date starts at the out date that init set.
    m_dateEntry->setText(QString::fromStdString(dateText(m_date)));
    markDateEntry(m_dateEntry, "@d17");
    m_calendar = new QPushButton("...", this);
    m_calendar->setObjectName("?CAL");
    m_calendar->setAutoDefault(false);
    m_calendar->setMaximumWidth(32);
    connect(m_calendar, &QPushButton::clicked, this, [this] { pickDate(); });
    m_fill = new QPushButton("Fill list", this);
    m_fill->setObjectName("?FILL");
    m_fill->setAutoDefault(false);
    connect(m_fill, &QPushButton::clicked, this, [this] { fill(); });
    auto* clearList = new QPushButton("Clear list", this);
    clearList->setObjectName("?CLLIST");
    clearList->setAutoDefault(false);
    connect(clearList, &QPushButton::clicked, this, [this] { this->clearList(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Sales group :", this), 0, 0);
    grid->addWidget(group, 0, 1);
    grid->addWidget(out, 0, 2);
    grid->addWidget(new QLabel("Grade :", this), 1, 0);
    grid->addWidget(m_gradeEntry, 1, 1);
    grid->addWidget(m_description, 1, 2, 1, 2);
    grid->addWidget(new QLabel("Sale unit price :", this), 2, 0);
    grid->addWidget(m_price, 2, 1);
    auto* datePrompt = new QLabel("Date :", this);
    datePrompt->setBuddy(m_dateEntry); // names the field when a date is refused
    grid->addWidget(datePrompt, 3, 0);
    auto* date = new QHBoxLayout;
    date->addWidget(m_dateEntry);
    date->addWidget(m_calendar);
    date->addStretch(1);
    grid->addLayout(date, 3, 1, 1, 2);
    auto* fillButtons = new QHBoxLayout;
    fillButtons->addWidget(m_fill);
    fillButtons->addWidget(clearList);
    fillButtons->addStretch(1);
    grid->addLayout(fillButtons, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    // The Last and Slaughter columns share one Mass heading.
    outer->addWidget(new ColumnGroups(list(), {{ELast, ESlaughter, "Mass"}}, this));
    QStatusBar* status = statusBar();
    for (QWidget* w : widgets)
      if (w != status && w->objectName() != "?CurrentTab")
        outer->addWidget(w, w == list() ? 1 : 0);
      else if (w != status)
        w->hide();
    for (QLayout* l : layouts)
      outer->addLayout(l);
    if (status)
      outer->addWidget(status);
    showGrade();
    resize(560, 440);
  }

  static std::vector<ListColumn> columns() {
    const FileDesc& d = FLA01::desc();
    return {{"Animal Code", "@s8", d.fieldIndex("AnimalCode"), 36, Qt::AlignLeft, {}},
            {"Date", "@D17B", d.fieldIndex("GradeDate"), 44, Qt::AlignRight, {}},
            {"Last", "@N7.2B", d.fieldIndex("LastMass"), 32, Qt::AlignRight, {}},
            {"Slaughter", "@N7.2B", d.fieldIndex("SlaughterMass"), 44, Qt::AlignRight, {}},
            {"Sales Unit Price", "@n15.2", d.fieldIndex("SalesUnitPrice"), 56, Qt::AlignRight, {}},
            {"Income", "@N15.2B", d.fieldIndex("SlaughterIncome"), 56, Qt::AlignRight, {}}};
  }
  // Rows appear only after a fill: they must await grading and match both the held code and date.
  // Before a fill, or after Clear list, the list is empty. The key -1 reads in stored order with
  // no locator.
  std::vector<BrowseOrder> orders() {
    // Read in stored order.
    return {tabOrder("", -1, LocatorKind::None, -1, [this](const void* r) {
      const auto& a = *static_cast<const FLA01*>(r);
      return a.Status == kAwaitingGrading && !m_code.empty() && a.GradeCode.str() == m_code &&
             a.GradeDate == m_date;
    })};
  }

  // Fixed at construction; init reads this group's record.
  LONG m_group;
  // Empty until a fill; while it is set, kill and Clear list have a fill to undo.
  std::string m_code;
  LONG m_date = 0;
  // True only while takeGrade has the grade picker open.
  bool m_picking = false;
  QLineEdit* m_gradeEntry = nullptr;
  QLineEdit* m_dateEntry = nullptr;
  QLabel* m_description = nullptr;
  QLineEdit* m_price = nullptr;
  QPushButton* m_calendar = nullptr;
  QPushButton* m_fill = nullptr;
  QPushButton* m_clearRecord = nullptr;
};

} // namespace

// The window is returned unrun; the caller runs it.
std::unique_ptr<BrowseWindow> makeGradingWindow(Session& session, Procedure pickGrade) {
  return std::make_unique<GradingBrowse>(session, std::move(pickGrade));
}

std::unique_ptr<BrowseWindow> makeGradeGroupEditWindow(Session& session, LONG salesGroup,
                                                       Procedure pickGrade) {
  return std::make_unique<GradeGroupEdit>(session, salesGroup, std::move(pickGrade));
}

void GRADING(Session& session) {
  makeGradingWindow(session)->run();
}

void GRADEGROUPEDIT(Session& session, LONG salesGroup) {
  makeGradeGroupEditWindow(session, salesGroup)->run();
}

// A GRADEGROUPEDIT started through the registry takes its group from the FLS10 buffer, so the
// caller must put the group there first, as groupEdit does.
void registerGradingProcedures(ProcedureRegistry& registry) {
  registry.add("GRADING", GRADING);
  registry.add("GRADEGROUPEDIT",
               [](Session& s) { GRADEGROUPEDIT(s, s.access<FLS10>().record.SalesGroup); });
}

} // namespace ptl
