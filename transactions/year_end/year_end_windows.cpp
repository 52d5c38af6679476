#include "transactions/year_end/year_end_windows.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/browse_window.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/shown_text.h"
#include "platform/windows/tag_list.h"
#include "platform/windows/update_form.h"
#include "platform/windows/wait_cursor.h"
#include "transactions/year_end/year_end.h"
#include "ui/calendar_window.h"

#include <QApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace ptl {

namespace {

// ---- the period form ----

class YearEndForm : public UpdateForm {
public:
  YearEndForm(Session& session, ULONG number, LONG startDate)
      : UpdateForm(session, {"YearEndForm", "Year-end closing number:", "Window", "PTL08", ""},
                   session.access<FLH01>()),
        m_number(number), m_startDate(startDate) {
    const FileDesc& d = FLH01::desc();
    m_startField = d.fieldIndex("StartDate");
    m_endField = d.fieldIndex("EndDate");
    m_start = bindEntry("?H01:STARTDATE", m_startField, "@d17");
    m_startCalendar = calendarButton("?STARTCALENDAR", m_start, m_startField);
    addRow("Start date :", m_start, m_startCalendar);
    m_end = bindEntry("?H01:ENDDATE", m_endField, "@d17");
    m_endCalendar = calendarButton("?ENDCALENDAR", m_end, m_endField);
    addRow("End date :", m_end, m_endCalendar);
  }

protected:
  bool formReady() override {
    // The OK checks of the dates run as the start date's field check, so that a refusal leaves
    // the focus there and the form open.
    checkFieldsFirst([this](FileManager&, int field, bool) {
      return field == m_startField + 1 ? checkDates() : Level::Benign;
    });
    // A period after the first starts the day after the one before it.
    if (request() == InsertRecord && m_number > 1) {
      m_start->deselect();
      m_start->setEnabled(false);
      m_startCalendar->setEnabled(false);
      m_end->setFocus(Qt::OtherFocusReason);
      m_end->selectAll();
    }
    // The period's number follows the title as the user's language gives it.
    setTitleValue(std::to_string(session().buffer<FLH01>().YearEndNumber));
    return true;
  }

  void primed() override {
    FLH01& p = session().buffer<FLH01>();
    p.YearEndNumber = m_number;
    if (m_number > 1)
      p.StartDate = m_startDate;
  }

private:
  QPushButton* calendarButton(const char* name, QLineEdit* entry, int field) {
    auto* b = new QPushButton("...", this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMaximumWidth(28);
    // Tab goes from the start date to the end date: a date typed after one Tab lands in its
    // field, not on the calendar's button, which is clicked.
    b->setFocusPolicy(Qt::ClickFocus);
    connect(b, &QPushButton::clicked, this, [this, entry, field] {
      const std::optional<LONG> chosen = pickDateInto(session(), *entry, "@d17", this);
      if (!chosen)
        return;
      setField(FLH01::desc(), &session().buffer<FLH01>(), field, std::int64_t{*chosen});
      entry->setModified(false);
    });
    return b;
  }

  Level checkDates() {
    const PostingResult checked = checkYearEndDates(session(), session().buffer<FLH01>());
    if (checked)
      return Level::Benign;
    showPostingResult(session().userPort(), checked);
    return Level::Notify;
  }

  ULONG m_number;
  LONG m_startDate;
  int m_startField = -1, m_endField = -1;
  QLineEdit *m_start = nullptr, *m_end = nullptr;
  QPushButton *m_startCalendar = nullptr, *m_endCalendar = nullptr;
};

// ---- the list of periods ----

ListColumn column(const char* header, const char* field, const char* picture, int width) {
  return {header, picture, FLH01::desc().fieldIndex(field), width, Qt::AlignRight, {}};
}

class YearClosingBrowse : public BrowseWindow {
public:
  explicit YearClosingBrowse(Session& session)
      : BrowseWindow(session, {"YearClosing", "Year-end closings", "Window", "PTL08", ""},
                     session.access<FLH01>(), columns(), orders()) {
    BrowseButtons buttons;
    buttons.change = "&Edit";
    buttons.hidden = {BrowseButton::Help};
    setButtons(buttons);
  }

protected:
  bool init() override {
    if (!BrowseWindow::init())
      return false;
    addButton("Re&call", "?RECALL", [this] { recall(); });
    addButton("Close&Off", "?CLOSEOFF", [this] { closeOff(); });
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("?PROGRESS1");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
      box->insertWidget(box->indexOf(list()) + 1, m_progress);
    // A closed-off period shows the tick in the "CO" column.
    model()->setColumnIcon(3, [tick = tagIcon(true)](const void* r) {
      return static_cast<const FLH01*>(r)->ClosedOff == 1 ? tick : QIcon();
    });
    for (int c : {1, 2})
      fitColumn(this, list(), c, longestDate());
    followHighlight([this] { enableButtons(); });
    enableButtons();
    return true;
  }

  void listReset() override { enableButtons(); }

  // The closing's own Insert, Edit and Delete: a new period follows the last, and deleting the
  // oldest closed-off period purges its history.
  void insertRecord() override { insertPeriod(); }
  void changeRecord() override { editPeriod(); }
  void deleteRecord() override { deletePeriod(); }

private:
  void enableButtons() {
    const FLH01* p = highlighted<FLH01>();
    YearEndActions a =
        yearEndActions(yearEndFacts(session()), p ? p->YearEndNumber : 0, p && p->ClosedOff == 1);
    auto set = [this](const char* name, bool on) {
      if (auto* b = findChild<QPushButton*>(name))
        b->setEnabled(on);
    };
    set("?Change", a.edit);
    set("?Delete", a.remove);
    set("?CLOSEOFF", a.closeOff);
    set("?RECALL", a.recall);
  }

  // The highlighted period in the FLH01 buffer.
  bool loadHighlighted() {
    int row = currentRow();
    return row >= 0 && session().access<FLH01>().reget(model()->position(row)) == Level::Benign;
  }

  // The list follows what the closing writes: each step catches it up at once, so the highlighted
  // period and the buttons show the step done.
  void insertPeriod() {
    NewYearEnd next = nextYearEnd(session());
    session().GLOBALREQUEST = InsertRecord;
    startForm([&] { YEARENDFORM(session(), next.number, next.startDate); });
    ListFollower::catchUp(model());
    if (session().GLOBALRESPONSE == RequestCompleted)
      selectRow(model()->rowOf(session().access<FLH01>().position()));
    enableButtons();
  }

  void editPeriod() {
    if (!buttonEnabled("?Change") || !loadHighlighted())
      return;
    session().GLOBALREQUEST = ChangeRecord;
    startForm([this] { YEARENDFORM(session()); });
    ListFollower::catchUp(model());
  }

  void deletePeriod() {
    if (!buttonEnabled("?Delete") || !loadHighlighted())
      return;
    const FLH01 p = session().buffer<FLH01>();
    if (p.ClosedOff == 1 && p.YearEndNumber == yearEndFacts(session()).firstClosed) {
      YearEndResult purged;
      {
        WaitCursor busy;
        purged = purgeYearEnd(session(), p.YearEndNumber);
      }
      showYearEndResult(session(), purged);
    } else {
      session().GLOBALREQUEST = DeleteRecord;
      startForm([this] { YEARENDFORM(session()); });
    }
    ListFollower::catchUp(model());
  }

  // The period's form opens only for a user who may run it.
  void startForm(const std::function<void()>& form) {
    startProcedure("YEARENDFORM", session(), form);
  }

  void closeOff() { moveHighlighted("?CLOSEOFF", closeOffYearEnd); }
  void recall() { moveHighlighted("?RECALL", recallYearEnd); }

  // Closes off or recalls the highlighted period, when its button is enabled, with the progress
  // bar running.
  void moveHighlighted(const char* button,
                       YearEndResult (*move)(Session&, ULONG, const YearEndProgress&)) {
    const FLH01* p = highlighted<FLH01>();
    if (!p || !buttonEnabled(button))
      return;
    const ULONG number = p->YearEndNumber;
    YearEndResult moved;
    {
      WaitCursor busy;
      moved = move(session(), number, progress());
    }
    showYearEndResult(session(), moved);
    m_progress->setValue(0);
    ListFollower::catchUp(model());
  }

  YearEndProgress progress() {
    return [this](std::int64_t done, std::int64_t total) {
      int percent =
          total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 0;
      if (percent != m_progress->value()) {
        m_progress->setValue(percent);
        m_progress->repaint();
      }
    };
  }

  static std::vector<ListColumn> columns() {
    ListColumn closed{"CO", "", -1, 16, Qt::AlignCenter, {}};
    closed.compute = [](const void*) { return std::string(); };
    return {column("Number", "YearEndNumber", "@n13", 40),
            column("Start date", "StartDate", "@d17", 46),
            column("End date", "EndDate", "@d17", 46), closed};
  }

  static std::vector<BrowseOrder> orders() {
    return {tabOrder("Tab 1", FLH01::YearEndNumKey, LocatorKind::None, -1)};
  }

  QProgressBar* m_progress = nullptr;
};

} // namespace

std::unique_ptr<BrowseWindow> makeYearClosingWindow(Session& session) {
  return std::make_unique<YearClosingBrowse>(session);
}

std::unique_ptr<UpdateForm> makeYearEndForm(Session& session, ULONG number, LONG startDate) {
  return std::make_unique<YearEndForm>(session, number, startDate);
}

void showYearEndResult(Session& session, const YearEndResult& result) {
  showPostingResult(session.userPort(), result.posting);
}

void YEARCLOSING(Session& session) {
  makeYearClosingWindow(session)->run();
}

void YEARENDFORM(Session& session, ULONG number, LONG startDate) {
  // A number asks for a new period; without one the caller's request says what to do.
  if (number != 0)
    session.GLOBALREQUEST = InsertRecord;
  makeYearEndForm(session, number, startDate)->run();
}

void registerYearEndProcedures(ProcedureRegistry& registry) {
  registry.add("YEARCLOSING", YEARCLOSING);
  registry.add("YEARENDFORM", [](Session& s) { YEARENDFORM(s); });
}

} // namespace ptl
