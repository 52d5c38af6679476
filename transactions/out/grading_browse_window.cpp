#include "transactions/out/grading_windows.h"

#include "transactions/out/grading_edit_browse_window.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/base/typed_number.h"
#include "platform/framework/open_files.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/cell_edit_browse.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/procedure_calls.h"
#include "transactions/out/grading.h"
#include "transactions/posting/field_codes.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ptl {

namespace {

using namespace gradingwindows;

enum AnimalColumn { AAnimal, AMass, ADate, AGrade, APrice, ASlaughtered, AIncome };
enum GroupColumn { GGroup, GOutDate, GCount, GGraded, GAccCode, GAccDesc, GIncome };

class GradingBrowse : public GradingEditBrowse {
public:
  GradingBrowse(Session& session, Procedure picker)
      : GradingEditBrowse(session, {"Grading", "Sales Group Gradings", "QuickWindow", "PTL08", ""},
                          columns(), orders(), std::move(picker)) {
    EditInPlace eip;
    eip.columns.assign(7, ColumnEdit{});
    eip.columns[AAnimal].editable = false;
    eip.columns[AMass].editable = false;
    eip.columns[ADate].date = "@d17";
    eip.columns[AGrade].upperCase = true;
    eip.columns[AIncome].editable = false;
    setGradingCells(std::move(eip));
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.help = "He&lp";
    buttons.tips = {"", "", "Edit the highlighted record", "", "Close this window", ""};
    setButtons(buttons);
  }

  LONG salesGroup() const { return m_group; }
  const GroupGradingTotals& totals() const { return m_totals; }

  // The buttons' actions (public for tests).
  void clearAnimal() { clearHighlighted(false); }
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
  void moveToHistoric() {
    const auto* g = static_cast<const FLS10*>(currentGroup());
    if (editing() || !g || !mayMoveToHistoric(m_totals.graded, g->NumberAnimals))
      return;
    if (!confirm(session(), userText(kMoveToHistoricQuestion), // the texts: messageEnglish
                 m_moveCaption))
      return;
    showPostingResult(session().userPort(), moveGroupToHistoric(session(), m_group).posting);
    // A group moved out gives its place to the next, whose animals show.
    ListFollower::catchUp(m_groups->model());
    ListFollower::catchUp(model());
  }

protected:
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
    m_moveCaption = translatedText("Confirm move", "MoveCaption");
    buildGroups();
    arrange();
    fitColumn(this, m_groups->view(), GOutDate, longestDate());
    fitColumn(this, list(), ADate, longestDate());
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { enable(); });
    m_groups->setOrder(0);
    return true;
  }

  void listReset() override {
    if (!m_groups || m_inReset)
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
    if (g && g->SalesIncome.value() != m_totals.income) {
      const GroupTotalsResult stored = storeGroupTotals(session(), m_group);
      showPostingResult(session().userPort(), stored.posting);
      if (stored.written)
        ListFollower::catchUp(m_groups->model());
    }
    m_inReset = false;
    enable();
  }

  LONG gradedGroup() const override { return m_group; }
  bool rowValid(const FLA01& row) const override { return gradingRowValid(row, m_outDate); }
  int wantingColumn(const FLA01& row) const override {
    if (row.GradeDate == 0 || row.GradeDate < m_outDate)
      return ADate;
    return row.GradeCode.blank() ? AGrade : ASlaughtered;
  }
  // Entering the date of a row not yet graded offers the group's out date.
  void enteringCell(int column, void* row) override {
    auto* animal = static_cast<FLA01*>(row);
    if (column != ADate || !animal || animal->GradeDate != 0)
      return;
    animal->GradeDate = m_outDate;
    model()->rowChanged(editRow());
  }

  bool leavingCell(int column, Leave& how, std::string& text) override {
    if (column == ADate) {
      // A date before the out date is told, and stays as typed to be put right.
      const LONG date = static_cast<LONG>(plainWholeNumber(text).value_or(0));
      if (date != 0 && date < m_outDate && how != Leave::Backward) {
        tell(session(), userText(kGradeDateBeforeOutText)); // the texts: messageEnglish
        return false;
      }
      return true;
    }
    if (column == AGrade) {
      auto* row = static_cast<FLA01*>(editRecord());
      std::optional<FLG01> grade = findGrade(session(), upperAscii(clipped(text)));
      if (!grade)
        grade = lookUpGrade();
      // The grades closed without a choice: the code stays as typed, the row as it was.
      if (!grade)
        return false;
      // The grade's price replaces a price typed before; a price typed after it stays.
      if (row) {
        row->SalesUnitPrice = grade ? grade->SalesUnitPrice.value() : Number();
        model()->rowChanged(editRow());
      }
      text = grade->GradeCode.str();
      return true;
    }
    return CellEditBrowse::leavingCell(column, how, text);
  }

private:
  const void* currentGroup() const { return m_groups ? m_groups->current() : nullptr; }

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

  void enable() {
    const FLA01* a = highlightedAnimal();
    const auto* g = static_cast<const FLS10*>(currentGroup());
    m_ownDelete->setEnabled(a && !a->SlaughterIncome.value().isZero());
    m_groupEdit->setEnabled(g != nullptr);
    m_moveOut->setEnabled(g && mayMoveToHistoric(m_totals.graded, g->NumberAnimals));
  }

  // Both tabs list the slaughtered groups not yet moved to historic, each with a step locator on
  // its own field.
  static std::vector<BrowseOrder> groupOrders() {
    const FileDesc& d = FLS10::desc();
    auto toGrade = [](const void* r) {
      const auto& g = *static_cast<const FLS10*>(r);
      return g.OutType == kOutSlaughtered && g.PricePer != 3;
    };
    return {tabOrder("S&ales Group", FLS10::SalesGroupKey, LocatorKind::Step,
                     d.fieldIndex("SalesGroup"), toGrade),
            tabOrder("&Out date", FLS10::OutdateKey, LocatorKind::Step, d.fieldIndex("OutDate"),
                     toGrade)};
  }

  void buildGroups() {
    const FileDesc& d = FLS10::desc();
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
    m_groups = new OrderedList(this, session().access<FLS10>(), cols, groupOrders(), "?GroupTab",
                               "?List:Groups");
    // The groups' columns have a little more room than a browse list's.
    m_groups->keepColumnsWide([this](int column) {
      const int width = m_groups->model()->columns()[column].width;
      return width * m_groups->view()->fontMetrics().averageCharWidth() / 4 + 12;
    });
    // The groups are not re-sorted or located while an animal's row is being edited.
    m_groups->setBusy([this] { return editing(); });
    // The animals follow the highlighted group, once the groups are read: a group highlighted on
    // the way (the groups read afresh, or put back around the current one) is not the user's
    // choice.
    connect(m_groups->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
      if (!m_followingGroups)
        groupChanged();
    });
    // Read in another order or at a typed group (a tab, a heading, the locator, the window
    // opening), the groups show the animals of the group then highlighted.
    connect(m_groups, &OrderedList::aboutToReload, this, [this] { m_followingGroups = true; });
    connect(m_groups, &OrderedList::reloaded, this, [this] {
      m_followingGroups = false;
      groupChanged();
    });
    // The groups follow what is written to them; their animals stay as they are while the same
    // group stays current (they follow their own file).
    ListFollower* follower = m_groups->follower();
    connect(follower, &ListFollower::readingAgain, this, [this] { m_followingGroups = true; });
    connect(follower, &ListFollower::readAgain, this, [this] {
      m_followingGroups = false;
      const auto* g = static_cast<const FLS10*>(currentGroup());
      if (!g || g->SalesGroup != m_group) {
        groupChanged();
        return;
      }
      m_outDate = g->OutDate;
      m_account = g->AccCode.str();
      enable();
    });
    m_groupHeadings = new ColumnGroups(m_groups->view(), {{GAccCode, GAccDesc, "Account"}}, this);
    m_totalIncome = readOnlyField(this, "?LOC:TOTALINCOME", 18);
  }

  void arrange() {
    std::vector<QWidget*> widgets;
    std::vector<QLayout*> layouts;
    takeLayoutItems(this, widgets, layouts);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_groups->tabs());
    outer->addWidget(m_groupHeadings);
    outer->addWidget(m_groups->view(), 2);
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
  std::vector<BrowseOrder> orders() {
    auto awaiting = [](const void* r) {
      return static_cast<const FLA01*>(r)->Status == kAwaitingGrading;
    };
    return {keyRange<FLA01>(tabOrder("", FLA01::SalesGroupKey, LocatorKind::Incremental,
                                     FLA01::desc().fieldIndex("AnimalCode"), awaiting),
                            [this](FLA01& a) { a.SalesGroup = static_cast<ULONG>(m_group); })};
  }

  LONG m_group = 0;
  std::string m_moveCaption;
  GroupGradingTotals m_totals;
  bool m_inReset = false;
  bool m_followingGroups = false;
  // The groups over the animals, in their own tabs.
  OrderedList* m_groups = nullptr;
  ColumnGroups* m_groupHeadings = nullptr;
  QLineEdit* m_totalIncome = nullptr;
  QPushButton* m_groupEdit = nullptr;
  QPushButton* m_ownDelete = nullptr;
  QPushButton* m_moveOut = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeGradingWindow(Session& session, Procedure pickGrade) {
  return std::make_unique<GradingBrowse>(session, std::move(pickGrade));
}

void GRADING(Session& session) {
  makeGradingWindow(session)->run();
}

void registerGradingProcedures(ProcedureRegistry& registry) {
  registry.add("GRADING", GRADING);
  registry.add("GRADEGROUPEDIT",
               [](Session& s) { GRADEGROUPEDIT(s, s.access<FLS10>().record.SalesGroup); });
}

} // namespace ptl
