/*
 * Lets the user grade a whole sales group at once. A grade code and a date fill every animal of
 * the group that awaits grading and has no grade yet with that grade's code, date and price per
 * kilogram. The list then shows just those animals, and the slaughter mass is typed in place row
 * by row. While a fill is shown, the grade and date entries are locked, because the list's filter
 * reads the code and date this window keeps. Clear list, or closing the window, takes the grade
 * back off each filled animal still without a slaughter mass; the fill and clear themselves are
 * the functions of grading.h.
 */
#include "transactions/out/grading_windows.h"

#include "transactions/out/grading_edit_browse_window.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "masters/tables/account_column_window.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/open_files.h"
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
#include "transactions/posting/field_codes.h"
#include "transactions/posting/posting_refusals.h"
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

using namespace gradingwindows;

// Indexes into the list's columns in the order columns() builds them; cells and column groups are
// named by these values, so the enum and columns() must stay in step.
enum GroupEditColumn { EAnimal, EDate, ELast, ESlaughter, EPrice, EIncome };

class GradeGroupEdit : public GradingEditBrowse {
public:
  GradeGroupEdit(Session& session, LONG salesGroup, Procedure picker)
      : GradingEditBrowse(session, {"GradeGroupEdit", "Group grading", "Window", "PTL08", ""},
                          columns(), orders(), std::move(picker)),
        m_group(salesGroup) {
    // One entry for each of the six columns; only the slaughter mass can be typed, since the price
    // comes from the grade and the income from the grading.
    EditInPlace eip;
    eip.columns.assign(6, ColumnEdit{false, false});
    eip.columns[ESlaughter].editable = true;
    setGradingCells(std::move(eip));
    BrowseButtons buttons;
    buttons.change = "&Change";
    buttons.close = "Finished";
    setButtons(buttons);
  }

  // The grade code and date of the fill now shown; an empty code means no fill, and the list then
  // shows no animal.
  const std::string& gradeCode() const { return m_code; }
  LONG gradeDate() const { return m_date; }

  // The controls' actions (public for tests).
  // Enter on the grade: the grade is looked up and the list filled with it.
  void acceptGrade() {
    // A code that is neither found nor chosen from the grades list stops here, so Enter on an
    // unknown grade never fills.
    if (takeGrade())
      fill();
  }
  void fill() {
    std::optional<int32_t> date = ptl::takeDate(session(), m_dateEntry, "@d17");
    if (!date)
      return;
    LONG day = *date;
    // A date of 0 is an empty entry and is refused below with the field named; a real date before
    // the group's out date is refused here, in line with gradingRowValid, which also rejects a
    // grade date before the out date.
    if (day != 0 && day < outDate()) {
      tell(session(), userText(kFillDateBeforeOutText)); // the texts: messageEnglish
      m_dateEntry->setFocus();
      return;
    }
    if (day == 0 || enteredCode().empty()) {
      // Told, naming the field: the cursor moving alone says nothing.
      showPostingResult(session().userPort(),
                        day == 0 ? refusedLacking(messageEnglish("Date"), Lack::Date)
                                 : refusedLacking(messageEnglish("Grade"), Lack::Text));
      (day == 0 ? m_dateEntry : m_gradeEntry)->setFocus();
      return;
    }
    // The grade as the entry now names it, however it got there: its price is the one filled.
    std::optional<FLG01> grade = takeGrade();
    if (!grade)
      return;
    // Code and date are set before the fill runs, and the entries are locked, because the list's
    // filter reads them; once they are set, the filled animals are the ones the list passes.
    m_date = day;
    m_code = grade->GradeCode.str();
    setEntriesEnabled(false);
    showPostingResult(session().userPort(),
                      fillGroupGrading(session(), m_group, m_date, *grade).posting);
    // What the fill wrote shows through the list's follower.
    ListFollower::catchUp(model());
    list()->setFocus();
  }
  void clearList() {
    // Undoes the fill only for animals still without a slaughter mass; animals given one keep
    // their grade. Before any fill the code is empty, and clearGroupFill then writes nothing.
    showPostingResult(session().userPort(), clearGroupFill(session(), m_group, m_code).posting);
    m_date = outDate();
    // With the code empty the filter passes no animal, so the list empties; the date goes back to
    // the out date, as at opening.
    m_code.clear();
    // Cleared so that showGrade blanks the description and price.
    session().access<FLG01>().record.clear();
    m_gradeEntry->clear();
    m_dateEntry->setText(QString::fromStdString(dateText(m_date)));
    showGrade();
    setEntriesEnabled(true);
    ListFollower::catchUp(model());
  }
  void clearRecord() { clearHighlighted(true); }

protected:
  bool init() override {
    auto& s10 = session().access<FLS10>();
    // All three files must open before the group is read; if any fails, init fails.
    if (!openFiles({&s10, &session().access<FLT10>(), &session().access<FLG01>()}))
      return false;
    // The caller leaves the group in the buffer; it is read again for its out date and account.
    FLS10 g = s10.record;
    // A buffer holding another group is replaced by a cleared record keyed to this group. If the
    // fetch then finds nothing, that record, or the buffer's own copy of this group, stands as
    // read.
    if (g.SalesGroup != m_group) {
      g.clear();
      g.SalesGroup = m_group;
    }
    FLS10 stored = g;
    if (s10.table().fetch(FLS10::SalesGroupKey, &stored))
      g = stored;
    m_outDate = g.OutDate;
    m_account = g.AccCode.str();
    // The date entry starts at the out date, the earliest date fill() accepts.
    m_date = m_outDate;
    // The base window is set up only after the out date and account are known, and before the
    // controls are built, since buildControls and fitColumn work on its list and layout.
    if (!GradingEditBrowse::init())
      return false;
    // The rows are fixed by the fill, so the list's own insert, delete and select buttons are
    // hidden.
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
  void listReset() override { enable(); }

  LONG gradedGroup() const override { return m_group; }
  // A row counts as done once its slaughter mass is nonzero, and the slaughter column is the one a
  // row still wants.
  bool rowValid(const FLA01& row) const override { return !row.SlaughterMass.value().isZero(); }
  int wantingColumn(const FLA01&) const override { return ESlaughter; }

private:
  void enable() {
    const FLA01* a = highlightedAnimal();
    // Enabled only when an animal is highlighted and has a slaughter income to take back.
    if (m_clearRecord)
      m_clearRecord->setEnabled(a && !a->SlaughterIncome.value().isZero());
  }

  std::string enteredCode() const {
    // Trimmed and upper-cased, so a typed "a1 " looks up grade "A1".
    return upperAscii(clipped(m_gradeEntry->text().toStdString()));
  }

  // Looks up the grade the entry names; one not on file opens the grades list. The grade found
  // or chosen fills the FLG01 buffer and the entry, as the grade spells it. With none (a blank
  // entry, or the list closed without a choice) the buffer is cleared, so no price shows that
  // belongs to another grade, and a code not on file keeps the focus.
  std::optional<FLG01> takeGrade() {
    const std::string code = enteredCode();
    std::optional<FLG01> grade = findGrade(session(), code);
    if (!grade && !code.empty()) {
      // m_picking holds off the editingFinished and Tab lookups while the grades list is open,
      // since focus leaving the entry for the list would otherwise start a second lookup.
      m_picking = true;
      grade = lookUpGrade();
      m_picking = false;
    }
    auto& g01 = session().access<FLG01>();
    if (grade)
      g01.record = *grade;
    else
      g01.record.clear();
    // A found grade shows its code as stored; an unknown code stays as typed so it can be
    // corrected.
    m_gradeEntry->setText(QString::fromStdString(grade ? grade->GradeCode.str() : code));
    showGrade();
    if (!grade && !code.empty())
      m_gradeEntry->setFocus();
    return grade;
  }

  void setEntriesEnabled(bool on) {
    // Locked together while a fill is shown, since a new grade or date would change the filter
    // without refilling.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_gradeEntry, m_dateEntry, m_calendar, m_fill})
      w->setEnabled(on);
  }

  void showGrade() {
    const FLG01& g = session().access<FLG01>().record;
    m_description->setText(QString::fromStdString(g.Description.str()));
    m_price->setText(QString::fromStdString(amountText("@n15.2", g.SalesUnitPrice.value())));
  }

  void pickDate() {
    pickDateInto(session(), *m_dateEntry, "@d17", this);
  }

  void buildControls() {
    std::vector<QWidget*> widgets;
    std::vector<QLayout*> layouts;
    // The base window's widgets and layouts are lifted out so they can be put back below the new
    // controls in one vertical layout.
    takeLayoutItems(this, widgets, layouts);

    m_gradeEntry = new QLineEdit(this);
    m_gradeEntry->setObjectName("?LOC:GRADECODE");
    // Grade codes are at most two characters.
    m_gradeEntry->setMaxLength(2);
    m_gradeEntry->setMaximumWidth(m_gradeEntry->fontMetrics().horizontalAdvance("WWW") + 12);
    connect(m_gradeEntry, &QLineEdit::returnPressed, this, [this] { acceptGrade(); });
    // A grade left otherwise shows its description and price; the fill waits for the date. A
    // window closing (hidden before its focus goes) looks nothing up.
    connect(m_gradeEntry, &QLineEdit::editingFinished, this, [this] {
      // setText in takeGrade clears isModified, so a grade already taken is not looked up again
      // when the focus merely moves.
      if (!m_picking && isVisible() && m_gradeEntry->isModified())
        takeGrade();
    });
    // Left with Tab while not on file, the grades list opens at once.
    attachLookup(m_gradeEntry, {[this] {
                                  // Tab opens the grades list only for a nonblank code that is not
                                  // on file; the action reports success when a grade was found or
                                  // picked.
                                  return !m_picking && !enteredCode().empty() &&
                                         !findGrade(session(), enteredCode());
                                },
                                [this] { return takeGrade().has_value(); }, false});
    m_description = new QLabel(this);
    m_description->setObjectName("?G01:DESCRIPTION");
    m_price = readOnlyField(this, "?G01:SALESUNITPRICE", 15);
    auto* group = readOnlyField(this, "?LOC:SALESGROUP", 6);
    group->setText(QString::fromStdString(
        std::string(clipped(formatNumber("@n6", static_cast<std::int64_t>(m_group), 0)))));
    auto* out = readOnlyField(this, "?S10:OUTDATE", 11);
    out->setText(QString::fromStdString(dateText(outDate())));
    m_dateEntry = new QLineEdit(this);
    m_dateEntry->setObjectName("?LOC:GRADEDATE");
    m_dateEntry->setMaximumWidth(m_dateEntry->fontMetrics().horizontalAdvance("00/00/00000") + 12);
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
    // The Last and Slaughter columns share a "Mass" heading above the list.
    outer->addWidget(new ColumnGroups(list(), {{ELast, ESlaughter, "Mass"}}, this));
    QStatusBar* status = statusBar();
    // The base widgets return under the controls, with the list taking all spare height; the tab
    // bar is hidden because there is one order, and the status bar goes last.
    for (QWidget* w : widgets)
      if (w != status && w->objectName() != "?CurrentTab")
        outer->addWidget(w, w == list() ? 1 : 0);
      else if (w != status)
        w->hide();
    for (QLayout* l : layouts)
      outer->addLayout(l);
    if (status)
      outer->addWidget(status);
    // Fills the description and price from whatever the FLG01 buffer holds when the window opens.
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
  std::vector<BrowseOrder> orders() {
    // Read in stored order.
    return {tabOrder("", -1, LocatorKind::None, -1, [this](const void* r) {
      // The filter passes only animals awaiting grading whose grade code and date are those of the
      // fill; with no fill, the empty code passes none.
      const auto& a = *static_cast<const FLA01*>(r);
      return a.Status == kAwaitingGrading && !m_code.empty() && a.GradeCode.str() == m_code &&
             a.GradeDate == m_date;
    })};
  }

  // The sales group graded; it is fixed for the window's life.
  LONG m_group;
  std::string m_code;
  LONG m_date = 0;
  // True only while takeGrade has the grades list open.
  bool m_picking = false;
  QLineEdit* m_gradeEntry = nullptr;
  QLineEdit* m_dateEntry = nullptr;
  QLabel* m_description = nullptr;
  QLineEdit* m_price = nullptr;
  QPushButton* m_calendar = nullptr;
  QPushButton* m_fill = nullptr;
  // Null until init adds it; enable() tests for that.
  QPushButton* m_clearRecord = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeGradeGroupEditWindow(Session& session, LONG salesGroup,
                                                       Procedure pickGrade) {
  return std::make_unique<GradeGroupEdit>(session, salesGroup, std::move(pickGrade));
}

void GRADEGROUPEDIT(Session& session, LONG salesGroup) {
  // Builds and runs the window for the group, with the grade picker left to its default.
  makeGradeGroupEditWindow(session, salesGroup)->run();
}

} // namespace ptl
